// The formatting state of one RTF group, copied on "{" and restored on "}".
#pragma once

#include <cstdint>
#include <string>

#include "suite/rtf/QKRTFProps.h"

class TQKRTFReaderState {
 public:
  // Saved and restored with the group (what Assign copies).
  uint32_t FDefLanguage = 0;
  TQKRTFCharProperties FCharProps;
  TQKRTFParaProperties FParaProps;
  TQKRTFSectionProperties FSectProps;
  bool FInNote = false;
  TQKRTFCurrentBorderType FCurrentBorderType = rtf_bt_Para;
  TRTFrds rds = rdsNorm;
  TRTFris ris = risNorm;
  std::u16string FFieldCode;
  bool FFieldInserted = false;
  TQKRTFHeaderFooterType FHFType = rtf_hf_MainText;

  // Belong to the live state only; they keep their values across groups.
  std::u16string FBmkStartName;
  bool FFieldPictureIncluded = false;
  int32_t DefFontNumber = 0;
  int32_t DefFontIndex = -1;

  TQKRTFReaderState() { Reset(); }
  TQKRTFReaderState(const TQKRTFReaderState&) = default;
  TQKRTFReaderState& operator=(const TQKRTFReaderState&) = default;

  void Reset();
  // Copies the saved fields; the row definition is shared until one side writes to it.
  void Assign(const TQKRTFReaderState& source);

  const TQKRTFParaProperties& ParaProps() const { return FParaProps; }
  const TQKRTFCharProperties& CharProps() const { return FCharProps; }
  const TQKRTFSectionProperties& SectProps() const { return FSectProps; }
  // The row definition for reading (nullptr until a row word created it).
  const TQKRTFRowProperties* GetRowProps() const { return FRowProps.Get(); }
  // The row definition for writing, created on first use.
  TQKRTFRowProperties& RowProps() { return FRowProps.Edit(); }
  void DropRowProps() { FRowProps.Drop(); }
  const std::u16string& FieldCode() const { return FFieldCode; }
  uint32_t DefLanguage() const { return FDefLanguage; }

 private:
  TQKShared<TQKRTFRowProperties> FRowProps;
};
