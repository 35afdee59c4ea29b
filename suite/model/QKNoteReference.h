// A note reference: repeats the number of the note whose document holds it.
#pragma once

#include "suite/model/QKLabelItem.h"

class TQKNoteReferenceItemInfo : public TQKLabelItemInfo {
 public:
  explicit TQKNoteReferenceItemInfo(TCustomQKData* doc = nullptr, int32_t textStyleNo = 0);
  const char* ClassName() const override { return "TQKNoteReferenceItemInfo"; }
  const char* KindName() const override { return "notereference"; }
  // Takes the document's note text when it differs (before measuring).
  void UpdateFromNote();
  std::u16string GetMeasuringText() const override;
  // The page-local number of the footnote that owns the document, when footnotes are
  // numbered per page; otherwise the note text.
  std::u16string GetTextForPrinting(int32_t pageCount, int32_t pageNo) override;
  void Inserted(TCustomQKData& doc, int index) override;
};
