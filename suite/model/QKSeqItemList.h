// The list of sequence items (sequence fields and notes) of a document, in document
// order, and the document operations that keep it. The absolute root document owns
// one list for itself and its table cells; each note's document owns its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TCustomQKData;
class TCustomQKItemInfo;
class TQKSeqItemInfo;
class TQKStyle;

class TQKSeqList {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TQKSeqItemInfo& Item(int i) const { return *FItems[static_cast<size_t>(i)]; }
  int IndexOf(const TQKSeqItemInfo& item) const;
  // Inserts `item` right after `after` (at 0 when `after` is null or absent).
  int InsertAfter(TQKSeqItemInfo& item, const TQKSeqItemInfo* after);
  // Removes the item; returns the index it had, or -1.
  int Remove(const TQKSeqItemInfo& item);

  // Renumbers from `start`: all names, or only the name of the item at start.
  void RecalcCounters(int start, const TQKStyle& style, bool allNames);
  // Renumbers from `start` the items of sequence `name` (case-insensitive); used
  // after a deletion, when the item at `start` may belong to another sequence.
  void RecalcCountersOf(int start, const std::u16string& name);
  // Recomputes every item's text without renumbering.
  void RecalcDisplayStrings();

 private:
  void CountItem(int index);
  std::vector<TQKSeqItemInfo*> FItems;  // borrowed: the documents own the items
};

// The list that counts `doc`'s items: a note document's own, else the one of the
// nearest ancestor that is a note document or the root. Created when allowed.
TQKSeqList* QKGetSeqList(TCustomQKData& doc, bool allowCreate);
// Registers the sequence item at itemNo (no-op for other items or when listed).
void QKAddSeqInList(TCustomQKData& doc, int itemNo);
// Removes a sequence item from its list; renumbers its sequence unless clearing.
void QKDeleteSeqFromList(TCustomQKData& doc, TQKSeqItemInfo& item, bool clearing);
// The nearest sequence item (markers: `wantMarkers`) before item `itemNo` of `doc`
// in document order, descending into table cells only; null when none.
TCustomQKItemInfo* QKFindPrevSpecialItem(TCustomQKData& doc, int itemNo, bool wantMarkers);
// Sets an extra property of the sequence item at itemNo and renumbers what it
// changes: StartFrom, Reset or SeqName renumber every sequence from the item;
// NumberType or FormatString recompute the item's own text. False when the item is
// not a sequence item or refuses the value.
bool QKSetSeqItemExtraIntProperty(TCustomQKData& doc, int itemNo, int32_t prop, int32_t value);
bool QKSetSeqItemExtraStrProperty(TCustomQKData& doc, int itemNo, int32_t prop, std::u16string_view value);
// The first note of `cls` (or derived, checked by the predicate) after `after` in the
// root's sequence list; hidden notes only with includeHidden.
TQKSeqItemInfo* QKFindNextNote(TCustomQKData& root, const TQKSeqItemInfo* after,
                               bool (*isWanted)(const TQKSeqItemInfo&), bool includeHidden);
