#include "suite/print/QKDrawItemIndex.h"

#include <algorithm>
#include <climits>

#include "suite/layout/CQKFData.h"
#include "suite/model/QKNote.h"
#include "suite/print/QKMultiDrawItem.h"

// A document of a million lines holds a million entries while its pages are cut.
static_assert(sizeof(TQKDrawItemFacts) <= 36);

namespace {

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

void TQKDrawItemIndex::Build(const TCustomQKFormattedData& data) {
  const TQKDrawLines& lines = data.DrawItems;
  const int n = lines.Count();
  const TQKStyle& style = data.GetQKStyle();
  const TQKScreenAndDevice& sad = data.Params.Sad;
  FFacts.assign(static_cast<size_t>(n), TQKDrawItemFacts{});
  FFloatBottoms.clear();
  FFootnotes.clear();

  // Forward: line and paragraph starts, paragraph properties, bottoms, content bottoms.
  int lineStart = 0, paraStart = 0, prevItemNo = -1, prevPara = INT32_MIN;
  int32_t sb = 0, sa = 0;
  bool klt = false, kwn = false, woc = false;
  int64_t running = 0;  // largest bottom back to the last line start not beside floats
  for (int i = 0; i < n; ++i) {
    const TQKDrawLineInfo& d = lines.Get(i);
    TQKDrawItemFacts& f = FFacts[static_cast<size_t>(i)];
    const TCustomQKItemInfo& item = data.GetItem(d.ItemNo);
    f.IsLineStart = i == 0 || d.FromNewLine;
    f.IsParaStart = i == 0 || data.IsDrawItemParaStart(i);
    if (f.IsLineStart) lineStart = i;
    if (f.IsParaStart) paraStart = i;
    f.LineStart = lineStart;
    f.ParaStart = paraStart;
    if (item.ParaNo != prevPara) {
      const TParaInfo& p = style.ParaStyles.GetItem(item.ParaNo);
      sb = style.GetAsDevicePixelsY(p.SpaceBefore(), &sad);
      sa = style.GetAsDevicePixelsY(p.SpaceAfter(), &sad);
      klt = p.Options.Has(qkpaoKeepLinesTogether);
      kwn = p.Options.Has(qkpaoKeepWithNext);
      woc = p.Options.Has(qkpaoWidowOrphanControl);
      prevPara = item.ParaNo;
    }
    f.SpaceBefore = sb;
    f.SpaceAfter = sa;
    f.KeepLinesTogether = klt;
    f.KeepWithNext = kwn;
    f.WidowOrphanControl = woc;
    f.PageBreakBefore = i > 0 && d.ItemNo != prevItemNo && item.PageBreakBefore();
    f.Floating = d.IsFloating();
    int64_t own = static_cast<int64_t>(d.Top) + d.Height + d.GetExtraSpaceBelow();
    f.Bottom = Clamp32(own);
    if (f.Floating) {
      const int32_t floatBottom = static_cast<const TQKFloatingDrawLineInfo&>(d).FloatBottom();
      FFloatBottoms.emplace_back(i, floatBottom);
      own = std::max<int64_t>(own, floatBottom);
    }
    running = (f.IsLineStart && !d.FloatingAboveUsed) ? own : std::max(running, own);
    f.ContentBottom = Clamp32(running + sa);
    f.Multi = dynamic_cast<const TQKMultiDrawItemInfo*>(&d) != nullptr;
    if (d.ItemNo != prevItemNo) {
      if (auto* note = dynamic_cast<const TQKFootnoteItemInfo*>(&item); note && note->Document()) {
        f.HasFootnote = true;
        FFootnotes.emplace_back(i, note->Document());
      }
    }
    prevItemNo = d.ItemNo;
  }

  // Backward: next line starts, line tops, second and last lines of paragraphs.
  int next = n;
  int64_t lineMin = INT64_MAX;
  for (int i = n - 1; i >= 0; --i) {
    const TQKDrawLineInfo& d = lines.Get(i);
    TQKDrawItemFacts& f = FFacts[static_cast<size_t>(i)];
    f.NextLineStart = next;
    lineMin = std::min<int64_t>(lineMin, static_cast<int64_t>(d.Top) - d.GetExtraSpaceAbove());
    if (f.IsLineStart) {
      f.LineTop = Clamp32(lineMin - f.SpaceBefore);
      lineMin = INT64_MAX;
      if (!f.IsParaStart) {
        const int prevLine = FFacts[static_cast<size_t>(i - 1)].LineStart;  // i > 0: item 0 starts a paragraph
        f.SecondLine = FFacts[static_cast<size_t>(prevLine)].IsParaStart;
        f.LastLine = next == n || FFacts[static_cast<size_t>(next)].IsParaStart;
      }
      next = i;
    }
  }
}
