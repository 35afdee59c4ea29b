/*
 * Keeps, per document or sub-document, an ordered list of pointers to its marker items and
 * computes each marker's Counter and DisplayString from the markers before it. QKAddMarkerInList
 * and QKDeleteMarkerFromList place or remove a marker and recount only its list from that
 * position. LockRecalc and UnlockRecalc defer every recount until the last unlock, which then
 * recounts everything once. The counters can be saved and loaded as little-endian bytes or
 * hexadecimal text, and loaded markers are owned by the list itself. A list may chain to a
 * previous list, so parent markers are found across it.
 */
#include "suite/model/QKMarkerList.h"

#include <algorithm>
#include <array>
#include <climits>

#include "suite/model/CQKData.h"
#include "suite/model/QKFieldItems.h"
#include "suite/model/QKMarker.h"
#include "suite/model/QKNote.h"
#include "suite/model/QKNumbering.h"
#include "suite/model/QKSeqItemList.h"
#include "suite/model/QKStyle.h"

namespace {

// Bounds the walks up parent documents and across chained marker lists.
constexpr int kMaxDepth = 256;
constexpr int kLevelTexts = TQKMarkerItemInfo::kMaxLevel + 1;
// ListNo, Level, StartFrom and Counter take 4 bytes each, plus 1 byte for Reset.
constexpr size_t kEntryBytes = 17;
// A zero word followed by the entry count.
constexpr size_t kHeaderBytes = 8;

// Saturates instead of overflowing: a counter at INT32_MAX stays there.
int32_t Inc(int32_t c) { return c == INT32_MAX ? c : c + 1; }

std::unique_ptr<TQKMarkerList>& MarkerSlot(TCustomQKData& doc) {
  TCustomQKData* d = &doc;
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    // The slot belongs to the nearest sub-document or else the root document; after kMaxDepth
    // steps the document reached is used.
    if (dynamic_cast<TQKSubData*>(d) || !d->GetParentData()) return d->MarkerListSlot();
    d = d->GetParentData();
  }
  return d->MarkerListSlot();
}

void Put32(std::string& out, int32_t v) {
  auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

// Little-endian, as Put32 writes; the caller must ensure that at + 4 bytes exist.
int32_t Get32(std::string_view b, size_t at) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])) << (8 * i);
  return static_cast<int32_t>(u);
}

}  // namespace

TQKMarkerList::TQKMarkerList() = default;
TQKMarkerList::~TQKMarkerList() = default;

