#include "suite/print/QKPrintable.h"

#include <algorithm>

#include "suite/model/QKFieldItems.h"
#include "suite/model/QKNote.h"
#include "suite/print/QKMultiDrawItem.h"
#include "suite/print/QKPageCut.h"
#include "suite/print/QKTablePrint.h"

void TCustomPrintableQKData::GetDrawItemsRange(int pageNo, int& startNo, int& part, int& endNo) const {
  const TQKPageCollection* pages = GetPages();
  if (!pages || pages->Empty()) {
    startNo = 0;
    part = -1;
    endNo = DrawItems.Count() - 1;
    return;
  }
  if (pageNo < 1 || pageNo > pages->Count()) {
    startNo = endNo = part = -1;
    return;
  }
  const TQKPageInfo& page = pages->Items(pageNo - 1);
  startNo = page.StartDrawItemNo;
  part = page.StartPart - 1;
  if (pageNo == pages->Count()) {
    endNo = DrawItems.Count() - 1;
  } else {
    const TQKPageInfo& next = pages->Items(pageNo);
    endNo = next.StartDrawItemNo - 1 + (next.StartPart >= 2 ? 1 : 0);
  }
}

int32_t TCustomPrintableQKData::GetPageOriginY(int pageNo) const {
  const TQKPageCollection* pages = GetPages();
  if (!pages || pageNo < 1 || pageNo > pages->Count()) return 0;
  return pages->Items(pageNo - 1).StartY - (pageNo == 1 ? GetFirstPageOffset() : 0);
}

int32_t TCustomPrintableQKData::GetPageOriginY2(int pageNo) const {
  const TQKPageCollection* pages = GetPages();
  if (!pages || pageNo < 1 || pageNo > pages->Count()) return 0;
  return pages->Items(pageNo - 1).StartY2 - (pageNo == 1 ? GetFirstPageOffset() : 0);
}

bool TCustomMultiPagePtblQKData::PagesFinished(const TQKPageCutState& state) const {
  if (GetItemCount() == 0) return true;
  if (FormattingInWindow()) return false;
  return DrawItems.Empty() || (state.DrawItemNo >= DrawItems.Count() && !state.Splitting);
}

void TCustomMultiPagePtblQKData::FormatAheadOfCut(const TQKPageCutState& state, int32_t maxHeight) {
  // One page's cut goes at most a page below the bottom of the draw item it goes on
  // from (a split item's rest included); keep and widow rules look back, never ahead.
  // Three pages of lines are laid out beyond it, so the cut never meets the end of the
  // lines before the document's end.
  int64_t from = FormattedBottom();
  if (state.DrawItemNo < DrawItems.Count()) {
    const TQKDrawLineInfo& d = DrawItems.Get(state.DrawItemNo);
    from = int64_t{d.Top} + d.Height;
  }
  const int64_t page = std::max(maxHeight, 1);
  if (FormattedBottom() >= from + 3 * page) return;
  // A few pages more at a time.
  FormatAhead(static_cast<int32_t>(std::min<int64_t>(from + 6 * page, INT32_MAX)));
}

bool TCustomMultiPagePtblQKData::FormatNextPage(TQKPageCutState& state, int32_t& maxHeight,
                                                bool footnotesChangeHeight) {
  if (FormattingInWindow()) FormatAheadOfCut(state, maxHeight);
  if (PagesFinished(state)) return false;
  if (Pages.Empty())
    RebuildIndex();
  else if (FIndex.Count() != DrawItems.Count())
    FormattedInWindow() ? FIndex.Grow() : RebuildIndex();
  // The cut looks back no further than the draw item before the page it cuts (its
  // content bottom and keep options): the facts behind it go.
  if (!Pages.Empty()) FIndex.DropBefore(Pages.Last().StartDrawItemNo - 1);
  TQKPageCutter(*this, state, maxHeight, footnotesChangeHeight).Run();
  // The index serves page cutting only: once the last page is cut its memory goes back
  // before the pages are drawn.
  if (PagesFinished(state)) FIndex.Clear();
  return true;
}

void TCustomMultiPagePtblQKData::ResetPages(TQKPageCutState& state) {
  for (int i = 0; i < DrawItems.Count(); ++i) {
    if (DrawItems.Released(i)) continue;  // gone with its page; the next formatting makes it anew
    if (auto* m = dynamic_cast<TQKMultiDrawItemInfo*>(&DrawItems.Get(i))) {
      int32_t released = 0;
      m->ResetPages(nullptr, released, false);
    }
  }
  Pages.Clear();
  state = TQKPageCutState{};
  EndAt = 0;
  FIndex.Clear();
}

void TCustomMultiPagePtblQKData::RebuildIndex() { FIndex.Build(*this); }

bool TCustomMultiPagePtblQKData::HasPrintFields() {
  const std::vector<TCustomQKItemInfo*>* fields = QKGetPrintFieldList(*this);
  return fields && !fields->empty();
}

void TCustomMultiPagePtblQKData::PostFormat(int globalPageNo, int32_t pageCount,
                                            const std::function<int32_t(int32_t)>& dispPageNo) {
  if (!Params.GI || !Params.Canvas) return;
  for (int n = 1; n <= Pages.Count(); ++n) {
    int startNo = 0, part = 0, endNo = 0;
    GetDrawItemsRange(n, startNo, part, endNo);
    const int32_t shown = dispPageNo ? dispPageNo(globalPageNo + n - 1) : globalPageNo + n - 1;
    for (int d = startNo; d >= 0 && d <= endNo && d < DrawItems.Count(); ++d) {
      TCustomQKItemInfo& item = GetItem(DrawItems.Get(d).ItemNo);
      if (item.IsText()) continue;
      auto* label = dynamic_cast<TQKLabelItemInfo*>(&item);
      if (!label) continue;
      // Page fields, and footnotes numbered per page.
      const auto* footnote = dynamic_cast<const TQKFootnoteItemInfo*>(label);
      if (!label->GetBoolValue(qkbpIsPrintField) && !(footnote && footnote->UsesPageLocalNumber())) continue;
      ChangeDItemWidth(d, label->GetFinalPrintingWidth(*Params.GI, *Params.Canvas, pageCount, shown));
    }
  }
}

std::unique_ptr<TQKDrawLineInfo> TCustomPrintableQKData::MakeOwnDrawItem(int itemNo, int32_t availableWidth,
                                                                         TQKItemSize& size) {
  auto* table = dynamic_cast<TQKTableItemInfo*>(&GetItem(itemNo));
  if (!table || !Params.Canvas || !Params.GI) return nullptr;
  const auto* cell = dynamic_cast<const TCellPtblQKData*>(this);
  const int depth = cell ? cell->NestDepth : 0;
  if (depth >= kQKMaxTableNesting) {
    size = {};
    return std::make_unique<TQKComplexLineHeightDrawLineInfo>();
  }
  auto info = std::make_unique<TQKTablePrintInfo>(*table, depth);
  info->Holder = dynamic_cast<TCustomMultiPagePtblQKData*>(this);
  size = info->Format(Params, GetQKStyle(), availableWidth);
  return info;
}
