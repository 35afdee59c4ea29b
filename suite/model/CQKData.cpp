/*
 * Keeps a document's items (text, tabs, breaks, pictures, bullets, hotspots) as owned pointers in
 * order. Each item has a paragraph number and flags that say how it starts its line. Additions
 * pass through AdjustParagraph, which picks the line start, and then InsertItemR, which normalises
 * the flags, attaches any pending checkpoint and notifies the item. Checkpoints form a doubly
 * linked list in item order; one more may be pending in FNotAddedCP until the next insertion takes
 * it, and it counts as the last. Styles come from the shared style sheet, while document
 * parameters and events live on the root of the parent chain. Once text items are released, edits
 * that restructure the items refuse to run.
 */
#include "suite/model/CQKData.h"

#include <algorithm>
#include <typeinfo>

#include "platform/CodePages.h"
#include "suite/model/QKErrors.h"
#include "suite/model/QKItemRegistry.h"
#include "suite/model/QKMarkerList.h"
#include "suite/model/QKRectItems.h"
#include "suite/model/QKSeqItemList.h"
#include "suite/model/QKStyle.h"
#include "suite/model/QKTextStorage.h"
#include "suite/model/QKUnusedStyles.h"

namespace {

// A tab replaced by spaces never becomes more than this many, whatever the sheet says.
constexpr int32_t kMaxSpacesInTab = 64;

// The flags that describe how an item starts its line.
constexpr TQKItemOptions kLineStartFlags{qkioSameAsPrev, qkioBR, qkioPageBreakBefore, qkioClearLeft, qkioClearRight};

// The message carries the rejected index.
[[noreturn]] void BadItemIndex(int itemNo) { throw EQuilletError("Invalid item index - " + std::to_string(itemNo)); }

[[noreturn]] void NilParameter() { throw EQuilletError("Parameter can't be NIL"); }

// Only a text item can count as empty text; a picture with an empty name does not.
bool IsEmptyText(const TCustomQKItemInfo& item) { return item.IsText() && item.ItemText.empty(); }

}  // namespace

TCustomQKData::TCustomQKData(TQKStyle& style, TCustomQKData* parent) : FStyle(style), FParent(parent) {
  RegisterQKItemClasses();
}

// Items go first, while the documents above (and their lists) are still whole: the
// cells of a table leave those lists as they are freed.
TCustomQKData::~TCustomQKData() { FItems.clear(); }

// Follows the parent chain to the top document, which holds the document parameters, the hyperlink
// event and the style notifications.
TCustomQKData& TCustomQKData::GetRootData() {
  TCustomQKData* d = this;
  while (d->FParent) d = d->FParent;
  return *d;
}

TQKDocParameters* TCustomQKData::GetDocParameters(bool allowCreate) {
  TCustomQKData& root = GetRootData();
  // Without allowCreate this can return null when no parameters exist yet.
  if (!root.FDocParameters && allowCreate) root.FDocParameters = std::make_unique<TQKDocParameters>();
  return root.FDocParameters.get();
}

void TCustomQKData::ReadHyperlink(std::u16string_view target, std::u16string_view extras, TQKReadFormat format,
                                  int32_t& styleNo, std::u16string& tag) {
  // A linked picture or bullet is read as its hot counterpart.
  if (styleNo == qksPicture)
    styleNo = qksHotPicture;
  else if (styleNo == qksBullet)
    styleNo = qksHotspot;
  TCustomQKData& root = GetRootData();
  if (root.OnReadHyperlink)
    root.OnReadHyperlink(*this, target, extras, format, styleNo, tag);
  else
    tag = std::u16string(target);
}

int TCustomQKData::GetOrAddTextStyle(const TCustomQKFontInfo& style) {
  int before = FStyle.TextStyles.Count();
  int index = FStyle.FindTextStyle(style);
  // An index equal to the count before the lookup is taken as a newly appended style, so the root
  // hears of each new style once. For example, with 5 styles a result of 5 is new and a result of
  // 2 is an existing one.
  if (index == before) GetRootData().AfterAddStyle(FStyle.TextStyles.ItemAt(index));
  return index;
}

int TCustomQKData::GetOrAddParaStyle(const TCustomQKParaInfo& style) {
  int before = FStyle.ParaStyles.Count();
  int index = FStyle.FindParaStyle(style);
  if (index == before) GetRootData().AfterAddStyle(FStyle.ParaStyles.ItemAt(index));
  return index;
}

void TCustomQKData::DeleteUnusedStyles(bool textStyles, bool paraStyles, bool listStyles) {
  ::DeleteUnusedStyles(*this, textStyles, paraStyles, listStyles);
}

// ---------------------------------------------------------------- queries

void TCustomQKData::CheckItemNo(int itemNo) const {
  // Valid indices run from 0 to GetItemCount()-1.
  if (itemNo < 0 || itemNo >= GetItemCount()) BadItemIndex(itemNo);
}

TCustomQKItemInfo& TCustomQKData::GetItem(int itemNo) const {
  CheckItemNo(itemNo);
  const std::unique_ptr<TCustomQKItemInfo>& item = ItemStore()[static_cast<size_t>(itemNo)];
  // An empty slot is an item freed by ReleaseTextItemsBefore.
  if (!item) throw EQuilletError("The text of a page already drawn is no longer kept");
  return *item;
}

void TCustomQKData::ReleaseTextItemsBefore(int itemNo) {
  // Items that come from an outside source are never released.
  if (FItemSource) return;
  itemNo = std::min(itemNo, GetItemCount());
  // Resumes at the previous release boundary, so each item is visited once across calls.
  for (int i = FItemsReleasedBefore; i < itemNo; ++i) {
    std::unique_ptr<TCustomQKItemInfo>& item = FItems[static_cast<size_t>(i)];
    // Only items whose exact type is the plain text item and that have no extras are freed.
    // Derived types, such as tabs, stay.
    if (item && typeid(*item) == typeid(TQKTextItemInfo) && !item->HasExtras()) item.reset();
  }
  // The boundary only grows, even when a smaller itemNo is passed.
  FItemsReleasedBefore = std::max(FItemsReleasedBefore, itemNo);
}

void TCustomQKData::RefuseIfReleased() const {
  // Any release at all blocks the edits that call this, because the indices of freed slots could
  // no longer be kept consistent.
  if (FItemsReleasedBefore > 0) throw EQuilletError("The text of pages already drawn is no longer kept");
}

// A linear search; returns -1 when the item is not in this document.
int TCustomQKData::GetItemNo(const TCustomQKItemInfo* item) const {
  const auto& items = ItemStore();
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].get() == item) return static_cast<int>(i);
  return -1;
}

int32_t TCustomQKData::GetActualStyleEx(int32_t styleNo, int32_t paraNo) const {
  return QKResolveTextStyle(FStyle, styleNo, paraNo);
}