int TQKMarkerList::IndexOf(const TQKMarkerItemInfo& m) const {
  // Compared by address, so only the very same object is found.
  auto it = std::find(FItems.begin(), FItems.end(), &m);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

int TQKMarkerList::InsertAfter(TQKMarkerItemInfo& m, const TQKMarkerItemInfo* after) {
  // An `after` that is not in the list gives -1 + 1 = 0, so the marker goes first. Later items'
  // cached indices go stale here and are revalidated by GetIndexInList.
  int index = after ? after->GetIndexInList(*this) + 1 : 0;
  FItems.insert(FItems.begin() + index, &m);
  m.SetCachedIndex(index);
  return index;
}

int TQKMarkerList::Remove(const TQKMarkerItemInfo& m) {
  int index = m.GetIndexInList(*this);
  if (index >= 0) FItems.erase(FItems.begin() + index);
  // Cleared even when absent, so no stale index survives.
  m.SetCachedIndex(-1);
  return index;
}

// Counting one marker m of list `list`:
//   Reset -> StartFrom. Otherwise, with level information L, start from L.StartFrom
//   and look back through the markers of the same list: same level -> its counter + 1
//   (stop); shallower and L resets by level -> L.StartFrom (stop); deeper -> at least
//   L.StartFrom + 1 (the level's first item is implied), go on. No level: 0.
void TQKMarkerList::CountMarker(int index, const TQKStyle& style) {
  TQKMarkerItemInfo& m = Item(index);
  m.SetCachedIndex(index);
  const TQKListLevel* l = m.GetLevelInfo(style);
  if (m.Reset) {
    // An explicit restart ignores all earlier markers.
    m.Counter = m.StartFrom;
  } else if (l) {
    m.Counter = l->StartFrom;
    for (int i = index - 1; i >= 0; --i) {
      const TQKMarkerItemInfo& q = Item(i);
      // Markers of other lists never affect this one.
      if (q.ListNo != m.ListNo) continue;
      if (q.Level == m.Level) {
        m.Counter = Inc(q.Counter);
        break;
      }
      if (q.Level < m.Level) {
        if (l->Options.Has(qkloLevelReset)) {
          m.Counter = l->StartFrom;
          break;
        }
        continue;
      }
      // A deeper marker does not stop the search. Example, one list, every level StartFrom 1:
      // levels 0, 1, 1, 0 with the first counter 1; the last marker passes the two level-1 markers
      // (Counter 2 each time) and stops at the first, giving 1 + 1 = 2.
      m.Counter = Inc(l->StartFrom);
    }
  } else {
    // A marker whose list or level is missing counts as 0.
    m.Counter = 0;
  }
  // Display text reads earlier markers' counters, so markers must be counted in document order.
  m.DisplayString = ComputeDisplayString(index, style);
}

void TQKMarkerList::RecalcCounters(int start, const TQKStyle& style, bool allLists) {
  if (start < 0) start = 0;
  if (start >= Count()) return;
  // While locked only a flag is set; UnlockRecalc later recounts from 0.
  if (FLockCount > 0) {
    FNeedRecalc = true;
    return;
  }
  if (allLists) {
    for (int i = start; i < Count(); ++i) CountMarker(i, style);
    return;
  }
  // Otherwise only the markers of the start marker's list are recounted.
  RecalcCountersOf(start, style, Item(start).ListNo);
}

void TQKMarkerList::RecalcCountersOf(int start, const TQKStyle& style, int32_t listNo) {
  if (FLockCount > 0) {
    FNeedRecalc = true;
    return;
  }
  // A marker with no list yet has nothing to recount; the lock check above still records a pending
  // recount.
  if (listNo < 0) return;
  for (int i = std::max(start, 0); i < Count(); ++i)
    if (Item(i).ListNo == listNo) CountMarker(i, style);
}

void TQKMarkerList::RecalcDisplayStrings(const TQKStyle& style) {
  // Counters are kept as they are; only the texts are rebuilt.
  for (int i = 0; i < Count(); ++i) Item(i).DisplayString = ComputeDisplayString(i, style);
}

bool TQKMarkerList::FindParentMarker(int index, const TQKMarkerItemInfo& marker, int& parentIndex,
                                     const TQKMarkerList*& parentList) const {
  parentIndex = -1;
  parentList = nullptr;
  const TQKMarkerList* list = this;
  // The search starts just before index; past the start of this list it continues from the end of
  // PrevMarkerList, across at most kMaxDepth lists.
  int from = std::min(index, Count()) - 1;
  for (int depth = 0; list && depth < kMaxDepth; ++depth) {
    for (int i = from; i >= 0; --i) {
      const TQKMarkerItemInfo& q = list->Item(i);
      // The nearest earlier marker of the same list with a smaller non-negative level is the
      // parent, which need not be the level directly above.
      if (q.ListNo == marker.ListNo && q.Level >= 0 && q.Level < marker.Level) {
        parentIndex = i;
        parentList = list;
        return true;
      }
    }
    list = list->PrevMarkerList;
    if (list) from = list->Count() - 1;
  }
  return false;
}

// Display text: texts[0 ... 255], one per level. The marker's own level takes its
// number; then each parent (FindParentMarker) takes its level, and the levels
// skipped between a parent and its child show their StartFrom, as if their first
// item stood there. With legal numbering, parents' letters and Roman numerals are
// shown in decimal. The level's FormatString is then applied ("%0:s.%1:s.").
std::u16string TQKMarkerList::ComputeDisplayString(int index, const TQKStyle& style) const {
  const TQKMarkerItemInfo& marker = Item(index);
  const TQKListLevel* own = marker.GetLevelInfo(style);
  if (!own) return {};
  // Bullets apply their format to twenty empty texts, so any placeholders show nothing.
  if (own->ListType == qklstBullet) return QKFormatWithTexts(own->FormatString, std::vector<std::u16string>(20));
  // Pictures, image lists and Unicode bullets get no display string.
  if (!own->HasVariableWidth()) return {};
  const auto& levels = style.ListStyles.ItemAt(marker.ListNo).Levels;
  auto levelAt = [&](int lv) -> const TQKListLevel& {
    return levels[std::min(static_cast<size_t>(lv), levels.size() - 1)];
  };
  bool legal = own->Options.Has(qkloLegalStyleNumbering);
  std::vector<std::u16string> texts(kLevelTexts);
  const TQKMarkerItemInfo* c = &marker;
  const TQKMarkerList* cList = this;
  int cIndex = index;
  int cur = marker.Level;
  // Every step moves to a strictly smaller level, so at most kLevelTexts steps.
  for (int guard = 0; guard < kLevelTexts; ++guard) {
    TQKListType type = levelAt(cur).ListType;
    // Legal numbering converts only the parents; the marker's own level keeps its type.
    if (cur != marker.Level && legal && type >= qklstLowerAlpha && type <= qklstUpperRoman) type = qklstDecimal;
    texts[static_cast<size_t>(cur)] = QKMarkerNumberText(type, c->Counter);
    if (cur == 0) break;
    int pIndex;
    const TQKMarkerList* pList;
    bool found = cList->FindParentMarker(cIndex, *c, pIndex, pList);
    int pLevel = found ? pList->Item(pIndex).Level : -1;
    // Example: levels decimal, lower alpha, lower Roman; a level-2 marker with Counter 3 whose
    // parent is a level-0 marker with Counter 2 gets texts[2] from 3 in Roman, texts[1] from level
    // 1's StartFrom in letters and texts[0] = decimal 2. Without a parent, every level below cur
    // shows its StartFrom.
    for (int lv = pLevel + 1; lv < cur; ++lv) {
      const TQKListLevel& between = levelAt(lv);
      texts[static_cast<size_t>(lv)] = QKMarkerNumberText(between.ListType, between.StartFrom);
    }
    if (!found) break;
    c = &pList->Item(pIndex);
    cList = pList;
    cIndex = pIndex;
    cur = c->Level;
  }
  return QKFormatWithTexts(own->FormatString, texts);
}

void TQKMarkerList::LockRecalc() {
  // Locks nest; only the outermost one clears the pending flag.
  if (FLockCount++ == 0) FNeedRecalc = false;
}

void TQKMarkerList::UnlockRecalc(const TQKStyle& style) {
  // An unbalanced unlock is ignored.
  if (FLockCount == 0) return;
  if (--FLockCount == 0 && FNeedRecalc) {
    FNeedRecalc = false;
    RecalcCounters(0, style, true);
  }
}

std::string TQKMarkerList::SaveToBytes(int count, bool withLength) const {
  count = std::clamp(count, 0, Count());
  std::string out;
  // The length counts the bytes after itself: two markers give 17 * 2 + 8 = 42.
  if (withLength) Put32(out, static_cast<int32_t>(kEntryBytes * static_cast<size_t>(count) + kHeaderBytes));
  // LoadBinary reads the count from the second word and skips this one.
  Put32(out, 0);
  Put32(out, count);
  for (int i = 0; i < count; ++i) {
    const TQKMarkerItemInfo& m = Item(i);
    Put32(out, m.ListNo);
    Put32(out, m.Level);
    // The field order matches the offsets LoadBinary reads: 0, 4, 8, 9 and 13.
    out.push_back(m.Reset ? 1 : 0);
    Put32(out, m.StartFrom);
    Put32(out, m.Counter);
  }
  return out;
}

std::string TQKMarkerList::SaveText(int count) const {
  static const char* const kHex = "0123456789ABCDEF";
  std::string bytes = SaveToBytes(count, false), out;
  for (unsigned char b : bytes) {
    // Two uppercase digits per byte, with no length prefix.
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
  }
  return out;
}

bool TQKMarkerList::LoadBinary(std::string_view b, bool withLength) {
  // Cleared first, so every failure leaves the list empty.
  FItems.clear();
  FOwned.clear();
  size_t at = 0;
  if (withLength) {
    if (b.size() < 4) return false;
    int32_t length = Get32(b, 0);
    // The length must match the remaining bytes exactly.
    if (length < 0 || static_cast<size_t>(length) != b.size() - 4) return false;
    at = 4;
  }
  if (b.size() - at < kHeaderBytes) return false;
  int32_t count = Get32(b, at + 4);
  at += kHeaderBytes;
  // The count is checked against the bytes present before anything is allocated.
  if (count < 0 || static_cast<size_t>(count) > (b.size() - at) / kEntryBytes) return false;
  for (int32_t i = 0; i < count; ++i, at += kEntryBytes) {
    // Loaded markers are owned by FOwned rather than by a document; bytes after the last counted
    // entry are ignored.
    auto m = std::make_unique<TQKMarkerItemInfo>(b[at + 8] != 0, Get32(b, at + 9), Get32(b, at + 4), Get32(b, at));
    m->Counter = Get32(b, at + 13);
    FItems.push_back(m.get());
    FOwned.push_back(std::move(m));
  }
  return true;
}

bool TQKMarkerList::LoadText(std::string_view hex) {
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  // An odd length or a non-hex digit loads nothing: LoadBinary on no bytes clears the list and
  // returns false.
  if (hex.size() % 2 != 0) return LoadBinary({}, false);
  std::string bytes;
  bytes.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = digit(hex[i]), lo = digit(hex[i + 1]);
    if (hi < 0 || lo < 0) return LoadBinary({}, false);  // not hexadecimal: damaged
    bytes.push_back(static_cast<char>(hi * 16 + lo));
  }
  return LoadBinary(bytes, false);
}

