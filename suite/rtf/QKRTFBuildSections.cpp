/*
 * Decides page breaks for main-text items and records where the page changes. BreaksBefore runs
 * for each main-text item the placer inserts: at the first paragraph, and at the first paragraph
 * after \sect, it compares the section's page with the last recorded one (or the document's) and
 * records a change; after \sect it also sets a break. A \pagebb paragraph puts its break on its
 * first item. Store converts the recorded pages into the parameters' units.
 */
#include "suite/rtf/QKRTFBuildSections.h"

#include <algorithm>

#include "suite/model/CQKData.h"
#include "suite/model/QKDocParams.h"

void TQKRTFSectionPages::BreaksBefore(TCustomQKItemInfo& item, int at, TCustomQKData& doc) {
  const bool paraStart = item.IsParaStart();
  if (paraStart) FParaStartItem = at;
  if (paraStart && (FSectionEnded || !FSectionPageRead)) {
    const TQKRTFSectionPage page = SectionPage();
    const bool changed = !(page == (FPages.empty() ? DocumentPage() : FPages.back().second));
    if (changed) FPages.emplace_back(at, page);
    // The first section never gets a break here, since FSectionEnded is false; a later one breaks
    // when its page changed or its break type is not none.
    if (FSectionEnded && (changed || FReader.RTFState().FSectProps.FSectionBreakType != rtf_sbk_None))
      item.SetPageBreakBefore(true);
    FSectionEnded = false;
    FSectionPageRead = true;
  }
  if (FReader.RTFState().FParaProps.FPageBreakBefore) {
    // A later item of the paragraph sends the break back to the paragraph's first item, if that
    // index is still in range.
    if (paraStart)
      item.SetPageBreakBefore(true);
    else if (FParaStartItem >= 0 && FParaStartItem < doc.GetItemCount())
      doc.GetItem(FParaStartItem).SetPageBreakBefore(true);
  }
}

// The page of the document, as its pages show it (width across), in twips.
TQKRTFSectionPage TQKRTFSectionPages::DocumentPage() const {
  const TQKRTFDocProperties& dp = FReader.DocProps();
  TQKRTFSectionPage page{dp.FPaperWidthTw,  dp.FPaperHeightTw, dp.FLeftMarginTw,
                         dp.FRightMarginTw, dp.FTopMarginTw,   dp.FBottomMarginTw};
  // E.g. 12240 x 15840 with FLandscape becomes 15840 x 12240; a square page is never swapped.
  if (dp.FLandscape != (page.Width > page.Height) && page.Width != page.Height) std::swap(page.Width, page.Height);
  return page;
}

// The page of the current section: its own values, the document's where it gives none.
TQKRTFSectionPage TQKRTFSectionPages::SectionPage() const {
  const TQKRTFSectionProperties& sp = FReader.RTFState().FSectProps;
  const TQKRTFDocProperties& dp = FReader.DocProps();
  // kQKRTFSectionUnset means the section gives no value, so the document's is used.
  auto own = [](int32_t value, int32_t document) { return value != kQKRTFSectionUnset ? value : document; };
  const bool sized = sp.FPageWidthTw > 0 && sp.FPageHeightTw > 0;
  // The size is the section's only when both sides are given; otherwise the document page,
  // orientation included.
  TQKRTFSectionPage page = sized ? TQKRTFSectionPage{sp.FPageWidthTw, sp.FPageHeightTw} : DocumentPage();
  page.Left = own(sp.FLeftMarginTw, dp.FLeftMarginTw);
  page.Right = own(sp.FRightMarginTw, dp.FRightMarginTw);
  page.Top = own(sp.FTopMarginTw, dp.FTopMarginTw);
  page.Bottom = own(sp.FBottomMarginTw, dp.FBottomMarginTw);
  // Only swaps toward landscape; a portrait section keeps a wider document page as it is.
  if (sp.FLandscape && page.Width < page.Height) std::swap(page.Width, page.Height);
  return page;
}

void TQKRTFSectionPages::Store(TQKDocParameters& p) const {
  // The list is rebuilt from scratch on each call.
  p.Sections.clear();
  for (const auto& [itemNo, page] : FPages)
    p.Sections.push_back(TQKPageSection{itemNo, p.FromTwips(page.Width), p.FromTwips(page.Height),
                                        p.FromTwips(page.Left), p.FromTwips(page.Right), p.FromTwips(page.Top),
                                        p.FromTwips(page.Bottom)});
}
