// Tab stops of a paragraph style, kept sorted by position.
#pragma once

#include <string>
#include <vector>

#include "suite/model/QKStyleTypes.h"

struct TQKTabInfo {
  TQKTabAlign Align = qktaLeft;
  TQKStyleLength Position = 0;
  std::u16string Leader;  // fill characters drawn before the tab; empty = none
  friend bool operator==(const TQKTabInfo&, const TQKTabInfo&) = default;
};

// The collection stays sorted by Position: Add inserts in order (after tabs of the
// same position) and SetPosition moves the tab to its new place.
class TQKTabInfos {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  bool Empty() const { return FItems.empty(); }
  // The tab at index i (0 <= i < Count()).
  const TQKTabInfo& operator[](int i) const { return FItems.at(static_cast<size_t>(i)); }
  const std::vector<TQKTabInfo>& Items() const { return FItems; }

  // Inserts a tab in position order and returns its index.
  int Add(TQKStyleLength position, TQKTabAlign align = qktaLeft, std::u16string leader = {});
  int Add(const TQKTabInfo& tab) { return Add(tab.Position, tab.Align, tab.Leader); }
  // Changes the position of tab i and re-sorts; returns the tab's new index.
  int SetPosition(int i, TQKStyleLength position);
  void SetAlign(int i, TQKTabAlign align) { FItems.at(static_cast<size_t>(i)).Align = align; }
  void SetLeader(int i, std::u16string leader) { FItems.at(static_cast<size_t>(i)).Leader = std::move(leader); }
  void Delete(int i);
  void Clear() { FItems.clear(); }

  // Binary search: the index of a tab at exactly `position`, or -1.
  int Find(TQKStyleLength position) const;

  // Same count, and the tabs at equal indices have equal position, alignment and leader.
  bool IsEqual(const TQKTabInfos& other) const { return FItems == other.FItems; }
  friend bool operator==(const TQKTabInfos&, const TQKTabInfos&) = default;

  // Converts every position, then sorts again (rounding may reorder near tabs).
  void ConvertToDifferentUnits(const TQKStyleLengths& sheet, TQKStyleUnits newUnits);

 private:
  void Sort();
  std::vector<TQKTabInfo> FItems;
};