int32_t TCustomQKData::GetActualStyle(const TCustomQKItemInfo& item) const {
  return GetActualStyleEx(item.StyleNo, item.ParaNo);
}

int32_t TCustomQKData::GetItemStyle(int itemNo) const { return GetActualStyle(GetItem(itemNo)); }

int TCustomQKData::GetFirstParaItem(int itemNo) const {
  CheckItemNo(itemNo);
  while (itemNo > 0 && !GetItem(itemNo).IsParaStart()) --itemNo;
  return itemNo;
}

std::u16string TCustomQKData::GetItemTextW(int itemNo) const {
  const TCustomQKItemInfo& item = GetItem(itemNo);
  // Unicode items store UTF-16 directly. Non-text items (picture names and the like) use the
  // default code page 0, and text uses its style's font.
  if (item.ItemOptions.Has(qkioUnicode)) return item.ItemText.Utf16();
  std::string scratch;
  const std::string_view raw = item.ItemText.Raw(scratch);
  if (!item.IsText()) return plat::AnsiToUnicode(raw, 0);
  return QKAnsiToUnicode(raw, FStyle, FStyle.TextStyles.GetItem(GetActualStyle(item)));
}

std::u16string TCustomQKData::GetItemTextRangeW(int itemNo, size_t first, size_t count) const {
  const TCustomQKItemInfo& item = GetItem(itemNo);
  if (item.ItemOptions.Has(qkioUnicode)) return item.ItemText.Utf16(first, count);
  if (item.IsText()) {
    // Single-byte pages (and symbol fonts) give one UTF-16 unit per byte, so character
    // offsets are byte offsets; double-byte pages need the whole text.
    const TFontInfo& font = FStyle.TextStyles.GetItem(GetActualStyle(item));
    // Symbol fonts and single-byte code pages convert only the requested slice. For example,
    // first=3 and count=10 on 5 bytes converts bytes 3 and 4.
    if (QKIsSymbolFont(font) || !plat::IsDoubleByteCodePage(plat::ResolveCodePage(QKStyleCodePage(FStyle, font)))) {
      std::string scratch;
      const std::string_view raw = item.ItemText.Raw(scratch);
      if (first >= raw.size()) return {};
      return QKAnsiToUnicode(raw.substr(first, std::min(count, raw.size() - first)), FStyle, font);
    }
  }
  // Double-byte pages convert the whole text first, because byte offsets do not match character
  // offsets there.
  const std::u16string text = GetItemTextW(itemNo);
  if (first >= text.size()) return {};
  return text.substr(first, count);
}

std::string TCustomQKData::GetItemTextA(int itemNo) const {
  const TCustomQKItemInfo& item = GetItem(itemNo);
  // A non-Unicode item's bytes are returned as stored, without conversion.
  if (!item.ItemOptions.Has(qkioUnicode)) return item.ItemText.str();
  std::u16string text = item.ItemText.Utf16();
  if (!item.IsText()) return plat::UnicodeToAnsi(text, 0);
  return QKUnicodeToAnsi(text, FStyle, FStyle.TextStyles.GetItem(GetActualStyle(item)));
}

std::string TCustomQKData::TextForItem(std::u16string_view text, const TCustomQKItemInfo& item) const {
  // Picks the stored encoding from the item's own Unicode flag, not from its style, so the text
  // matches how the item is read back.
  if (item.ItemOptions.Has(qkioUnicode)) return QKUnicodeToRaw(text);
  if (!item.IsText()) return plat::UnicodeToAnsi(text, 0);
  return QKUnicodeToAnsi(text, FStyle, FStyle.TextStyles.GetItem(GetActualStyle(item)));
}

void TCustomQKData::SetItemTextW(int itemNo, std::u16string_view text) {
  TCustomQKItemInfo& item = GetItem(itemNo);
  item.ItemText = TextForItem(text, item);
}

void TCustomQKData::SetItemTextA(int itemNo, std::string_view text) {
  TCustomQKItemInfo& item = GetItem(itemNo);
  // Three cases: ANSI items take the bytes as they are, Unicode text goes through the style's code
  // page, and other Unicode items use code page 0.
  if (!item.ItemOptions.Has(qkioUnicode)) {
    item.ItemText = text;
  } else if (item.IsText()) {
    item.ItemText = QKUnicodeToRaw(QKAnsiToUnicode(text, FStyle, FStyle.TextStyles.GetItem(GetActualStyle(item))));
  } else {
    item.ItemText = QKUnicodeToRaw(plat::AnsiToUnicode(text, 0));
  }
}

int TCustomQKData::ItemLength(int itemNo) const {
  const TCustomQKItemInfo& item = GetItem(itemNo);
  // Every non-text item has length 1.
  if (!item.IsText()) return 1;
  if (item.ItemOptions.Has(qkioUnicode)) return static_cast<int>(item.ItemText.Utf16Length());
  int cp = plat::ResolveCodePage(QKStyleCodePage(FStyle, FStyle.TextStyles.GetItem(GetActualStyle(item))));
  // On double-byte pages the length is in converted UTF-16 units, not bytes, so it agrees with
  // GetItemTextW.
  if (plat::IsDoubleByteCodePage(cp)) return static_cast<int>(GetItemTextW(itemNo).size());
  return static_cast<int>(item.ItemText.size());
}

TQKVAlign TCustomQKData::GetItemVAlign(int itemNo) const {
  auto* rect = dynamic_cast<const TQKRectItemInfo*>(&GetItem(itemNo));
  // Only rectangle items have an alignment; every other item reports baseline, and SetItemVAlign
  // ignores it.
  return rect ? rect->VAlign : qkvaBaseline;
}

void TCustomQKData::SetItemVAlign(int itemNo, TQKVAlign align) {
  if (auto* rect = dynamic_cast<TQKRectItemInfo*>(&GetItem(itemNo))) rect->VAlign = align;
}

bool TCustomQKData::GetItemExtraIntProperty(int itemNo, TQKExtraItemProperty prop, int32_t& value) const {
  return GetItem(itemNo).GetExtraIntProperty(prop, value);
}
bool TCustomQKData::SetItemExtraIntProperty(int itemNo, TQKExtraItemProperty prop, int32_t value) {
  return GetItem(itemNo).SetExtraIntProperty(prop, value);
}
bool TCustomQKData::GetItemExtraIntPropertyEx(int itemNo, int32_t prop, int32_t& value) const {
  return GetItem(itemNo).GetExtraIntPropertyEx(prop, value);
}
bool TCustomQKData::SetItemExtraIntPropertyEx(int itemNo, int32_t prop, int32_t value) {
  return GetItem(itemNo).SetExtraIntPropertyEx(prop, value);
}
bool TCustomQKData::GetItemExtraStrProperty(int itemNo, TQKExtraItemStrProperty prop, std::u16string& value) const {
  return GetItem(itemNo).GetExtraStrProperty(prop, value);
}
bool TCustomQKData::SetItemExtraStrProperty(int itemNo, TQKExtraItemStrProperty prop, std::u16string_view value) {
  return GetItem(itemNo).SetExtraStrProperty(prop, value);
}

