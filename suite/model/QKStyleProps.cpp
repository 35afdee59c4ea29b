#include "suite/model/QKStyleProps.h"

#include <array>
#include <type_traits>

#include "platform/CodePages.h"
#include "platform/Numbers.h"

namespace {

using SV = std::string_view;

// ---- enumeration identifiers, by ordinal ----
constexpr SV kBiDi[] = {"qkbdUnspecified", "qkbdLeftToRight", "qkbdRightToLeft"};
constexpr SV kSubSuper[] = {"qksssNormal", "qksssSubscript", "qksssSuperScript"};
constexpr SV kUnderline[] = {"qkutNormal",
                             "qkutThick",
                             "qkutDouble",
                             "qkutDotted",
                             "qkutThickDotted",
                             "qkutDashed",
                             "qkutThickDashed",
                             "qkutLongDashed",
                             "qkutThickLongDashed",
                             "qkutDashDotted",
                             "qkutThickDashDotted",
                             "qkutDashDotDotted",
                             "qkutThickDashDotDotted"};
constexpr SV kFontStyles[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
constexpr SV kFontStylesEx[] = {"qkfsOverline", "qkfsAllCaps", "qkfsDoubleStrikeOut"};
constexpr SV kTextOptions[] = {"qkteoHTMLCode", "qkteoRTFCode", "qkteoDocXCode", "qkteoDocXInRunCode", "qkteoHidden"};
constexpr SV kHoverEffects[] = {"qkheUnderline"};
constexpr SV kProtect[] = {"qkprStyleProtect",   "qkprStyleSplitProtect", "qkprModifyProtect",   "qkprDeleteProtect",
                           "qkprConcateProtect", "qkprQKFInsertProtect",  "qkprDoNotAutoSwitch", "qkprParaStartProtect",
                           "qkprSticking",       "qkprSticking2",         "qkprSticking3",       "qkprStickToTop",
                           "qkprStickToBottom"};
constexpr SV kAlignment[] = {"qkaLeft", "qkaRight", "qkaCenter", "qkaJustify", "qkaDistribute"};
constexpr SV kLastLine[] = {"qkllaDefault", "qkllaLeft", "qkllaRight", "qkllaCenter", "qkllaJustify"};
constexpr SV kSpacing[] = {"qklsPercent", "qklsSpaceBetween", "qklsLineHeightAtLeast", "qklsLineHeightExact"};
constexpr SV kBorderStyle[] = {"qkbNone", "qkbSingle", "qkbDouble", "qkbTriple", "qkbThickInside", "qkbThickOutside"};
constexpr SV kParaOptions[] = {"qkpaoNoWrap",
                               "qkpaoReadOnly",
                               "qkpaoStyleProtect",
                               "qkpaoDoNotWantReturns",
                               "qkpaoKeepLinesTogether",
                               "qkpaoKeepWithNext",
                               "qkpaoWidowOrphanControl"};
constexpr SV kTabAlign[] = {"qktaLeft", "qktaRight", "qktaCenter"};
constexpr SV kListType[] = {"qklstBullet",           "qklstPicture",      "qklstImageList",  "qklstDecimal",
                            "qklstLowerAlpha",       "qklstUpperAlpha",   "qklstLowerRoman", "qklstUpperRoman",
                            "qklstImageListCounter", "qklstUnicodeBullet"};
constexpr SV kMarkerAlign[] = {"qkmaLeft", "qkmaRight", "qkmaCenter"};
constexpr SV kLevelOptions[] = {"qkloContinuous", "qkloLevelReset", "qkloLegalStyleNumbering"};

constexpr SV kFontProps[] = {"qkfiFontName",
                             "qkfiSize",
                             "qkfiCharset",
                             "qkfiUnicode",
                             "qkfiBold",
                             "qkfiItalic",
                             "qkfiUnderline",
                             "qkfiStrikeout",
                             "qkfiOverline",
                             "qkfiAllCaps",
                             "qkfiSubSuperScriptType",
                             "qkfiVShift",
                             "qkfiColor",
                             "qkfiBackColor",
                             "qkfiJump",
                             "qkfiHoverBackColor",
                             "qkfiHoverColor",
                             "qkfiHoverUnderline",
                             "qkfiJumpCursor",
                             "qkfiNextStyleNo",
                             "qkfiProtection",
                             "qkfiCharScale",
                             "qkfiBaseStyleNo",
                             "qkfiBiDiMode",
                             "qkfiCharSpacing",
                             "qkfiHTMLCode",
                             "qkfiRTFCode",
                             "qkfiDocXCode",
                             "qkfiHidden",
                             "qkfiUnderlineType",
                             "qkfiUnderlineColor",
                             "qkfiHoverUnderlineColor",
                             "qkfiCustom",
                             "qkfiCustom2",
                             "qkfiCustom3",
                             "qkfiCustom4",
                             "qkfiCustom5"};
static_assert(std::size(kFontProps) == kQKFontInfoPropertyCount);
constexpr SV kParaProps[] = {"qkpiFirstIndent",
                             "qkpiLeftIndent",
                             "qkpiRightIndent",
                             "qkpiSpaceBefore",
                             "qkpiSpaceAfter",
                             "qkpiAlignment",
                             "qkpiLastLineAlignment",
                             "qkpiNextParaNo",
                             "qkpiDefStyleNo",
                             "qkpiLineSpacing",
                             "qkpiLineSpacingType",
                             "qkpiBackground_Color",
                             "qkpiBackground_Opacity",
                             "qkpiBackground_BO_Left",
                             "qkpiBackground_BO_Top",
                             "qkpiBackground_BO_Right",
                             "qkpiBackground_BO_Bottom",
                             "qkpiBorder_Color",
                             "qkpiBorder_Style",
                             "qkpiBorder_Width",
                             "qkpiBorder_InternalWidth",
                             "qkpiBorder_BO_Left",
                             "qkpiBorder_BO_Top",
                             "qkpiBorder_BO_Right",
                             "qkpiBorder_BO_Bottom",
                             "qkpiBorder_Vis_Left",
                             "qkpiBorder_Vis_Top",
                             "qkpiBorder_Vis_Right",
                             "qkpiBorder_Vis_Bottom",
                             "qkpiNoWrap",
                             "qkpiReadOnly",
                             "qkpiStyleProtect",
                             "qkpiDoNotWantReturns",
                             "qkpiKeepLinesTogether",
                             "qkpiKeepWithNext",
                             "qkpiWidowOrphanControl",
                             "qkpiTabs",
                             "qkpiBiDiMode",
                             "qkpiOutlineLevel",
                             "qkpiCustom",
                             "qkpiCustom2",
                             "qkpiCustom3",
                             "qkpiCustom4",
                             "qkpiCustom5"};
static_assert(std::size(kParaProps) == kQKParaInfoPropertyCount);

// ---- accessors ----
template <class T, auto M>
int64_t GetF(const T& o) {
  using F = std::remove_cvref_t<decltype(o.*M)>;
  if constexpr (requires(F f) { f.Bits(); })
    return static_cast<int64_t>((o.*M).Bits());
  else
    return static_cast<int64_t>(o.*M);
}

template <class T, auto M>
void SetF(T& o, int64_t v) {
  using F = std::remove_cvref_t<decltype(o.*M)>;
  if constexpr (requires(F f) { f.Bits(); })
    o.*M = F::FromBits(static_cast<uint64_t>(v));
  else if constexpr (std::is_same_v<F, bool>)
    o.*M = v != 0;
  else if constexpr (std::is_enum_v<F>)
    o.*M = static_cast<F>(plat::SaturateToInt32(v));
  else
    o.*M = static_cast<F>(std::is_same_v<F, uint8_t> ? (v & 0xFF) : plat::SaturateToInt32(v));
}

template <class T, auto M>
std::u16string GetS(const T& o) {
  return o.*M;
}
template <class T, auto M>
void SetS(T& o, std::u16string_view v) {
  o.*M = std::u16string(v);
}

template <class T>
constexpr TQKPropDescriptor<T> Base(SV name, TQKPropType type, std::span<const SV> idents = {}, int64_t def = 0,
                                    std::u16string_view defString = {}) {
  TQKPropDescriptor<T> d;
  d.Name = name;
  d.Type = type;
  d.Idents = idents;
  d.DefaultInt = def;
  d.DefaultString = defString;
  return d;
}

template <class T, auto M>
constexpr TQKPropDescriptor<T> Int(SV name, TQKPropType type, int64_t def, std::span<const SV> idents = {}) {
  TQKPropDescriptor<T> d = Base<T>(name, type, idents, def);
  d.GetInt = &GetF<T, M>;
  d.SetInt = &SetF<T, M>;
  return d;
}

template <class T>
constexpr TQKPropDescriptor<T> Fn(SV name, TQKPropType type, int64_t def, int64_t (*get)(const T&),
                                  void (*set)(T&, int64_t), std::span<const SV> idents = {}) {
  TQKPropDescriptor<T> d = Base<T>(name, type, idents, def);
  d.GetInt = get;
  d.SetInt = set;
  return d;
}

template <class T, auto M>
constexpr TQKPropDescriptor<T> Str(SV name, std::u16string_view def) {
  TQKPropDescriptor<T> d = Base<T>(name, TQKPropType::String, {}, 0, def);
  d.GetString = &GetS<T, M>;
  d.SetString = &SetS<T, M>;
  return d;
}

template <class T>
constexpr TQKPropDescriptor<T> StoredWhen(TQKPropDescriptor<T> d, std::type_identity_t<bool (*)(const T&)> stored) {
  d.Stored = stored;
  return d;
}

template <class T>
constexpr TQKPropDescriptor<T> Defined(TQKPropDescriptor<T> d, bool readOnly = false) {
  d.Defined = true;
  d.ReadOnly = readOnly;
  return d;
}

using P = TQKPropType;
using F = TFontInfo;
using Q = TParaInfo;
int32_t I32(int64_t v) { return plat::SaturateToInt32(v); }

const TQKPropDescriptor<F> kFontDescs[] = {
    Str<F, &F::StyleName>("StyleName", u"Font Style"),
    Int<F, &F::Standard>("Standard", P::Boolean, 1),
    Int<F, &F::BaseStyleNo>("BaseStyleNo", P::Integer, -1),
    Int<F, &F::StyleTemplateId>("StyleTemplateId", P::Integer, -1),
    Str<F, &F::FontName>("FontName", u"Arial"),
    // "Size" is written when the size is a whole number of points, "SizeDouble" otherwise.
    StoredWhen(Defined(Fn<F>(
                   "Size", P::Integer, 10, [](const F& f) -> int64_t { return f.Size(); },
                   [](F& f, int64_t v) { f.SizeDouble = plat::SaturateToInt32(v * 2); })),
               [](const F& f) { return f.SizeDouble % 2 == 0 && f.SizeDouble != 20; }),
    StoredWhen(Defined(Int<F, &F::SizeDouble>("SizeDouble", P::Integer, 20)),
               [](const F& f) { return f.SizeDouble % 2 != 0; }),
    Int<F, &F::Charset>("Charset", P::Charset, DEFAULT_CHARSET),
    Int<F, &F::Style>("Style", P::Set, 0, kFontStyles),
    Int<F, &F::StyleEx>("StyleEx", P::Set, 0, kFontStylesEx),
    Int<F, &F::VShift>("VShift", P::Integer, 0),
    Int<F, &F::Color>("Color", P::Color, clWindowText),
    Int<F, &F::BackColor>("BackColor", P::Color, clNone),
    Int<F, &F::HoverColor>("HoverColor", P::Color, clNone),
    Int<F, &F::HoverBackColor>("HoverBackColor", P::Color, clNone),
    Int<F, &F::HoverEffects>("HoverEffects", P::Set, 0, kHoverEffects),
    Int<F, &F::JumpCursor>("JumpCursor", P::Cursor, crJump),
    Int<F, &F::CharScale>("CharScale", P::Integer, 100),
    Int<F, &F::CharSpacing>("CharSpacing", P::Integer, 0),
    Int<F, &F::BiDiMode>("BiDiMode", P::Enum, qkbdUnspecified, kBiDi),
    Int<F, &F::SubSuperScriptType>("SubSuperScriptType", P::Enum, qksssNormal, kSubSuper),
    Int<F, &F::Protection>("Protection", P::Set, 0, kProtect),
    Int<F, &F::Options>("Options", P::Set, 0, kTextOptions),
    Int<F, &F::UnderlineType>("UnderlineType", P::Enum, qkutNormal, kUnderline),
    Int<F, &F::UnderlineColor>("UnderlineColor", P::Color, clNone),
    Int<F, &F::HoverUnderlineColor>("HoverUnderlineColor", P::Color, clNone),
    Int<F, &F::ParaStyleTemplateId>("ParaStyleTemplateId", P::Integer, -1),
    Int<F, &F::NextStyleNo>("NextStyleNo", P::Integer, -1),
    // Styles of a style sheet are Unicode unless the stream says otherwise.
    Int<F, &F::Unicode>("Unicode", P::Boolean, 1),
    Int<F, &F::Jump>("Jump", P::Boolean, 0),
    Defined(Int<F, &F::ModifiedProperties>("ModifiedProps", P::Set, 0, kFontProps)),
    Defined(Fn<F>(
                "SingleSymbols", P::Boolean, 0, [](const F&) -> int64_t { return 0; },
                [](F& f, int64_t v) {
                  if (v) f.Protection.Include(qkprStyleProtect).Include(qkprDoNotAutoSwitch);
                }),
            true),
};

#define QK_RECT_PROPS(prefix, expr)                                                             \
  Fn<Q>(                                                                                        \
      prefix ".Left", P::Integer, 0, [](const Q& p) -> int64_t { return p.expr.Left; },         \
      [](Q& p, int64_t v) { p.expr.Left = I32(v); }),                                           \
      Fn<Q>(                                                                                    \
          prefix ".Top", P::Integer, 0, [](const Q& p) -> int64_t { return p.expr.Top; },       \
          [](Q& p, int64_t v) { p.expr.Top = I32(v); }),                                        \
      Fn<Q>(                                                                                    \
          prefix ".Right", P::Integer, 0, [](const Q& p) -> int64_t { return p.expr.Right; },   \
          [](Q& p, int64_t v) { p.expr.Right = I32(v); }),                                      \
      Fn<Q>(                                                                                    \
          prefix ".Bottom", P::Integer, 0, [](const Q& p) -> int64_t { return p.expr.Bottom; }, \
          [](Q& p, int64_t v) { p.expr.Bottom = I32(v); })

const TQKPropDescriptor<Q> kParaDescs[] = {
    Str<Q, &Q::StyleName>("StyleName", u"Paragraph Style"),
    Int<Q, &Q::Standard>("Standard", P::Boolean, 1),
    Int<Q, &Q::BaseStyleNo>("BaseStyleNo", P::Integer, -1),
    Int<Q, &Q::StyleTemplateId>("StyleTemplateId", P::Integer, -1),
    Int<Q, &Q::FirstIndent>("FirstIndent", P::Integer, 0),
    Int<Q, &Q::LeftIndent>("LeftIndent", P::Integer, 0),
    Int<Q, &Q::RightIndent>("RightIndent", P::Integer, 0),
    Fn<Q>(
        "SpaceBefore", P::Integer, 0, [](const Q& p) -> int64_t { return p.SpaceBefore(); },
        [](Q& p, int64_t v) { p.SetSpaceBefore(I32(v)); }),
    Fn<Q>(
        "SpaceAfter", P::Integer, 0, [](const Q& p) -> int64_t { return p.SpaceAfter(); },
        [](Q& p, int64_t v) { p.SetSpaceAfter(I32(v)); }),
    Int<Q, &Q::Alignment>("Alignment", P::Enum, qkaLeft, kAlignment),
    Int<Q, &Q::LastLineAlignment>("LastLineAlignment", P::Enum, qkllaDefault, kLastLine),
    Int<Q, &Q::LineSpacing>("LineSpacing", P::Integer, 100),
    Int<Q, &Q::LineSpacingType>("LineSpacingType", P::Enum, qklsPercent, kSpacing),
    Fn<Q>(
        "Border.Color", P::Color, clWindowText, [](const Q& p) -> int64_t { return p.Border.Color; },
        [](Q& p, int64_t v) { p.Border.Color = I32(v); }),
    Fn<Q>(
        "Border.Style", P::Enum, qkbNone, [](const Q& p) -> int64_t { return p.Border.Style; },
        [](Q& p, int64_t v) { p.Border.Style = static_cast<TQKBorderStyle>(I32(v)); }, kBorderStyle),
    Fn<Q>(
        "Border.Width", P::Integer, 1, [](const Q& p) -> int64_t { return p.Border.Width; },
        [](Q& p, int64_t v) { p.Border.Width = I32(v); }),
    Fn<Q>(
        "Border.InternalWidth", P::Integer, 1, [](const Q& p) -> int64_t { return p.Border.InternalWidth; },
        [](Q& p, int64_t v) { p.Border.InternalWidth = I32(v); }),
    QK_RECT_PROPS("Border.BorderOffsets", Border.BorderOffsets),
    Fn<Q>(
        "Border.VisibleBorders.Left", P::Boolean, 1, [](const Q& p) -> int64_t { return p.Border.VisibleBorders.Left; },
        [](Q& p, int64_t v) { p.Border.VisibleBorders.Left = v != 0; }),
    Fn<Q>(
        "Border.VisibleBorders.Top", P::Boolean, 1, [](const Q& p) -> int64_t { return p.Border.VisibleBorders.Top; },
        [](Q& p, int64_t v) { p.Border.VisibleBorders.Top = v != 0; }),
    Fn<Q>(
        "Border.VisibleBorders.Right", P::Boolean, 1,
        [](const Q& p) -> int64_t { return p.Border.VisibleBorders.Right; },
        [](Q& p, int64_t v) { p.Border.VisibleBorders.Right = v != 0; }),
    Fn<Q>(
        "Border.VisibleBorders.Bottom", P::Boolean, 1,
        [](const Q& p) -> int64_t { return p.Border.VisibleBorders.Bottom; },
        [](Q& p, int64_t v) { p.Border.VisibleBorders.Bottom = v != 0; }),
    Fn<Q>(
        "Background.Color", P::Color, clNone, [](const Q& p) -> int64_t { return p.Background.Color; },
        [](Q& p, int64_t v) { p.Background.Color = I32(v); }),
    Fn<Q>(
        "Background.Opacity", P::Integer, 100000, [](const Q& p) -> int64_t { return p.Background.Opacity; },
        [](Q& p, int64_t v) { p.Background.Opacity = I32(v); }),
    QK_RECT_PROPS("Background.BorderOffsets", Background.BorderOffsets),
    Int<Q, &Q::Options>("Options", P::Set, 0, kParaOptions),
    Int<Q, &Q::BiDiMode>("BiDiMode", P::Enum, qkbdUnspecified, kBiDi),
    Int<Q, &Q::OutlineLevel>("OutlineLevel", P::Integer, 0),
    Base<Q>("Tabs", P::Collection),
    Int<Q, &Q::NextParaNo>("NextParaNo", P::Integer, -1),
    Int<Q, &Q::DefStyleNo>("DefStyleNo", P::Integer, -1),
    Defined(Int<Q, &Q::ModifiedProperties>("ModifiedProps", P::Set, 0, kParaProps)),
};
#undef QK_RECT_PROPS

const TQKPropDescriptor<TQKTabInfo> kTabDescs[] = {
    Int<TQKTabInfo, &TQKTabInfo::Align>("Align", P::Enum, qktaLeft, kTabAlign),
    Int<TQKTabInfo, &TQKTabInfo::Position>("Position", P::Integer, 0),
    Str<TQKTabInfo, &TQKTabInfo::Leader>("Leader", u""),
};

using L = TQKListInfo;
const TQKPropDescriptor<L> kListDescs[] = {
    Str<L, &L::StyleName>("StyleName", u"List Style"),
    Int<L, &L::Standard>("Standard", P::Boolean, 1),
    Int<L, &L::BaseStyleNo>("BaseStyleNo", P::Integer, -1),
    Base<L>("Levels", P::Collection),
    Int<L, &L::OneLevelPreview>("OneLevelPreview", P::Boolean, 0),
    Defined(Fn<L>(
        "LstID", P::Integer, 0, [](const L& l) -> int64_t { return l.PeekListID(); },
        [](L& l, int64_t v) { l.SetListID(I32(v)); })),
};

using V = TQKListLevel;
TQKPropDescriptor<V> LevelString(SV name, std::u16string (*get)(const V&), void (*set)(V&, std::u16string_view)) {
  TQKPropDescriptor<V> d = Base<V>(name, P::String);
  d.GetString = get;
  d.SetString = set;
  d.Defined = true;
  return d;
}

TQKPropDescriptor<V> FontName() {
  TQKPropDescriptor<V> d = Base<V>("Font.Name", P::String, {}, 0, u"Arial");
  d.GetString = [](const V& l) { return l.Font.Name; };
  d.SetString = [](V& l, std::u16string_view v) { l.Font.Name = std::u16string(v); };
  return d;
}

const TQKPropDescriptor<V> kLevelDescs[] = {
    Int<V, &V::ListType>("ListType", P::Enum, qklstBullet, kListType),
    Int<V, &V::StartFrom>("StartFrom", P::Integer, 1),
    Int<V, &V::ImageIndex>("ImageIndex", P::Integer, 0),
    Int<V, &V::LeftIndent>("LeftIndent", P::Integer, 0),
    Int<V, &V::FirstIndent>("FirstIndent", P::Integer, 10),
    Int<V, &V::MarkerIndent>("MarkerIndent", P::Integer, 0),
    Int<V, &V::MarkerAlignment>("MarkerAlignment", P::Enum, qkmaLeft, kMarkerAlign),
    // The published strings are never stored: the hexadecimal codes below carry them.
    StoredWhen(Str<V, &V::FormatString>("FormatString", u"\u00B7"), [](const V&) { return false; }),
    StoredWhen(Str<V, &V::FormatStringW>("FormatStringW", u"\u00B7"), [](const V&) { return false; }),
    FontName(),
    Fn<V>(
        "Font.Size", P::Integer, 8, [](const V& l) -> int64_t { return l.Font.Size; },
        [](V& l, int64_t v) { l.Font.Size = I32(v); }),
    Fn<V>(
        "Font.Color", P::Color, clWindowText, [](const V& l) -> int64_t { return l.Font.Color; },
        [](V& l, int64_t v) { l.Font.Color = I32(v); }),
    Fn<V>(
        "Font.Charset", P::Charset, DEFAULT_CHARSET, [](const V& l) -> int64_t { return l.Font.Charset; },
        [](V& l, int64_t v) { l.Font.Charset = static_cast<uint8_t>(v & 0xFF); }),
    Fn<V>(
        "Font.Style", P::Set, 0, [](const V& l) -> int64_t { return static_cast<int64_t>(l.Font.Style.Bits()); },
        [](V& l, int64_t v) { l.Font.Style = TFontStyles::FromBits(static_cast<uint64_t>(v)); }, kFontStyles),
    Int<V, &V::Options>("Options", P::Set, 0b11, kLevelOptions),
    Defined(Int<V, &V::ImageListTag>("ILTag", P::Integer, 0)),
    StoredWhen(LevelString(
                   "FormatStringWCode", [](const V& l) { return EncodeHex16(l.FormatStringW); },
                   [](V& l, std::u16string_view v) { l.FormatStringW = DecodeHex16(v); }),
               [](const V& l) { return !l.FormatStringW.empty(); }),
    StoredWhen(LevelString(
                   "FormatStringCode", [](const V& l) { return EncodeHexAnsi(l.FormatString); },
                   [](V& l, std::u16string_view v) { l.FormatString = DecodeHexAnsi(v); }),
               [](const V& l) { return l.FormatString != u"\u00B7"; }),
    StoredWhen(LevelString(
                   "FormatStringCodeW", [](const V& l) { return EncodeHex16(l.FormatString); },
                   [](V& l, std::u16string_view v) { l.FormatString = DecodeHex16(v); }),
               [](const V& l) { return l.FormatString != u"\u00B7"; }),
};

struct IdentValue {
  SV ident;
  int32_t value;
};

constexpr int32_t Sys(int index) { return static_cast<int32_t>(0xFF000000u + static_cast<uint32_t>(index)); }

constexpr IdentValue kColors[] = {
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clNone", clNone},
    {"clDefault", clDefault},
    {"clScrollBar", Sys(0)},
    {"clBackground", Sys(1)},
    {"clActiveCaption", Sys(2)},
    {"clInactiveCaption", Sys(3)},
    {"clMenu", Sys(4)},
    {"clWindow", Sys(5)},
    {"clWindowFrame", Sys(6)},
    {"clMenuText", Sys(7)},
    {"clWindowText", Sys(8)},
    {"clCaptionText", Sys(9)},
    {"clActiveBorder", Sys(10)},
    {"clInactiveBorder", Sys(11)},
    {"clAppWorkSpace", Sys(12)},
    {"clHighlight", Sys(13)},
    {"clHighlightText", Sys(14)},
    {"clBtnFace", Sys(15)},
    {"clBtnShadow", Sys(16)},
    {"clGrayText", Sys(17)},
    {"clBtnText", Sys(18)},
    {"clInactiveCaptionText", Sys(19)},
    {"clBtnHighlight", Sys(20)},
    {"cl3DDkShadow", Sys(21)},
    {"cl3DLight", Sys(22)},
    {"clInfoText", Sys(23)},
    {"clInfoBk", Sys(24)},
    {"clHotLight", Sys(26)},
    {"clGradientActiveCaption", Sys(27)},
    {"clGradientInactiveCaption", Sys(28)},
    {"clMenuHighlight", Sys(29)},
    {"clMenuBar", Sys(30)},
};

constexpr IdentValue kCharsets[] = {
    {"ANSI_CHARSET", 0},          {"DEFAULT_CHARSET", 1},      {"SYMBOL_CHARSET", 2},    {"MAC_CHARSET", 77},
    {"SHIFTJIS_CHARSET", 128},    {"HANGEUL_CHARSET", 129},    {"JOHAB_CHARSET", 130},   {"GB2312_CHARSET", 134},
    {"CHINESEBIG5_CHARSET", 136}, {"GREEK_CHARSET", 161},      {"TURKISH_CHARSET", 162}, {"VIETNAMESE_CHARSET", 163},
    {"HEBREW_CHARSET", 177},      {"ARABIC_CHARSET", 178},     {"BALTIC_CHARSET", 186},  {"RUSSIAN_CHARSET", 204},
    {"THAI_CHARSET", 222},        {"EASTEUROPE_CHARSET", 238}, {"OEM_CHARSET", 255},
};

constexpr IdentValue kCursors[] = {
    {"crDefault", 0},     {"crNone", -1},     {"crArrow", -2},    {"crCross", -3},     {"crIBeam", -4},
    {"crSizeNESW", -6},   {"crSizeNS", -7},   {"crSizeNWSE", -8}, {"crSizeWE", -9},    {"crUpArrow", -10},
    {"crHourGlass", -11}, {"crDrag", -12},    {"crNoDrop", -13},  {"crHSplit", -14},   {"crVSplit", -15},
    {"crMultiDrag", -16}, {"crSQLWait", -17}, {"crNo", -18},      {"crAppStart", -19}, {"crHelp", -20},
    {"crHandPoint", -21}, {"crSizeAll", -22}, {"crSize", -22},
};

template <size_t N>
std::optional<int32_t> Lookup(const IdentValue (&table)[N], SV ident) {
  for (const auto& e : table)
    if (e.ident == ident) return e.value;
  return std::nullopt;
}

template <size_t N>
SV Reverse(const IdentValue (&table)[N], int32_t value) {
  for (const auto& e : table)
    if (e.value == value) return e.ident;
  return {};
}

constexpr char16_t kHex[] = u"0123456789ABCDEF";

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// Decodes groups of `digits` hex digits; nullopt for a malformed text.
std::optional<std::vector<uint32_t>> DecodeGroups(std::u16string_view hex, size_t digits) {
  if (hex.size() % digits != 0) return std::nullopt;
  std::vector<uint32_t> out;
  out.reserve(hex.size() / digits);
  for (size_t i = 0; i < hex.size(); i += digits) {
    uint32_t v = 0;
    for (size_t k = 0; k < digits; ++k) {
      int d = HexDigit(hex[i + k]);
      if (d < 0) return std::nullopt;
      v = v * 16 + static_cast<uint32_t>(d);
    }
    out.push_back(v);
  }
  return out;
}

using ST = TQKStyleTemplate;
constexpr SV kTemplateKind[] = {"qkstkParaText", "qkstkPara", "qkstkText"};
// The template's own properties; its text and paragraph styles follow with the
// prefixes "TextStyle." and "ParaStyle." (see QKFStyleStream).
const TQKPropDescriptor<ST> kTemplateDescs[] = {
    Str<ST, &ST::Name>("Name", u""),
    Fn<ST>(
        "Id", P::Integer, 0, [](const ST& t) -> int64_t { return t.PeekId(); },
        [](ST& t, int64_t v) { t.SetId(v > 0 && v <= INT32_MAX ? static_cast<int32_t>(v) : 0); }),
    Int<ST, &ST::ParentId>("ParentId", P::Integer, -1),
    Int<ST, &ST::NextId>("NextId", P::Integer, -1),
    Int<ST, &ST::Kind>("Kind", P::Enum, qkstkParaText, kTemplateKind),
    Int<ST, &ST::QuickAccess>("QuickAccess", P::Boolean, 1),
    Int<ST, &ST::ValidTextProperties>("ValidTextProperties", P::Set, 0, kFontProps),
    Int<ST, &ST::ValidParaProperties>("ValidParaProperties", P::Set, 0, kParaProps),
};

}  // namespace

const std::span<const std::string_view> kFontInfoPropertyIdents{kFontProps};
const std::span<const std::string_view> kParaInfoPropertyIdents{kParaProps};

std::span<const TQKPropDescriptor<TFontInfo>> FontInfoProps() { return kFontDescs; }
std::span<const TQKPropDescriptor<TParaInfo>> ParaInfoProps() { return kParaDescs; }
std::span<const TQKPropDescriptor<TQKTabInfo>> TabInfoProps() { return kTabDescs; }
std::span<const TQKPropDescriptor<TQKListInfo>> ListInfoProps() { return kListDescs; }
std::span<const TQKPropDescriptor<TQKListLevel>> ListLevelProps() { return kLevelDescs; }
std::span<const TQKPropDescriptor<TQKStyleTemplate>> StyleTemplateProps() { return kTemplateDescs; }

template <class T>
bool TQKPropDescriptor<T>::IsStored(const T& obj) const {
  if (ReadOnly || Type == TQKPropType::Collection) return false;
  if (Stored) return Stored(obj);
  if (Type == TQKPropType::String) return GetString && GetString(obj) != DefaultString;
  return GetInt && GetInt(obj) != DefaultInt;
}

template <class T>
bool TQKPropDescriptor<T>::SetOrdinal(T& obj, int64_t ordinal) const {
  if (Type != TQKPropType::Enum || !SetInt || ordinal < 0 || ordinal >= static_cast<int64_t>(Idents.size()))
    return false;
  SetInt(obj, ordinal);
  return true;
}

template <class T>
bool TQKPropDescriptor<T>::SetIdent(T& obj, std::string_view ident) const {
  if (Type != TQKPropType::Enum || !SetInt) return false;
  for (size_t i = 0; i < Idents.size(); ++i)
    if (Idents[i] == ident) {
      SetInt(obj, static_cast<int64_t>(i));
      return true;
    }
  return false;
}

template <class T>
bool TQKPropDescriptor<T>::SetIdents(T& obj, std::span<const std::string_view> idents) const {
  if (Type != TQKPropType::Set || !SetInt) return false;
  uint64_t bits = 0;
  for (std::string_view id : idents) {
    size_t i = 0;
    while (i < Idents.size() && Idents[i] != id) ++i;
    if (i == Idents.size()) return false;
    bits |= 1ull << i;
  }
  SetInt(obj, static_cast<int64_t>(bits));
  return true;
}

template struct TQKPropDescriptor<TFontInfo>;
template struct TQKPropDescriptor<TParaInfo>;
template struct TQKPropDescriptor<TQKTabInfo>;
template struct TQKPropDescriptor<TQKListInfo>;
template struct TQKPropDescriptor<TQKListLevel>;
template struct TQKPropDescriptor<TQKStyleTemplate>;

std::optional<int32_t> IdentToColor(std::string_view ident) { return Lookup(kColors, ident); }
std::string_view ColorToIdent(TColor color) { return Reverse(kColors, color); }
std::optional<int32_t> IdentToCharset(std::string_view ident) { return Lookup(kCharsets, ident); }
std::string_view CharsetToIdent(int32_t charset) { return Reverse(kCharsets, charset); }
std::optional<int32_t> IdentToCursor(std::string_view ident) { return Lookup(kCursors, ident); }
std::string_view CursorToIdent(int32_t cursor) { return Reverse(kCursors, cursor); }

std::u16string EncodeHex16(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size() * 4);
  for (char16_t c : text)
    for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(c >> shift) & 0xF]);
  return out;
}

std::u16string DecodeHex16(std::u16string_view hex) {
  auto groups = DecodeGroups(hex, 4);
  if (!groups) return {};
  std::u16string out;
  for (uint32_t v : *groups) out.push_back(static_cast<char16_t>(v));
  return out;
}

std::u16string EncodeHexAnsi(std::u16string_view text) {
  std::string bytes = plat::UnicodeToAnsi(text, 0);
  std::u16string out;
  out.reserve(bytes.size() * 2);
  for (char b : bytes) {
    auto u = static_cast<uint8_t>(b);
    out.push_back(kHex[u >> 4]);
    out.push_back(kHex[u & 0xF]);
  }
  return out;
}

std::u16string DecodeHexAnsi(std::u16string_view hex) {
  auto groups = DecodeGroups(hex, 2);
  if (!groups) return {};
  std::string bytes;
  for (uint32_t v : *groups) bytes.push_back(static_cast<char>(v));
  return plat::AnsiToUnicode(bytes, 0);
}
