/*
 * Keeps a flat list of sequence items in document order for each numbering scope, and numbers the
 * items from it. Adding an item walks backwards through the document to find the nearest earlier
 * sequence item, going down into table cells and up from a cell to the cells and items before its
 * table. The new item goes into the list right after that item, and its sequence is renumbered
 * from there. Each counter comes from the closest earlier entry with the same name, or from the
 * item's own StartFrom when Reset is set, so renumbering always runs forward from the changed
 * position. A list lives in the slot of the root or of the nearest TQKSubData ancestor, and it is
 * freed when its last item is removed.
 */
#include "suite/model/QKSeqItemList.h"

#include <algorithm>
#include <climits>

#include "suite/model/CQKData.h"
#include "suite/model/QKMarker.h"
#include "suite/model/QKNote.h"
#include "suite/model/QKSeqItem.h"

namespace {

// Table cells nest; a search never follows more levels than this.
constexpr int kMaxSearchDepth = 256;

// Saturates instead of wrapping: the item after one numbered INT32_MAX gets INT32_MAX as well.
int32_t NextCounter(int32_t c) { return c == INT32_MAX ? c : c + 1; }

bool IsWanted(const TCustomQKItemInfo& item, bool wantMarkers) {
  if (wantMarkers) return dynamic_cast<const TQKMarkerItemInfo*>(&item) != nullptr;
  return dynamic_cast<const TQKSeqItemInfo*>(&item) != nullptr;
}

TCustomQKItemInfo* SearchBackwards(TCustomQKData& doc, int from, bool wantMarkers, int depth);

// The cells of `owner` from cell `k` down to 0, each from its last item.
TCustomQKItemInfo* SearchCells(const TCustomQKItemInfo& owner, int k, bool wantMarkers, int depth) {
  // A cellNo of 0 gives k = -1, so the loop does nothing and the caller moves on to the items
  // before the table.
  for (; k >= 0; --k) {
    TCustomQKData* cell = owner.GetSubData(k);
    if (!cell) continue;
    if (TCustomQKItemInfo* r = SearchBackwards(*cell, cell->GetItemCount() - 1, wantMarkers, depth + 1)) return r;
  }
  return nullptr;
}

// A table item's cells are searched from the last cell backwards, so a match inside a table counts
// as coming before anything after the table. A from of -1 searches nothing. Nesting deeper than
// kMaxSearchDepth is treated as holding no match.
TCustomQKItemInfo* SearchBackwards(TCustomQKData& doc, int from, bool wantMarkers, int depth) {
  if (depth > kMaxSearchDepth) return nullptr;
  for (int i = std::min(from, doc.GetItemCount() - 1); i >= 0; --i) {
    TCustomQKItemInfo& item = doc.GetItem(i);
    if (IsWanted(item, wantMarkers)) return &item;
    if (item.SubDataAreCells())
      if (TCustomQKItemInfo* r = SearchCells(item, item.SubDataCount() - 1, wantMarkers, depth)) return r;
  }
  return nullptr;
}

// Climbs parents until it reaches a TQKSubData document or one with no parent. If the chain is
// deeper than kMaxSearchDepth, the document reached at that point gets the slot instead.
std::unique_ptr<TQKSeqList>& SeqListSlot(TCustomQKData& doc) {
  TCustomQKData* d = &doc;
  for (int depth = 0; depth <= kMaxSearchDepth; ++depth) {
    if (dynamic_cast<TQKSubData*>(d) || !d->GetParentData()) return d->SeqListSlot();
    d = d->GetParentData();
  }
  return d->SeqListSlot();
}

}  // namespace

