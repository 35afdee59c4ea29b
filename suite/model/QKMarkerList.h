// The list markers of a document in document order, with counting and display
// texts, and the document operations that keep the list (SetListMarkerInfo ...).
// The root document owns one list for itself and its table cells; each note's
// document owns its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TCustomQKData;
class TQKMarkerItemInfo;
class TQKStyle;

class TQKMarkerList {
 public:
  TQKMarkerList();
  ~TQKMarkerList();
  TQKMarkerList(const TQKMarkerList&) = delete;
  TQKMarkerList& operator=(const TQKMarkerList&) = delete;

 public:
  // Markers that logically precede this document (used only to find parents); not
  // owned, may be null.
  TQKMarkerList* PrevMarkerList = nullptr;

  int Count() const { return static_cast<int>(FItems.size()); }
  TQKMarkerItemInfo& Item(int i) const { return *FItems[static_cast<size_t>(i)]; }
  int IndexOf(const TQKMarkerItemInfo& m) const;
  int InsertAfter(TQKMarkerItemInfo& m, const TQKMarkerItemInfo* after);
  int Remove(const TQKMarkerItemInfo& m);  // the index it had, or -1

  // Renumbers from `start`: every list (allLists) or the list of the marker at start.
  void RecalcCounters(int start, const TQKStyle& style, bool allLists);
  // Renumbers from `start` the markers of list `listNo` (after a deletion).
  void RecalcCountersOf(int start, const TQKStyle& style, int32_t listNo);
  void RecalcDisplayStrings(const TQKStyle& style);
  // The nearest earlier marker of the same list with a smaller level (0 <= level <
  // the marker's), continuing in PrevMarkerList; false when there is none.
  bool FindParentMarker(int index, const TQKMarkerItemInfo& marker, int& parentIndex,
                        const TQKMarkerList*& parentList) const;
  // The display text of the marker at `index` (see the .cpp).
  std::u16string ComputeDisplayString(int index, const TQKStyle& style) const;

  // Locking nests; the last unlock renumbers everything when a renumbering was asked for.
  void LockRecalc();
  void UnlockRecalc(const TQKStyle& style);
  bool Locked() const { return FLockCount > 0; }

  // Marker-state block: [length (binary form only) = 17 x count + 8], reserved 0,
  // count, then per marker ListNo, Level, Reset (1 byte), StartFrom, Counter, all
  // little-endian. `count` is clipped to the list.
  std::string SaveToBytes(int count, bool withLength) const;
  std::string SaveText(int count) const;  // hexadecimal, without the length
  // Replaces the list with new markers read from a block, owned by the list (the
  // markers of a document part saved earlier); false, list empty, when damaged.
  bool LoadBinary(std::string_view bytes, bool withLength);
  bool LoadText(std::string_view hex);

 private:
  void CountMarker(int index, const TQKStyle& style);
  std::vector<TQKMarkerItemInfo*> FItems;  // borrowed, except those in FOwned
  std::vector<std::unique_ptr<TQKMarkerItemInfo>> FOwned;
  int FLockCount = 0;
  bool FNeedRecalc = false;
};

// The marker list of `doc` (see above); created when allowed.
TQKMarkerList* QKGetMarkers(TCustomQKData& doc, bool allowCreate);
// Registers the marker at itemNo after the nearest earlier marker and renumbers its list.
void QKAddMarkerInList(TCustomQKData& doc, int itemNo);
void QKDeleteMarkerFromList(TCustomQKData& doc, TQKMarkerItemInfo& marker, bool clearing);
// Registers a new item with the lists it belongs to (sequence, markers, print fields).
void QKDoOnAddSpecialItem(TCustomQKData& doc, int itemNo);

// Gives the paragraph of itemNo (a new paragraph at the end when itemNo is not an
// item) a marker with these values; returns the marker's item number, or -1 when
// the paragraph starts with a full-width item.
int SetListMarkerInfo(TCustomQKData& doc, int itemNo, int32_t listNo, bool useStartFrom, int32_t paraNo,
                      int32_t startFrom, int32_t level);
// Reads the marker that starts itemNo's paragraph; -1 when there is none.
int GetListMarkerInfo(TCustomQKData& doc, int itemNo, int32_t& listNo, bool& useStartFrom, int32_t& startFrom,
                      int32_t& level);
void RemoveListMarker(TCustomQKData& doc, int itemNo);
// Renumbers every list from the marker at itemNo.
void RecalcMarker(TCustomQKData& doc, int itemNo, bool allowCreateList);
void LockRecalcMarkers(TCustomQKData& doc);
void UnlockRecalcMarkers(TCustomQKData& doc);
