/*
 * Implements the owning list of draw items and the set of floating boxes that narrow lines.
 * TQKDrawLines stores draw items in FItems, offset by FBase. ReleaseBefore frees items but keeps
 * their places, so indices stay stable. Later it gives up those places, and any access below FBase
 * then throws EQuilletError. MarkForDelete and DeleteMarked merge ranges into one span and erase
 * it at once. TQKFloatingDrawItems borrows floating items found by walking back through the lines,
 * and AdjustLineSize fits a line between the active boxes, moving y down when needed.
 */
#include "suite/layout/DLines.h"

#include <algorithm>

#include "suite/model/CQKData.h"
#include "suite/model/QKErrors.h"

namespace {

// Released places are given up in batches of at least this many.
constexpr size_t kMinGivenUp = 4096;

}  // namespace

// The index is clamped to [0, Count]; a position among released places before FBase throws,
// because those places no longer exist in FItems.
void TQKDrawLines::Insert(int i, std::unique_ptr<TQKDrawLineInfo> item) {
  i = std::clamp(i, 0, Count());
  if (i < FBase) ThrowReleased();
  FItems.insert(FItems.begin() + (i - FBase), std::move(item));
}

// Out-of-range indices are ignored, but an index below FBase throws.
void TQKDrawLines::Delete(int i) {
  if (i < 0 || i >= Count()) return;
  if (i < FBase) ThrowReleased();
  FItems.erase(FItems.begin() + (i - FBase));
}

// Also resets the release and deletion state, so indices start from 0 again.
void TQKDrawLines::Clear() {
  FItems.clear();
  FBase = 0;
  FReleasedBefore = 0;
  FStartDeletedIndex = -1;
  FDeletedCount = 0;
}

// Resetting the pointer keeps its place, so Count and all indices stay the same. For example, with
// FBase 0 and 10000 items, ReleaseBefore(6000) frees 6000; since 6000 >= 4096 and 6000 >= 5000,
// those places are erased and FBase becomes 6000. ReleaseBefore(3000) on the same list keeps the
// places, since 3000 < 4096.
void TQKDrawLines::ReleaseBefore(int end) {
  end = std::min(end, Count());
  for (int i = std::max(FReleasedBefore, FBase); i < end; ++i) FItems[static_cast<size_t>(i - FBase)].reset();
  FReleasedBefore = std::max(FReleasedBefore, end);
  const size_t gone = static_cast<size_t>(FReleasedBefore - FBase);
  if (gone < kMinGivenUp || gone < FItems.size() / 2) return;
  FItems.erase(FItems.begin(), FItems.begin() + static_cast<std::ptrdiff_t>(gone));
  FBase = FReleasedBefore;
  // Memory is handed back only when capacity far exceeds the remaining places.
  if (FItems.capacity() > 4 * FItems.size() + kMinGivenUp) FItems.shrink_to_fit();
}

void TQKDrawLines::ThrowReleased() { throw EQuilletError("The lines of a page already drawn are no longer kept"); }

// Indices are clipped to the list, and the stored span becomes the smallest range covering old and
// new. For example, 3..5 then 6..8 gives start 3, count 6.
void TQKDrawLines::MarkForDelete(int index1, int index2) {
  index1 = std::max(index1, 0);
  index2 = std::min(index2, Count() - 1);
  if (index2 < index1) return;
  if (FDeletedCount == 0) {
    FStartDeletedIndex = index1;
    FDeletedCount = index2 - index1 + 1;
    return;
  }
  int first = std::min(FStartDeletedIndex, index1);
  int last = std::max(FStartDeletedIndex + FDeletedCount - 1, index2);
  FStartDeletedIndex = first;
  FDeletedCount = last - first + 1;
}

