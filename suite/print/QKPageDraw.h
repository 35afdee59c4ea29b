// Painting one page of a paginated document onto a canvas.
//
// The page records (which draw items fall on a page, its top offset) belong to the
// printable document (QKPrintable.h); this unit decides what is drawn, where and in
// which order, and reports hyperlink rectangles and checkpoint positions as it goes.
//
// Order: the page background; pass 1 paints paragraph backgrounds, borders and text
// backgrounds, section by section; pass 2 paints every draw item (text runs with one
// advance per character, object items directly or composed in a bitmap) and reports
// links and checkpoints; then the after-text hook (footnotes).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/Canvas.h"
#include "platform/Geometry.h"
#include "suite/layout/QKColorMode.h"
#include "suite/print/QKItemPrint.h"

class TCustomQKData;
class TCustomPrintableQKData;
struct TQKCPInfo;

// How text backgrounds are painted: with each run (simple), as one block per run of a
// style before the text (items), or over the whole height of the line (lines).
enum TQKTextBackgroundKind : int32_t { qktbkSimple, qktbkItems, qktbkLines };

// The checkpoints already reported in one drawing run. A checkpoint drawn twice (a
// table heading row repeated on every page) is reported the first time only, so it
// never becomes a second bookmark of the same name.
class TQKDrawnCheckpoints {
 public:
  // True the first time a checkpoint is offered.
  bool FirstTime(const TQKCPInfo* cp) { return FSeen.insert(cp).second; }
  void Clear() { FSeen.clear(); }

 private:
  std::unordered_set<const TQKCPInfo*> FSeen;
};

// The flags and event sinks of one page drawing.
struct TQKPageDrawContext {
  bool Printing = false;     // the output is a printer
  bool Preview = false;      // pictures may use their preview copy
  bool Correction = false;   // with Preview: re-measure text runs and fit them
  bool ForMetafile = false;  // text goes out as plain character records with advances
  TQKColorMode ColorMode = qkcmColor;
  bool AllowTransparentDrawing = false;
  bool NoMetafiles = false;
  // A hyperlink drawn in R (logical canvas coordinates); doc is the document (or
  // sub-document) holding item itemNo.
  std::function<void(TCustomQKData& doc, int itemNo, const TRect& r)> OnHyperlink;
  // A checkpoint drawn at (x, y) before item itemNo of doc.
  std::function<void(TCustomQKData& doc, int itemNo, int32_t x, int32_t y)> OnCheckpoint;

  // The interface that draws (none: the one the document was formatted with).
  TQKGraphicInterface* GI = nullptr;
  // The document colour behind the text area: clDefault takes the style sheet's Color;
  // clNone paints no background (a transparent report).
  TColor Color = clDefault;
  // Height of the text area (0: the document's page height, else its height).
  int32_t ContentHeight = 0;
  bool ShowCheckpoints = false;  // draw the checkpoint marks
  // Mark each heading of the main document (a paragraph whose style has an outline level
  // 1...9) where it begins with an outline comment (QKOutlineComment) after a move to its
  // top-left corner; the PDF translator turns these into outline entries.
  bool OutlineComments = false;
  TQKTextBackgroundKind TextBackgroundKind = qktbkItems;
  // What page fields print (0: the global page number / the document's page count).
  int32_t DispPageNo = 0;
  int32_t PageCount = 0;
  const TQKImageListResolver* ImageLists = nullptr;
  // Checkpoints already reported in this drawing run; keep one for all pages of an
  // output. None: each QKDrawPage call counts on its own.
  std::shared_ptr<TQKDrawnCheckpoints> DrawnCheckpoints;
  // Full-width items that draw themselves (tables): true when the item was drawn.
  std::function<bool(TCustomPrintableQKData& doc, int itemNo, int dItemNo, int32_t x, int32_t y, int32_t x2, int part)>
      OnPrintItem;
  // After the draw items (the main document paints the page's footnotes here).
  std::function<void(TCustomPrintableQKData& doc, plat::TCanvas& canvas, int globalPageNo)> OnAfterText;
};

// The private comment that marks a heading in a page recording: the outline kind (0), the
// level, then the title in UTF-8 (at most kQKMaxOutlineTitle characters, blanks for
// control characters). The PDF translator reads the same layout.
inline constexpr uint8_t kQKOutlineCommentKind = 0;
// Comments about the bitmap record that follows: its 32-bit pixels carry straight alpha
// (no payload), or they were decoded from the JPEG file that is the payload.
inline constexpr uint8_t kQKAlphaBitmapCommentKind = 4;
inline constexpr uint8_t kQKJpegBitmapCommentKind = 5;
inline constexpr size_t kQKMaxOutlineTitle = 255;
std::string QKOutlineComment(int32_t level, std::u16string_view title);

// Paints page pageNo (from 1) of data; globalPageNo is the page number of the whole
// output (page fields and sub-documents use it).
void QKDrawPage(TCustomPrintableQKData& data, int pageNo, int globalPageNo, plat::TCanvas& canvas,
                const TQKPageDrawContext& context);
