/*
 * Resets a reader state to its starting values, and copies the group-saved fields from another
 * state.
 */
#include "suite/rtf/QKRTFState.h"

// Leaves rds and ris untouched, and drops the row definition rather than resetting it.
void TQKRTFReaderState::Reset() {
  FDefLanguage = 0;
  FCharProps.Reset(0, 0);
  FParaProps.Reset();
  FSectProps.Reset();
  FRowProps.Drop();
  FFieldCode.clear();
  FBmkStartName.clear();
  FFieldPictureIncluded = false;
  FFieldInserted = false;
  FInNote = false;
  FCurrentBorderType = rtf_bt_Para;
  DefFontNumber = 0;
  DefFontIndex = -1;
  FHFType = rtf_hf_MainText;
}

// Skips FBmkStartName, FFieldPictureIncluded and the default-font fields, so each state keeps its
// own.
void TQKRTFReaderState::Assign(const TQKRTFReaderState& s) {
  if (&s == this) return;
  FDefLanguage = s.FDefLanguage;
  FCharProps.Assign(s.FCharProps);
  FParaProps = s.FParaProps;
  FSectProps = s.FSectProps;
  FRowProps = s.FRowProps;
  FInNote = s.FInNote;
  FCurrentBorderType = s.FCurrentBorderType;
  rds = s.rds;
  ris = s.ris;
  FFieldCode = s.FFieldCode;
  FFieldInserted = s.FFieldInserted;
  FHFType = s.FHFType;
}