void TCustomQKData::SetPageBreaksBeforeItems(int itemNo, bool on) {
  TCustomQKItemInfo& item = GetItem(itemNo);
  // A page break is set only on an item that starts a paragraph, and a request elsewhere is
  // silently ignored. Clearing is always done.
  if (on && !item.IsParaStart()) return;
  item.SetPageBreakBefore(on);
}

namespace {
template <class T>
const T& ItemAs(const TCustomQKItemInfo& item, const char* what) {
  auto* typed = dynamic_cast<const T*>(&item);
  // A wrong item type throws with a description, rather than returning defaults.
  if (!typed) throw EQuilletError(std::string("The item is not ") + what);
  return *typed;
}
}  // namespace

void TCustomQKData::GetBreakInfo(int itemNo, TQKStyleLength& width, TQKBreakStyle& style, TColor& color,
                                 std::u16string& tag) const {
  const auto& b = ItemAs<TQKBreakItemInfo>(GetItem(itemNo), "a horizontal line");
  width = b.LineWidth;
  style = b.Style;
  color = b.Color;
  tag = b.GetTag();
}

void TCustomQKData::GetPictureInfo(int itemNo, std::string& name, const TQKAbstractGraphic*& graphic, TQKVAlign& valign,
                                   std::u16string& tag) const {
  const auto& g = ItemAs<TQKGraphicItemInfo>(GetItem(itemNo), "a picture");
  name = g.ItemText;
  // The pointer refers to the item's own image and is not ownership; it is valid only while the
  // item keeps that image.
  graphic = g.Image.get();
  valign = g.VAlign;
  tag = g.GetTag();
}

void TCustomQKData::GetBulletInfo(int itemNo, std::string& name, int32_t& imageIndex, int32_t& imageListTag,
                                  std::u16string& tag) const {
  const auto& b = ItemAs<TQKBulletItemInfo>(GetItem(itemNo), "an image-list item");
  name = b.ItemText;
  imageIndex = b.ImageIndex;
  imageListTag = b.ImageListTag;
  tag = b.GetTag();
}

void TCustomQKData::GetHotspotInfo(int itemNo, std::string& name, int32_t& imageIndex, int32_t& hotImageIndex,
                                   int32_t& imageListTag, std::u16string& tag) const {
  const auto& h = ItemAs<TQKHotspotItemInfo>(GetItem(itemNo), "a hotspot");
  name = h.ItemText;
  imageIndex = h.ImageIndex;
  hotImageIndex = h.HotImageIndex;
  imageListTag = h.ImageListTag;
  tag = h.GetTag();
}

void TCustomQKData::GetTextInfo(int itemNo, std::u16string& text, std::u16string& tag) const {
  const TCustomQKItemInfo& item = GetItem(itemNo);
  // Non-text items throw instead of returning their names.
  if (!item.IsText()) throw EQuilletError("The item is not a text item");
  text = GetItemTextW(itemNo);
  tag = item.GetTag();
}

// ---------------------------------------------------------------- building

// Before appending at the end:
//   ParaNo -1 after an item that is not full-width: continue its line and paragraph.
//   Otherwise a list marker at the end first gets an empty text item after it; the
//   item starts a line (a line break only when asked for or when new paragraphs are
//   off, never for the first item, a full-width item or after one) and ParaNo -1
//   becomes 0. A full-width item never continues a line.
void TCustomQKData::AdjustParagraph(TCustomQKItemInfo& item) {
  TCustomQKItemInfo* last = FItems.empty() ? nullptr : FItems.back().get();
  bool full = item.IsFullWidth();
  // ParaNo -1 is continuation only when both neighbours are inline and no page break is asked for.
  // In that case the item takes the last item's paragraph, and its line-start flags are left as
  // they are.
  if (item.ParaNo == -1 && last && !last->IsFullWidth() && !full && !item.PageBreakBefore()) {
    item.SetSameAsPrev(true);
    item.ParaNo = last->ParaNo;
    return;
  }
  // A list marker at the end gets an empty text item in the marker's paragraph. The new item then
  // starts its line after that text, not directly after the marker.
  if (last && last->StyleNo == qksListMarker) {
    // A marker never ends a paragraph by itself.
    auto empty = std::make_unique<TQKTextItemInfo>(0);
    empty->ParaNo = last->ParaNo;
    empty->ItemOptions.Include(qkioSameAsPrev);
    // The filler takes the encoding of text style 0, the style it is created with.
    if (FStyle.TextStyles.GetItem(0).Unicode) empty->ItemOptions.Include(qkioUnicode);
    FItems.push_back(std::move(empty));
    last = FItems.back().get();
  }
  // With new paragraphs turned off, every new line becomes a line break.
  bool wantBR = item.ItemOptions.Has(qkioBR) || !FAllowNewPara;
  item.ItemOptions.Exclude(qkioSameAsPrev);
  // A line break is never applied to the first item, across a full-width item or with a page
  // break; such an item starts a new paragraph instead.
  bool br = wantBR && last && !full && !last->IsFullWidth() && !item.PageBreakBefore();
  item.ItemOptions.Set(qkioBR, br);
  if (br) item.ParaNo = last->ParaNo;  // a line break stays inside its paragraph
  if (item.ParaNo == -1) item.ParaNo = 0;
}

// An item that arrives with its own checkpoint hands it over as the pending one. If another is
// already pending, the item's checkpoint is discarded when the call returns, and the count does
// not change.
void TCustomQKData::TakeCallerCheckpoint(TCustomQKItemInfo& item) {
  if (!item.GetCheckpoint()) return;
  std::unique_ptr<TQKCPInfo> cp = item.TakeCheckpoint();
  if (FNotAddedCP) return;  // only one can be pending: it wins
  cp->Next = cp->Prev = nullptr;
  cp->ItemInfo = nullptr;
  FNotAddedCP = std::move(cp);
  ++FCPCount;
}

TQKCPInfo* TCustomQKData::LastCheckpointBefore(int index) const {
  // Appending goes after the last linked checkpoint. Otherwise the items before the index are
  // scanned backwards, which is linear.
  if (index >= GetItemCount()) return FLastCP;
  for (int i = index - 1; i >= 0; --i)
    if (FItems[static_cast<size_t>(i)]->GetCheckpoint()) return FItems[static_cast<size_t>(i)]->GetCheckpoint();
  return nullptr;
}

void TCustomQKData::LinkCheckpoint(TQKCPInfo* cp, TQKCPInfo* prev) {
  cp->Prev = prev;
  // With prev null the checkpoint becomes the new head of the list.
  cp->Next = prev ? prev->Next : FFirstCP;
  if (cp->Next)
    cp->Next->Prev = cp;
  else
    FLastCP = cp;
  if (prev)
    prev->Next = cp;
  else
    FFirstCP = cp;
}