// The end is clipped to Count, and the marks are reset even when the stored span lay past the
// list.
void TQKDrawLines::DeleteMarked() {
  if (FDeletedCount > 0 && FStartDeletedIndex >= 0 && FStartDeletedIndex < Count()) {
    int last = std::min(FStartDeletedIndex + FDeletedCount, Count());
    if (FStartDeletedIndex < FBase) ThrowReleased();
    FItems.erase(FItems.begin() + (FStartDeletedIndex - FBase), FItems.begin() + (last - FBase));
  }
  FStartDeletedIndex = -1;
  FDeletedCount = 0;
}

// Offs is 1-based, so the text range starts at Offs - 1; negative values clamp to 0.
std::u16string TQKDrawLines::GetString(int index, const TCustomQKData& data) const {
  const TQKDrawLineInfo& d = Get(index);
  if (d.ItemNo < 0 || d.ItemNo >= data.GetItemCount() || !data.GetItem(d.ItemNo).IsText()) return {};
  return data.GetItemTextRangeW(d.ItemNo, static_cast<size_t>(std::max(d.Offs - 1, 0)),
                                static_cast<size_t>(std::max(d.Length, 0)));
}

// from is 1-based; substr cuts count off at the end of the string.
std::u16string TQKDrawLines::GetSubString(int index, const TCustomQKData& data, int from, int count) const {
  std::u16string s = GetString(index, data);
  if (from < 1 || static_cast<size_t>(from) > s.size() || count <= 0) return {};
  return s.substr(static_cast<size_t>(from - 1), static_cast<size_t>(count));
}

std::u16string TQKDrawLines::GetRightString(int index, const TCustomQKData& data, int from) const {
  std::u16string s = GetString(index, data);
  if (from < 1 || static_cast<size_t>(from) > s.size()) return {};
  return s.substr(static_cast<size_t>(from - 1));
}

// index may equal Count. Then, unless useBottom, bottom is 0 and every floating box matches.
// result is overwritten while walking back, so it ends at the earliest match.
int TQKDrawLines::FindFirstFloatingAboveDrawItem(int index, int minIndex, bool useBottom, int32_t bottom) const {
  if (index < 0 || index > Count()) return -1;
  if (!useBottom) bottom = index < Count() ? Get(index).Top : 0;
  int result = -1;
  for (int i = std::min(index, Count()) - 1; i >= std::max(minIndex, 0); --i) {
    const TQKDrawLineInfo& d = Get(i);
    if (d.IsFloating() && static_cast<const TQKFloatingDrawLineInfo&>(d).FloatBottom() >= bottom) result = i;
    if (d.FromNewLine && !d.FloatingAboveUsed) break;
  }
  return result;
}

// Items are collected back to front, then reversed so they reach the front of list in document
// order.
void TQKDrawLines::AssignFloatingCrossingY(int32_t y, int dItemNo, std::vector<TQKFloatingDrawLineInfo*>& list) const {
  std::vector<TQKFloatingDrawLineInfo*> found;
  for (int i = std::min(dItemNo, Count()) - 1; i >= 0; --i) {
    TQKDrawLineInfo& d = Get(i);
    if (d.IsFloating()) {
      auto& f = static_cast<TQKFloatingDrawLineInfo&>(d);
      if (f.FloatBottom() >= y - 1) found.push_back(&f);
    }
    if (d.FromNewLine && !d.FloatingAboveUsed) break;
  }
  std::reverse(found.begin(), found.end());
  list.insert(list.begin(), found.begin(), found.end());
}

void TQKFloatingDrawItems::Add(TQKFloatingDrawLineInfo& item) {
  Items.push_back(&item);
  Marked.push_back(false);
}

void TQKFloatingDrawItems::Clear() {
  Items.clear();
  Marked.clear();
}

void TQKFloatingDrawItems::FillFloatingAboveDrawItem(const TQKDrawLines& lines, int dItemNo) {
  Clear();
  std::vector<TQKFloatingDrawLineInfo*> list;
  lines.AssignFloatingAboveDrawItem(dItemNo, list);
  for (auto* f : list) Add(*f);
}