// ---------------------------------------------------------------- document operations

TQKMarkerList* QKGetMarkers(TCustomQKData& doc, bool allowCreate) {
  std::unique_ptr<TQKMarkerList>& slot = MarkerSlot(doc);
  if (!slot && allowCreate) {
    slot = std::make_unique<TQKMarkerList>();
    TCustomQKData* owner = &doc;
    while (owner->GetParentData() && !dynamic_cast<TQKSubData*>(owner)) owner = owner->GetParentData();
    // The new list is chained to its owner's previous list so FindParentMarker can reach parents
    // there.
    slot->PrevMarkerList = owner->PrevMarkerListSlot().get();
  }
  return slot.get();
}

void QKAddMarkerInList(TCustomQKData& doc, int itemNo) {
  auto* m = dynamic_cast<TQKMarkerItemInfo*>(&doc.GetItem(itemNo));
  if (!m) return;
  TQKMarkerList* list = QKGetMarkers(doc, true);
  // A marker that is already listed is left where it is.
  if (m->GetIndexInList(*list) >= 0) return;
  auto* prev = dynamic_cast<TQKMarkerItemInfo*>(QKFindPrevSpecialItem(doc, itemNo, true));
  // The previous special item serves as anchor only if it is a listed marker; otherwise the marker
  // goes first.
  if (prev && prev->GetIndexInList(*list) < 0) prev = nullptr;
  int index = list->InsertAfter(*m, prev);
  // Only the marker's own list is recounted, from the new position on.
  list->RecalcCounters(index, doc.GetQKStyle(), false);
}

