/*
 * Keeps tab stops in a vector sorted by position, inserting and finding them by binary search.
 */
#include "suite/model/QKTabInfos.h"

#include <algorithm>

int TQKTabInfos::Add(TQKStyleLength position, TQKTabAlign align, std::u16string leader) {
  // upper_bound places a new tab after those at the same position. For example, adding 720 to
  // positions 360, 720 and 1440 returns index 2.
  auto it = std::upper_bound(FItems.begin(), FItems.end(), position,
                             [](TQKStyleLength p, const TQKTabInfo& t) { return p < t.Position; });
  it = FItems.insert(it, TQKTabInfo{align, position, std::move(leader)});
  return static_cast<int>(it - FItems.begin());
}

int TQKTabInfos::SetPosition(int i, TQKStyleLength position) {
  // The tab is copied before erasing, since erasing invalidates references into the vector. at()
  // throws on a bad index before anything changes.
  TQKTabInfo tab = FItems.at(static_cast<size_t>(i));
  FItems.erase(FItems.begin() + i);
  tab.Position = position;
  return Add(tab);
}

void TQKTabInfos::Delete(int i) {
  if (i >= 0 && i < Count()) FItems.erase(FItems.begin() + i);
}

int TQKTabInfos::Find(TQKStyleLength position) const {
  auto it = std::lower_bound(FItems.begin(), FItems.end(), position,
                             [](const TQKTabInfo& t, TQKStyleLength p) { return t.Position < p; });
  // lower_bound lands on the first of several tabs at one position, so Find returns the earliest
  // of them.
  return (it != FItems.end() && it->Position == position) ? static_cast<int>(it - FItems.begin()) : -1;
}

void TQKTabInfos::Sort() {
  // A stable sort keeps tabs of equal position in their previous order.
  std::stable_sort(FItems.begin(), FItems.end(),
                   [](const TQKTabInfo& a, const TQKTabInfo& b) { return a.Position < b.Position; });
}

void TQKTabInfos::ConvertToDifferentUnits(const TQKStyleLengths& sheet, TQKStyleUnits newUnits) {
  for (TQKTabInfo& t : FItems) t.Position = ConvertLength(sheet, t.Position, newUnits);
  Sort();
}
