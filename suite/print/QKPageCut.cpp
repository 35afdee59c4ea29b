#include "suite/print/QKPageCut.h"

#include <algorithm>
#include <climits>

#include "suite/print/QKMultiDrawItem.h"

TQKPageCutter::TQKPageCutter(TCustomMultiPagePtblQKData& data, TQKPageCutState& state, int32_t& maxHeight,
                             bool footnotesChangeHeight)
    : FData(data),
      FState(state),
      FMaxHeight(maxHeight),
      FFootnotesChangeHeight(footnotesChangeHeight),
      FIndex(data.Index()),
      FCount(data.DrawItems.Count()) {}

TQKPageCutter::TParaKeep TQKPageCutter::KeepOf(int k) const {
  if (k < 0 || k >= FCount) return {};
  const TQKDrawItemFacts& f = FIndex[k];
  return {f.KeepLinesTogether, f.KeepWithNext, f.WidowOrphanControl};
}

TQKMultiDrawItemInfo& TQKPageCutter::Multi(int k) const {
  return static_cast<TQKMultiDrawItemInfo&>(FData.DrawItems.Get(k));
}

void TQKPageCutter::Run() {
  if (FData.GetItemCount() == 0 || FCount == 0) return;
  if (FData.Pages.Empty()) {
    FData.Pages.Add();  // StartY 0, first draw item 0
    FState.StartY = 0;
    FState.DrawItemNo = 0;
    FState.StartAt = FData.FirstPageStartAt;
    FState.Splitting = false;
  }
  FI = FState.DrawItemNo;
  for (;;) {
    if (FState.Splitting && ContinueSplit()) break;
    bool splitAgain = false;
    while (FI < FCount) {
      const TQKDrawItemFacts& f = FIndex[FI];
      const bool forced = f.PageBreakBefore && !FData.IgnorePageBreaks && CurrentPage().StartDrawItemNo != FI;
      if (f.Multi && Multi(FI).InitSplit(FData.Params.Sad, FData.IgnorePageBreaks)) {
        int r = PlaceSplitItem(forced);
        if (r == 1) {
          FState.DrawItemNo = FI;
          return;
        }
        if (r == 2) {
          splitAgain = true;
          break;
        }
      }
      int64_t y = f.Bottom;
      if (!forced) y += f.SpaceAfter;
      if (y > Limit() || forced) {
        FindPageBreak(false, true, false);
        break;
      }
      if (FData.HandlesFootnotes()) {
        bool added = false;
        TCustomQKData* note = FIndex.Footnote(FI);
        if (note && !InFootnotes(note)) {
          AddFootnote(*note);
          added = true;
        }
        if (f.Multi) {
          if (!FState.Footnotes) FState.Footnotes = std::make_unique<TQKFootnoteRefList>();
          size_t before = FState.Footnotes->size();
          Multi(FI).AddAllFootnotes(*FState.Footnotes, FMaxHeight, FFootnotesChangeHeight);
          added = added || FState.Footnotes->size() != before;
        }
        if (added && y > Limit()) {
          FindPageBreak(false, false, false);
          break;
        }
      }
      ++FI;
    }
    if (splitAgain) continue;
    break;
  }
  FState.DrawItemNo = FI;
  if (FPageAdded || FState.Splitting) return;
  if (FI < FCount) return;  // a page was completed by a split item
  // The document ended on this page. Floating boxes reaching below the page may still
  // move lines to a next page; then this page is complete and the end comes later.
  if (FindPageBreak(false, false, true)) {
    FState.DrawItemNo = FI;
    return;
  }
  FinishLastPage();
}

void TQKPageCutter::FinishLastPage() {
  TQKPageInfo& page = CurrentPage();
  if (FData.HandlesFootnotes()) {
    page.FootnoteQKDataList = std::move(FState.Footnotes);
    FData.PageFootnotesDone(page);
  }
  const int32_t start = page.StartPart > 0 ? page.StartY2 : page.StartY;
  page.DocumentHeight = FIndex.ContentBottom(FCount - 1) - start;
  FData.EndAt = page.DocumentHeight;
  if (FData.Pages.Count() == 1) FData.EndAt += FData.FirstPageStartAt;
  FState.DrawItemNo = FCount;
}