void TCustomQKData::UnlinkCheckpoint(TQKCPInfo* cp) {
  // Both neighbours are re-linked before the node's own links are cleared, so the list never
  // points at it afterwards.
  if (cp->Prev)
    cp->Prev->Next = cp->Next;
  else if (FFirstCP == cp)
    FFirstCP = cp->Next;
  if (cp->Next)
    cp->Next->Prev = cp->Prev;
  else if (FLastCP == cp)
    FLastCP = cp->Prev;
  cp->Next = cp->Prev = nullptr;
}

void TCustomQKData::AttachPendingCheckpoint(TCustomQKItemInfo& item, int index) {
  if (!FNotAddedCP) return;
  // Computed before the item enters the list, so only the items already before the index are
  // scanned.
  TQKCPInfo* prev = LastCheckpointBefore(index);
  item.SetCheckpoint(std::move(FNotAddedCP));
  item.GetCheckpoint()->ItemInfo = &item;
  LinkCheckpoint(item.GetCheckpoint(), prev);
}

void TCustomQKData::InsertItemR(int index, std::string raw, std::unique_ptr<TCustomQKItemInfo> item) {
  // Inserting into a document with released text throws before anything changes.
  RefuseIfReleased();
  if (index < 0 || index > GetItemCount()) BadItemIndex(index);
  if (!item) throw EQuilletError("Parameter can't be NIL");
  // Taken first, so the item's own checkpoint goes through the pending slot. If nothing else is
  // pending, it comes straight back onto the item, now linked.
  TakeCallerCheckpoint(*item);
  bool full = item->IsFullWidth();
  bool afterFull = index > 0 && FItems[static_cast<size_t>(index - 1)]->IsFullWidth();
  // The first item, an item after a full-width one, and a full-width item itself always start a
  // new line.
  if (index == 0 || afterFull || full) item->ItemOptions.Exclude(qkioSameAsPrev);
  if (index == 0 || full) item->ItemOptions.Exclude(qkioBR);
  if (item->ParaNo < 0) item->ParaNo = 0;
  AttachPendingCheckpoint(*item, index);
  // The item sees the text before it is moved into ItemText.
  item->Inserting(*this, raw);
  item->ItemText = std::move(raw);
  TCustomQKItemInfo& stored = **FItems.insert(FItems.begin() + index, std::move(item));
  // The item after a full-width one starts a line.
  if (full && index + 1 < GetItemCount()) FItems[static_cast<size_t>(index + 1)]->ItemOptions.Exclude(qkioSameAsPrev);
  // Notified with the final index, after the neighbour's flags are fixed.
  stored.Inserted(*this, index);
}

void TCustomQKData::AddItemR(std::string raw, std::unique_ptr<TCustomQKItemInfo> item, bool adjustPara) {
  if (!item) throw EQuilletError("Parameter can't be NIL");
  // With adjustPara false the caller must already have set the item's line start.
  if (adjustPara) AdjustParagraph(*item);
  InsertItemR(GetItemCount(), std::move(raw), std::move(item));
}

void TCustomQKData::AddItem(std::u16string_view text, std::unique_ptr<TCustomQKItemInfo> item) {
  if (!item) throw EQuilletError("Parameter can't be NIL");
  // The paragraph is chosen first because ParaNo decides the resolved style, and the style decides
  // the encoding TextForItem picks. The item is then added without a second adjustment.
  AdjustParagraph(*item);
  std::string raw = TextForItem(text, *item);
  AddItemR(std::move(raw), std::move(item), false);
}

void TCustomQKData::ReplaceTabs(std::string& raw, bool unicode) const {
  int32_t spaces = std::min(FStyle.SpacesInTab, kMaxSpacesInTab);
  // Zero or a negative value leaves tabs as they are; the count is capped at kMaxSpacesInTab. For
  // example, 4 turns "a\tb" into "a    b".
  if (spaces <= 0) return;
  std::string out;
  if (unicode) {
    // Unicode raw text is read in two-byte code units, low byte first, so a tab is the pair 9, 0.
    for (size_t i = 0; i + 1 < raw.size(); i += 2) {
      if (raw[i] == '\t' && raw[i + 1] == 0) {
        for (int32_t k = 0; k < spaces; ++k) out.append(" \0", 2);
      } else {
        out.append(raw, i, 2);
      }
    }
  } else {
    // Tab (9) is never a trail byte of the double-byte pages, so bytes can be scanned.
    for (char c : raw) {
      if (c == '\t')
        out.append(static_cast<size_t>(spaces), ' ');
      else
        out.push_back(c);
    }
  }
  raw = std::move(out);
}

namespace {
// The paragraph an item with ParaNo `paraNo` will belong to when appended.
int32_t EffectivePara(const std::vector<std::unique_ptr<TCustomQKItemInfo>>& items, int32_t paraNo) {
  // Mirrors AdjustParagraph's continuation rule, so the style resolved before adding is the one
  // the item gets.
  if (paraNo >= 0) return paraNo;
  if (!items.empty() && !items.back()->IsFullWidth()) return items.back()->ParaNo;
  return 0;
}
}  // namespace

void TCustomQKData::AddNLRTag(std::string raw, int32_t styleNo, int32_t paraNo, std::u16string tag) {
  if (styleNo < 0) styleNo = kQKDefaultTextStyleNo;
  auto item = std::make_unique<TQKTextItemInfo>(styleNo);
  item->ParaNo = paraNo;
  item->SetTag(std::move(tag));
  // The item's encoding follows its resolved style, and the raw text must already be in that
  // encoding.
  bool unicode = FStyle.TextStyles.GetItem(GetActualStyleEx(styleNo, EffectivePara(FItems, paraNo))).Unicode;
  if (unicode) item->ItemOptions.Include(qkioUnicode);
  ReplaceTabs(raw, unicode);
  AddItemR(std::move(raw), std::move(item));
}

void TCustomQKData::AddNLWTag(std::u16string_view text, int32_t styleNo, int32_t paraNo, std::u16string tag) {
  if (styleNo < 0) styleNo = kQKDefaultTextStyleNo;
  const TFontInfo& font = FStyle.TextStyles.GetItem(GetActualStyleEx(styleNo, EffectivePara(FItems, paraNo)));
  // The text is converted to the style's encoding before it goes to the raw adder.
  AddNLRTag(font.Unicode ? QKUnicodeToRaw(text) : QKUnicodeToAnsi(text, FStyle, font), styleNo, paraNo, std::move(tag));
}