void TQKFloatingDrawItems::FillFloatingCrossingY(const TQKDrawLines& lines, int dItemNo, int32_t y) {
  Clear();
  std::vector<TQKFloatingDrawLineInfo*> list;
  lines.AssignFloatingCrossingY(y, dItemNo, list);
  for (auto* f : list) Add(*f);
}

// Compacts Items and Marked in place, keeping the two vectors paired.
void TQKFloatingDrawItems::RemoveNonOverlapping(int32_t y) {
  size_t out = 0;
  for (size_t i = 0; i < Items.size(); ++i) {
    if (Items[i]->FloatBottom() <= y) continue;
    Items[out] = Items[i];
    Marked[out] = Marked[i];
    ++out;
  }
  Items.resize(out);
  Marked.resize(out);
}

void TQKFloatingDrawItems::MarkNonOverlapping(int32_t y) {
  for (size_t i = 0; i < Items.size(); ++i)
    if (Items[i]->FloatBottom() <= y) Marked[i] = true;
}

int32_t TQKFloatingDrawItems::GetFloatBottom() const {
  int32_t b = 0;
  for (auto* f : Items) b = std::max(b, f->FloatBottom());
  return b;
}

void TQKFloatingDrawItems::AdjustLineSize(int32_t minLeftIndent, int32_t minWidth, int32_t maxRightSide, int32_t& y,
                                          int32_t& leftIndent, int32_t& lineWidth, bool allowDelete, bool clearLeft,
                                          bool clearRight, const std::vector<TQKFloatingDrawLineInfo*>* clearIgnore) {
  auto ignored = [&](TQKFloatingDrawLineInfo* f) {
    return clearIgnore && std::find(clearIgnore->begin(), clearIgnore->end(), f) != clearIgnore->end();
  };
  const int64_t fullWidth = static_cast<int64_t>(maxRightSide) - minLeftIndent;
  // Every round either stops or moves y strictly down to a box bottom, and there are
  // finitely many boxes: the loop ends.
  for (;;) {
    // With allowDelete, finished boxes are dropped; otherwise they are only marked, so Items keeps
    // its size and order for the caller.
    if (allowDelete)
      RemoveNonOverlapping(y);
    else
      MarkNonOverlapping(y);
    int64_t left = minLeftIndent, right = maxRightSide;
    bool mustClear = false;
    int64_t nextBottom = INT64_MAX;
    for (size_t i = 0; i < Items.size(); ++i) {
      TQKFloatingDrawLineInfo* f = Items[i];
      if (Marked[i] || f->FloatBottom() <= y) continue;
      // Only boxes already started at y narrow the line, but a lower box to be cleared still
      // forces a move.
      if (f->FloatTop <= y) {
        if (f->FloatType == qkdifLeft)
          left = std::max<int64_t>(left, f->FloatRight());
        else
          right = std::min<int64_t>(right, f->FloatLeft);
        nextBottom = std::min<int64_t>(nextBottom, f->FloatBottom());
      }
      if (!ignored(f) && ((clearLeft && f->FloatType == qkdifLeft) || (clearRight && f->FloatType == qkdifRight))) {
        mustClear = true;
        nextBottom = std::min<int64_t>(nextBottom, f->FloatBottom());
      }
    }
    int64_t width = right - left;
    // For example, with minLeftIndent 0, maxRightSide 600 and a left box ending at x 200 and y
    // 300, y 100 gives width 400. With minWidth 450, y moves to 300; the box no longer counts, so
    // the width is 600.
    bool done = !mustClear && (width >= minWidth || minWidth > fullWidth);
    // Also stops when no active box has a bottom below y, so y cannot move further.
    if (done || nextBottom == INT64_MAX || nextBottom <= y) {
      leftIndent = static_cast<int32_t>(left);
      lineWidth = static_cast<int32_t>(std::max<int64_t>(width, 0));
      return;
    }
    y = static_cast<int32_t>(nextBottom);
  }
}
