// Object items without a rectangle of their own: the base of all non-text items,
// full-line items, horizontal lines and tabs.
#pragma once

#include <string>

#include "suite/model/QKItem.h"

class TQKNonTextItemInfo : public TCustomQKItemInfo {
 public:
  bool DeleteProtect = false;
  bool Hidden = false;

  bool GetExtraIntProperty(TQKExtraItemProperty prop, int32_t& value) const override;
  bool SetExtraIntProperty(TQKExtraItemProperty prop, int32_t value) override;
};

// Items that occupy a whole line of their own and always start a paragraph.
class TQKFullLineItemInfo : public TQKNonTextItemInfo {
 public:
  bool GetBoolValue(TQKItemBoolProperty prop) const override;
};

// A horizontal line.
class TQKBreakItemInfo : public TQKFullLineItemInfo {
 public:
  static constexpr int32_t kExtraLineWidth = 200;
  static constexpr int32_t kExtraStyle = 201;
  static constexpr int32_t kExtraColor = 202;

  TQKStyleLength LineWidth = 1;
  TQKBreakStyle Style = qkbsLine;
  TColor Color = clNone;  // clNone: the text colour

  TQKBreakItemInfo() { StyleNo = qksBreak; }
  const char* ClassName() const override { return "TQKBreakItemInfo"; }
  const char* KindName() const override { return "break"; }
  bool GetBoolValue(TQKItemBoolProperty prop) const override;
  bool GetExtraIntPropertyEx(int32_t prop, int32_t& value) const override;
  bool SetExtraIntPropertyEx(int32_t prop, int32_t value) override;
  void ConvertToDifferentUnits(const TQKStyleLengths& sheet, TQKStyleUnits newUnits) override;
  std::string DumpDetails() const override;
};

class TQKSimpleRectItemInfo : public TQKNonTextItemInfo {};

// A tab character; its associated text style gives the leader's font and the height.
class TQKTabItemInfo : public TQKSimpleRectItemInfo {
 public:
  int32_t FTextStyleNo = 0;
  std::u16string Leader;

  TQKTabItemInfo() { StyleNo = qksTab; }
  const char* ClassName() const override { return "TQKTabItemInfo"; }
  const char* KindName() const override { return "tab"; }
  bool GetBoolValue(TQKItemBoolProperty prop) const override;
  bool GetBoolValueEx(TQKItemBoolPropertyEx prop, const TQKStyle& style) const override;
  int32_t GetAssociatedTextStyleNo() const override { return FTextStyleNo; }
  void SetAssociatedTextStyleNo(int32_t styleNo) override { FTextStyleNo = styleNo; }
  std::string DumpDetails() const override { return "textstyle=" + std::to_string(FTextStyleNo); }
};

// The list marker lives with its list (QKMarker.h).
#include "suite/model/QKMarker.h"
