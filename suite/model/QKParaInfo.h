// Paragraph styles: indents, spacing, alignment, line spacing, border, background and
// tabs, their equality under an ignore set, and the fallback style.
#pragma once

#include <cstdint>

#include "suite/model/QKCustomInfo.h"
#include "suite/model/QKTabInfos.h"

enum TQKParaInfoProperty : int32_t {
  qkpiFirstIndent,
  qkpiLeftIndent,
  qkpiRightIndent,
  qkpiSpaceBefore,
  qkpiSpaceAfter,
  qkpiAlignment,
  qkpiLastLineAlignment,
  qkpiNextParaNo,
  qkpiDefStyleNo,
  qkpiLineSpacing,
  qkpiLineSpacingType,
  qkpiBackground_Color,
  qkpiBackground_Opacity,
  qkpiBackground_BO_Left,
  qkpiBackground_BO_Top,
  qkpiBackground_BO_Right,
  qkpiBackground_BO_Bottom,
  qkpiBorder_Color,
  qkpiBorder_Style,
  qkpiBorder_Width,
  qkpiBorder_InternalWidth,
  qkpiBorder_BO_Left,
  qkpiBorder_BO_Top,
  qkpiBorder_BO_Right,
  qkpiBorder_BO_Bottom,
  qkpiBorder_Vis_Left,
  qkpiBorder_Vis_Top,
  qkpiBorder_Vis_Right,
  qkpiBorder_Vis_Bottom,
  qkpiNoWrap,
  qkpiReadOnly,
  qkpiStyleProtect,
  qkpiDoNotWantReturns,
  qkpiKeepLinesTogether,
  qkpiKeepWithNext,
  qkpiWidowOrphanControl,
  qkpiTabs,
  qkpiBiDiMode,
  qkpiOutlineLevel,
  qkpiCustom,
  qkpiCustom2,
  qkpiCustom3,
  qkpiCustom4,
  qkpiCustom5,
};
inline constexpr int kQKParaInfoPropertyCount = 44;
using TQKParaInfoProperties = TQKSet<TQKParaInfoProperty, kQKParaInfoPropertyCount>;

struct TQKParaInfoData {
  TQKStyleLength FirstIndent = 0;  // relative to LeftIndent, may be negative
  TQKStyleLength LeftIndent = 0;
  TQKStyleLength RightIndent = 0;
  TQKAlignment Alignment = qkaLeft;
  TQKLastLineAlignment LastLineAlignment = qkllaDefault;
  int32_t LineSpacing = 100;  // percent, or a style length for the other types
  TQKLineSpacingType LineSpacingType = qklsPercent;
  TQKBorder Border;
  TQKBackgroundRect Background;
  TQKParaOptions Options;
  TQKBiDiMode BiDiMode = qkbdUnspecified;
  int32_t OutlineLevel = 0;  // 0 body text, 1 and above heading levels
  TQKTabInfos Tabs;

 protected:
  TQKStyleLength FSpaceBefore = 0;
  TQKStyleLength FSpaceAfter = 0;
};

class TCustomQKParaInfo : public TCustomFontOrParaQKInfo, public TQKParaInfoData {
 public:
  TCustomQKParaInfo() { StyleName = u"Paragraph Style"; }

  const char* ClassName() const override { return "TCustomQKParaInfo"; }
  TQKStyleLength SpaceBefore() const { return FSpaceBefore; }
  TQKStyleLength SpaceAfter() const { return FSpaceAfter; }
  // A negative spacing is stored as 0.
  void SetSpaceBefore(TQKStyleLength v) { FSpaceBefore = v < 0 ? 0 : v; }
  void SetSpaceAfter(TQKStyleLength v) { FSpaceAfter = v < 0 ? 0 : v; }
  bool IsHeading(int32_t maxLevel) const { return OutlineLevel >= 1 && OutlineLevel <= maxLevel; }

  virtual bool IsEqual(const TCustomQKParaInfo& other, TQKParaInfoProperties ignore) const;
  bool IsSimpleEqual(const TCustomQKInfo& other, bool ignoreReferences, bool ignoreId) const override;
  void Reset() override;
  void ConvertToDifferentUnits(const TQKStyleLengths& sheet, TQKStyleUnits newUnits) override;
  void Assign(const TCustomQKInfo& source) override;
};

class TParaInfo : public TCustomQKParaInfo {
 public:
  int32_t NextParaNo = -1;  // style of the paragraph that follows on Enter
  int32_t DefStyleNo = -1;  // default text style of the paragraph
  TQKParaInfoProperties ModifiedProperties;

  const char* ClassName() const override { return "TParaInfo"; }
  bool IsEqual(const TCustomQKParaInfo& other, TQKParaInfoProperties ignore) const override;
  bool IsSimpleEqual(const TCustomQKInfo& other, bool ignoreReferences, bool ignoreId) const override;
  void Reset() override;
  void Assign(const TCustomQKInfo& source) override;
};

// The style handed out for a paragraph style index outside the collection: 3-pixel
// spacing and indents inside a red border.
class TErrParaInfo : public TParaInfo {
 public:
  explicit TErrParaInfo(const TQKStyleLengths* sheet) : FSheet(sheet) {}
  const char* ClassName() const override { return "TErrParaInfo"; }
  const TQKStyleLengths* GetQKStyle() const { return FSheet; }

 private:
  const TQKStyleLengths* FSheet;
};
