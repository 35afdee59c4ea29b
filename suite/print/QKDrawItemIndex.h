// What page cutting asks about each draw item, computed once per pagination in one
// pass over the draw items, so that every question the cut asks is answered in
// constant time: where its line and paragraph begin, whether its line is the second
// or the last of the paragraph, the line top and the content bottom, the paragraph's
// spacing (device pixels) and keep options, page breaks, floating boxes and footnotes.
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

class TCustomQKFormattedData;
class TCustomQKData;

struct TQKDrawItemFacts {
  int32_t LineStart = 0;      // first draw item of the line
  int32_t NextLineStart = 0;  // first draw item of the next line (the count at the end)
  int32_t ParaStart = 0;      // first draw item of the paragraph
  // Line top of the line starting here (only for line starts): the smallest top minus
  // extra space above over the line's draw items, minus the paragraph's space before.
  int32_t LineTop = 0;
  // Bottom of this draw item: top + height + extra space below.
  int32_t Bottom = 0;
  // Content bottom: the largest bottom (floating boxes included) from here back to the
  // first line start not placed beside floating boxes, plus the paragraph's space after.
  int32_t ContentBottom = 0;
  int32_t SpaceBefore = 0, SpaceAfter = 0;  // of the paragraph, device pixels
  // The flags are bits, and what few draw items have (a floating box's bottom, a
  // footnote) is kept beside the entries (TQKDrawItemIndex::FloatBottom, Footnote), so
  // that an entry takes 36 bytes.
  bool IsLineStart : 1 = false;
  bool IsParaStart : 1 = false;
  bool SecondLine : 1 = false;       // line start of the paragraph's second line
  bool LastLine : 1 = false;         // line start of the paragraph's last line (not its first)
  bool PageBreakBefore : 1 = false;  // the item differs from the previous draw item's and breaks the page
  bool KeepLinesTogether : 1 = false, KeepWithNext : 1 = false, WidowOrphanControl : 1 = false;
  bool Floating : 1 = false;
  bool Multi : 1 = false;        // a split item (TQKMultiDrawItemInfo)
  bool HasFootnote : 1 = false;  // references a footnote (first draw item of its item)
};

// The facts live in a window: they are worked out in chunks ahead of the draw item the
// cut asks about, and the cut drops those behind the page it is cutting (DropBefore), so
// a long document holds the facts of a page or two rather than one entry per draw item.
// The floating boxes' bottoms and the footnotes are few and kept for the whole document.
class TQKDrawItemIndex {
 public:
  // Starts over on the draw items and item styles of `data` (spacing with data's
  // resolution pair): the floating boxes and footnotes are read at once, the facts as
  // they are asked for. `data` must outlive the index or the next Clear/Build.
  void Build(const TCustomQKFormattedData& data);
  // Takes in the draw items laid out since Build or the last Grow, appended after the
  // ones counted so far; the first new one starts a paragraph.
  void Grow();
  // Forgets the facts and gives their memory back (pagination is over or starts again).
  void Clear();
  // The number of draw items the index was built for (0 when cleared).
  int Count() const { return FCount; }
  // Facts of draw item i (0 <= i < Count()). Asking for one behind the window works
  // the facts out again from the document's start.
  const TQKDrawItemFacts& operator[](int i) const {
    const int at = i - FBase;
    if (at < 0 || at >= static_cast<int>(FFacts.size())) Reach(i);
    return FFacts[static_cast<size_t>(i - FBase)];
  }
  // Facts before draw item i are no longer asked for.
  void DropBefore(int i);
  // The draw items whose facts are held now: first, and one past the last.
  int WindowStart() const { return FBase; }
  int WindowEnd() const { return FBase + static_cast<int>(FFacts.size()); }
  // How often facts behind the window were asked for (each time they are worked out anew).
  int Restarts() const { return FRestarts; }

  // The first draw item after `i` that starts a line (the count when none).
  int NextLineStartAfter(int i) const { return (*this)[i].NextLineStart; }
  // The line start at or before i.
  int LineStartOf(int i) const { return (*this)[i].LineStart; }
  // Line top of the line starting at k; 0 for -1.
  int32_t LineTop(int k) const { return k < 0 ? 0 : (*this)[k].LineTop; }
  // Content bottom of draw item k; 0 for -1.
  int32_t ContentBottom(int k) const { return k < 0 ? 0 : (*this)[k].ContentBottom; }

  // Floating draw item k: the box's bottom (0 for others).
  int32_t FloatBottom(int k) const { return Find(FFloatBottoms, k, 0); }
  // The footnote document draw item k references; null when none.
  TCustomQKData* Footnote(int k) const {
    return FFootnotes.empty() ? nullptr : Find<TCustomQKData*>(FFootnotes, k, nullptr);
  }

 private:
  template <typename T>
  static T Find(const std::vector<std::pair<int, T>>& list, int k, T none) {
    auto it =
        std::lower_bound(list.begin(), list.end(), k, [](const std::pair<int, T>& e, int i) { return e.first < i; });
    return it != list.end() && it->first == k ? it->second : none;
  }
  // Makes the window hold draw item i (extending it, or starting over from item 0).
  void Reach(int i) const;
  // Works out the facts of the next chunk of whole lines, at least up to draw item i.
  void Extend(int i) const;

  // What the forward walk carries from one chunk to the next.
  struct TWalk {
    int LineStart = 0, ParaStart = 0, PrevItemNo = -1, PrevPara = INT32_MIN;
    int32_t SpaceBefore = 0, SpaceAfter = 0;
    bool KeepLinesTogether = false, KeepWithNext = false, WidowOrphanControl = false;
    bool LastLineStartIsPara = false;  // the latest line start also starts a paragraph
    int64_t Running = 0;               // largest bottom back to the last line start not beside floats
    size_t NextFootnote = 0;           // into FFootnotes
  };

  const TCustomQKFormattedData* FData = nullptr;
  int FCount = 0;
  // The window: facts of draw items FBase ... FBase + FFacts.size() - 1. A deque, so
  // that growing it at the back and dropping at the front leave references to the other
  // entries valid.
  mutable std::deque<TQKDrawItemFacts> FFacts;
  mutable int FBase = 0;
  mutable TWalk FWalk;
  mutable int FRestarts = 0;
  // By draw item number, ascending.
  std::vector<std::pair<int, int32_t>> FFloatBottoms;
  std::vector<std::pair<int, TCustomQKData*>> FFootnotes;
};
