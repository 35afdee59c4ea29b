// Headers and footers on the pages of a report.
//
// The document may have a header and a footer for all pages, for the first page (used
// when it asks for a title page) and for even pages (used when it asks for facing
// pages; an even-page kind that is empty falls back to the one for all pages). Each is
// formatted at the main text's width and printed on every page between the left and
// right margins: the header's top HeaderY below the page's top edge, the footer's
// bottom FooterY above its bottom edge. A header taller than the room above the text
// area pushes that page's text down, a footer likewise pushes the text's bottom up;
// together they take at most half of the text area, so every page keeps room for text
// whatever the header holds.
//
// Positions are device pixels below the top of the page's text area (a header above
// the text area has a negative top).
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/Canvas.h"
#include "suite/print/QKPlacedData.h"

struct TQKPageDrawContext;
class TQKStyle;

enum TQKHeaderFooterKind : int32_t {
  qkhfHeader,
  qkhfFooter,
  qkhfFirstPageHeader,
  qkhfFirstPageFooter,
  qkhfEvenPagesHeader,
  qkhfEvenPagesFooter,
};
inline constexpr int kQKHeaderFooterKinds = 6;

// Where headers and footers go, in device pixels of the formatting canvas.
struct TQKHeaderFooterSettings {
  bool Enabled = false;
  int32_t TopMargin = 0, BottomMargin = 0;  // page edge to the text area
  int32_t HeaderY = 0, FooterY = 0;         // page edge to the header's top / the footer's bottom
  bool TitlePage = false;                   // the first page uses the first-page kinds
  bool FacingPages = false;                 // even pages use the even-page kinds
};

// The distances from a page's top and bottom edges to its text area (pixels of the
// format canvas).
struct TQKPageMargins {
  int32_t Top = 0, Bottom = 0;
};

class TQKPageHeaders {
 public:
  explicit TQKPageHeaders(TQKStyle& style);
  ~TQKPageHeaders();

  TQKHeaderFooterSettings Settings;

  // The documents the RTF reader fills (empty until a load gives them content).
  TCustomQKData& Document(TQKHeaderFooterKind kind) { return *FDocs[static_cast<size_t>(kind)]; }
  // Empties every document.
  void Clear();
  // Formats the documents that have items, as the main text is formatted.
  void Prepare(const TQKFormatParams& params);
  // True when headers and footers are enabled and one of them has content.
  bool Active() const;

  // The header and footer printed on page pageNo (null: none).
  TQKPlacedPtblQKData* HeaderFor(int pageNo) const { return For(pageNo, false); }
  TQKPlacedPtblQKData* FooterFor(int pageNo) const { return For(pageNo, true); }
  // How far page pageNo's text moves down (top) and its bottom up (bottom) for a text
  // area textHeight high. A page with margins of its own (a section's page edge to its
  // text area) gives them; otherwise the settings' margins hold.
  void Shifts(int pageNo, int32_t textHeight, int32_t& top, int32_t& bottom,
              const TQKPageMargins* margins = nullptr) const;
  // Draws page pageNo's header and footer; page fields print ctx.DispPageNo and
  // ctx.PageCount.
  void Draw(int pageNo, int32_t textHeight, plat::TCanvas& canvas, const TQKPageDrawContext& ctx,
            const TQKPageMargins* margins = nullptr) const;

 private:
  TQKPlacedPtblQKData* For(int pageNo, bool footer) const;
  std::array<std::unique_ptr<TCustomQKData>, kQKHeaderFooterKinds> FDocs;
  std::array<std::unique_ptr<TQKPlacedPtblQKData>, kQKHeaderFooterKinds> FPrintables;
};
