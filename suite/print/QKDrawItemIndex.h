// What page cutting asks about each draw item, computed once per pagination in one
// pass over the draw items, so that every question the cut asks is answered in
// constant time: where its line and paragraph begin, whether its line is the second
// or the last of the paragraph, the line top and the content bottom, the paragraph's
// spacing (device pixels) and keep options, page breaks, floating boxes and footnotes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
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
  // One entry per draw item of the whole document: the flags are bits, and what few
  // draw items have (a floating box's bottom, a footnote) is kept beside the entries
  // (TQKDrawItemIndex::FloatBottom, Footnote), so that an entry takes 36 bytes.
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

class TQKDrawItemIndex {
 public:
  // Reads the draw items and item styles of `data` (spacing with data's resolution pair).
  void Build(const TCustomQKFormattedData& data);
  // Forgets the facts and gives their memory back (pagination is over or starts again).
  void Clear() {
    std::vector<TQKDrawItemFacts>().swap(FFacts);
    FFloatBottoms.clear();
    FFootnotes.clear();
  }
  int Count() const { return static_cast<int>(FFacts.size()); }
  const TQKDrawItemFacts& operator[](int i) const { return FFacts[static_cast<size_t>(i)]; }

  // The first draw item after `i` that starts a line (the count when none).
  int NextLineStartAfter(int i) const { return FFacts[static_cast<size_t>(i)].NextLineStart; }
  // The line start at or before i.
  int LineStartOf(int i) const { return FFacts[static_cast<size_t>(i)].LineStart; }
  // Line top of the line starting at k; 0 for -1.
  int32_t LineTop(int k) const { return k < 0 ? 0 : FFacts[static_cast<size_t>(k)].LineTop; }
  // Content bottom of draw item k; 0 for -1.
  int32_t ContentBottom(int k) const { return k < 0 ? 0 : FFacts[static_cast<size_t>(k)].ContentBottom; }

  // Floating draw item k: the box's bottom (0 for others).
  int32_t FloatBottom(int k) const { return FFacts[static_cast<size_t>(k)].Floating ? Find(FFloatBottoms, k, 0) : 0; }
  // The footnote document draw item k references; null when none.
  TCustomQKData* Footnote(int k) const {
    return FFacts[static_cast<size_t>(k)].HasFootnote ? Find<TCustomQKData*>(FFootnotes, k, nullptr) : nullptr;
  }

 private:
  template <typename T>
  static T Find(const std::vector<std::pair<int, T>>& list, int k, T none) {
    auto it =
        std::lower_bound(list.begin(), list.end(), k, [](const std::pair<int, T>& e, int i) { return e.first < i; });
    return it != list.end() && it->first == k ? it->second : none;
  }

  std::vector<TQKDrawItemFacts> FFacts;
  // By draw item number, ascending.
  std::vector<std::pair<int, int32_t>> FFloatBottoms;
  std::vector<std::pair<int, TCustomQKData*>> FFootnotes;
};
