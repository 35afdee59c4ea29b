/*
 * Describes the streamable properties of text, paragraph, tab, list, list-level and style-template
 * objects as tables of TQKPropDescriptor, together with identifier tables for enumerations, sets,
 * colours, charsets and cursors and the hex codecs used for list marker text. Each descriptor
 * holds a name, a type, a default, an identifier list and getter and setter function pointers that
 * move every non-string value as int64. IsStored decides whether a value is written, by comparing
 * it with the default unless a Stored predicate is attached, while SetOrdinal, SetIdent and
 * SetIdents turn identifiers read back into values. The FontInfoProps-style functions expose the
 * tables, and the identifier lookups are linear scans over small constant arrays.
 */
#include "suite/model/QKStyleProps.h"

#include <array>
#include <type_traits>

#include "platform/CodePages.h"
#include "platform/Numbers.h"

namespace {

using SV = std::string_view;

// ---- enumeration identifiers, by ordinal ----
constexpr SV kBiDi[] = {"qkbdUnspecified", "qkbdLeftToRight", "qkbdRightToLeft"};
// Each identifier array is indexed by ordinal: entry i names enum value i, so the order must match
// the enum exactly and a reordering silently changes every stored value.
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
// Set identifiers are indexed by bit position: entry i names bit i, so the Style bits 0b101 read
// as fsBold and fsUnderline.
constexpr SV kFontStyles[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
constexpr SV kFontStylesEx[] = {"qkfsOverline", "qkfsAllCaps", "qkfsDoubleStrikeOut"};
constexpr SV kTextOptions[] = {"qkteoHTMLCode", "qkteoRTFCode", "qkteoDocXCode", "qkteoDocXInRunCode", "qkteoHidden"};
constexpr SV kHoverEffects[] = {"qkheUnderline"};
// Protection is a set, so a style may carry any combination of these flags, one bit per entry.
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

// Names of the text-style properties by bit position, used for the ModifiedProps set of a style
// and for a template's ValidTextProperties; the assertion below ties the count to
// kQKFontInfoPropertyCount so adding a property without a name fails to compile.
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
// Paragraph property names by bit position, used for ModifiedProps and ValidParaProperties; with
// its count checked like the text list.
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
  using Field = std::remove_cvref_t<decltype(o.*M)>;
  // Set types are recognised by having Bits() and travel as their raw bits; anything else,
  // including bool and enums, is cast straight to int64.
  if constexpr (requires(Field f) { f.Bits(); })
    return static_cast<int64_t>((o.*M).Bits());
  else
    return static_cast<int64_t>(o.*M);
}

template <class T, auto M>
void SetF(T& o, int64_t v) {
  using Field = std::remove_cvref_t<decltype(o.*M)>;
  // The branches mirror GetF: sets are rebuilt from bits, bool is any non-zero value, enums and
  // plain integers pass through plat::SaturateToInt32, and a uint8_t field keeps only the low
  // byte, so 0x1FF is stored as 0xFF.
  if constexpr (requires(Field f) { f.Bits(); })
    o.*M = Field::FromBits(static_cast<uint64_t>(v));
  else if constexpr (std::is_same_v<Field, bool>)
    o.*M = v != 0;
  else if constexpr (std::is_enum_v<Field>)
    o.*M = static_cast<Field>(plat::SaturateToInt32(v));
  else
    o.*M = static_cast<Field>(std::is_same_v<Field, uint8_t> ? (v & 0xFF) : plat::SaturateToInt32(v));
}

template <class T, auto M>
std::u16string GetS(const T& o) {
  // Returns a copy of the string member, so callers can compare it with the default after the
  // object changes.
  return o.*M;
}
template <class T, auto M>
void SetS(T& o, std::u16string_view v) {
  o.*M = std::u16string(v);
}

// A descriptor with no accessors: used alone for the Tabs and Levels collections, which IsStored
// never writes, and as the start of every other builder.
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

// Member-pointer accessors for a plain field; `M` picks the field at compile time, so each
// property gets its own GetF/SetF instantiation.
template <class T, auto M>
constexpr TQKPropDescriptor<T> Int(SV name, TQKPropType type, int64_t def, std::span<const SV> idents = {}) {
  TQKPropDescriptor<T> d = Base<T>(name, type, idents, def);
  d.GetInt = &GetF<T, M>;
  d.SetInt = &SetF<T, M>;
  return d;
}

// Explicit accessors for values that are not a plain member, such as nested border fields or
// values behind getter and setter methods.
template <class T>
constexpr TQKPropDescriptor<T> Fn(SV name, TQKPropType type, int64_t def, int64_t (*get)(const T&),
                                  void (*set)(T&, int64_t), std::span<const SV> idents = {}) {
  TQKPropDescriptor<T> d = Base<T>(name, type, idents, def);
  d.GetInt = get;
  d.SetInt = set;
  return d;
}

// Strings get their own accessor pair and no integer default, so IsStored compares them with
// DefaultString.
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

int32_t I32(int64_t v) { return plat::SaturateToInt32(v); }

// One side of the offsets of a paragraph's border or background (Box: &TParaInfo::Border
// or &TParaInfo::Background).
template <auto Box, auto Side>
int64_t GetOffset(const TParaInfo& p) {
  // Box selects the Border or Background member and Side a TQKRect edge, so one template pair
  // serves all eight offset properties.
  return (p.*Box).BorderOffsets.*Side;
}
template <auto Box, auto Side>
void SetOffset(TParaInfo& p, int64_t v) {
  (p.*Box).BorderOffsets.*Side = I32(v);
}
// Every offset is an integer whose default is 0, so only non-zero offsets are written.
template <auto Box, auto Side>
constexpr TQKPropDescriptor<TParaInfo> Offset(SV name) {
  return Fn<TParaInfo>(name, TQKPropType::Integer, 0, &GetOffset<Box, Side>, &SetOffset<Box, Side>);
}

const TQKPropDescriptor<TFontInfo> kFontDescs[] = {
    Str<TFontInfo, &TFontInfo::StyleName>("StyleName", u"Font Style"),
    Int<TFontInfo, &TFontInfo::Standard>("Standard", TQKPropType::Boolean, 1),
    Int<TFontInfo, &TFontInfo::BaseStyleNo>("BaseStyleNo", TQKPropType::Integer, -1),
    Int<TFontInfo, &TFontInfo::StyleTemplateId>("StyleTemplateId", TQKPropType::Integer, -1),
    Str<TFontInfo, &TFontInfo::FontName>("FontName", u"Arial"),
    // "Size" is written when the size is a whole number of points, "SizeDouble" otherwise.
    StoredWhen(Defined(Fn<TFontInfo>(
                   "Size", TQKPropType::Integer, 10, [](const TFontInfo& f) -> int64_t { return f.Size(); },
                   [](TFontInfo& f, int64_t v) { f.SizeDouble = plat::SaturateToInt32(v * 2); })),
               [](const TFontInfo& f) { return f.SizeDouble % 2 == 0 && f.SizeDouble != 20; }),
    StoredWhen(Defined(Int<TFontInfo, &TFontInfo::SizeDouble>("SizeDouble", TQKPropType::Integer, 20)),
               [](const TFontInfo& f) { return f.SizeDouble % 2 != 0; }),
    Int<TFontInfo, &TFontInfo::Charset>("Charset", TQKPropType::Charset, DEFAULT_CHARSET),
    Int<TFontInfo, &TFontInfo::Style>("Style", TQKPropType::Set, 0, kFontStyles),
    Int<TFontInfo, &TFontInfo::StyleEx>("StyleEx", TQKPropType::Set, 0, kFontStylesEx),
    Int<TFontInfo, &TFontInfo::VShift>("VShift", TQKPropType::Integer, 0),
    Int<TFontInfo, &TFontInfo::Color>("Color", TQKPropType::Color, clWindowText),
    Int<TFontInfo, &TFontInfo::BackColor>("BackColor", TQKPropType::Color, clNone),
    Int<TFontInfo, &TFontInfo::HoverColor>("HoverColor", TQKPropType::Color, clNone),
    Int<TFontInfo, &TFontInfo::HoverBackColor>("HoverBackColor", TQKPropType::Color, clNone),
    Int<TFontInfo, &TFontInfo::HoverEffects>("HoverEffects", TQKPropType::Set, 0, kHoverEffects),
    Int<TFontInfo, &TFontInfo::JumpCursor>("JumpCursor", TQKPropType::Cursor, crJump),
    Int<TFontInfo, &TFontInfo::CharScale>("CharScale", TQKPropType::Integer, 100),
    Int<TFontInfo, &TFontInfo::CharSpacing>("CharSpacing", TQKPropType::Integer, 0),
    Int<TFontInfo, &TFontInfo::BiDiMode>("BiDiMode", TQKPropType::Enum, qkbdUnspecified, kBiDi),
    Int<TFontInfo, &TFontInfo::SubSuperScriptType>("SubSuperScriptType", TQKPropType::Enum, qksssNormal, kSubSuper),
    Int<TFontInfo, &TFontInfo::Protection>("Protection", TQKPropType::Set, 0, kProtect),
    Int<TFontInfo, &TFontInfo::Options>("Options", TQKPropType::Set, 0, kTextOptions),
    Int<TFontInfo, &TFontInfo::UnderlineType>("UnderlineType", TQKPropType::Enum, qkutNormal, kUnderline),
    Int<TFontInfo, &TFontInfo::UnderlineColor>("UnderlineColor", TQKPropType::Color, clNone),
    Int<TFontInfo, &TFontInfo::HoverUnderlineColor>("HoverUnderlineColor", TQKPropType::Color, clNone),
    Int<TFontInfo, &TFontInfo::ParaStyleTemplateId>("ParaStyleTemplateId", TQKPropType::Integer, -1),
    Int<TFontInfo, &TFontInfo::NextStyleNo>("NextStyleNo", TQKPropType::Integer, -1),
    // Styles of a style sheet are Unicode unless the stream says otherwise.
    Int<TFontInfo, &TFontInfo::Unicode>("Unicode", TQKPropType::Boolean, 1),
    Int<TFontInfo, &TFontInfo::Jump>("Jump", TQKPropType::Boolean, 0),
    Defined(Int<TFontInfo, &TFontInfo::ModifiedProperties>("ModifiedProps", TQKPropType::Set, 0, kFontProps)),
    Defined(Fn<TFontInfo>(
                "SingleSymbols", TQKPropType::Boolean, 0, [](const TFontInfo&) -> int64_t { return 0; },
                [](TFontInfo& f, int64_t v) {
                  // SingleSymbols is read-only: its getter always yields 0 and it is never
                  // written, but reading a true value adds StyleProtect and DoNotAutoSwitch to the
                  // style's protection; false leaves the protection as it is.
                  if (v) f.Protection.Include(qkprStyleProtect).Include(qkprDoNotAutoSwitch);
                }),
            true),
};

// Spacing goes through SpaceBefore()/SetSpaceBefore() rather than a member, and border and
// background values are nested, so those use Fn; the tab stops are a collection described by
// kTabDescs. Border width and internal width default to 1, opacity to 100000 and every visible
// border side to true.
const TQKPropDescriptor<TParaInfo> kParaDescs[] = {
    Str<TParaInfo, &TParaInfo::StyleName>("StyleName", u"Paragraph Style"),
    Int<TParaInfo, &TParaInfo::Standard>("Standard", TQKPropType::Boolean, 1),
    Int<TParaInfo, &TParaInfo::BaseStyleNo>("BaseStyleNo", TQKPropType::Integer, -1),
    Int<TParaInfo, &TParaInfo::StyleTemplateId>("StyleTemplateId", TQKPropType::Integer, -1),
    Int<TParaInfo, &TParaInfo::FirstIndent>("FirstIndent", TQKPropType::Integer, 0),
    Int<TParaInfo, &TParaInfo::LeftIndent>("LeftIndent", TQKPropType::Integer, 0),
    Int<TParaInfo, &TParaInfo::RightIndent>("RightIndent", TQKPropType::Integer, 0),
    Fn<TParaInfo>(
        "SpaceBefore", TQKPropType::Integer, 0, [](const TParaInfo& p) -> int64_t { return p.SpaceBefore(); },
        [](TParaInfo& p, int64_t v) { p.SetSpaceBefore(I32(v)); }),
    Fn<TParaInfo>(
        "SpaceAfter", TQKPropType::Integer, 0, [](const TParaInfo& p) -> int64_t { return p.SpaceAfter(); },
        [](TParaInfo& p, int64_t v) { p.SetSpaceAfter(I32(v)); }),
    Int<TParaInfo, &TParaInfo::Alignment>("Alignment", TQKPropType::Enum, qkaLeft, kAlignment),
    Int<TParaInfo, &TParaInfo::LastLineAlignment>("LastLineAlignment", TQKPropType::Enum, qkllaDefault, kLastLine),
    Int<TParaInfo, &TParaInfo::LineSpacing>("LineSpacing", TQKPropType::Integer, 100),
    Int<TParaInfo, &TParaInfo::LineSpacingType>("LineSpacingType", TQKPropType::Enum, qklsPercent, kSpacing),
    Fn<TParaInfo>(
        "Border.Color", TQKPropType::Color, clWindowText, [](const TParaInfo& p) -> int64_t { return p.Border.Color; },
        [](TParaInfo& p, int64_t v) { p.Border.Color = I32(v); }),
    Fn<TParaInfo>(
        "Border.Style", TQKPropType::Enum, qkbNone, [](const TParaInfo& p) -> int64_t { return p.Border.Style; },
        [](TParaInfo& p, int64_t v) { p.Border.Style = static_cast<TQKBorderStyle>(I32(v)); }, kBorderStyle),
    Fn<TParaInfo>(
        "Border.Width", TQKPropType::Integer, 1, [](const TParaInfo& p) -> int64_t { return p.Border.Width; },
        [](TParaInfo& p, int64_t v) { p.Border.Width = I32(v); }),
    Fn<TParaInfo>(
        "Border.InternalWidth", TQKPropType::Integer, 1,
        [](const TParaInfo& p) -> int64_t { return p.Border.InternalWidth; },
        [](TParaInfo& p, int64_t v) { p.Border.InternalWidth = I32(v); }),
    Offset<&TParaInfo::Border, &TQKRect::Left>("Border.BorderOffsets.Left"),
    Offset<&TParaInfo::Border, &TQKRect::Top>("Border.BorderOffsets.Top"),
    Offset<&TParaInfo::Border, &TQKRect::Right>("Border.BorderOffsets.Right"),
    Offset<&TParaInfo::Border, &TQKRect::Bottom>("Border.BorderOffsets.Bottom"),
    Fn<TParaInfo>(
        "Border.VisibleBorders.Left", TQKPropType::Boolean, 1,
        [](const TParaInfo& p) -> int64_t { return p.Border.VisibleBorders.Left; },
        [](TParaInfo& p, int64_t v) { p.Border.VisibleBorders.Left = v != 0; }),
    Fn<TParaInfo>(
        "Border.VisibleBorders.Top", TQKPropType::Boolean, 1,
        [](const TParaInfo& p) -> int64_t { return p.Border.VisibleBorders.Top; },
        [](TParaInfo& p, int64_t v) { p.Border.VisibleBorders.Top = v != 0; }),
    Fn<TParaInfo>(
        "Border.VisibleBorders.Right", TQKPropType::Boolean, 1,
        [](const TParaInfo& p) -> int64_t { return p.Border.VisibleBorders.Right; },
        [](TParaInfo& p, int64_t v) { p.Border.VisibleBorders.Right = v != 0; }),
    Fn<TParaInfo>(
        "Border.VisibleBorders.Bottom", TQKPropType::Boolean, 1,
        [](const TParaInfo& p) -> int64_t { return p.Border.VisibleBorders.Bottom; },
        [](TParaInfo& p, int64_t v) { p.Border.VisibleBorders.Bottom = v != 0; }),
    Fn<TParaInfo>(
        "Background.Color", TQKPropType::Color, clNone,
        [](const TParaInfo& p) -> int64_t { return p.Background.Color; },
        [](TParaInfo& p, int64_t v) { p.Background.Color = I32(v); }),
    Fn<TParaInfo>(
        "Background.Opacity", TQKPropType::Integer, 100000,
        [](const TParaInfo& p) -> int64_t { return p.Background.Opacity; },
        [](TParaInfo& p, int64_t v) { p.Background.Opacity = I32(v); }),
    Offset<&TParaInfo::Background, &TQKRect::Left>("Background.BorderOffsets.Left"),
    Offset<&TParaInfo::Background, &TQKRect::Top>("Background.BorderOffsets.Top"),
    Offset<&TParaInfo::Background, &TQKRect::Right>("Background.BorderOffsets.Right"),
    Offset<&TParaInfo::Background, &TQKRect::Bottom>("Background.BorderOffsets.Bottom"),
    Int<TParaInfo, &TParaInfo::Options>("Options", TQKPropType::Set, 0, kParaOptions),
    Int<TParaInfo, &TParaInfo::BiDiMode>("BiDiMode", TQKPropType::Enum, qkbdUnspecified, kBiDi),
    Int<TParaInfo, &TParaInfo::OutlineLevel>("OutlineLevel", TQKPropType::Integer, 0),
    Base<TParaInfo>("Tabs", TQKPropType::Collection),
    Int<TParaInfo, &TParaInfo::NextParaNo>("NextParaNo", TQKPropType::Integer, -1),
    Int<TParaInfo, &TParaInfo::DefStyleNo>("DefStyleNo", TQKPropType::Integer, -1),
    Defined(Int<TParaInfo, &TParaInfo::ModifiedProperties>("ModifiedProps", TQKPropType::Set, 0, kParaProps)),
};

// Describes a single tab stop of a paragraph's Tabs collection; a stop at position 0 with left
// alignment and no leader writes nothing.
const TQKPropDescriptor<TQKTabInfo> kTabDescs[] = {
    Int<TQKTabInfo, &TQKTabInfo::Align>("Align", TQKPropType::Enum, qktaLeft, kTabAlign),
    Int<TQKTabInfo, &TQKTabInfo::Position>("Position", TQKPropType::Integer, 0),
    Str<TQKTabInfo, &TQKTabInfo::Leader>("Leader", u""),
};

// The list identifier is read through PeekListID and written with SetListID; with a default of 0
// it is written whenever it is non-zero.
const TQKPropDescriptor<TQKListInfo> kListDescs[] = {
    Str<TQKListInfo, &TQKListInfo::StyleName>("StyleName", u"List Style"),
    Int<TQKListInfo, &TQKListInfo::Standard>("Standard", TQKPropType::Boolean, 1),
    Int<TQKListInfo, &TQKListInfo::BaseStyleNo>("BaseStyleNo", TQKPropType::Integer, -1),
    Base<TQKListInfo>("Levels", TQKPropType::Collection),
    Int<TQKListInfo, &TQKListInfo::OneLevelPreview>("OneLevelPreview", TQKPropType::Boolean, 0),
    Defined(Fn<TQKListInfo>(
        "LstID", TQKPropType::Integer, 0, [](const TQKListInfo& l) -> int64_t { return l.PeekListID(); },
        [](TQKListInfo& l, int64_t v) { l.SetListID(I32(v)); })),
};

// `def`: the code an absent property stands for (the writer leaves out the marker
// text's codes when the text is the default "\u00B7", the Unicode bullet's when empty).
TQKPropDescriptor<TQKListLevel> LevelString(SV name, std::u16string (*get)(const TQKListLevel&),
                                            void (*set)(TQKListLevel&, std::u16string_view),
                                            std::u16string_view def = u"") {
  // Builds a defined string descriptor whose accessors are supplied by the caller, used for the
  // hex-coded marker texts below.
  TQKPropDescriptor<TQKListLevel> d = Base<TQKListLevel>(name, TQKPropType::String);
  d.GetString = get;
  d.SetString = set;
  d.DefaultString = def;
  d.Defined = true;
  return d;
}

// The font name is nested inside Font, so it cannot use the member-pointer Str builder; written
// only when it differs from "Arial".
TQKPropDescriptor<TQKListLevel> FontName() {
  TQKPropDescriptor<TQKListLevel> d = Base<TQKListLevel>("Font.Name", TQKPropType::String, {}, 0, u"Arial");
  d.GetString = [](const TQKListLevel& l) { return l.Font.Name; };
  d.SetString = [](TQKListLevel& l, std::u16string_view v) { l.Font.Name = std::u16string(v); };
  return d;
}

const TQKPropDescriptor<TQKListLevel> kLevelDescs[] = {
    Int<TQKListLevel, &TQKListLevel::ListType>("ListType", TQKPropType::Enum, qklstBullet, kListType),
    Int<TQKListLevel, &TQKListLevel::StartFrom>("StartFrom", TQKPropType::Integer, 1),
    Int<TQKListLevel, &TQKListLevel::ImageIndex>("ImageIndex", TQKPropType::Integer, 0),
    Int<TQKListLevel, &TQKListLevel::LeftIndent>("LeftIndent", TQKPropType::Integer, 0),
    Int<TQKListLevel, &TQKListLevel::FirstIndent>("FirstIndent", TQKPropType::Integer, 10),
    Int<TQKListLevel, &TQKListLevel::MarkerIndent>("MarkerIndent", TQKPropType::Integer, 0),
    Int<TQKListLevel, &TQKListLevel::MarkerAlignment>("MarkerAlignment", TQKPropType::Enum, qkmaLeft, kMarkerAlign),
    // The published strings are never stored: the hexadecimal codes below carry them.
    StoredWhen(Str<TQKListLevel, &TQKListLevel::FormatString>("FormatString", u"\u00B7"),
               [](const TQKListLevel&) { return false; }),
    StoredWhen(Str<TQKListLevel, &TQKListLevel::FormatStringW>("FormatStringW", u"\u00B7"),
               [](const TQKListLevel&) { return false; }),
    FontName(),
    Fn<TQKListLevel>(
        "Font.Size", TQKPropType::Integer, 8, [](const TQKListLevel& l) -> int64_t { return l.Font.Size; },
        [](TQKListLevel& l, int64_t v) { l.Font.Size = I32(v); }),
    Fn<TQKListLevel>(
        "Font.Color", TQKPropType::Color, clWindowText, [](const TQKListLevel& l) -> int64_t { return l.Font.Color; },
        [](TQKListLevel& l, int64_t v) { l.Font.Color = I32(v); }),
    Fn<TQKListLevel>(
        "Font.Charset", TQKPropType::Charset, DEFAULT_CHARSET,
        [](const TQKListLevel& l) -> int64_t { return l.Font.Charset; },
        [](TQKListLevel& l, int64_t v) { l.Font.Charset = static_cast<uint8_t>(v & 0xFF); }),
    Fn<TQKListLevel>(
        "Font.Style", TQKPropType::Set, 0,
        [](const TQKListLevel& l) -> int64_t { return static_cast<int64_t>(l.Font.Style.Bits()); },
        [](TQKListLevel& l, int64_t v) { l.Font.Style = TFontStyles::FromBits(static_cast<uint64_t>(v)); },
        kFontStyles),
    Int<TQKListLevel, &TQKListLevel::Options>("Options", TQKPropType::Set, 0b11, kLevelOptions),
    Defined(Int<TQKListLevel, &TQKListLevel::ImageListTag>("ILTag", TQKPropType::Integer, 0)),
    StoredWhen(LevelString(
                   "FormatStringWCode", [](const TQKListLevel& l) { return EncodeHex16(l.FormatStringW); },
                   [](TQKListLevel& l, std::u16string_view v) { l.FormatStringW = DecodeHex16(v); }),
               [](const TQKListLevel& l) { return !l.FormatStringW.empty(); }),
    StoredWhen(LevelString(
                   "FormatStringCode", [](const TQKListLevel& l) { return EncodeHexAnsi(l.FormatString); },
                   [](TQKListLevel& l, std::u16string_view v) { l.FormatString = DecodeHexAnsi(v); }, u"B7"),
               [](const TQKListLevel& l) { return l.FormatString != u"\u00B7"; }),
    StoredWhen(LevelString(
                   "FormatStringCodeW", [](const TQKListLevel& l) { return EncodeHex16(l.FormatString); },
                   [](TQKListLevel& l, std::u16string_view v) { l.FormatString = DecodeHex16(v); }, u"00B7"),
               [](const TQKListLevel& l) { return l.FormatString != u"\u00B7"; }),
};

// A name and its integer value, for tables searched in both directions.
struct IdentValue {
  SV ident;
  int32_t value;
};

// System colours are the index offset from 0xFF000000, so Sys(5) is 0xFF000005 for clWindow.
constexpr int32_t Sys(int index) { return static_cast<int32_t>(0xFF000000u + static_cast<uint32_t>(index)); }

// Plain colours are stored with red in the low byte, as clRed = 0x0000FF and clBlue = 0xFF0000
// show; the rest are system-colour indices built by Sys.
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

// The charset values are the numeric codes used for font charsets, so the Charset properties can
// be read from either names or numbers.
constexpr IdentValue kCharsets[] = {
    {"ANSI_CHARSET", 0},          {"DEFAULT_CHARSET", 1},      {"SYMBOL_CHARSET", 2},    {"MAC_CHARSET", 77},
    {"SHIFTJIS_CHARSET", 128},    {"HANGEUL_CHARSET", 129},    {"JOHAB_CHARSET", 130},   {"GB2312_CHARSET", 134},
    {"CHINESEBIG5_CHARSET", 136}, {"GREEK_CHARSET", 161},      {"TURKISH_CHARSET", 162}, {"VIETNAMESE_CHARSET", 163},
    {"HEBREW_CHARSET", 177},      {"ARABIC_CHARSET", 178},     {"BALTIC_CHARSET", 186},  {"RUSSIAN_CHARSET", 204},
    {"THAI_CHARSET", 222},        {"EASTEUROPE_CHARSET", 238}, {"OEM_CHARSET", 255},
};

// crSizeAll and crSize share -22; Reverse returns the first, so -22 is written as "crSizeAll" and
// both names read back as -22.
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

// Encoders write uppercase digits only; HexDigit accepts either case when decoding.
constexpr char16_t kHex[] = u"0123456789ABCDEF";

// Returns -1 for any non-hex character, which makes DecodeGroups reject the whole text.
int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// Decodes groups of `digits` hex digits; nullopt for a malformed text.
std::optional<std::vector<uint32_t>> DecodeGroups(std::u16string_view hex, size_t digits) {
  // The length must be a whole number of groups: "1A2B" in groups of 2 gives {0x1A, 0x2B}, while
  // "1A2" is rejected.
  if (hex.size() % digits != 0) return std::nullopt;
  std::vector<uint32_t> out;
  out.reserve(hex.size() / digits);
  for (size_t i = 0; i < hex.size(); i += digits) {
    uint32_t v = 0;
    for (size_t k = 0; k < digits; ++k) {
      int d = HexDigit(hex[i + k]);
      if (d < 0) return std::nullopt;
      // Digits accumulate most significant first; with four digits the largest value is 0xFFFF,
      // which fits a char16_t.
      v = v * 16 + static_cast<uint32_t>(d);
    }
    out.push_back(v);
  }
  return out;
}

// Names the template kinds by ordinal. In the descriptors below, an Id read outside 1 ...
// INT32_MAX is stored as 0, and a template whose ValidTextProperties and ValidParaProperties are
// empty writes neither set.
constexpr SV kTemplateKind[] = {"qkstkParaText", "qkstkPara", "qkstkText"};
// The template's own properties; its text and paragraph styles follow with the
// prefixes "TextStyle." and "ParaStyle." (see QKFStyleStream).
const TQKPropDescriptor<TQKStyleTemplate> kTemplateDescs[] = {
    Str<TQKStyleTemplate, &TQKStyleTemplate::Name>("Name", u""),
    Fn<TQKStyleTemplate>(
        "Id", TQKPropType::Integer, 0, [](const TQKStyleTemplate& t) -> int64_t { return t.PeekId(); },
        [](TQKStyleTemplate& t, int64_t v) { t.SetId(v > 0 && v <= INT32_MAX ? static_cast<int32_t>(v) : 0); }),
    Int<TQKStyleTemplate, &TQKStyleTemplate::ParentId>("ParentId", TQKPropType::Integer, -1),
    Int<TQKStyleTemplate, &TQKStyleTemplate::NextId>("NextId", TQKPropType::Integer, -1),
    Int<TQKStyleTemplate, &TQKStyleTemplate::Kind>("Kind", TQKPropType::Enum, qkstkParaText, kTemplateKind),
    Int<TQKStyleTemplate, &TQKStyleTemplate::QuickAccess>("QuickAccess", TQKPropType::Boolean, 1),
    Int<TQKStyleTemplate, &TQKStyleTemplate::ValidTextProperties>("ValidTextProperties", TQKPropType::Set, 0,
                                                                  kFontProps),
    Int<TQKStyleTemplate, &TQKStyleTemplate::ValidParaProperties>("ValidParaProperties", TQKPropType::Set, 0,
                                                                  kParaProps),
};

}  // namespace

