/*
 * Compares, resets, copies and converts paragraph styles. IsEqual checks one property at a time
 * through the Same helpers, which count a property as equal whenever it is in the ignore set.
 * IsSimpleEqual compares whole members with no ignore set. TParaInfo always runs the base version
 * first. It then handles NextParaNo, DefStyleNo and the other fields of its own, and only when the
 * other object is also a TParaInfo. Reset and Assign follow the same base-first order.
 */
#include "suite/model/QKParaInfo.h"

namespace {

template <typename T>
bool Same(TQKParaInfoProperties ignore, TQKParaInfoProperty p, const T& a, const T& b) {
  // An ignored property counts as equal without its values being read.
  return ignore.Has(p) || a == b;
}

bool SameOption(TQKParaInfoProperties ignore, TQKParaInfoProperty p, TQKParaOptions a, TQKParaOptions b,
                TQKParaOption o) {
  // Only the single option bit o is compared, so the other bits in the option sets cannot affect
  // this property.
  return ignore.Has(p) || a.Has(o) == b.Has(o);
}

bool SameRect(TQKParaInfoProperties ig, TQKParaInfoProperty first, const TQKRect& a, const TQKRect& b) {
  // The four rectangle properties must be consecutive in the enum, in Left, Top, Right, Bottom
  // order. first + k then picks each one: qkpiBorder_BO_Left + 2 is qkpiBorder_BO_Right.
  auto at = [first](int k) { return static_cast<TQKParaInfoProperty>(first + k); };
  return Same(ig, at(0), a.Left, b.Left) && Same(ig, at(1), a.Top, b.Top) && Same(ig, at(2), a.Right, b.Right) &&
         Same(ig, at(3), a.Bottom, b.Bottom);
}

}  // namespace

bool TCustomQKParaInfo::IsEqual(const TCustomQKParaInfo& o, TQKParaInfoProperties ig) const {
  const TQKBorder& b = Border;
  const TQKBorder& ob = o.Border;
  // The && chain stops at the first difference. The spacings are read from the protected fields,
  // which the setters have already clamped to 0 or more.
  return Same(ig, qkpiFirstIndent, FirstIndent, o.FirstIndent) && Same(ig, qkpiLeftIndent, LeftIndent, o.LeftIndent) &&
         Same(ig, qkpiRightIndent, RightIndent, o.RightIndent) &&
         Same(ig, qkpiSpaceBefore, FSpaceBefore, o.FSpaceBefore) &&
         Same(ig, qkpiSpaceAfter, FSpaceAfter, o.FSpaceAfter) && Same(ig, qkpiAlignment, Alignment, o.Alignment) &&
         Same(ig, qkpiLastLineAlignment, LastLineAlignment, o.LastLineAlignment) &&
         Same(ig, qkpiLineSpacing, LineSpacing, o.LineSpacing) &&
         Same(ig, qkpiLineSpacingType, LineSpacingType, o.LineSpacingType) &&
         SameOption(ig, qkpiNoWrap, Options, o.Options, qkpaoNoWrap) &&
         SameOption(ig, qkpiReadOnly, Options, o.Options, qkpaoReadOnly) &&
         SameOption(ig, qkpiStyleProtect, Options, o.Options, qkpaoStyleProtect) &&
         SameOption(ig, qkpiDoNotWantReturns, Options, o.Options, qkpaoDoNotWantReturns) &&
         SameOption(ig, qkpiKeepLinesTogether, Options, o.Options, qkpaoKeepLinesTogether) &&
         SameOption(ig, qkpiKeepWithNext, Options, o.Options, qkpaoKeepWithNext) &&
         SameOption(ig, qkpiWidowOrphanControl, Options, o.Options, qkpaoWidowOrphanControl) &&
         Same(ig, qkpiBiDiMode, BiDiMode, o.BiDiMode) && Same(ig, qkpiOutlineLevel, OutlineLevel, o.OutlineLevel) &&
         Same(ig, qkpiBackground_Color, Background.Color, o.Background.Color) &&
         Same(ig, qkpiBackground_Opacity, Background.Opacity, o.Background.Opacity) &&
         SameRect(ig, qkpiBackground_BO_Left, Background.BorderOffsets, o.Background.BorderOffsets) &&
         Same(ig, qkpiBorder_Color, b.Color, ob.Color) && Same(ig, qkpiBorder_Style, b.Style, ob.Style) &&
         Same(ig, qkpiBorder_Width, b.Width, ob.Width) &&
         Same(ig, qkpiBorder_InternalWidth, b.InternalWidth, ob.InternalWidth) &&
         SameRect(ig, qkpiBorder_BO_Left, b.BorderOffsets, ob.BorderOffsets) &&
         Same(ig, qkpiBorder_Vis_Left, b.VisibleBorders.Left, ob.VisibleBorders.Left) &&
         Same(ig, qkpiBorder_Vis_Top, b.VisibleBorders.Top, ob.VisibleBorders.Top) &&
         Same(ig, qkpiBorder_Vis_Right, b.VisibleBorders.Right, ob.VisibleBorders.Right) &&
         Same(ig, qkpiBorder_Vis_Bottom, b.VisibleBorders.Bottom, ob.VisibleBorders.Bottom) &&
         (ig.Has(qkpiTabs) || Tabs.IsEqual(o.Tabs));
}

