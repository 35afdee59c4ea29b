/*
 * Compares, resets and copies text styles. IsEqual checks properties one at a time and skips each
 * one whose element is in the ignore set. IsSimpleEqual compares the stored fields directly, with
 * no ignore set. TFontInfo extends both by running the base version first and then comparing its
 * own fields only when the other object is also a TFontInfo. Reset and Assign likewise run the
 * base step before the derived one, and AssignLogFont fills the style from a platform font
 * description.
 */
#include "suite/model/QKFontInfo.h"

#include <cstdlib>

#include "platform/Numbers.h"

namespace {

// Compares one property unless it is ignored.
template <typename T>
bool Same(TQKFontInfoProperties ignore, TQKFontInfoProperty p, const T& a, const T& b) {
  // An ignored property counts as equal whatever the two values are, so IsEqual can chain these
  // with &&.
  return ignore.Has(p) || a == b;
}

// Compares one element of two sets, so each property kept inside a shared set can be ignored on
// its own.
template <typename E, int N>
bool SameBit(TQKFontInfoProperties ignore, TQKFontInfoProperty p, TQKSet<E, N> a, TQKSet<E, N> b, E bit) {
  return ignore.Has(p) || a.Has(bit) == b.Has(bit);
}

}  // namespace

// Some properties cover more than one stored value: qkfiStrikeout covers both the plain and the
// double strike-out, and qkfiDocXCode covers the two DocX option bits, which are compared together
// as a pair.
bool TCustomQKFontInfo::IsEqual(const TCustomQKFontInfo& o, TQKFontInfoProperties ig) const {
  // Cheap integer comparisons first: most candidates differ in size or colour.
  return Same(ig, qkfiSize, SizeDouble, o.SizeDouble) && Same(ig, qkfiColor, Color, o.Color) &&
         Same(ig, qkfiCharset, Charset, o.Charset) && SameBit(ig, qkfiBold, Style, o.Style, fsBold) &&
         SameBit(ig, qkfiItalic, Style, o.Style, fsItalic) && SameBit(ig, qkfiUnderline, Style, o.Style, fsUnderline) &&
         SameBit(ig, qkfiStrikeout, Style, o.Style, fsStrikeOut) &&
         SameBit(ig, qkfiStrikeout, StyleEx, o.StyleEx, qkfsDoubleStrikeOut) &&
         SameBit(ig, qkfiOverline, StyleEx, o.StyleEx, qkfsOverline) &&
         SameBit(ig, qkfiAllCaps, StyleEx, o.StyleEx, qkfsAllCaps) && Same(ig, qkfiVShift, VShift, o.VShift) &&
         Same(ig, qkfiBackColor, BackColor, o.BackColor) && Same(ig, qkfiHoverColor, HoverColor, o.HoverColor) &&
         Same(ig, qkfiHoverBackColor, HoverBackColor, o.HoverBackColor) &&
         SameBit(ig, qkfiHoverUnderline, HoverEffects, o.HoverEffects, qkheUnderline) &&
         Same(ig, qkfiJumpCursor, JumpCursor, o.JumpCursor) && Same(ig, qkfiProtection, Protection, o.Protection) &&
         SameBit(ig, qkfiHidden, Options, o.Options, qkteoHidden) &&
         SameBit(ig, qkfiRTFCode, Options, o.Options, qkteoRTFCode) &&
         SameBit(ig, qkfiHTMLCode, Options, o.Options, qkteoHTMLCode) &&
         (ig.Has(qkfiDocXCode) || (Options & TQKTextOptions{qkteoDocXCode, qkteoDocXInRunCode}) ==
                                      (o.Options & TQKTextOptions{qkteoDocXCode, qkteoDocXInRunCode})) &&
         Same(ig, qkfiCharScale, CharScale, o.CharScale) && Same(ig, qkfiCharSpacing, CharSpacing, o.CharSpacing) &&
         Same(ig, qkfiBiDiMode, BiDiMode, o.BiDiMode) &&
         Same(ig, qkfiSubSuperScriptType, SubSuperScriptType, o.SubSuperScriptType) &&
         Same(ig, qkfiUnderlineType, UnderlineType, o.UnderlineType) &&
         Same(ig, qkfiUnderlineColor, UnderlineColor, o.UnderlineColor) &&
         Same(ig, qkfiHoverUnderlineColor, HoverUnderlineColor, o.HoverUnderlineColor) &&
         Same(ig, qkfiBaseStyleNo, BaseStyleNo, o.BaseStyleNo) &&
         (ig.Has(qkfiFontName) || SameFaceName(FontName, o.FontName));
}

