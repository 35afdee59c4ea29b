// Sidenotes: notes shown in a floating box beside the text.
#pragma once

#include "suite/model/QKNote.h"
#include "suite/model/QKSidenoteBox.h"

// A note whose box size and position are stored beside the sequence fields and reached through
// extra property numbers.
class TQKSidenoteItemInfo : public TCustomQKNoteItemInfo {
 public:
  // A sequence of its own: CountItem compares names, so sidenotes are numbered apart from other
  // notes and fields.
  static constexpr const char16_t* kSeqName = u"@Sidenote@";
  TQKBoxProperties BoxProperties;
  TQKBoxPosition BoxPosition;

  explicit TQKSidenoteItemInfo(TCustomQKData* doc = nullptr, bool reset = false, int32_t startFrom = 1,
                               int32_t textStyleNo = 0);
  const char* ClassName() const override { return "TQKSidenoteItemInfo"; }
  const char* KindName() const override { return "sidenote"; }
  TQKSeqType SheetNumberType(const TQKStyle& style) const override { return style.SidenoteNumbering; }
  // True for every relative height type as well as absolute; only auto height grows with the
  // content.
  bool IsFixedHeight() const { return BoxProperties.HeightType != qkbhtAuto; }
  // The box is asked first, then the position, then the sequence properties.
  bool GetExtraIntPropertyEx(int32_t prop, int32_t& value) const override;
  bool SetExtraIntPropertyEx(int32_t prop, int32_t value) override;
  void ConvertToDifferentUnits(const TQKStyleLengths& sheet, TQKStyleUnits newUnits) override;
  std::string DumpDetails() const override;

 protected:
  // Protected, so only derived classes can place their items in a sequence other than kSeqName.
  TQKSidenoteItemInfo(const char16_t* seqName, TCustomQKData* doc, bool reset, int32_t startFrom, int32_t textStyleNo);
};