void QKDeleteMarkerFromList(TCustomQKData& doc, TQKMarkerItemInfo& marker, bool clearing) {
  std::unique_ptr<TQKMarkerList>& slot = MarkerSlot(doc);
  if (!slot) return;
  int index = slot->Remove(marker);
  if (index < 0) return;
  if (slot->Count() == 0) {
    // An empty list is freed; QKGetMarkers creates a new one on demand.
    slot.reset();
    return;
  }
  // When the whole document is being cleared, recounting would be wasted work.
  if (!clearing) slot->RecalcCountersOf(index, doc.GetQKStyle(), marker.ListNo);
}

void QKDoOnAddSpecialItem(TCustomQKData& doc, int itemNo) {
  QKAddSeqInList(doc, itemNo);
  QKAddMarkerInList(doc, itemNo);
  QKAddPrintFieldInList(doc, doc.GetItem(itemNo));
}

int SetListMarkerInfo(TCustomQKData& doc, int itemNo, int32_t listNo, bool useStartFrom, int32_t paraNo,
                      int32_t startFrom, int32_t level) {
  int count = doc.GetItemCount();
  int index;
  if (itemNo >= 0 && itemNo < count) {
    int first = doc.GetFirstParaItem(itemNo);
    TCustomQKItemInfo& head = doc.GetItem(first);
    // A full-width item cannot carry a marker: -1 is returned and nothing changes.
    if (head.IsFullWidth()) return -1;
    if (auto* m = dynamic_cast<TQKMarkerItemInfo*>(&head)) {
      bool changed = m->ListNo != listNo || m->Reset != useStartFrom || m->StartFrom != startFrom || m->Level != level;
      m->ListNo = listNo;
      m->Reset = useStartFrom;
      m->StartFrom = startFrom;
      m->Level = level;
      if (changed)
        if (TQKMarkerList* list = QKGetMarkers(doc, false)) {
          int at = m->GetIndexInList(*list);
          // Every marker from here is recounted, not only those of the new list, since later
          // markers of the old list depend on this one too.
          if (at >= 0) list->RecalcCounters(at, doc.GetQKStyle(), true);
        }
      return first;
    }
    auto marker = std::make_unique<TQKMarkerItemInfo>(useStartFrom, startFrom, level, listNo);
    marker->ParaNo = head.ParaNo;
    bool pageBreak = head.PageBreakBefore();
    doc.InsertItemR(first, std::string(), std::move(marker));
    TCustomQKItemInfo& former = doc.GetItem(first + 1);
    // The former head is marked same-as-previous, and its page-break flag is copied to the marker
    // now in front of it.
    former.SetSameAsPrev(true);
    doc.GetItem(first).SetPageBreakBefore(pageBreak);
    index = first;
  } else {
    auto marker = std::make_unique<TQKMarkerItemInfo>(useStartFrom, startFrom, level, listNo);
    // Appended at the end: ParaNo is paraNo if given, else the last item's, else 0.
    marker->ParaNo = paraNo >= 0 ? paraNo : (count > 0 ? doc.GetItem(count - 1).ParaNo : 0);
    int32_t markerPara = marker->ParaNo;
    doc.InsertItemR(count, std::string(), std::move(marker));
    // A marker is never the last item of its paragraph: an empty text follows it.
    auto text = std::make_unique<TQKTextItemInfo>(kQKDefaultTextStyleNo);
    text->ParaNo = markerPara;
    text->SetSameAsPrev(true);
    doc.InsertItemR(count + 1, std::string(), std::move(text));
    index = count;
  }
  // Both inserting branches end here, which lists the new marker and counts its list.
  QKAddMarkerInList(doc, index);
  return index;
}