// Any object that is not a text style is unequal. Sets are compared whole rather than bit by bit,
// and BaseStyleNo is not part of this comparison.
bool TCustomQKFontInfo::IsSimpleEqual(const TCustomQKInfo& other, bool, bool) const {
  auto* o = dynamic_cast<const TCustomQKFontInfo*>(&other);
  if (!o) return false;
  return SizeDouble == o->SizeDouble && Charset == o->Charset && Style == o->Style && StyleEx == o->StyleEx &&
         SameFaceName(FontName, o->FontName) && VShift == o->VShift && Color == o->Color && BackColor == o->BackColor &&
         HoverColor == o->HoverColor && HoverEffects == o->HoverEffects && HoverBackColor == o->HoverBackColor &&
         HoverUnderlineColor == o->HoverUnderlineColor && JumpCursor == o->JumpCursor && Protection == o->Protection &&
         Options == o->Options && CharScale == o->CharScale && CharSpacing == o->CharSpacing &&
         BiDiMode == o->BiDiMode && SubSuperScriptType == o->SubSuperScriptType && UnderlineType == o->UnderlineType &&
         UnderlineColor == o->UnderlineColor;
}

void TCustomQKFontInfo::Reset() {
  // Assigning a fresh TQKFontInfoData restores every stored property to its default in one step,
  // for example FontName back to Arial and SizeDouble to 20. The fields set below lie outside that
  // struct.
  static_cast<TQKFontInfoData&>(*this) = TQKFontInfoData{};
  BaseStyleNo = -1;
  StyleTemplateId = -1;
  StyleName = u"Font Style";
  Standard = true;
}

void TCustomQKFontInfo::ConvertToDifferentUnits(const TQKStyleLengths& sheet, TQKStyleUnits newUnits) {
  CharSpacing = ConvertLength(sheet, CharSpacing, newUnits);
}

void TCustomQKFontInfo::Assign(const TCustomQKInfo& source) {
  auto* s = dynamic_cast<const TCustomQKFontInfo*>(&source);
  if (!s) AssignError(source);
  TCustomFontOrParaQKInfo::Assign(source);
  // The base Assign runs first so the fields of TCustomFontOrParaQKInfo come from the source too;
  // this slice assignment then copies every TQKFontInfoData field at once.
  static_cast<TQKFontInfoData&>(*this) = *s;
}

void TCustomQKFontInfo::AssignLogFont(const TLogFont& font, TColor color) {
  FontName = font.lfFaceName;
  // A negative height is taken by its magnitude. For example, lfHeight -16 at 96 pixels per inch
  // gives MulDiv(16, 144, 96) = 24 half-points, which is 12 points; a negative result falls back
  // to the default 20.
  int32_t h = font.lfHeight < 0 ? -font.lfHeight : font.lfHeight;
  // em pixels at the reference resolution -> half-points
  SizeDouble = plat::MulDiv(h, 144, GetScreenPixelsPerInch());
  if (SizeDouble < 0) SizeDouble = 20;
  Color = color;
  // Style is cleared first so no bit of the previous style survives. Bold starts at FW_BOLD
  // weight, and StyleEx keeps its current value.
  Style = TFontStyles{};
  Style.Set(fsBold, font.lfWeight >= FW_BOLD);
  Style.Set(fsItalic, font.lfItalic != 0);
  Style.Set(fsUnderline, font.lfUnderline != 0);
  Style.Set(fsStrikeOut, font.lfStrikeOut != 0);
  Charset = font.lfCharSet;
}

bool TFontInfo::IsEqual(const TCustomQKFontInfo& other, TQKFontInfoProperties ignore) const {
  // When other is only a TCustomQKFontInfo, the base comparison alone decides. The two template
  // ids are compared even when every property is in the ignore set.
  if (!TCustomQKFontInfo::IsEqual(other, ignore)) return false;
  auto* o = dynamic_cast<const TFontInfo*>(&other);
  if (!o) return true;
  return Same(ignore, qkfiJump, Jump, o->Jump) && Same(ignore, qkfiUnicode, Unicode, o->Unicode) &&
         Same(ignore, qkfiNextStyleNo, NextStyleNo, o->NextStyleNo) && StyleTemplateId == o->StyleTemplateId &&
         ParaStyleTemplateId == o->ParaStyleTemplateId;
}

bool TFontInfo::IsSimpleEqual(const TCustomQKInfo& other, bool ignoreReferences, bool ignoreId) const {
  if (!TCustomQKFontInfo::IsSimpleEqual(other, ignoreReferences, ignoreId)) return false;
  auto* o = dynamic_cast<const TFontInfo*>(&other);
  if (!o) return true;
  // ignoreReferences skips NextStyleNo, which points at another style by index; the remaining
  // fields are always compared.
  return Jump == o->Jump && Unicode == o->Unicode && StyleTemplateId == o->StyleTemplateId &&
         ParaStyleTemplateId == o->ParaStyleTemplateId && (ignoreReferences || NextStyleNo == o->NextStyleNo);
}

void TFontInfo::Reset() {
  TCustomQKFontInfo::Reset();
  NextStyleNo = -1;
  Jump = false;
  ModifiedProperties = {};
}

void TFontInfo::Assign(const TCustomQKInfo& source) {
  // The four TFontInfo fields are copied only when source is itself a TFontInfo, so assigning from
  // a plain font style leaves them as they were.
  TCustomQKFontInfo::Assign(source);
  if (auto* s = dynamic_cast<const TFontInfo*>(&source)) {
    NextStyleNo = s->NextStyleNo;
    Jump = s->Jump;
    Unicode = s->Unicode;
    ModifiedProperties = s->ModifiedProperties;
  }
}