int TQKSeqList::IndexOf(const TQKSeqItemInfo& item) const {
  auto it = std::find(FItems.begin(), FItems.end(), &item);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

// When `after` is not listed, GetIndexInList gives -1 and the item goes to index 0. Only the
// inserted item's remembered index is set here; the items shifted right keep theirs until
// CountItem refreshes them.
int TQKSeqList::InsertAfter(TQKSeqItemInfo& item, const TQKSeqItemInfo* after) {
  int index = after ? after->GetIndexInList(*this) + 1 : 0;
  FItems.insert(FItems.begin() + index, &item);
  item.SetCachedIndex(index);
  return index;
}

int TQKSeqList::Remove(const TQKSeqItemInfo& item) {
  int index = item.GetIndexInList(*this);
  if (index >= 0) FItems.erase(FItems.begin() + index);
  // Cleared even when the item was not found, so it never keeps a stale position.
  item.SetCachedIndex(-1);
  return index;
}

// Example with the list [Figure 1, Table 1, new Figure]: scanning back from index 2 finds the
// Figure at index 0, so the new item gets 2. With Reset set, the counter is StartFrom whatever
// comes before it. Without Reset and with no earlier item of the same name, the counter is 1, not
// StartFrom. Later items of that name continue from it.
void TQKSeqList::CountItem(int index) {
  TQKSeqItemInfo& p = Item(index);
  if (p.Reset) {
    p.Counter = p.StartFrom;
  } else {
    p.Counter = 1;
    for (int i = index - 1; i >= 0; --i)
      if (SameSeqName(Item(i).SeqName, p.SeqName)) {
        p.Counter = NextCounter(Item(i).Counter);
        break;
      }
  }
  p.SetCachedIndex(index);
  p.CalcDisplayString();
}

// allNames is needed when a change may move an item between sequences. Renaming a Figure to Table,
// for example, must renumber both the later Figures and the later Tables.
void TQKSeqList::RecalcCounters(int start, const TQKStyle&, bool allNames) {
  if (start < 0) start = 0;
  if (start >= Count()) return;
  if (allNames) {
    for (int i = start; i < Count(); ++i) CountItem(i);
    return;
  }
  RecalcCountersOf(start, Item(start).SeqName);
}

void TQKSeqList::RecalcCountersOf(int start, const std::u16string& name) {
  for (int i = std::max(start, 0); i < Count(); ++i)
    if (SameSeqName(Item(i).SeqName, name)) CountItem(i);
}

void TQKSeqList::RecalcDisplayStrings() {
  for (TQKSeqItemInfo* item : FItems) item->CalcDisplayString();
}

TQKSeqList* QKGetSeqList(TCustomQKData& doc, bool allowCreate) {
  std::unique_ptr<TQKSeqList>& slot = SeqListSlot(doc);
  if (!slot && allowCreate) slot = std::make_unique<TQKSeqList>();
  return slot.get();
}

// Each round searches the current document backwards. It then searches the cells before this one
// in the table item that owns it, and then continues in the parent before that table item. A
// TQKSubData document or the root ends the climb, so a note's text never sees the main text. A
// document that is not a cell of its parent also ends the search with null.
TCustomQKItemInfo* QKFindPrevSpecialItem(TCustomQKData& doc, int itemNo, bool wantMarkers) {
  TCustomQKData* d = &doc;
  int from = itemNo - 1;
  for (int depth = 0; depth <= kMaxSearchDepth; ++depth) {
    if (TCustomQKItemInfo* r = SearchBackwards(*d, from, wantMarkers, 0)) return r;
    // Notes' documents are not searched beyond themselves; a table cell continues
    // in the cells before it and then before its table.
    TCustomQKData* parent = d->GetParentData();
    if (!parent || dynamic_cast<TQKSubData*>(d)) return nullptr;
    int ownerNo = -1, cellNo = -1;
    for (int i = 0; i < parent->GetItemCount() && ownerNo < 0; ++i) {
      TCustomQKItemInfo& item = parent->GetItem(i);
      if (!item.SubDataAreCells()) continue;
      for (int k = 0; k < item.SubDataCount(); ++k)
        if (item.GetSubData(k) == d) {
          ownerNo = i;
          cellNo = k;
          break;
        }
    }
    if (ownerNo < 0) return nullptr;
    if (TCustomQKItemInfo* r = SearchCells(parent->GetItem(ownerNo), cellNo - 1, wantMarkers, 0)) return r;
    d = parent;
    from = ownerNo - 1;
  }
  return nullptr;
}

// The early return keeps an item from being listed twice. A previous item that is not in this list
// counts as none, so the new item goes first. Only its own sequence is renumbered, starting at the
// inserted index.
void QKAddSeqInList(TCustomQKData& doc, int itemNo) {
  auto* item = dynamic_cast<TQKSeqItemInfo*>(&doc.GetItem(itemNo));
  if (!item) return;
  TQKSeqList* list = QKGetSeqList(doc, true);
  if (item->GetIndexInList(*list) >= 0) return;
  auto* prev = dynamic_cast<TQKSeqItemInfo*>(QKFindPrevSpecialItem(doc, itemNo, false));
  if (prev && prev->GetIndexInList(*list) < 0) prev = nullptr;
  int index = list->InsertAfter(*item, prev);
  list->RecalcCounters(index, doc.GetQKStyle(), false);
}

// Never creates a list. After the erase, index holds whatever item followed, which may belong to
// any sequence, so the removed item's name is renumbered from there. An emptied list is destroyed,
// and the next addition creates a fresh one. With clearing set, no renumbering is done.
void QKDeleteSeqFromList(TCustomQKData& doc, TQKSeqItemInfo& item, bool clearing) {
  std::unique_ptr<TQKSeqList>& slot = SeqListSlot(doc);
  if (!slot) return;
  int index = slot->Remove(item);
  if (index < 0) return;
  if (slot->Count() == 0) {
    slot.reset();
    return;
  }
  if (!clearing) slot->RecalcCountersOf(index, item.SeqName);
}

TQKSeqItemInfo* QKFindNextNote(TCustomQKData& root, const TQKSeqItemInfo* after,
                               bool (*isWanted)(const TQKSeqItemInfo&), bool includeHidden) {
  TQKSeqList* list = QKGetSeqList(root, false);
  if (!list) return nullptr;
  // An `after` that is not listed gives start 0. The check below then returns null instead of
  // starting over at the first note.
  int start = after ? after->GetIndexInList(*list) + 1 : 0;
  if (after && start == 0) return nullptr;
  for (int i = start; i < list->Count(); ++i) {
    TQKSeqItemInfo& item = list->Item(i);
    if (!isWanted(item)) continue;
    if (item.Hidden && !includeHidden) continue;
    return &item;
  }
  return nullptr;
}

namespace {

// Items that are not listed, or changes that need no renumbering, only recompute their own text.
// Otherwise CountItem recomputes the text of every renumbered item.
void AfterPropertyChange(TCustomQKData& doc, TQKSeqItemInfo& item, bool renumber) {
  TQKSeqList* list = QKGetSeqList(doc, false);
  int index = list ? item.GetIndexInList(*list) : -1;
  if (renumber && index >= 0)
    list->RecalcCounters(index, doc.GetQKStyle(), true);
  else
    item.CalcDisplayString();
}

}  // namespace

// Properties the item accepts outside these three, such as a sidenote's box and position numbers,
// are stored without any recalculation.
bool QKSetSeqItemExtraIntProperty(TCustomQKData& doc, int itemNo, int32_t prop, int32_t value) {
  auto* item = dynamic_cast<TQKSeqItemInfo*>(&doc.GetItem(itemNo));
  if (!item || !item->SetExtraIntPropertyEx(prop, value)) return false;
  if (prop == TQKSeqItemInfo::kExtraStartFrom || prop == TQKSeqItemInfo::kExtraReset)
    AfterPropertyChange(doc, *item, true);
  else if (prop == TQKSeqItemInfo::kExtraNumberType)
    AfterPropertyChange(doc, *item, false);
  return true;
}

// A new SeqName moves the item to another sequence, so every sequence is renumbered from it. Any
// other accepted string, such as FormatString, only changes the item's own text.
bool QKSetSeqItemExtraStrProperty(TCustomQKData& doc, int itemNo, int32_t prop, std::u16string_view value) {
  auto* item = dynamic_cast<TQKSeqItemInfo*>(&doc.GetItem(itemNo));
  if (!item || !item->SetExtraStrPropertyEx(prop, value)) return false;
  AfterPropertyChange(doc, *item, prop == TQKSeqItemInfo::kExtraSeqName);
  return true;
}