// Exported so other code can name individual property bits by the same identifiers the stream
// uses.
const std::span<const std::string_view> kFontInfoPropertyIdents{kFontProps};
const std::span<const std::string_view> kParaInfoPropertyIdents{kParaProps};

// The tables are built once at static initialisation and handed out as spans over that storage.
std::span<const TQKPropDescriptor<TFontInfo>> FontInfoProps() { return kFontDescs; }
std::span<const TQKPropDescriptor<TParaInfo>> ParaInfoProps() { return kParaDescs; }
std::span<const TQKPropDescriptor<TQKTabInfo>> TabInfoProps() { return kTabDescs; }
std::span<const TQKPropDescriptor<TQKListInfo>> ListInfoProps() { return kListDescs; }
std::span<const TQKPropDescriptor<TQKListLevel>> ListLevelProps() { return kLevelDescs; }
std::span<const TQKPropDescriptor<TQKStyleTemplate>> StyleTemplateProps() { return kTemplateDescs; }

template <class T>
bool TQKPropDescriptor<T>::IsStored(const T& obj) const {
  // Read-only and collection properties are never written; otherwise a Stored predicate decides
  // alone, then a string or integer comparison with the default, and a descriptor without a getter
  // is not stored.
  if (ReadOnly || Type == TQKPropType::Collection) return false;
  if (Stored) return Stored(obj);
  if (Type == TQKPropType::String) return GetString && GetString(obj) != DefaultString;
  return GetInt && GetInt(obj) != DefaultInt;
}

