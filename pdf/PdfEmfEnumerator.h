// The metafile translator: walks the records of one EMF in file order and writes the
// page content they stand for through the page canvas.
//
// Records are checked one by one before they are used (size, alignment, the layout of
// their type); a damaged record is skipped, a record running past the data ends the
// walk. The metafile must start with a header. The whole translation sits inside one
// "q" ... "Q" pair, and every q it opens is closed again, also when an error (a
// device-context stack overflow) ends it early.
#pragma once

#include <cstdint>
#include <string_view>

#include "pdf/PdfGdiBitmap.h"
#include "pdf/PdfGdiContext.h"
#include "pdf/PdfGdiPath.h"
#include "pdf/PdfGdiText.h"
#include "platform/EmfBytes.h"

// First byte of the private comment records that page drawing writes.
enum TPdfGDIComment : uint8_t {
  pgcOutline = 0,
  pgcBookmark = 1,
  pgcLink = 2,
  pgcLinkNoBorder = 3,
  // About the next bitmap record only: its 32-bit pixels carry straight alpha (no
  // payload), or its pixels are those of the JPEG file given as payload, which is then
  // embedded as it stands when its size matches.
  pgcAlphaBitmap = 4,
  pgcJpegBitmap = 5
};

// The private comment data: `kind`, then the payload (outline: level byte and UTF-8
// title; bookmark: UTF-8 name; link: left, top, right, bottom as 32-bit logical units,
// then the UTF-8 destination name; JPEG bitmap: the file's bytes).
std::string PdfGdiCommentData(TPdfGDIComment kind, std::string_view payload);
std::string PdfGdiLinkComment(TPdfGDIComment kind, const TRect& rect, std::string_view name);

class TPdfEnum {
 public:
  // `pixelSize` is the size of the recorded surface (the initial window and viewport
  // extents).
  TPdfEnum(TPdfCanvas& canvas, plat::TFontService& fonts, const TPdfRenderOptions& options, TSize pixelSize);

  // Plays every record of `emf`.
  void Play(plat::TBytes emf);
  // One record (type and size included in `rec`), already checked.
  void Record(uint32_t type, plat::TBytes rec);
  // The steps of Record, one for each kind of record.
  void StateRecord(uint32_t type, plat::TBytes rec);
  void ObjectRecord(uint32_t type, plat::TBytes rec);
  void DrawRecord(uint32_t type, plat::TBytes rec);

  TPdfGdiContext& Context() { return FCtx; }

 private:
  void Header(plat::TBytes rec);
  void HandleComment(uint8_t kind, plat::TBytes data);
  void Bitmap(uint32_t type, plat::TBytes rec);
  void CreateObject(uint32_t handle, const TPdfGdiObject& obj);

  TPdfGdiContext FCtx;
  TPdfGdiPath FPath;
  TPdfGdiText FText;
  TPdfGdiBitmap FBitmap;
};

// Translates one metafile onto the canvas's current page (nothing without one). Errors
// raised by the translation propagate after the content stream has been closed
// properly: open text objects ended, every q balanced by a Q.
void PdfRenderMetaFile(TPdfCanvas& canvas, plat::TBytes emf, TSize pixelSize, const TPdfRenderOptions& options,
                       plat::TFontService& fonts);
