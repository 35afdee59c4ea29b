/*
 * Holds the property accessors of rectangle items: pictures, hyperlink pictures, image-list items,
 * hotspots and embedded controls. Each class answers the properties it owns in a switch and passes
 * every other one to its base class. A lookup therefore climbs the chain, for example
 * TQKHotGraphicItemInfo, TQKGraphicItemInfo, TQKRectItemInfo, TQKSimpleRectItemInfo, until one
 * class answers; the bool result tells whether the property was handled. Setters clamp or
 * range-check values before storing them, and ConvertToDifferentUnits rescales only the members
 * that hold lengths.
 */
#include "suite/model/QKRectItems.h"

bool TQKRectItemInfo::GetBoolValue(TQKItemBoolProperty prop) const {
  // Left and right alignment make the item floating; every other VAlign keeps it in the line.
  if (prop == qkbpFloating) return VAlign == qkvaLeft || VAlign == qkvaRight;
  return TQKSimpleRectItemInfo::GetBoolValue(prop);
}

bool TQKRectItemInfo::GetExtraIntProperty(TQKExtraItemProperty prop, int32_t& value) const {
  switch (prop) {
    case qkepVShift:
      value = VShift;
      return true;
    case qkepVShiftAbs:
      value = VShiftAbs;
      return true;
    case qkepSpacing:
      // The private lengths are read directly; their setters have already clamped them to 0 or
      // more.
      value = FSpacing;
      return true;
    case qkepBorderWidth:
      value = FBorderWidth;
      return true;
    case qkepColor:
      value = BackgroundColor;
      return true;
    case qkepBorderColor:
      value = BorderColor;
      return true;
    case qkepOuterHSpacing:
      value = FOuterHSpacing;
      return true;
    case qkepOuterVSpacing:
      value = FOuterVSpacing;
      return true;
    case qkepVAlign:
      value = VAlign;
      return true;
    default:
      return TQKSimpleRectItemInfo::GetExtraIntProperty(prop, value);
  }
}

bool TQKRectItemInfo::SetExtraIntProperty(TQKExtraItemProperty prop, int32_t value) {
  switch (prop) {
    case qkepVShift:
      VShift = value;
      return true;
    case qkepVShiftAbs:
      // Any nonzero value makes VShift a length; 0 makes it a percentage.
      VShiftAbs = value != 0;
      return true;
    case qkepSpacing:
      // This goes through the setter so that a negative value is stored as 0, as in the three
      // setter cases below.
      SetSpacing(value);
      return true;
    case qkepBorderWidth:
      SetBorderWidth(value);
      return true;
    case qkepColor:
      BackgroundColor = value;
      return true;
    case qkepBorderColor:
      BorderColor = value;
      return true;
    case qkepOuterHSpacing:
      SetOuterHSpacing(value);
      return true;
    case qkepOuterVSpacing:
      SetOuterVSpacing(value);
      return true;
    case qkepVAlign:
      // Only values from qkvaBaseline to qkvaRight inclusive are accepted. Anything else returns
      // false and leaves VAlign as it was.
      if (value < qkvaBaseline || value > qkvaRight) return false;
      VAlign = static_cast<TQKVAlign>(value);
      return true;
    default:
      return TQKSimpleRectItemInfo::SetExtraIntProperty(prop, value);
  }
}

void TQKRectItemInfo::ConvertToDifferentUnits(const TQKStyleLengths& sheet, TQKStyleUnits newUnits) {
  FSpacing = ConvertLength(sheet, FSpacing, newUnits);
  FBorderWidth = ConvertLength(sheet, FBorderWidth, newUnits);
  FOuterHSpacing = ConvertLength(sheet, FOuterHSpacing, newUnits);
  FOuterVSpacing = ConvertLength(sheet, FOuterVSpacing, newUnits);
  // VShift is converted only when it holds a length; a percentage shift such as 50 stays 50.
  if (VShiftAbs) VShift = ConvertLength(sheet, VShift, newUnits);
}

