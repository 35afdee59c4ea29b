/*
 * Builds a text box as a sidenote under its own sequence name with style qksTextBox, reporting the
 * placeholder and DocX-only-before-after flags as set.
 */
#include "suite/model/QKTextBox.h"

TQKTextBoxItemInfo::TQKTextBoxItemInfo(TCustomQKData* doc, bool reset, int32_t startFrom, int32_t)
    : TQKSidenoteItemInfo(kSeqName, doc, reset, startFrom, 0) {
  StyleNo = qksTextBox;
}

bool TQKTextBoxItemInfo::GetBoolValue(TQKItemBoolProperty prop) const {
  if (prop == qkbpPlaceholder || prop == qkbpDocXOnlyBeforeAfter) return true;
  return TQKSidenoteItemInfo::GetBoolValue(prop);
}
