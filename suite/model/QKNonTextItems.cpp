/*
 * Property access for non-text items. The base class reads and writes its delete-protect and
 * hidden flags as integer extra properties. Full-line items and horizontal lines add fixed boolean
 * traits on top of their parent's answers. Horizontal lines expose width, style and colour through
 * extended property ids 200 to 202. Each override handles its own cases and passes every other id
 * to its parent class.
 */
#include "suite/model/QKNonTextItems.h"

bool TQKNonTextItemInfo::GetExtraIntProperty(TQKExtraItemProperty prop, int32_t& value) const {
  switch (prop) {
    case qkepDeleteProtect:
      // The flags are reported as 0 or 1.
      value = DeleteProtect;
      return true;
    case qkepHidden:
      value = Hidden;
      return true;
    default:
      return false;
  }
}

bool TQKNonTextItemInfo::SetExtraIntProperty(TQKExtraItemProperty prop, int32_t value) {
  switch (prop) {
    case qkepDeleteProtect:
      // Any nonzero value sets the flag.
      DeleteProtect = value != 0;
      return true;
    case qkepHidden:
      Hidden = value != 0;
      return true;
    default:
      return false;
  }
}

bool TQKFullLineItemInfo::GetBoolValue(TQKItemBoolProperty prop) const {
  // Full-line items add full width to whatever the parent reports.
  return prop == qkbpFullWidth || TQKNonTextItemInfo::GetBoolValue(prop);
}

bool TQKBreakItemInfo::GetBoolValue(TQKItemBoolProperty prop) const {
  // Horizontal lines add ignore-paragraph, and get full width through the parent.
  return prop == qkbpIgnorePara || TQKFullLineItemInfo::GetBoolValue(prop);
}

bool TQKBreakItemInfo::GetExtraIntPropertyEx(int32_t prop, int32_t& value) const {
  switch (prop) {
    case kExtraLineWidth:
      value = LineWidth;
      return true;
    case kExtraStyle:
      value = Style;
      return true;
    case kExtraColor:
      value = Color;
      return true;
    default:
      return TQKFullLineItemInfo::GetExtraIntPropertyEx(prop, value);
  }
}

bool TQKBreakItemInfo::SetExtraIntPropertyEx(int32_t prop, int32_t value) {
  switch (prop) {
    case kExtraLineWidth:
      LineWidth = value;
      return true;
    case kExtraStyle:
      // A style outside qkbsLine..qkbsDashed is rejected and Style is left unchanged.
      if (value < qkbsLine || value > qkbsDashed) return false;
      Style = static_cast<TQKBreakStyle>(value);
      return true;
    case kExtraColor:
      Color = value;
      return true;
    default:
      return TQKFullLineItemInfo::SetExtraIntPropertyEx(prop, value);
  }
}

void TQKBreakItemInfo::ConvertToDifferentUnits(const TQKStyleLengths& sheet, TQKStyleUnits newUnits) {
  // LineWidth is the only length here; style and colour carry no units.
  LineWidth = ConvertLength(sheet, LineWidth, newUnits);
}

std::string TQKBreakItemInfo::DumpDetails() const {
  return "width=" + std::to_string(LineWidth) + " style=" + std::to_string(Style) + " color=" + std::to_string(Color);
}

// These three are true for every tab, whatever the base says.
bool TQKTabItemInfo::GetBoolValue(TQKItemBoolProperty prop) const {
  switch (prop) {
    case qkbpDrawingChangesFont:
    case qkbpAlwaysInText:
    case qkbpSwitchToAssStyleNo:
      return true;
    default:
      return TQKSimpleRectItemInfo::GetBoolValue(prop);
  }
}

bool TQKTabItemInfo::GetBoolValueEx(TQKItemBoolPropertyEx prop, const TQKStyle& style) const {
  switch (prop) {
    // Tabs are never printed through a bitmap and always print at their actual size.
    case qkbpPrintToBMP:
      return false;
    case qkbpActualPrintSize:
      return true;
    default:
      return TQKSimpleRectItemInfo::GetBoolValueEx(prop, style);
  }
}