bool TQKPageCutter::ContinueSplit() {
  TQKMultiDrawItemInfo& m = Multi(FI);
  const TQKDrawItemFacts& f = FIndex[FI];
  const int32_t room = FState.Y + FMaxHeight;
  const bool firstOnPage = CurrentPage().StartDrawItemNo == FI;
  if (!FState.Footnotes && FData.HandlesFootnotes()) FState.Footnotes = std::make_unique<TQKFootnoteRefList>();
  const bool more = m.SplitAt(room, FData.Params.Sad, firstOnPage, FState.Footnotes.get(), FMaxHeight,
                              FFootnotesChangeHeight, FData.IgnorePageBreaks);
  if (FState.Footnotes && FState.Footnotes->empty()) FState.Footnotes.reset();
  if (more && m.PartCount() >= 2) {
    const int32_t placed = m.PartHeight(m.PartCount() - 2);
    const int prevIndex = FData.Pages.Count() - 1;
    TQKPageInfo& page = FData.Pages.Add();
    page.StartDrawItemNo = FI;
    page.StartY = m.Top - f.SpaceBefore;
    page.StartPart = m.PartCount();
    TQKPageInfo& prev = FData.Pages.Items(prevIndex);
    if (FData.HandlesFootnotes()) {
      prev.FootnoteQKDataList = std::move(FState.Footnotes);
      FData.PageFootnotesDone(prev);
    }
    if (prev.StartDrawItemNo == FI) {
      prev.StartY2 = m.Top + m.Height - placed - f.SpaceBefore;
      prev.DocumentHeight = f.SpaceBefore + placed + f.SpaceAfter;
    } else {
      const int32_t start = prev.StartPart > 0 ? prev.StartY2 : prev.StartY;
      prev.DocumentHeight = f.SpaceBefore + placed + m.Top + f.SpaceAfter - start;
    }
    FState.StartAt = FData.NextPageStartAt();
    FState.StartY = 0;
    FState.Y = FState.StartY + page.StartY - FState.StartAt - m.Top - f.SpaceAfter;
    FState.DrawItemNo = FI;
    FPageAdded = true;
    return true;
  }
  // The last part fits.
  if (firstOnPage && m.PartCount() >= 1) {
    FState.StartY = m.Top + m.Height - m.PartHeight(m.PartCount() - 1) - f.SpaceBefore;
    CurrentPage().StartY2 = FState.StartY;
  }
  ++FI;
  FState.Splitting = false;
  return false;
}

int TQKPageCutter::PlaceSplitItem(bool forcedBreak) {
  TQKMultiDrawItemInfo& m = Multi(FI);
  const TQKDrawItemFacts& f = FIndex[FI];
  const bool startsPage = CurrentPage().StartDrawItemNo == FI;
  if (startsPage) {
    CurrentPage().StartPart = 1;
    CurrentPage().StartY = m.Top - f.SpaceBefore;
    FState.StartY = CurrentPage().StartY;
  }
  const int32_t room = FState.StartY + FMaxHeight - FState.StartAt - m.Top - f.SpaceAfter;
  if (!forcedBreak && (startsPage || m.CanSplitFirst(room, FData.Params.Sad, startsPage, FState.Footnotes != nullptr,
                                                     FFootnotesChangeHeight, FData.IgnorePageBreaks))) {
    if (FindPageBreak(true, false, true)) return 1;
    FState.Splitting = true;
    FState.Y = room - FMaxHeight;
    return 2;
  }
  if (!forcedBreak && FindPageBreak(true, false, false)) return 1;
  // The item starts the next page.
  const int prevIndex = FData.Pages.Count() - 1;
  TQKPageInfo& page = FData.Pages.Add();
  page.StartDrawItemNo = FI;
  page.StartY = m.Top - f.SpaceBefore;
  page.StartPart = 1;
  TQKPageInfo& prev = FData.Pages.Items(prevIndex);
  const int32_t start = prev.StartPart > 0 ? prev.StartY2 : prev.StartY;
  prev.DocumentHeight = FIndex.ContentBottom(FI - 1) - start;
  if (FData.HandlesFootnotes()) {
    prev.FootnoteQKDataList = std::move(FState.Footnotes);
    FData.PageFootnotesDone(prev);
  }
  FState.StartY = 0;
  FState.StartAt = FData.NextPageStartAt();
  FState.Y = page.StartY - FState.StartAt - m.Top - f.SpaceAfter;
  FState.Splitting = true;
  FPageAdded = true;
  return 1;
}

