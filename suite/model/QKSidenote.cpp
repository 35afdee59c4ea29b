/*
 * Builds sidenote items on top of the note base and routes integer properties to the box first,
 * then to the position, then to the note base. Unit conversion and the debug dump likewise extend
 * the base behaviour with the box's size and position.
 */
#include "suite/model/QKSidenote.h"

TQKSidenoteItemInfo::TQKSidenoteItemInfo(TCustomQKData* doc, bool reset, int32_t startFrom, int32_t textStyleNo)
    : TQKSidenoteItemInfo(kSeqName, doc, reset, startFrom, textStyleNo) {}

TQKSidenoteItemInfo::TQKSidenoteItemInfo(const char16_t* seqName, TCustomQKData* doc, bool reset, int32_t startFrom,
                                         int32_t textStyleNo)
    : TCustomQKNoteItemInfo(seqName, doc, reset, startFrom, textStyleNo) {
  // Set after the base constructor has run, so it overrides any StyleNo the note base chose.
  StyleNo = qksSidenote;
}

bool TQKSidenoteItemInfo::GetExtraIntPropertyEx(int32_t prop, int32_t& value) const {
  return BoxProperties.GetProperty(prop, value) || BoxPosition.GetProperty(prop, value) ||
         TCustomQKNoteItemInfo::GetExtraIntPropertyEx(prop, value);
}

// GetProperty is used only to learn which part owns the id. Its SetProperty result is returned
// directly, so a rejected value in 500–509 or 600–622 yields false instead of falling through to
// the note's properties.
bool TQKSidenoteItemInfo::SetExtraIntPropertyEx(int32_t prop, int32_t value) {
  int32_t dummy;
  if (BoxProperties.GetProperty(prop, dummy)) return BoxProperties.SetProperty(prop, value);
  if (BoxPosition.GetProperty(prop, dummy)) return BoxPosition.SetProperty(prop, value);
  return TCustomQKNoteItemInfo::SetExtraIntPropertyEx(prop, value);
}

void TQKSidenoteItemInfo::ConvertToDifferentUnits(const TQKStyleLengths& sheet, TQKStyleUnits newUnits) {
  TCustomQKNoteItemInfo::ConvertToDifferentUnits(sheet, newUnits);
  BoxProperties.ConvertToDifferentUnits(sheet, newUnits);
  BoxPosition.ConvertToDifferentUnits(sheet, newUnits);
}

std::string TQKSidenoteItemInfo::DumpDetails() const {
  std::string out = TCustomQKNoteItemInfo::DumpDetails();
  // Each part is named only when it differs from a default-constructed one.
  if (!(BoxProperties == TQKBoxProperties{})) out += " box";
  if (!(BoxPosition == TQKBoxPosition{})) out += " boxpos";
  return out;
}
