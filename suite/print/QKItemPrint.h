// The print operations of the object items: what each kind of item draws at its place
// on a page (Print), or into a composition bitmap that already holds what lies behind
// it (PrintToBitmap), and the marks page drawing adds (rectangle item frames,
// checkpoint marks).
//
// Coordinates are device pixels of the page canvas; composition bitmaps are in screen
// pixels of the document's resolution pair.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/Bitmap.h"
#include "platform/QKGrIn.h"
#include "suite/layout/CQKFData.h"
#include "suite/layout/QKColorMode.h"

// Image lists are resolved by the tag items keep; none resolves to nothing drawn.
using TQKImageListResolver = std::function<const TQKImageList*(int32_t tag)>;

// What one page drawing hands to every item it prints.
struct TQKItemPrintEnv {
  TQKGraphicInterface* GI = nullptr;       // borrowed; required
  plat::TCanvas* Canvas = nullptr;         // borrowed; required
  TCustomQKFormattedData* Data = nullptr;  // borrowed; required: the document of the items
  TQKScreenAndDevice Sad;
  TQKColorMode ColorMode = qkcmColor;
  bool Printing = false, Preview = false, Correction = false, ForMetafile = true;
  int32_t DispPageNo = 1;  // the page number fields print
  int32_t PageCount = 1;   // the page count fields print
  const TQKImageListResolver* ImageLists = nullptr;
};

// Saves at most this deep on the page canvas; deeper, clipping is undone through the
// clip region instead, so nested documents never approach the 31 saves a page
// recording can replay.
inline constexpr int kQKMaxDrawSaveDepth = 12;

// True when page drawing composes the item in a bitmap (printing or no transparent
// drawing): pictures with pixels, image-list items and list markers of those kinds, and
// controls; tables, horizontal lines, tabs and labels always print directly.
bool QKItemPrintsToBitmap(const TCustomQKItemInfo& item, const TQKStyle& style, bool noMetafiles);

// The size of the item's image in screen pixels (the composition bitmap's size), and
// the frame between the item's box and its image (style units; 0 for non-rectangle
// items).
TSize QKItemImageSize(const TCustomQKItemInfo& item, const TQKStyle& style);
TQKStyleLength QKItemBorderWidth(const TCustomQKItemInfo& item);
TQKStyleLength QKItemBorderHeight(const TCustomQKItemInfo& item);

// Draws the item at (x, y). x2 is the right edge of the text area for full-width items
// (0 for others); part the split part (-1 whole); dItemNo the item's draw item d.
void QKPrintItem(const TQKItemPrintEnv& env, TCustomQKItemInfo& item, const TQKDrawLineInfo& d, int dItemNo, int32_t x,
                 int32_t y, int32_t x2, int part);

// Draws the item into bmp, which shows the part of the item's image whose top-left
// corner is (srcLeft, srcTop) (screen pixels) and holds what lies behind it. False when
// the item has nothing to draw. Errors of a picture drawing itself are swallowed.
bool QKPrintItemToBitmap(const TQKItemPrintEnv& env, TCustomQKItemInfo& item, const TQKDrawLineInfo& d, int part,
                         plat::TBitmap& bmp, int32_t srcLeft, int32_t srcTop);

// The frame of a rectangle item at (x, y) with the draw item's object size: filled with
// BackgroundColor, outlined in BorderColor with a pen of BorderWidth. The colours are
// used as they are in every colour mode. Nothing for other items.
void QKDrawRectItemFrame(const TQKItemPrintEnv& env, const TCustomQKItemInfo& item, const TQKDrawLineInfo& d, int32_t x,
                         int32_t y);

// The mark of a checkpoint at (x, y): a small circle (itemNo != -1) and a dotted line
// across the text area from areaLeft over width.
void QKDrawCheckpointMark(TQKGraphicInterface& gi, plat::TCanvas& canvas, const TQKStyle& style, int32_t x, int32_t y,
                          int32_t areaLeft, int32_t width, int itemNo, bool raiseEvent);

// The height above part `part` of a split draw item (device pixels); 0 for whole items.
int32_t QKPartTop(const TQKDrawLineInfo& d, int part);
int32_t QKPartHeight(const TQKDrawLineInfo& d, int part);