void TCustomQKData::AddNLATag(std::string_view text, int32_t styleNo, int32_t paraNo, std::u16string tag) {
  if (styleNo < 0) styleNo = kQKDefaultTextStyleNo;
  const TFontInfo& font = FStyle.TextStyles.GetItem(GetActualStyleEx(styleNo, EffectivePara(FItems, paraNo)));
  AddNLRTag(font.Unicode ? QKUnicodeToRaw(QKAnsiToUnicode(text, FStyle, font)) : std::string(text), styleNo, paraNo,
            std::move(tag));
}

// Unlike AddNLRTag, styleNo is used here as given.
void TCustomQKData::AddTextItemW(std::u16string_view text, int32_t styleNo, int32_t paraNo, bool br, bool pageBreak) {
  auto item = std::make_unique<TQKTextItemInfo>(styleNo);
  item->ParaNo = paraNo;
  const TFontInfo& font = FStyle.TextStyles.GetItem(GetActualStyleEx(styleNo, EffectivePara(FItems, paraNo)));
  std::string raw;
  if (font.Unicode) {
    item->ItemOptions.Include(qkioUnicode);
    raw = QKUnicodeToRaw(text);
  } else {
    raw = QKUnicodeToAnsi(text, FStyle, font);
  }
  ReplaceTabs(raw, font.Unicode);
  if (br) item->ItemOptions.Include(qkioBR);
  if (pageBreak) item->SetPageBreakBefore(true);
  AddItemR(std::move(raw), std::move(item));
}

// Splitting plain text. The text is cut into runs of ordinary characters; each run,
// and each tab when tabs stay tabs, is one item. Before each item the pending
// separator decides how it starts:
//   continue  - the first item with firstParaNo -1: same line, same paragraph
//   new para  - firstParaNo for the first paragraph, otherParaNo for later ones
//   line break- qkioBR inside the current paragraph
// A line that ends without any item gets an empty text item, so empty lines and
// empty paragraphs survive.
void TCustomQKData::AddTextNLW(std::u16string_view text, int32_t styleNo, int32_t firstParaNo, int32_t otherParaNo,
                               bool asSingleParagraph) {
  if (styleNo < 0) styleNo = kQKDefaultTextStyleNo;
  enum class Start { Continue, NewPara, LineBreak };
  // With a negative firstParaNo the first item continues the current line.
  Start start = firstParaNo < 0 ? Start::Continue : Start::NewPara;
  bool paraStarted = false;
  bool pageBreak = false;
  bool lineHasItem = false;
  std::u16string run;

  auto nextPara = [&]() -> int32_t {
    int32_t p = paraStarted ? otherParaNo : firstParaNo;
    paraStarted = true;
    // A negative paragraph number reuses the last item's paragraph (0 when the document is empty).
    if (p < 0) p = FItems.empty() ? 0 : FItems.back()->ParaNo;  // a new paragraph of the same style
    return p;
  };
  auto emit = [&](bool tab, std::u16string_view s) {
    int32_t paraNo = -1;
    bool br = false;
    if (start == Start::NewPara) {
      paraNo = nextPara();
    } else if (start == Start::LineBreak) {
      br = true;
      paraNo = FItems.empty() ? 0 : FItems.back()->ParaNo;
    }
    // A continued first item still counts as the first paragraph, so later paragraphs take
    // otherParaNo.
    if (start == Start::Continue && !paraStarted) paraStarted = true;
    if (tab) {
      auto item = std::make_unique<TQKTabItemInfo>();
      item->FTextStyleNo = styleNo;
      item->ParaNo = paraNo;
      if (br) item->ItemOptions.Include(qkioBR);
      if (pageBreak) item->SetPageBreakBefore(true);
      AddItemR({}, std::move(item));
    } else {
      AddTextItemW(s, styleNo, paraNo, br, pageBreak);
    }
    // Each item resets the pending start, so only the first item after a separator starts a line
    // or carries the page break.
    start = Start::Continue;
    pageBreak = false;
    lineHasItem = true;
  };
  auto flushRun = [&] {
    if (!run.empty()) emit(false, run);
    run.clear();
  };
  auto endLine = [&](Start next) {
    flushRun();
    // For example, "a\n\nb" (firstParaNo -1, otherParaNo 2) gives "a" continuing the line, then an
    // empty item in paragraph 2, then "b" in paragraph 2.
    if (!lineHasItem) emit(false, u"");
    start = next;
    lineHasItem = false;
  };

  // A sheet with fewer than one space per tab keeps tabs as separate tab items.
  bool tabsAsItems = FStyle.SpacesInTab < 1;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    switch (c) {
      case u'\t':
        if (tabsAsItems) {
          flushRun();
          emit(true, {});
        } else {
          run.push_back(c);
        }
        break;
      case u'\r':
      case u'\n': {
        char16_t pair = c == u'\r' ? u'\n' : u'\r';
        // "\r\n" and "\n\r" each count as a single line end.
        if (i + 1 < text.size() && text[i + 1] == pair) ++i;
        // With asSingleParagraph, line ends become line breaks inside one paragraph.
        endLine(asSingleParagraph ? Start::LineBreak : Start::NewPara);
        break;
      }
      case u'\u2029':
        endLine(Start::NewPara);
        break;
      case u'\v':
      case u'\u2028':
        endLine(Start::LineBreak);
        break;
      case u'\f':
        // A page break starts a paragraph at the next item.
        flushRun();
        start = Start::NewPara;
        // The break is recorded only when page breaks are supported. lineHasItem is cleared, so a
        // trailing form feed still produces an empty item that carries the page break.
        pageBreak = SupportsPageBreaks();
        lineHasItem = false;
        break;
      default:
        run.push_back(c);
    }
  }
  flushRun();
  // Text that ends on a separator, or empty text, still gets a last empty item.
  if (!lineHasItem) emit(false, u"");
}

void TCustomQKData::AddTextNLA(std::string_view text, int32_t styleNo, int32_t firstParaNo, int32_t otherParaNo,
                               bool asSingleParagraph) {
  if (styleNo < 0) styleNo = kQKDefaultTextStyleNo;
  const TFontInfo& font = FStyle.TextStyles.GetItem(GetActualStyleEx(styleNo, EffectivePara(FItems, firstParaNo)));
  // The style is resolved with firstParaNo, so the whole text is converted with one font's code
  // page.
  AddTextNLW(QKAnsiToUnicode(text, FStyle, font), styleNo, firstParaNo, otherParaNo, asSingleParagraph);
}

void TCustomQKData::AddTextNLR(std::string_view raw, int32_t styleNo, int32_t firstParaNo, int32_t otherParaNo,
                               bool asSingleParagraph) {
  if (styleNo < 0) styleNo = kQKDefaultTextStyleNo;
  const TFontInfo& font = FStyle.TextStyles.GetItem(GetActualStyleEx(styleNo, EffectivePara(FItems, firstParaNo)));
  // Unicode styles read raw text as UTF-16; others read it as ANSI.
  if (font.Unicode)
    AddTextNLW(QKRawToUnicode(raw), styleNo, firstParaNo, otherParaNo, asSingleParagraph);
  else
    AddTextNLA(raw, styleNo, firstParaNo, otherParaNo, asSingleParagraph);
}

