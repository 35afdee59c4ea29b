// Text styles: the properties of a run of text, their equality under an ignore set,
// and the fallback style handed out for indices outside the collection.
#pragma once

#include <cstdint>
#include <string>

#include "platform/LogFont.h"
#include "suite/model/QKCustomInfo.h"

// The properties of a text style, in stored order (the names of the ignore sets and
// of the "ModifiedProps" set of the QKF format).
enum TQKFontInfoProperty : int32_t {
  qkfiFontName,
  qkfiSize,
  qkfiCharset,
  qkfiUnicode,
  qkfiBold,
  qkfiItalic,
  qkfiUnderline,
  qkfiStrikeout,
  qkfiOverline,
  qkfiAllCaps,
  qkfiSubSuperScriptType,
  qkfiVShift,
  qkfiColor,
  qkfiBackColor,
  qkfiJump,
  qkfiHoverBackColor,
  qkfiHoverColor,
  qkfiHoverUnderline,
  qkfiJumpCursor,
  qkfiNextStyleNo,
  qkfiProtection,
  qkfiCharScale,
  qkfiBaseStyleNo,
  qkfiBiDiMode,
  qkfiCharSpacing,
  qkfiHTMLCode,
  qkfiRTFCode,
  qkfiDocXCode,
  qkfiHidden,
  qkfiUnderlineType,
  qkfiUnderlineColor,
  qkfiHoverUnderlineColor,
  qkfiCustom,
  qkfiCustom2,
  qkfiCustom3,
  qkfiCustom4,
  qkfiCustom5,
};
inline constexpr int kQKFontInfoPropertyCount = 37;
using TQKFontInfoProperties = TQKSet<TQKFontInfoProperty, kQKFontInfoPropertyCount>;

// The stored properties of a text style with their defaults.
struct TQKFontInfoData {
  std::u16string FontName = u"Arial";
  int32_t SizeDouble = 20;  // half-points
  uint8_t Charset = DEFAULT_CHARSET;
  TFontStyles Style;
  TQKFontStyles StyleEx;
  int32_t VShift = 0;  // percent of the font size
  TColor Color = clWindowText;
  TColor BackColor = clNone;
  TColor HoverColor = clNone;
  TColor HoverBackColor = clNone;
  TQKHoverEffects HoverEffects;
  TCursor JumpCursor = crJump;
  int32_t CharScale = 100;  // percent
  TQKStyleLength CharSpacing = 0;
  TQKBiDiMode BiDiMode = qkbdUnspecified;
  TQKSubSuperScriptType SubSuperScriptType = qksssNormal;
  TQKProtectOptions Protection;
  TQKTextOptions Options;
  TQKUnderlineType UnderlineType = qkutNormal;
  TColor UnderlineColor = clNone;  // clNone: the text colour
  TColor HoverUnderlineColor = clNone;
  int32_t ParaStyleTemplateId = -1;
};

class TCustomQKFontInfo : public TCustomFontOrParaQKInfo, public TQKFontInfoData {
 public:
  TCustomQKFontInfo() { StyleName = u"Font Style"; }

  const char* ClassName() const override { return "TCustomQKFontInfo"; }
  int32_t Size() const { return SizeDouble / 2; }
  void SetSize(int32_t points) { SizeDouble = points * 2; }

  // Property by property equality; a property whose element is in `ignore` is not
  // compared. The name and the Standard flag are never compared.
  virtual bool IsEqual(const TCustomQKFontInfo& other, TQKFontInfoProperties ignore) const;
  bool IsSimpleEqual(const TCustomQKInfo& other, bool ignoreReferences, bool ignoreId) const override;
  void Reset() override;
  void ConvertToDifferentUnits(const TQKStyleLengths& sheet, TQKStyleUnits newUnits) override;
  void Assign(const TCustomQKInfo& source) override;
  // Copies name, size, colour, style and charset of a platform font (size from the
  // em height in pixels at the reference resolution).
  void AssignLogFont(const TLogFont& font, TColor color);
};

class TFontInfo : public TCustomQKFontInfo {
 public:
  int32_t NextStyleNo = -1;                  // style of text typed after this style
  bool Unicode = false;                      // text of this style is stored as UTF-16
  bool Jump = false;                         // text of this style is a hyperlink
  TQKFontInfoProperties ModifiedProperties;  // relative to the style template

  const char* ClassName() const override { return "TFontInfo"; }
  bool IsEqual(const TCustomQKFontInfo& other, TQKFontInfoProperties ignore) const override;
  bool IsSimpleEqual(const TCustomQKInfo& other, bool ignoreReferences, bool ignoreId) const override;
  void Reset() override;
  void Assign(const TCustomQKInfo& source) override;
};

// The style handed out for a text style index outside the collection: white text on red.
class TErrFontInfo : public TFontInfo {
 public:
  explicit TErrFontInfo(const TQKStyleLengths* sheet) : FSheet(sheet) {}
  const char* ClassName() const override { return "TErrFontInfo"; }
  // The style sheet this fallback was made for (none for a free collection).
  const TQKStyleLengths* GetQKStyle() const { return FSheet; }

 private:
  const TQKStyleLengths* FSheet;
};
