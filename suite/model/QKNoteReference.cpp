/*
 * A label showing the number of the note it sits in. Its text is the owning note's text, found by
 * walking up from the label's document. The text is refreshed on insertion and read live for
 * measuring. When printed inside a footnote numbered per page, the label shows that footnote's
 * page-local number instead.
 */
#include "suite/model/QKNoteReference.h"

#include "suite/model/QKNote.h"

TQKNoteReferenceItemInfo::TQKNoteReferenceItemInfo(TCustomQKData* doc, int32_t textStyleNo)
    : TQKLabelItemInfo(doc, doc ? QKGetNoteText(*doc) : std::u16string(), textStyleNo) {
  StyleNo = qksNoteReference;
}

void TQKNoteReferenceItemInfo::UpdateFromNote() {
  if (!FParentQKData) return;
  std::u16string t = QKGetNoteText(*FParentQKData);
  // SetText is called only when the text has changed.
  if (t != FText) SetText(std::move(t));
}

std::u16string TQKNoteReferenceItemInfo::GetMeasuringText() const {
  return FParentQKData ? QKGetNoteText(*FParentQKData) : FText;
}

void TQKNoteReferenceItemInfo::Inserted(TCustomQKData& doc, int index) {
  TQKLabelItemInfo::Inserted(doc, index);
  UpdateFromNote();
}

std::u16string TQKNoteReferenceItemInfo::GetTextForPrinting(int32_t pageCount, int32_t pageNo) {
  const TCustomQKData* d = FParentQKData;
  // Only the nearest note document counts: a note that is not a page-local footnote stops the
  // walk, and printing falls back to the label's normal text.
  for (int depth = 0; d && depth < 256; ++depth) {
    if (auto* note = dynamic_cast<const TQKNoteData*>(d)) {
      if (auto* footnote = dynamic_cast<TQKFootnoteItemInfo*>(&note->Owner());
          footnote && footnote->UsesPageLocalNumber())
        return footnote->TextForPageLocalNumber(footnote->PageLocalNumber);
      break;
    }
    d = d->GetParentData();
  }
  return TQKLabelItemInfo::GetTextForPrinting(pageCount, pageNo);
}