void TCustomQKData::AddFmt(std::u16string_view format, const std::vector<plat::FormatArg>& args, int32_t paraNo,
                           int32_t styleNo) {
  // The formatted result becomes one item. Line-end characters are not split here; only tabs are
  // replaced.
  AddNLWTag(plat::FormatTemplate(format, args), styleNo, paraNo, {});
}

void TCustomQKData::AddTab(int32_t textStyleNo, int32_t paraNo) {
  auto item = std::make_unique<TQKTabItemInfo>();
  item->FTextStyleNo = textStyleNo;
  item->ParaNo = paraNo;
  AddItemR({}, std::move(item));
}

void TCustomQKData::AddBreakExTag(TQKStyleLength width, TQKBreakStyle style, TColor color, std::u16string tag) {
  auto item = std::make_unique<TQKBreakItemInfo>();
  item->LineWidth = width;
  item->Style = style;
  item->Color = color;
  item->SetTag(std::move(tag));
  // ParaNo 0 rather than -1, so the break never takes AdjustParagraph's continuation branch.
  item->ParaNo = 0;
  AddItemR({}, std::move(item));
}

void TCustomQKData::AddPictureExTag(std::string name, TQKGraphicPtr picture, int32_t paraNo, TQKVAlign valign,
                                    std::u16string tag) {
  auto item = std::make_unique<TQKGraphicItemInfo>();
  item->Image = std::move(picture);
  item->VAlign = valign;
  item->ParaNo = paraNo;
  item->SetTag(std::move(tag));
  // The picture name is stored as the item's text.
  AddItemR(std::move(name), std::move(item));
}

void TCustomQKData::AddHotPictureTag(std::string name, TQKGraphicPtr picture, int32_t paraNo, TQKVAlign valign,
                                     std::u16string tag) {
  auto item = std::make_unique<TQKHotGraphicItemInfo>();
  item->Image = std::move(picture);
  item->VAlign = valign;
  item->ParaNo = paraNo;
  item->SetTag(std::move(tag));
  AddItemR(std::move(name), std::move(item));
}

void TCustomQKData::AddBulletExTag(std::string name, int32_t imageIndex, int32_t imageListTag, int32_t paraNo,
                                   std::u16string tag) {
  auto item = std::make_unique<TQKBulletItemInfo>();
  item->ImageIndex = imageIndex;
  item->ImageListTag = imageListTag;
  item->ParaNo = paraNo;
  item->SetTag(std::move(tag));
  AddItemR(std::move(name), std::move(item));
}

void TCustomQKData::AddHotspotExTag(std::string name, int32_t imageIndex, int32_t hotImageIndex, int32_t imageListTag,
                                    int32_t paraNo, std::u16string tag) {
  auto item = std::make_unique<TQKHotspotItemInfo>();
  item->ImageIndex = imageIndex;
  item->HotImageIndex = hotImageIndex;
  item->ImageListTag = imageListTag;
  item->ParaNo = paraNo;
  item->SetTag(std::move(tag));
  AddItemR(std::move(name), std::move(item));
}

int TCustomQKData::AddNamedCheckpointExTag(std::u16string name, bool raiseEvent, std::u16string tag) {
  // Only one checkpoint can be pending. A second call ignores its arguments and returns the same
  // number.
  if (!FNotAddedCP) {
    FNotAddedCP = std::make_unique<TQKCPInfo>();
    FNotAddedCP->Name = std::move(name);
    FNotAddedCP->RaiseEvent = raiseEvent;
    FNotAddedCP->Tag = std::move(tag);
    ++FCPCount;
  }
  // The pending checkpoint is numbered last, after all linked ones, as GetCheckpointByNo counts
  // it.
  return FCPCount - 1;
}

bool TCustomQKData::InsertFirstQKFItem(int& index, std::string raw, std::unique_ptr<TCustomQKItemInfo> item) {
  if (index < 0 || index > GetItemCount()) BadItemIndex(index);
  if (!item) throw EQuilletError("Parameter can't be NIL");
  if (index > 0 && item->SameAsPrev()) {
    TCustomQKItemInfo& prev = *FItems[static_cast<size_t>(index - 1)];
    // Returns false, adding nothing, when the previous text's style forbids insertion next to it.
    if (prev.IsText() && FStyle.TextStyles.GetItem(GetActualStyle(prev)).Protection.Has(qkprQKFInsertProtect))
      return false;
    if (item->IsText() && prev.IsText() && prev.StyleNo == item->StyleNo && !FNotAddedCP && !item->GetCheckpoint() &&
        prev.ParaNo == item->ParaNo) {
      // Set before CanJoinText, which looks at whether the new text is empty.
      item->ItemText = raw;
      if (CanJoinText(prev, *item)) {
        // The text is joined into the previous item; index stays put and the new item is freed
        // when the call returns.
        prev.ItemText += raw;
        return true;
      }
    }
  }
  InsertItemR(index, std::move(raw), std::move(item));
  // index moves past the inserted item, so the next call inserts after it.
  ++index;
  return true;
}

// ---------------------------------------------------------------- merging

bool TCustomQKData::CanJoinText(const TCustomQKItemInfo& a, const TCustomQKItemInfo& b) const {
  // A second item with a checkpoint is never absorbed, because its checkpoint would be lost.
  if (b.GetCheckpoint()) return false;
  if (a.ItemOptions.Has(qkioUnicode) != b.ItemOptions.Has(qkioUnicode)) return false;
  const TFontInfo& fa = FStyle.TextStyles.GetItem(GetActualStyle(a));
  const TFontInfo& fb = FStyle.TextStyles.GetItem(GetActualStyle(b));
  if (fa.Unicode != fb.Unicode || a.GetHint() != b.GetHint() || a.GetTag() != b.GetTag()) return false;
  bool protectedStyle = fa.Protection.Has(qkprModifyProtect) || fa.Protection.Has(qkprConcateProtect);
  // Protected styles join only when one side is empty. For example, "ab" + "" joins, but "ab" +
  // "c" does not.
  return !protectedStyle || a.ItemText.empty() || b.ItemText.empty();
}

