// A text box: a sidenote without a visible mark in the text; its box is placed by
// pagination. It takes a place of width 0 and height 5 in its line.
#pragma once

#include "suite/model/QKSidenote.h"

class TQKTextBoxItemInfo : public TQKSidenoteItemInfo {
 public:
  static constexpr const char16_t* kSeqName = u"@TextBox@";
  static constexpr int32_t kPlaceHeight = 5;

  // The text style given is ignored: a text box uses 0 and has no associated style.
  explicit TQKTextBoxItemInfo(TCustomQKData* doc = nullptr, bool reset = false, int32_t startFrom = 1,
                              int32_t textStyleNo = 0);
  const char* ClassName() const override { return "TQKTextBoxItemInfo"; }
  const char* KindName() const override { return "textbox"; }
  int32_t GetAssociatedTextStyleNo() const override { return -1; }
  void SetAssociatedTextStyleNo(int32_t) override {}
  bool GetBoolValue(TQKItemBoolProperty prop) const override;
};
