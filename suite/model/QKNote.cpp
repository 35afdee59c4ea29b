/*
 * Links notes to the documents they own. A note creates its TQKNoteData at construction when given
 * a document, and otherwise on first insertion. Each insertion or removal points that document's
 * main data at the holder or at null. SetMainQKData also re-parents the document to the holder's
 * absolute root, so walks up GetParentData from inside a note reach the root. QKGetNoteText climbs
 * that chain to find the owning note's text. Footnotes add page-local numbering when the style
 * sheet resets footnote numbers per page.
 */
#include "suite/model/QKNote.h"

#include "suite/model/QKSeqItemList.h"
#include "suite/model/QKStyle.h"
#include "suite/model/QKTextBox.h"

void TQKSubData::SetMainQKData(TCustomQKData* holder) {
  FMainQKData = holder;
  // The parent is the holder's absolute root, not the holder itself; a null holder detaches the
  // document.
  SetParentData(holder ? &holder->GetAbsoluteRootData() : nullptr);
}

TQKNoteData::TQKNoteData(TQKStyle& style, TCustomQKNoteItemInfo& owner) : TQKSubData(style, owner) {}

std::u16string TQKNoteData::GetNoteText() const {
  // A text-box owner yields "?"; any other owner is taken to be a note item and its text is
  // returned.
  if (dynamic_cast<const TQKTextBoxItemInfo*>(&Owner())) return u"?";
  return static_cast<const TCustomQKNoteItemInfo&>(Owner()).Text();
}

std::u16string QKGetNoteText(const TCustomQKData& doc) {
  const TCustomQKData* d = &doc;
  // The walk stops after 256 levels and then returns empty, as it does outside notes.
  for (int depth = 0; d && depth < 256; ++depth) {
    if (auto* note = dynamic_cast<const TQKNoteData*>(d)) return note->GetNoteText();
    d = d->GetParentData();
  }
  return {};
}

TCustomQKNoteItemInfo::TCustomQKNoteItemInfo(const char16_t* seqName, TCustomQKData* doc, bool reset, int32_t startFrom,
                                             int32_t textStyleNo)
    : TQKSeqItemInfo(doc, reset, startFrom, textStyleNo, qkseqDecimal, seqName) {
  if (doc) {
    // The document takes its style from doc and is attached to it at once.
    EnsureDocument(doc->GetQKStyle()).SetMainQKData(doc);
  }
}

TQKNoteData& TCustomQKNoteItemInfo::EnsureDocument(TQKStyle& style) {
  // Created once; later calls return the same document.
  if (!FDocument) FDocument = std::make_unique<TQKNoteData>(style, *this);
  return *FDocument;
}

TQKSeqType TCustomQKNoteItemInfo::NumberType() const {
  // A note in no document numbers decimally.
  return FParentQKData ? SheetNumberType(FParentQKData->GetQKStyle()) : qkseqDecimal;
}

bool TCustomQKNoteItemInfo::GetBoolValue(TQKItemBoolProperty prop) const {
  if (prop == qkbpIsNote || prop == qkbpHasSubQKData) return true;
  return TQKSeqItemInfo::GetBoolValue(prop);
}

void TCustomQKNoteItemInfo::Inserted(TCustomQKData& doc, int index) {
  // The document exists and follows its new holder before the base class registers the item.
  EnsureDocument(doc.GetQKStyle()).SetMainQKData(&doc);
  TQKSeqItemInfo::Inserted(doc, index);
}

void TCustomQKNoteItemInfo::Removing(TCustomQKData& doc, bool clearing) {
  // The base class unregisters the item first; then the document is detached.
  TQKSeqItemInfo::Removing(doc, clearing);
  if (FDocument) FDocument->SetMainQKData(nullptr);
}

TQKFootnoteItemInfo::TQKFootnoteItemInfo(TCustomQKData* doc, bool reset, int32_t startFrom, int32_t textStyleNo)
    : TQKFootOrEndnoteItemInfo(kSeqName, doc, reset, startFrom, textStyleNo) {
  StyleNo = qksFootnote;
}

std::u16string TQKFootnoteItemInfo::GetMeasuringText() const {
  // With per-page reset, a footnote is measured with the display string for number 4 rather than
  // its own text.
  if (FParentQKData && FParentQKData->GetQKStyle().FootnotePageReset) return GetDisplayString(4);
  return FText;
}

std::u16string TQKFootnoteItemInfo::TextForPageLocalNumber(int32_t number) const { return GetDisplayString(number); }

bool TQKFootnoteItemInfo::UsesPageLocalNumber() const {
  // This needs both a number placed by pagination (greater than 0) and the sheet's reset flag.
  return PageLocalNumber > 0 && FParentQKData && FParentQKData->GetQKStyle().FootnotePageReset;
}

std::u16string TQKFootnoteItemInfo::GetTextForPrinting(int32_t pageCount, int32_t pageNo) {
  if (UsesPageLocalNumber()) return TextForPageLocalNumber(PageLocalNumber);
  return TQKFootOrEndnoteItemInfo::GetTextForPrinting(pageCount, pageNo);
}

TQKEndnoteItemInfo::TQKEndnoteItemInfo(TCustomQKData* doc, bool reset, int32_t startFrom, int32_t textStyleNo)
    : TQKFootOrEndnoteItemInfo(kSeqName, doc, reset, startFrom, textStyleNo) {
  StyleNo = qksEndnote;
}

namespace {
// These predicates select notes by their dynamic type.
bool IsFootnote(const TQKSeqItemInfo& i) { return dynamic_cast<const TQKFootnoteItemInfo*>(&i) != nullptr; }
bool IsEndnote(const TQKSeqItemInfo& i) { return dynamic_cast<const TQKEndnoteItemInfo*>(&i) != nullptr; }
}  // namespace

TQKFootnoteItemInfo* QKFindNextFootnote(TCustomQKData& root, const TQKSeqItemInfo* after, bool includeHidden) {
  // The cast relies on QKFindNextNote returning only items that pass IsFootnote, or null.
  return static_cast<TQKFootnoteItemInfo*>(QKFindNextNote(root, after, IsFootnote, includeHidden));
}

TQKEndnoteItemInfo* QKFindNextEndnote(TCustomQKData& root, const TQKSeqItemInfo* after, bool includeHidden) {
  return static_cast<TQKEndnoteItemInfo*>(QKFindNextNote(root, after, IsEndnote, includeHidden));
}