bool TQKGraphicItemInfo::GetBoolValue(TQKItemBoolProperty prop) const {
  switch (prop) {
    case qkbpDrawingChangesFont:
      return true;
    case qkbpValid:
      return Image != nullptr;
    case qkbpResizable:
      // All three must hold: the item's flag, a picture, and a picture that reports itself
      // resizable.
      return Resizable && Image && Image->IsResizable();
    default:
      return TQKRectItemInfo::GetBoolValue(prop);
  }
}

bool TQKGraphicItemInfo::GetBoolValueEx(TQKItemBoolPropertyEx prop, const TQKStyle& style) const {
  switch (prop) {
    case qkbpDisplayActiveState:
    case qkbpPrintToBMPIfNoMetafiles:
      return true;
    case qkbpPrintToBMP:
      // With no picture this is true; only a vector picture avoids printing through a bitmap.
      return !(Image && Image->IsVector());
    default:
      return TQKRectItemInfo::GetBoolValueEx(prop, style);
  }
}

bool TQKGraphicItemInfo::GetExtraIntProperty(TQKExtraItemProperty prop, int32_t& value) const {
  switch (prop) {
    case qkepImageWidth:
      value = ImageWidth;
      return true;
    case qkepImageHeight:
      value = ImageHeight;
      return true;
    case qkepMinHeightOnPage:
      value = FMinHeightOnPage;
      return true;
    case qkepResizable:
      // bool fields come back as 0 or 1.
      value = Resizable;
      return true;
    case qkepNoHTMLImageSize:
      value = NoHTMLImageSize;
      return true;
    case qkepAnimationInterval:
      value = Interval;
      return true;
    case qkepShared:
      value = Shared;
      return true;
    default:
      return TQKRectItemInfo::GetExtraIntProperty(prop, value);
  }
}

bool TQKGraphicItemInfo::SetExtraIntProperty(TQKExtraItemProperty prop, int32_t value) {
  switch (prop) {
    case qkepImageWidth:
      // A negative size is stored as 0, which means the picture's own size.
      ImageWidth = value < 0 ? 0 : value;
      return true;
    case qkepImageHeight:
      ImageHeight = value < 0 ? 0 : value;
      return true;
    case qkepMinHeightOnPage:
      FMinHeightOnPage = value;
      return true;
    case qkepResizable:
      Resizable = value != 0;
      return true;
    case qkepNoHTMLImageSize:
      NoHTMLImageSize = value != 0;
      return true;
    case qkepAnimationInterval:
      Interval = value;
      return true;
    case qkepShared:
      Shared = value != 0;
      return true;
    default:
      return TQKRectItemInfo::SetExtraIntProperty(prop, value);
  }
}

bool TQKGraphicItemInfo::GetExtraStrProperty(TQKExtraItemStrProperty prop, std::u16string& value) const {
  switch (prop) {
    case qkespAlt:
      value = Alt;
      return true;
    case qkespImageFileName:
      value = ImageFileName;
      return true;
    default:
      return TQKRectItemInfo::GetExtraStrProperty(prop, value);
  }
}

bool TQKGraphicItemInfo::SetExtraStrProperty(TQKExtraItemStrProperty prop, std::u16string_view value) {
  switch (prop) {
    case qkespAlt:
      Alt = value;
      return true;
    case qkespImageFileName:
      ImageFileName = value;
      return true;
    default:
      return TQKRectItemInfo::SetExtraStrProperty(prop, value);
  }
}

void TQKGraphicItemInfo::ConvertToDifferentUnits(const TQKStyleLengths& sheet, TQKStyleUnits newUnits) {
  // The base class converts the spacings, the border width and an absolute VShift. Interval and
  // the bool flags are not lengths and stay as they are.
  TQKRectItemInfo::ConvertToDifferentUnits(sheet, newUnits);
  ImageWidth = ConvertLength(sheet, ImageWidth, newUnits);
  ImageHeight = ConvertLength(sheet, ImageHeight, newUnits);
}