bool TQKPageCutter::FindPageBreak(bool s, bool n, bool b) {
  const int i0 = FI;
  const int pageStart = CurrentPage().StartDrawItemNo;
  const int firstLineEnd = pageStart < FCount ? FIndex.NextLineStartAfter(pageStart) - 1 : pageStart;
  TParaKeep p = KeepOf(std::min(FI, FCount - 1));
  // Floating boxes of the last line: a box reaching below the page takes its whole line
  // to the next page, unless that line is the page's first.
  // (A line that began on an earlier page is not looked at: the index holds the facts of
  // this page and of the draw item before it only.)
  if (!b && FI > 0 && FIndex.LineStartOf(FI - 1) > pageStart) {
    const int lineStart = FIndex.LineStartOf(FI - 1);
    for (int k = FI - 1; k >= lineStart; --k) {
      if (FIndex[k].Floating && FIndex.FloatBottom(k) > Limit()) {
        FI = lineStart;
        p = KeepOf(FI);
        break;
      }
    }
  }
  int c = FI;
  for (;;) {
    if (!b) c = SearchBack(c, p, pageStart);
    // Floating boxes above the line starting at c: a box that the page would cut takes
    // the lines beside it along.
    int top = c;
    if (c < FCount) {
      const int end = FIndex.NextLineStartAfter(c);
      for (int k = c + 1; k < end; ++k)
        if (FData.DrawItems.Get(k).Top < FData.DrawItems.Get(top).Top) top = k;
    }
    const int f = FData.DrawItems.FindFirstFloatingAboveDrawItem(top, firstLineEnd + 1, b, Limit() + 1);
    if (f >= 0 && f < c) {
      b = false;
      if (f == 0) {
        c = 0;
        break;
      }
      c = f;
      p = KeepOf(f - 1);
      continue;
    }
    break;
  }
  if (!b) {
    const int old = c;
    c = ForceProgress(c, i0, pageStart);
    if (c > old) KeepFootnotesOfKeptItems(c, i0, n);
  }
  Withdraw(c, i0, n);
  if (c < FCount && (c != i0 || !s)) {
    StartNextPage(c, FIndex.LineTop(c), FIndex.ContentBottom(c - 1));
    if (s) Multi(i0).FPartsList.clear();
  }
  FI = c;
  return c != i0;
}

// Walks back over line starts from c for a line before which the page may end. The walk
// never goes above the page's first line; a chain of keep-with-next paragraphs that
// reaches it ends the page before the first paragraph of the chain found instead.
int TQKPageCutter::SearchBack(int c, TParaKeep p, int pageStart) {
  const bool keepTogether = FData.KeepTogether();
  int fallback = -1;
  int start = c;
  for (;;) {
    int nearest = -1, accepted = -1;
    if (start >= FCount) start = FCount - 1;
    for (int d = FIndex.LineStartOf(std::max(start, 0)); d >= pageStart;) {
      if (nearest < 0) nearest = d;
      const TQKDrawItemFacts& fd = FIndex[d];
      const bool free = !keepTogether && !p.KeepLinesTogether && !p.KeepWithNext &&
                        !(p.WidowOrphanControl && (fd.SecondLine || fd.LastLine));
      if (fd.IsParaStart || free) {
        accepted = d;
        break;
      }
      if (d == 0) break;
      d = FIndex.LineStartOf(d - 1);
    }
    c = accepted >= 0 ? accepted : std::min(c, pageStart);
    if (nearest >= 0 && c <= pageStart) {
      if (fallback >= 0) return fallback;
      c = nearest;
    }
    if (c == 0 || c <= pageStart) return c;
    const TParaKeep prev = KeepOf(c - 1);
    const bool honoured = !FData.IgnorePageBreaks && FIndex[c].PageBreakBefore;
    if (FIndex[c].IsParaStart && (keepTogether || prev.KeepWithNext) && !honoured) {
      if (fallback < 0) fallback = c;
      start = c - 1;
      p = prev;
      continue;
    }
    return c;
  }
}

// A page must keep at least its first line: when the break reached the page's start,
// the page ends after the first line, or before the first paragraph that starts up to
// the draw item that overflowed.
int TQKPageCutter::ForceProgress(int c, int i0, int pageStart) const {
  if (c > pageStart) return c;
  c = pageStart < FCount ? FIndex.NextLineStartAfter(pageStart) : FCount;
  if (c < i0 && !FIndex[c].IsParaStart) {
    for (int k = c + 1; k <= i0 && k < FCount; ++k)
      if (FIndex[k].IsParaStart) return k;
  }
  return c;
}

