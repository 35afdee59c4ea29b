#include "suite/model/QKNoteReference.h"

#include "suite/model/QKNote.h"

TQKNoteReferenceItemInfo::TQKNoteReferenceItemInfo(TCustomQKData* doc, int32_t textStyleNo)
    : TQKLabelItemInfo(doc, doc ? QKGetNoteText(*doc) : std::u16string(), textStyleNo) {
  StyleNo = qksNoteReference;
}

void TQKNoteReferenceItemInfo::UpdateFromNote() {
  if (!FParentQKData) return;
  std::u16string t = QKGetNoteText(*FParentQKData);
  if (t != FText) SetText(std::move(t));
}

std::u16string TQKNoteReferenceItemInfo::GetMeasuringText() const {
  return FParentQKData ? QKGetNoteText(*FParentQKData) : FText;
}

void TQKNoteReferenceItemInfo::Inserted(TCustomQKData& doc, int index) {
  TQKLabelItemInfo::Inserted(doc, index);
  UpdateFromNote();
}