std::string TQKGraphicItemInfo::DumpDetails() const {
  std::string s = "image=";
  s += Image ? Image->ClassName() : "none";
  // A picture with no size and no alignment gives just "image=none". With a size of 100 by 50 it
  // gives "image=none size=100x50".
  if (ImageWidth || ImageHeight) s += " size=" + std::to_string(ImageWidth) + "x" + std::to_string(ImageHeight);
  if (VAlign != qkvaBaseline) s += " valign=" + std::to_string(VAlign);
  return s;
}

bool TQKHotGraphicItemInfo::GetBoolValueEx(TQKItemBoolPropertyEx prop, const TQKStyle& style) const {
  // A hyperlink picture always reports qkbpJump; every other property is answered as for a plain
  // picture.
  return prop == qkbpJump || TQKGraphicItemInfo::GetBoolValueEx(prop, style);
}

bool TQKBulletItemInfo::GetBoolValue(TQKItemBoolProperty prop) const {
  // A nonzero tag is enough for the item to be valid; ImageIndex is not checked.
  if (prop == qkbpValid) return ImageListTag != 0;
  return TQKRectItemInfo::GetBoolValue(prop);
}

std::string TQKBulletItemInfo::DumpDetails() const {
  return "imagelist=" + std::to_string(ImageListTag) + " index=" + std::to_string(ImageIndex);
}

bool TQKHotspotItemInfo::GetBoolValueEx(TQKItemBoolPropertyEx prop, const TQKStyle& style) const {
  // qkbpJump is always true for a hotspot; the rest is answered by the image-list item.
  return prop == qkbpJump || TQKBulletItemInfo::GetBoolValueEx(prop, style);
}

bool TQKHotspotItemInfo::GetExtraIntPropertyEx(int32_t prop, int32_t& value) const {
  // Only kExtraHotImageIndex is handled at this level; every other extended id goes to the base
  // class.
  if (prop == kExtraHotImageIndex) {
    value = HotImageIndex;
    return true;
  }
  return TQKBulletItemInfo::GetExtraIntPropertyEx(prop, value);
}

bool TQKHotspotItemInfo::SetExtraIntPropertyEx(int32_t prop, int32_t value) {
  if (prop == kExtraHotImageIndex) {
    HotImageIndex = value;
    return true;
  }
  return TQKBulletItemInfo::SetExtraIntPropertyEx(prop, value);
}

bool TQKControlItemInfo::GetBoolValue(TQKItemBoolProperty prop) const {
  switch (prop) {
    case qkbpCanSaveUnicode:
    case qkbpImmediateControlOwner:
    case qkbpResizeHandlesOutside:
      return true;
    case qkbpValid:
      // The item is valid only while it holds stored control data; the class name alone is not
      // enough.
      return !ControlData.empty();
    case qkbpResizable:
      // A control with a percentage width is never reported resizable, even when Resizable is set.
      // For example, PercentWidth 50 gives false.
      return Resizable && PercentWidth == 0;
    default:
      return TQKRectItemInfo::GetBoolValue(prop);
  }
}

bool TQKControlItemInfo::GetExtraIntProperty(TQKExtraItemProperty prop, int32_t& value) const {
  switch (prop) {
    // FMinHeightOnPage is declared in TQKRectItemInfo, but only the picture and control classes
    // expose it as a property.
    case qkepMinHeightOnPage:
      value = FMinHeightOnPage;
      return true;
    case qkepResizable:
      value = Resizable;
      return true;
    case qkepVisible:
      value = Visible;
      return true;
    case qkepShared:
      value = Shared;
      return true;
    default:
      return TQKRectItemInfo::GetExtraIntProperty(prop, value);
  }
}

bool TQKControlItemInfo::SetExtraIntProperty(TQKExtraItemProperty prop, int32_t value) {
  switch (prop) {
    case qkepMinHeightOnPage:
      FMinHeightOnPage = value;
      return true;
    case qkepResizable:
      Resizable = value != 0;
      return true;
    case qkepVisible:
      // Any nonzero value makes the control visible.
      Visible = value != 0;
      return true;
    case qkepShared:
      Shared = value != 0;
      return true;
    default:
      return TQKRectItemInfo::SetExtraIntProperty(prop, value);
  }
}