// Here Options, Background, Tabs and Border are compared as whole values, unlike the bit-by-bit
// walk in IsEqual. An info of any class other than a paragraph info is never equal.
bool TCustomQKParaInfo::IsSimpleEqual(const TCustomQKInfo& other, bool, bool) const {
  auto* o = dynamic_cast<const TCustomQKParaInfo*>(&other);
  if (!o) return false;
  return FirstIndent == o->FirstIndent && LeftIndent == o->LeftIndent && RightIndent == o->RightIndent &&
         FSpaceBefore == o->FSpaceBefore && FSpaceAfter == o->FSpaceAfter && Alignment == o->Alignment &&
         LastLineAlignment == o->LastLineAlignment && LineSpacing == o->LineSpacing &&
         LineSpacingType == o->LineSpacingType && Options == o->Options && BiDiMode == o->BiDiMode &&
         OutlineLevel == o->OutlineLevel && Background == o->Background && Tabs == o->Tabs && Border == o->Border;
}

void TCustomQKParaInfo::Reset() {
  // Assigning a default-built TQKParaInfoData over this base part restores every paragraph default
  // at once: indents 0, LineSpacing 100 with qklsPercent, empty tabs. The lines after it reset the
  // fields that belong to the other base.
  static_cast<TQKParaInfoData&>(*this) = TQKParaInfoData{};
  BaseStyleNo = -1;
  StyleTemplateId = -1;
  StyleName = u"Paragraph Style";
  Standard = true;
}

void TCustomQKParaInfo::ConvertToDifferentUnits(const TQKStyleLengths& sheet, TQKStyleUnits newUnits) {
  LeftIndent = ConvertLength(sheet, LeftIndent, newUnits);
  FirstIndent = ConvertLength(sheet, FirstIndent, newUnits);
  RightIndent = ConvertLength(sheet, RightIndent, newUnits);
  FSpaceBefore = ConvertLength(sheet, FSpaceBefore, newUnits);
  FSpaceAfter = ConvertLength(sheet, FSpaceAfter, newUnits);
  // Under qklsPercent, LineSpacing is a percentage and not a length, so 100 stays 100 whatever the
  // new units are.
  if (LineSpacingType != qklsPercent) LineSpacing = ConvertLength(sheet, LineSpacing, newUnits);
  Tabs.ConvertToDifferentUnits(sheet, newUnits);
  Border.ConvertToDifferentUnits(sheet, newUnits);
  Background.ConvertToDifferentUnits(sheet, newUnits);
}

void TCustomQKParaInfo::Assign(const TCustomQKInfo& source) {
  auto* s = dynamic_cast<const TCustomQKParaInfo*>(&source);
  if (!s) AssignError(source);
  // The inherited info is copied first. Then the whole TQKParaInfoData part of the source comes
  // over in one assignment, which includes the protected FSpaceBefore and FSpaceAfter.
  TCustomFontOrParaQKInfo::Assign(source);
  static_cast<TQKParaInfoData&>(*this) = *s;
}

bool TParaInfo::IsEqual(const TCustomQKParaInfo& other, TQKParaInfoProperties ignore) const {
  if (!TCustomQKParaInfo::IsEqual(other, ignore)) return false;
  auto* o = dynamic_cast<const TParaInfo*>(&other);
  // When compared with a plain TCustomQKParaInfo, only the shared fields decide the result.
  // StyleTemplateId has no ignore property and so is always compared.
  if (!o) return true;
  return Same(ignore, qkpiNextParaNo, NextParaNo, o->NextParaNo) &&
         Same(ignore, qkpiDefStyleNo, DefStyleNo, o->DefStyleNo) && StyleTemplateId == o->StyleTemplateId;
}

bool TParaInfo::IsSimpleEqual(const TCustomQKInfo& other, bool ignoreReferences, bool ignoreId) const {
  if (!TCustomQKParaInfo::IsSimpleEqual(other, ignoreReferences, ignoreId)) return false;
  auto* o = dynamic_cast<const TParaInfo*>(&other);
  if (!o) return true;
  // ignoreReferences skips only the two style indices. ModifiedProperties and StyleTemplateId are
  // always compared.
  return ModifiedProperties == o->ModifiedProperties && StyleTemplateId == o->StyleTemplateId &&
         (ignoreReferences || (NextParaNo == o->NextParaNo && DefStyleNo == o->DefStyleNo));
}

void TParaInfo::Reset() {
  TCustomQKParaInfo::Reset();
  NextParaNo = -1;
  DefStyleNo = -1;
  ModifiedProperties = {};
}

void TParaInfo::Assign(const TCustomQKInfo& source) {
  TCustomQKParaInfo::Assign(source);
  // These fields are copied only from a TParaInfo source. A source of the base class leaves their
  // current values in place.
  if (auto* s = dynamic_cast<const TParaInfo*>(&source)) {
    NextParaNo = s->NextParaNo;
    DefStyleNo = s->DefStyleNo;
    ModifiedProperties = s->ModifiedProperties;
  }
}