int GetListMarkerInfo(TCustomQKData& doc, int itemNo, int32_t& listNo, bool& useStartFrom, int32_t& startFrom,
                      int32_t& level) {
  if (itemNo < 0 || itemNo >= doc.GetItemCount()) return -1;
  int first = doc.GetFirstParaItem(itemNo);
  auto* m = dynamic_cast<TQKMarkerItemInfo*>(&doc.GetItem(first));
  // The output parameters are untouched when -1 is returned.
  if (!m) return -1;
  listNo = m->ListNo;
  useStartFrom = m->Reset;
  startFrom = m->StartFrom;
  level = m->Level;
  return first;
}

void RemoveListMarker(TCustomQKData& doc, int itemNo) {
  if (itemNo < 0 || itemNo >= doc.GetItemCount()) return;
  int first = doc.GetFirstParaItem(itemNo);
  if (dynamic_cast<TQKMarkerItemInfo*>(&doc.GetItem(first))) doc.DeleteItems(first, 1);
}

void RecalcMarker(TCustomQKData& doc, int itemNo, bool allowCreateList) {
  if (itemNo < 0 || itemNo >= doc.GetItemCount()) return;
  auto* m = dynamic_cast<TQKMarkerItemInfo*>(&doc.GetItem(itemNo));
  if (!m) return;
  TQKMarkerList* list = QKGetMarkers(doc, allowCreateList);
  if (!list) return;
  int at = m->GetIndexInList(*list);
  if (at < 0) {
    // A marker not yet listed is added first; if it is still not found, nothing is counted.
    QKAddMarkerInList(doc, itemNo);
    at = m->GetIndexInList(*list);
  }
  if (at >= 0) list->RecalcCounters(at, doc.GetQKStyle(), true);
}

void LockRecalcMarkers(TCustomQKData& doc) {
  // Without a marker list nothing is locked and no list is created.
  if (TQKMarkerList* list = QKGetMarkers(doc, false)) list->LockRecalc();
}

void UnlockRecalcMarkers(TCustomQKData& doc) {
  if (TQKMarkerList* list = QKGetMarkers(doc, false)) list->UnlockRecalc(doc.GetQKStyle());
}