// Merges item i with item j, the next item that survives, when allowed. Returns 0
// when nothing was merged, 1 when item i was dropped, 2 when item j was dropped
// (text joined into item i). A dropped item is freed and its slot left empty.
//   - an empty text item on a line with its neighbour is dropped (item i is kept when
//     it is a list marker); the survivor takes over how the dropped item started its
//     line and its checkpoint, and two items that both carry a checkpoint stay apart;
//   - two text items of one style on one line are joined (see CanJoinText).
int TCustomQKData::MergePair(int i, int j) {
  TCustomQKItemInfo& a = *FItems[static_cast<size_t>(i)];
  TCustomQKItemInfo& b = *FItems[static_cast<size_t>(j)];
  // Only items on the same line are ever merged.
  if (!b.SameAsPrev()) return 0;
  bool aEmpty = IsEmptyText(a);
  // An empty item after a list marker is kept, because AdjustParagraph adds it on purpose.
  bool bEmpty = IsEmptyText(b) && a.StyleNo != qksListMarker;
  if (aEmpty || bEmpty) {
    // Keeping both items is the only way to keep both checkpoints.
    if (a.GetCheckpoint() && b.GetCheckpoint()) return 0;
    TCustomQKItemInfo& keep = aEmpty ? b : a;
    TCustomQKItemInfo& drop = aEmpty ? a : b;
    if (aEmpty) {
      // When the first item is dropped, the survivor takes over its line start and paragraph. When
      // the second is dropped, the first already has its own.
      keep.ItemOptions = (keep.ItemOptions - kLineStartFlags) | (drop.ItemOptions & kLineStartFlags);
      keep.ParaNo = drop.ParaNo;
    }
    if (drop.GetCheckpoint()) {
      keep.SetCheckpoint(drop.TakeCheckpoint());
      keep.GetCheckpoint()->ItemInfo = &keep;
    }
    // Only the slot is emptied; MassSimpleConcate removes the gaps.
    FItems[static_cast<size_t>(aEmpty ? i : j)].reset();
    return aEmpty ? 1 : 2;
  }
  if (a.IsText() && b.IsText() && a.StyleNo == b.StyleNo && CanJoinText(a, b)) {
    a.ItemText += b.ItemText;
    FItems[static_cast<size_t>(j)].reset();
    return 2;
  }
  return 0;
}

// Walks the range from its end towards its start, merging each item with the next
// surviving one, and closes the gaps once at the end (linear in the range).
void TCustomQKData::MassSimpleConcate(int first, int last) {
  first = std::max(first, 0);
  last = std::min(last, GetItemCount() - 1);
  if (last <= first) return;
  int next = last;  // the nearest surviving item after i
  for (int i = last - 1; i >= first; --i) {
    // After a join (2), item i holds the joined text and becomes the next item for i-1. For
    // example, "a","b","c" in one style become "bc" and then "abc". When i is dropped (1), the
    // next survivor stays the same.
    if (MergePair(i, next) != 1) next = i;
  }
  auto begin = FItems.begin() + first;
  auto end = FItems.begin() + last + 1;
  // The empty slots left by MergePair are removed in one pass, and the order of the survivors is
  // kept.
  FItems.erase(std::remove(begin, end, nullptr), end);
}

void TCustomQKData::MassSimpleConcateAll() {
  // Merging frees items, which cannot be done while text is released.
  RefuseIfReleased();
  MassSimpleConcate(0, GetItemCount() - 1);
  for (auto& item : FItems)
    for (int k = 0; k < item->SubDataCount(); ++k)
      if (TCustomQKData* sub = item->GetSubData(k)) sub->MassSimpleConcateAll();
}

// ---------------------------------------------------------------- removing

void TCustomQKData::RemoveAt(int index) {
  RefuseIfReleased();
  TCustomQKItemInfo& item = *FItems[static_cast<size_t>(index)];
  // The item is notified before its checkpoint is unlinked and before erasing frees it together
  // with its checkpoint.
  item.Removing(*this, false);
  if (item.GetCheckpoint()) {
    UnlinkCheckpoint(item.GetCheckpoint());
    --FCPCount;
  }
  FItems.erase(FItems.begin() + index);
}

void TCustomQKData::Clear() {
  // Released slots are skipped, and the release boundary is reset, so a cleared document can be
  // edited again.
  for (auto& item : FItems)
    if (item) item->Removing(*this, true);
  FItems.clear();  // the items own their checkpoints
  FItemsReleasedBefore = 0;
  FNotAddedCP.reset();
  FFirstCP = FLastCP = nullptr;
  FCPCount = 0;
  DocProperties.clear();
  FirstParaListNo = -1;
  FirstParaLevel = -1;
}

void TCustomQKData::DeleteItems(int first, int count) {
  int n = GetItemCount();
  // A negative first shortens the range by the same amount. For example, first=-2 and count=5
  // become first=0 and count=3.
  if (first < 0) {
    count += first;
    first = 0;
  }
  if (count <= 0 || first >= n) return;
  // The end is clamped to the item count.
  int end = std::min(n, first + (count > n - first ? n - first : count));
  // The item after the range inherits how the range's first item started its line.
  TQKItemOptions startFlags = FItems[static_cast<size_t>(first)]->ItemOptions & kLineStartFlags;
  int32_t startPara = FItems[static_cast<size_t>(first)]->ParaNo;
  bool rangeStartedLine = !startFlags.Has(qkioSameAsPrev);
  // Removed from the end backwards, so the indices still to remove do not shift.
  for (int i = end - 1; i >= first; --i) RemoveAt(i);
  if (first < GetItemCount()) {
    TCustomQKItemInfo& next = *FItems[static_cast<size_t>(first)];
    // For example, deleting the paragraph-start item of "X|y" (y on the same line) gives y X's
    // paragraph and line-start flags, so the paragraph still starts.
    if (rangeStartedLine && next.SameAsPrev()) {
      next.ItemOptions = (next.ItemOptions - kLineStartFlags) | startFlags;
      next.ParaNo = startPara;
    }
    // The new first item can neither continue a line nor break one.
    if (first == 0) next.ItemOptions.Exclude(qkioSameAsPrev).Exclude(qkioBR);
  }
}

std::vector<std::unique_ptr<TCustomQKItemInfo>> TCustomQKData::ExtractAllItems() {
  RefuseIfReleased();
  for (auto& item : FItems) {
    item->Removing(*this, true);
    if (item->GetCheckpoint()) {
      // The checkpoints stay with their items but are unlinked. Only the pending one remains
      // counted.
      item->GetCheckpoint()->Next = item->GetCheckpoint()->Prev = nullptr;
      --FCPCount;
    }
  }
  FFirstCP = FLastCP = nullptr;
  std::vector<std::unique_ptr<TCustomQKItemInfo>> out = std::move(FItems);
  // Leaves the moved-from vector in a known empty state.
  FItems.clear();
  return out;
}

