/*
 * Owns six header and footer documents and, once Prepare has run, one placed printable per
 * document that has content. Until Prepare runs, or when headers are disabled, HeaderFor and
 * FooterFor return null, so Shifts gives 0 and Draw paints nothing. For picks a page's header or
 * footer, Shifts turns its height into how far the text moves, and Draw places piece 1 of it, fits
 * its page fields to the page's numbers and paints it with QKDrawPage.
 */
#include "suite/print/QKPageHeaders.h"

#include <algorithm>
#include <climits>

#include "platform/Numbers.h"
#include "suite/model/QKFieldItems.h"
#include "suite/print/QKPageDraw.h"

namespace {

// Page fields get the width of the text they print on this page.
void FitPageFields(TQKPlacedPtblQKData& doc, int32_t pageCount, int32_t pageNo) {
  // Label widths can only be measured with a graphic interface and a canvas; without them page
  // fields keep their formatted width.
  if (!doc.Params.GI || !doc.Params.Canvas) return;
  for (int d = 0; d < doc.DrawItems.Count(); ++d) {
    TCustomQKItemInfo& item = doc.GetItem(doc.DrawItems.Get(d).ItemNo);
    // Only non-text items flagged as print fields are resized; every other draw item keeps its
    // width.
    if (item.IsText() || !item.GetBoolValue(qkbpIsPrintField)) continue;
    if (auto* label = dynamic_cast<TQKLabelItemInfo*>(&item))
      doc.ChangeDItemWidth(d, label->GetFinalPrintingWidth(*doc.Params.GI, *doc.Params.Canvas, pageCount, pageNo));
  }
}

}  // namespace

TQKPageHeaders::TQKPageHeaders(TQKStyle& style) {
  for (auto& doc : FDocs) doc = std::make_unique<TCustomQKData>(style);
}

TQKPageHeaders::~TQKPageHeaders() {
  // The printables show the documents' items: they go first.
  for (auto& p : FPrintables) p.reset();
}

void TQKPageHeaders::Clear() {
  // Printables are dropped before their documents are emptied, in the same order as in the
  // destructor.
  for (auto& p : FPrintables) p.reset();
  for (auto& doc : FDocs) doc->Clear();
}

void TQKPageHeaders::Prepare(const TQKFormatParams& params) {
  for (size_t k = 0; k < FDocs.size(); ++k) {
    FPrintables[k].reset();
    // Disabled or empty documents leave their slot null, which is what For and Active test.
    if (!Settings.Enabled || FDocs[k]->GetItemCount() == 0) continue;
    auto printable = std::make_unique<TQKPlacedPtblQKData>(*FDocs[k]);
    printable->FormatFor(params);
    // A document that formats to no draw items is treated like an empty one.
    if (printable->DrawItems.Empty()) continue;
    int32_t height = 0;
    // With unlimited room the cut gives piece 1 the whole document; Draw always paints piece 1.
    printable->CutPiece(INT32_MAX, 0, height);  // one piece: the whole document
    FPrintables[k] = std::move(printable);
  }
}

bool TQKPageHeaders::Active() const {
  if (!Settings.Enabled) return false;
  return std::any_of(FPrintables.begin(), FPrintables.end(), [](const auto& p) { return p != nullptr; });
}

TQKPlacedPtblQKData* TQKPageHeaders::For(int pageNo, bool footer) const {
  if (!Settings.Enabled) return nullptr;
  // Each footer kind directly follows its header kind in the enum, so adding 1 selects the footer.
  const int offset = footer ? 1 : 0;
  // With a title page, page 1 takes the first-page slot even when it is null: an empty first-page
  // kind means no header there, with no fallback.
  if (Settings.TitlePage && pageNo == 1) return FPrintables[static_cast<size_t>(qkhfFirstPageHeader + offset)].get();
  if (Settings.FacingPages && pageNo % 2 == 0) {
    // Only the even-page kind falls back to the all-pages kind when it is empty.
    if (TQKPlacedPtblQKData* even = FPrintables[static_cast<size_t>(qkhfEvenPagesHeader + offset)].get()) return even;
  }
  return FPrintables[static_cast<size_t>(qkhfHeader + offset)].get();
}

void TQKPageHeaders::Shifts(int pageNo, int32_t textHeight, int32_t& top, int32_t& bottom,
                            const TQKPageMargins* margins) const {
  const int32_t topMargin = margins ? margins->Top : Settings.TopMargin;
  const int32_t bottomMargin = margins ? margins->Bottom : Settings.BottomMargin;
  top = bottom = 0;
  // Example: HeaderY 40, header height 100, top margin 120 gives 40 + 100 - 120 = 20 pixels of
  // shift; a shorter header that ends above the text area gives 0.
  if (const TQKPlacedPtblQKData* header = HeaderFor(pageNo))
    top = plat::SaturateToInt32(
        std::max<int64_t>(0, int64_t{Settings.HeaderY} + std::max(header->DocumentHeight, 0) - topMargin));
  if (const TQKPlacedPtblQKData* footer = FooterFor(pageNo))
    bottom = plat::SaturateToInt32(
        std::max<int64_t>(0, int64_t{Settings.FooterY} + std::max(footer->DocumentHeight, 0) - bottomMargin));
  // Whatever the header and footer hold, half of the text area stays for text.
  const int32_t limit = std::max(textHeight, 0) / 2;
  // Example: textHeight 500 gives limit 250; a top of 300 becomes 250, leaving 0 for the footer; a
  // top of 100 leaves the footer at most 150.
  top = std::min(top, limit);
  bottom = std::min(bottom, limit - top);
}

void TQKPageHeaders::Draw(int pageNo, int32_t textHeight, plat::TCanvas& canvas, const TQKPageDrawContext& ctx,
                          const TQKPageMargins* margins) const {
  const int32_t topMargin = margins ? margins->Top : Settings.TopMargin;
  const int32_t bottomMargin = margins ? margins->Bottom : Settings.BottomMargin;
  if (TQKPlacedPtblQKData* header = HeaderFor(pageNo)) {
    // The header's top is relative to the text area, so HeaderY 40 with a top margin of 120 gives
    // -80.
    header->SetPieceTop(1, plat::SaturateToInt32(int64_t{Settings.HeaderY} - topMargin));
    FitPageFields(*header, ctx.PageCount, ctx.DispPageNo);
    QKDrawPage(*header, 1, pageNo, canvas, ctx);
  }
  if (TQKPlacedPtblQKData* footer = FooterFor(pageNo)) {
    // Example: textHeight 1000, bottom margin 120, FooterY 40, height 60 gives top 1020 and bottom
    // 1080, which is 40 above the page's bottom edge at 1120.
    footer->SetPieceTop(1, plat::SaturateToInt32(int64_t{textHeight} + bottomMargin - Settings.FooterY -
                                                 std::max(footer->DocumentHeight, 0)));
    FitPageFields(*footer, ctx.PageCount, ctx.DispPageNo);
    QKDrawPage(*footer, 1, pageNo, canvas, ctx);
  }
}