template <class T>
bool TQKPropDescriptor<T>::SetOrdinal(T& obj, int64_t ordinal) const {
  // Only enumerations accept an ordinal, and it must index Idents: kAlignment has five names, so
  // ordinal 5 is refused and the object is untouched.
  if (Type != TQKPropType::Enum || !SetInt || ordinal < 0 || ordinal >= static_cast<int64_t>(Idents.size()))
    return false;
  SetInt(obj, ordinal);
  return true;
}

template <class T>
bool TQKPropDescriptor<T>::SetIdent(T& obj, std::string_view ident) const {
  // Matching is exact and case-sensitive, and the ordinal written is the identifier's position in
  // Idents.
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
  // All or nothing: one unknown identifier returns false before SetInt is called. {"fsBold",
  // "fsStrikeOut"} sets bits 0 and 3, 0b1001; an empty list sets 0.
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

// The member templates are defined only in this file, so each descriptor type used elsewhere is
// instantiated here.
template struct TQKPropDescriptor<TFontInfo>;
template struct TQKPropDescriptor<TParaInfo>;
template struct TQKPropDescriptor<TQKTabInfo>;
template struct TQKPropDescriptor<TQKListInfo>;
template struct TQKPropDescriptor<TQKListLevel>;
template struct TQKPropDescriptor<TQKStyleTemplate>;

// Each lookup returns nullopt or an empty view for unknown input, leaving the caller to read or
// write the raw number instead.
std::optional<int32_t> IdentToColor(std::string_view ident) { return Lookup(kColors, ident); }
std::string_view ColorToIdent(TColor color) { return Reverse(kColors, color); }
std::optional<int32_t> IdentToCharset(std::string_view ident) { return Lookup(kCharsets, ident); }
std::string_view CharsetToIdent(int32_t charset) { return Reverse(kCharsets, charset); }
std::optional<int32_t> IdentToCursor(std::string_view ident) { return Lookup(kCursors, ident); }
std::string_view CursorToIdent(int32_t cursor) { return Reverse(kCursors, cursor); }

// Four uppercase hex digits per UTF-16 unit, high nibble first: u"A" (0x41) becomes "0041", and a
// surrogate pair becomes two groups.
std::u16string EncodeHex16(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size() * 4);
  for (char16_t c : text)
    for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(c >> shift) & 0xF]);
  return out;
}

std::u16string DecodeHex16(std::u16string_view hex) {
  auto groups = DecodeGroups(hex, 4);
  // Malformed text decodes to an empty string rather than a partial one.
  if (!groups) return {};
  std::u16string out;
  for (uint32_t v : *groups) out.push_back(static_cast<char16_t>(v));
  return out;
}

std::u16string EncodeHexAnsi(std::u16string_view text) {
  // The text is first converted by plat::UnicodeToAnsi with code page argument 0, then each byte
  // becomes two hex digits.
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
  // Malformed input gives an empty string; well-formed bytes are converted back through
  // plat::AnsiToUnicode with the same code page argument 0 that the encoder uses.
  if (!groups) return {};
  std::string bytes;
  for (uint32_t v : *groups) bytes.push_back(static_cast<char>(v));
  return plat::AnsiToUnicode(bytes, 0);
}
