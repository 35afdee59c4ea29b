#include "suite/print/QKDrawItemIndex.h"

#include <algorithm>
#include <climits>
#include <stdexcept>

#include "suite/layout/CQKFData.h"
#include "suite/model/QKNote.h"
#include "suite/print/QKMultiDrawItem.h"

// The window of a long document holds thousands of these while its pages are cut.
static_assert(sizeof(TQKDrawItemFacts) <= 36);

namespace {

// Draw items whose facts are worked out at a time (more to end the chunk on a line start).
constexpr int kChunk = 2048;

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

void TQKDrawItemIndex::Build(const TCustomQKFormattedData& data) {
  Clear();
  FData = &data;
  Grow();
}

void TQKDrawItemIndex::Grow() {
  if (!FData) return;
  const TCustomQKFormattedData& data = *FData;
  const TQKDrawLines& lines = data.DrawItems;
  const int from = FCount;
  FCount = lines.Count();
  int prevItemNo = -1;  // a paragraph starts at `from`: its item is new
  for (int i = from; i < FCount; ++i) {
    const TQKDrawLineInfo& d = lines.Get(i);
    if (d.IsFloating()) FFloatBottoms.emplace_back(i, static_cast<const TQKFloatingDrawLineInfo&>(d).FloatBottom());
    if (d.ItemNo != prevItemNo) {
      if (auto* note = dynamic_cast<const TQKFootnoteItemInfo*>(&data.GetItem(d.ItemNo)); note && note->Document())
        FFootnotes.emplace_back(i, note->Document());
    }
    prevItemNo = d.ItemNo;
  }
}

void TQKDrawItemIndex::Clear() {
  std::deque<TQKDrawItemFacts>().swap(FFacts);
  FBase = 0;
  FWalk = TWalk{};
  FData = nullptr;
  FCount = 0;
  std::vector<std::pair<int, int32_t>>().swap(FFloatBottoms);
  std::vector<std::pair<int, TCustomQKData*>>().swap(FFootnotes);
}

void TQKDrawItemIndex::DropBefore(int i) {
  const int drop = std::clamp(i - FBase, 0, static_cast<int>(FFacts.size()));
  FFacts.erase(FFacts.begin(), FFacts.begin() + drop);
  FBase += drop;
  if (FFacts.empty()) FFacts.shrink_to_fit();
}

void TQKDrawItemIndex::Reach(int i) const {
  if (!FData || i < 0 || i >= FCount) throw std::out_of_range("draw item outside the pagination index");
  if (i < FBase) {
    // Behind the window: work the facts out again from the start.
    ++FRestarts;
    FFacts.clear();
    FBase = 0;
    FWalk = TWalk{};
  }
  while (i >= WindowEnd()) Extend(i);
}

void TQKDrawItemIndex::Extend(int target) const {
  const TCustomQKFormattedData& data = *FData;
  const TQKDrawLines& lines = data.DrawItems;
  const int n = FCount;
  const TQKStyle& style = data.GetQKStyle();
  const TQKScreenAndDevice& sad = data.Params.Sad;
  const int first = WindowEnd();  // a line start: every chunk ends before one
  // The chunk ends before the first line start at or after `target + 1` and at least
  // kChunk items on, so that its lines are whole and their tops known.
  int end = std::min<int64_t>(n, std::max<int64_t>(int64_t{target} + 1, int64_t{first} + kChunk));
  while (end < n && !lines.Get(end).FromNewLine) ++end;

  // Forward: line and paragraph starts, paragraph properties, bottoms, content bottoms,
  // second lines of paragraphs.
  TWalk& w = FWalk;
  for (int i = first; i < end; ++i) {
    const TQKDrawLineInfo& d = lines.Get(i);
    TQKDrawItemFacts& f = FFacts.emplace_back();
    const TCustomQKItemInfo& item = data.GetItem(d.ItemNo);
    f.IsLineStart = i == 0 || d.FromNewLine;
    f.IsParaStart = i == 0 || data.IsDrawItemParaStart(i);
    if (f.IsLineStart) {
      if (!f.IsParaStart) f.SecondLine = w.LastLineStartIsPara;  // i > 0: item 0 starts a paragraph
      w.LastLineStartIsPara = f.IsParaStart;
      w.LineStart = i;
    }
    if (f.IsParaStart) w.ParaStart = i;
    f.LineStart = w.LineStart;
    f.ParaStart = w.ParaStart;
    if (item.ParaNo != w.PrevPara) {
      const TParaInfo& p = style.ParaStyles.GetItem(item.ParaNo);
      w.SpaceBefore = style.GetAsDevicePixelsY(p.SpaceBefore(), &sad);
      w.SpaceAfter = style.GetAsDevicePixelsY(p.SpaceAfter(), &sad);
      w.KeepLinesTogether = p.Options.Has(qkpaoKeepLinesTogether);
      w.KeepWithNext = p.Options.Has(qkpaoKeepWithNext);
      w.WidowOrphanControl = p.Options.Has(qkpaoWidowOrphanControl);
      w.PrevPara = item.ParaNo;
    }
    f.SpaceBefore = w.SpaceBefore;
    f.SpaceAfter = w.SpaceAfter;
    f.KeepLinesTogether = w.KeepLinesTogether;
    f.KeepWithNext = w.KeepWithNext;
    f.WidowOrphanControl = w.WidowOrphanControl;
    f.PageBreakBefore = i > 0 && d.ItemNo != w.PrevItemNo && item.PageBreakBefore();
    f.Floating = d.IsFloating();
    int64_t own = static_cast<int64_t>(d.Top) + d.Height + d.GetExtraSpaceBelow();
    f.Bottom = Clamp32(own);
    if (f.Floating) own = std::max<int64_t>(own, static_cast<const TQKFloatingDrawLineInfo&>(d).FloatBottom());
    w.Running = (f.IsLineStart && !d.FloatingAboveUsed) ? own : std::max(w.Running, own);
    f.ContentBottom = Clamp32(w.Running + w.SpaceAfter);
    f.Multi = dynamic_cast<const TQKMultiDrawItemInfo*>(&d) != nullptr;
    while (w.NextFootnote < FFootnotes.size() && FFootnotes[w.NextFootnote].first < i) ++w.NextFootnote;
    f.HasFootnote = w.NextFootnote < FFootnotes.size() && FFootnotes[w.NextFootnote].first == i;
    w.PrevItemNo = d.ItemNo;
  }

  // Backward over the chunk: next line starts, line tops, last lines of paragraphs.
  int next = end;
  bool nextIsPara = end == n || data.IsDrawItemParaStart(end);
  int64_t lineMin = INT64_MAX;
  for (int i = end - 1; i >= first; --i) {
    const TQKDrawLineInfo& d = lines.Get(i);
    TQKDrawItemFacts& f = FFacts[static_cast<size_t>(i - FBase)];
    f.NextLineStart = next;
    lineMin = std::min<int64_t>(lineMin, static_cast<int64_t>(d.Top) - d.GetExtraSpaceAbove());
    if (f.IsLineStart) {
      f.LineTop = Clamp32(lineMin - f.SpaceBefore);
      lineMin = INT64_MAX;
      if (!f.IsParaStart) f.LastLine = nextIsPara;
      next = i;
      nextIsPara = f.IsParaStart;
    }
  }
}