void TCustomQKData::InsertExtractedItems(int index, std::vector<std::unique_ptr<TCustomQKItemInfo>> items) {
  if (index < 0 || index > GetItemCount()) BadItemIndex(index);
  if (items.empty()) return;
  // Every pointer is checked before any is inserted, so a null leaves the document unchanged.
  for (auto& item : items)
    if (!item) throw EQuilletError("Parameter can't be NIL");
  const int count = static_cast<int>(items.size());
  FItems.insert(FItems.begin() + index, std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
  // Scans only the items before index, so the inserted items' checkpoints are linked after it, in
  // item order.
  TQKCPInfo* prev = LastCheckpointBefore(index);
  for (int i = index; i < index + count; ++i) {
    TCustomQKItemInfo& item = *FItems[static_cast<size_t>(i)];
    bool afterFull = i > 0 && FItems[static_cast<size_t>(i - 1)]->IsFullWidth();
    // The same line-start rules as InsertItemR apply to each inserted item.
    if (i == 0 || afterFull || item.IsFullWidth()) item.ItemOptions.Exclude(qkioSameAsPrev);
    if (i == 0 || item.IsFullWidth()) item.ItemOptions.Exclude(qkioBR);
    if (item.ParaNo < 0) item.ParaNo = 0;
    if (item.GetCheckpoint()) {
      item.GetCheckpoint()->ItemInfo = &item;
      LinkCheckpoint(item.GetCheckpoint(), prev);
      prev = item.GetCheckpoint();
      ++FCPCount;
    }
  }
  const int after = index + count;
  // The first item after the block starts a line when the block ends on a full-width item.
  if (after < GetItemCount() && FItems[static_cast<size_t>(after - 1)]->IsFullWidth())
    FItems[static_cast<size_t>(after)]->ItemOptions.Exclude(qkioSameAsPrev);
  // Notifications run only after all the links and flags are final.
  for (int i = index; i < index + count; ++i) {
    FItems[static_cast<size_t>(i)]->Inserted(*this, i);
    QKDoOnAddSpecialItem(*this, i);
  }
}

void TCustomQKData::ConvertItemsToDifferentUnits(TQKStyleUnits newUnits) {
  RefuseIfReleased();
  for (auto& item : FItems) {
    // Each item and, recursively, each of its sub-documents are converted to the new units.
    item->ConvertToDifferentUnits(FStyle, newUnits);
    for (int k = 0; k < item->SubDataCount(); ++k)
      if (TCustomQKData* sub = item->GetSubData(k)) sub->ConvertItemsToDifferentUnits(newUnits);
  }
}

// ---------------------------------------------------------------- checkpoints

void TCustomQKData::GetCheckpointInfo(const TQKCPInfo* cp, std::u16string& tag, std::u16string& name,
                                      bool& raiseEvent) const {
  if (!cp) NilParameter();
  tag = cp->Tag;
  name = cp->Name;
  raiseEvent = cp->RaiseEvent;
}

const TQKCPInfo* TCustomQKData::FindCheckpointByName(std::u16string_view name) const {
  for (const TQKCPInfo* cp = FFirstCP; cp; cp = cp->Next)
    if (cp->Name == name) return cp;
  // The pending checkpoint is searched last.
  if (FNotAddedCP && FNotAddedCP->Name == name) return FNotAddedCP.get();
  return nullptr;
}

const TQKCPInfo* TCustomQKData::FindCheckpointByTag(std::u16string_view tag) const {
  for (const TQKCPInfo* cp = FFirstCP; cp; cp = cp->Next)
    if (cp->Tag == tag) return cp;
  if (FNotAddedCP && FNotAddedCP->Tag == tag) return FNotAddedCP.get();
  return nullptr;
}

const TQKCPInfo* TCustomQKData::GetCheckpointByNo(int no) const {
  if (no < 0 || no >= FCPCount) throw EQuilletError("Invalid checkpoint index - " + std::to_string(no));
  const TQKCPInfo* cp = FFirstCP;
  for (int k = 0; k < no && cp; ++k) cp = cp->Next;
  // Numbers past the linked checkpoints land on the pending one. For example, with 3 linked and 1
  // pending (count 4), number 3 returns the pending one.
  return cp ? cp : FNotAddedCP.get();
}

const TQKCPInfo* TCustomQKData::GetFirstCheckpoint() const { return FFirstCP ? FFirstCP : FNotAddedCP.get(); }

// A pending checkpoint counts as the last.
const TQKCPInfo* TCustomQKData::GetLastCheckpoint() const { return FNotAddedCP ? FNotAddedCP.get() : FLastCP; }

const TQKCPInfo* TCustomQKData::GetNextCheckpoint(const TQKCPInfo* cp) const {
  if (!cp) NilParameter();
  if (cp == FNotAddedCP.get()) return nullptr;
  // The step from the last linked checkpoint goes to the pending one.
  return cp->Next ? cp->Next : (cp == FLastCP ? FNotAddedCP.get() : nullptr);
}

const TQKCPInfo* TCustomQKData::GetPrevCheckpoint(const TQKCPInfo* cp) const {
  if (!cp) NilParameter();
  // The step back from the pending checkpoint goes to the last linked one.
  if (cp == FNotAddedCP.get()) return FLastCP;
  return cp->Prev;
}

int TCustomQKData::GetCheckpointItemNo(const TQKCPInfo* cp) const {
  if (!cp) NilParameter();
  // The pending checkpoint belongs to no item yet.
  if (cp == FNotAddedCP.get()) return -1;
  int itemNo = GetItemNo(cp->ItemInfo);
  // The checkpoint's item must still hold it; otherwise the data is reported as invalid.
  if (itemNo < 0 || GetItem(itemNo).GetCheckpoint() != cp) throw EQuilletError("Invalid checkpoint data");
  return itemNo;
}

int TCustomQKData::GetCheckpointNo(const TQKCPInfo* cp) const {
  if (!cp) NilParameter();
  int n = 0;
  for (const TQKCPInfo* c = FFirstCP; c; c = c->Next, ++n)
    if (c == cp) return n;
  // The pending checkpoint's number equals the count of linked checkpoints; a foreign pointer
  // gives -1.
  return cp == FNotAddedCP.get() ? n : -1;
}

void TCustomQKData::SetCheckpointInfo(int itemNo, std::u16string name, bool raiseEvent, std::u16string tag) {
  TCustomQKItemInfo& item = GetItem(itemNo);
  // A new checkpoint is linked in item order and counted; an existing one is only updated.
  if (!item.GetCheckpoint()) {
    item.SetCheckpoint(std::make_unique<TQKCPInfo>());
    item.GetCheckpoint()->ItemInfo = &item;
    LinkCheckpoint(item.GetCheckpoint(), LastCheckpointBefore(itemNo));
    ++FCPCount;
  }
  item.GetCheckpoint()->Name = std::move(name);
  item.GetCheckpoint()->RaiseEvent = raiseEvent;
  item.GetCheckpoint()->Tag = std::move(tag);
}

bool TCustomQKData::RemoveCheckpoint(int itemNo) {
  TCustomQKItemInfo& item = GetItem(itemNo);
  if (!item.GetCheckpoint()) return false;
  // Unlinked before it is freed, so the list never points at a freed checkpoint.
  UnlinkCheckpoint(item.GetCheckpoint());
  item.SetCheckpoint(nullptr);
  --FCPCount;
  return true;
}
