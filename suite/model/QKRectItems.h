// Object items with a rectangle: pictures, hypertext pictures, image-list items and
// embedded controls.
#pragma once

#include <string>

#include "suite/model/QKAbstractGraphic.h"
#include "suite/model/QKNonTextItems.h"

class TQKRectItemInfo : public TQKSimpleRectItemInfo {
 public:
  int32_t FMinHeightOnPage = 0;
  TQKVAlign VAlign = qkvaBaseline;
  int32_t VShift = 0;
  bool VShiftAbs = false;  // VShift is a length rather than a percentage
  TColor BackgroundColor = clNone;
  TColor BorderColor = 0;

  TQKStyleLength Spacing() const { return FSpacing; }
  TQKStyleLength BorderWidth() const { return FBorderWidth; }
  TQKStyleLength OuterHSpacing() const { return FOuterHSpacing; }
  TQKStyleLength OuterVSpacing() const { return FOuterVSpacing; }
  // Negative values are stored as 0.
  void SetSpacing(TQKStyleLength v) { FSpacing = v < 0 ? 0 : v; }
  void SetBorderWidth(TQKStyleLength v) { FBorderWidth = v < 0 ? 0 : v; }
  void SetOuterHSpacing(TQKStyleLength v) { FOuterHSpacing = v < 0 ? 0 : v; }
  void SetOuterVSpacing(TQKStyleLength v) { FOuterVSpacing = v < 0 ? 0 : v; }

  bool GetBoolValue(TQKItemBoolProperty prop) const override;
  bool GetExtraIntProperty(TQKExtraItemProperty prop, int32_t& value) const override;
  bool SetExtraIntProperty(TQKExtraItemProperty prop, int32_t value) override;
  void ConvertToDifferentUnits(const TQKStyleLengths& sheet, TQKStyleUnits newUnits) override;

 private:
  TQKStyleLength FSpacing = 1;
  TQKStyleLength FBorderWidth = 0;
  TQKStyleLength FOuterHSpacing = 0;
  TQKStyleLength FOuterVSpacing = 0;
};

// A picture; the item owns it.
class TQKGraphicItemInfo : public TQKRectItemInfo {
 public:
  TQKGraphicPtr Image;
  TQKStyleLength ImageWidth = 0;  // 0: the picture's own size
  TQKStyleLength ImageHeight = 0;
  int32_t Interval = 0;  // animation
  bool NoHTMLImageSize = false;
  bool Resizable = true;
  bool Shared = false;
  std::u16string Alt;
  std::u16string ImageFileName;

  TQKGraphicItemInfo() { StyleNo = qksPicture; }
  const char* ClassName() const override { return "TQKGraphicItemInfo"; }
  const char* KindName() const override { return "picture"; }
  bool GetBoolValue(TQKItemBoolProperty prop) const override;
  bool GetBoolValueEx(TQKItemBoolPropertyEx prop, const TQKStyle& style) const override;
  bool GetExtraIntProperty(TQKExtraItemProperty prop, int32_t& value) const override;
  bool SetExtraIntProperty(TQKExtraItemProperty prop, int32_t value) override;
  bool GetExtraStrProperty(TQKExtraItemStrProperty prop, std::u16string& value) const override;
  bool SetExtraStrProperty(TQKExtraItemStrProperty prop, std::u16string_view value) override;
  void ConvertToDifferentUnits(const TQKStyleLengths& sheet, TQKStyleUnits newUnits) override;
  std::string DumpDetails() const override;
};

// A picture that is a hyperlink.
class TQKHotGraphicItemInfo : public TQKGraphicItemInfo {
 public:
  TQKHotGraphicItemInfo() { StyleNo = qksHotPicture; }
  const char* ClassName() const override { return "TQKHotGraphicItemInfo"; }
  const char* KindName() const override { return "hotpicture"; }
  bool GetBoolValueEx(TQKItemBoolPropertyEx prop, const TQKStyle& style) const override;
};

// An image of an image list. Image lists belong to a window toolkit; the item keeps
// the tag by which its list is resolved (0: none, and the item is not valid).
class TQKBulletItemInfo : public TQKRectItemInfo {
 public:
  int32_t ImageListTag = 0;
  int32_t ImageIndex = 0;
  bool NoHTMLImageSize = false;
  std::u16string Alt;

  TQKBulletItemInfo() { StyleNo = qksBullet; }
  const char* ClassName() const override { return "TQKBulletItemInfo"; }
  const char* KindName() const override { return "bullet"; }
  bool GetBoolValue(TQKItemBoolProperty prop) const override;
  std::string DumpDetails() const override;
};

class TQKHotspotItemInfo : public TQKBulletItemInfo {
 public:
  static constexpr int32_t kExtraHotImageIndex = 201;
  int32_t HotImageIndex = 0;

  TQKHotspotItemInfo() { StyleNo = qksHotspot; }
  const char* ClassName() const override { return "TQKHotspotItemInfo"; }
  const char* KindName() const override { return "hotspot"; }
  bool GetBoolValueEx(TQKItemBoolPropertyEx prop, const TQKStyle& style) const override;
  bool GetExtraIntPropertyEx(int32_t prop, int32_t& value) const override;
  bool SetExtraIntPropertyEx(int32_t prop, int32_t value) override;
};

// An embedded platform control. Without a window toolkit the item is a placeholder
// that keeps the control's class name and stored data; it is valid only with data.
class TQKControlItemInfo : public TQKRectItemInfo {
 public:
  std::string ControlClassName;
  std::string ControlData;
  int32_t PercentWidth = 0;
  bool Resizable = true;
  bool Visible = true;
  bool Shared = false;

  TQKControlItemInfo() { StyleNo = qksComponent; }
  const char* ClassName() const override { return "TQKControlItemInfo"; }
  const char* KindName() const override { return "control"; }
  bool GetBoolValue(TQKItemBoolProperty prop) const override;
  bool GetExtraIntProperty(TQKExtraItemProperty prop, int32_t& value) const override;
  bool SetExtraIntProperty(TQKExtraItemProperty prop, int32_t value) override;
};