// Draw items kept on the page by forced progress beyond the one that overflowed were
// never counted: their footnotes belong to this page.
void TQKPageCutter::KeepFootnotesOfKeptItems(int c, int i0, bool n) {
  if (!FData.HandlesFootnotes()) return;
  for (int k = n ? i0 : i0 + 1; k < c && k < FCount; ++k) {
    TCustomQKData* note = FIndex.Footnote(k);
    if (note && !InFootnotes(note)) AddFootnote(*note);
    if (FIndex[k].Multi) {
      if (!FState.Footnotes) FState.Footnotes = std::make_unique<TQKFootnoteRefList>();
      Multi(k).AddAllFootnotes(*FState.Footnotes, FMaxHeight, FFootnotesChangeHeight);
      if (FState.Footnotes->empty()) FState.Footnotes.reset();
    }
  }
}

// Draw items from c on move to the next page: their footnotes leave this page and split
// items forget their parts. The page's height is left alone: when the break did not
// move, a split item placed next still measures against it.
void TQKPageCutter::Withdraw(int c, int i0, bool n) {
  for (int k = std::min(i0, FCount - 1); k >= c; --k) {
    const TQKDrawItemFacts& f = FIndex[k];
    if (FData.HandlesFootnotes() && FState.Footnotes) {
      if (!(n && k >= i0)) RemoveFootnote(FIndex.Footnote(k));
      if (f.Multi && c != i0) {
        int32_t released = 0;
        Multi(k).ResetPages(FState.Footnotes.get(), released, FFootnotesChangeHeight);
        if (FState.Footnotes && FState.Footnotes->empty()) FState.Footnotes.reset();
      }
    } else if (f.Multi && c != i0) {
      int32_t released = 0;
      Multi(k).ResetPages(nullptr, released, FFootnotesChangeHeight);
    }
  }
}

TQKPageInfo& TQKPageCutter::StartNextPage(int c, int32_t y, int32_t prevContentBottom) {
  const int prevIndex = FData.Pages.Count() - 1;
  FState.StartY = y;
  TQKPageInfo& page = FData.Pages.Add();
  page.StartDrawItemNo = c;
  page.StartY = y;
  TQKPageInfo& prev = FData.Pages.Items(prevIndex);
  if (FData.HandlesFootnotes()) {
    prev.FootnoteQKDataList = std::move(FState.Footnotes);
    FData.PageFootnotesDone(prev);
  }
  FState.StartAt = FData.NextPageStartAt();
  const int32_t start = prev.StartPart > 0 ? prev.StartY2 : prev.StartY;
  prev.DocumentHeight = prevContentBottom - start;
  FState.Splitting = false;
  FPageAdded = true;
  return page;
}

bool TQKPageCutter::InFootnotes(const TCustomQKData* note) const {
  return FState.Footnotes &&
         std::find(FState.Footnotes->begin(), FState.Footnotes->end(), note) != FState.Footnotes->end();
}

void TQKPageCutter::AddFootnote(TCustomQKData& note) {
  // Thousands of tall footnotes on one page must not wrap the height around.
  auto lower = [this](int32_t by) {
    FMaxHeight = static_cast<int32_t>(std::max<int64_t>(int64_t{FMaxHeight} - std::max(by, 0), INT32_MIN / 2));
  };
  if (!FState.Footnotes) {
    FState.Footnotes = std::make_unique<TQKFootnoteRefList>();
    FState.SeparatorReserved = false;
  }
  const int32_t reserve = FData.FootnoteReserve(note);
  // The separator's room goes with the first footnote that prints anything.
  if (FFootnotesChangeHeight && reserve > 0 && !FState.SeparatorReserved) {
    lower(FData.NoteSeparatorReserve());
    FState.SeparatorReserved = true;
  }
  if (FFootnotesChangeHeight) lower(reserve);
  FState.Footnotes->push_back(&note);
}

void TQKPageCutter::RemoveFootnote(const TCustomQKData* note) {
  if (!note || !FState.Footnotes) return;
  auto it = std::find(FState.Footnotes->begin(), FState.Footnotes->end(), note);
  if (it != FState.Footnotes->end()) FState.Footnotes->erase(it);
  if (FState.Footnotes->empty()) FState.Footnotes.reset();
}
