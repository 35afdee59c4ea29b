// Value types shared by the style sheet: small sets over enumerations, the
// enumerations of text and paragraph properties, system colours, cursors, and the
// rectangle, border and background records of paragraph styles.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/Color.h"
#include "suite/model/QKUnits.h"

// A set over an enumeration whose ordinals are 0 ... N-1 (N <= 64); the bit of
// ordinal k has the value 1 << k, as the stored files number them.
template <typename E, int N>
class TQKSet {
  static_assert(N > 0 && N <= 64);

 public:
  static constexpr int kCount = N;
  static constexpr uint64_t Mask() { return N == 64 ? ~0ull : ((1ull << N) - 1); }

  constexpr TQKSet() = default;
  constexpr TQKSet(std::initializer_list<E> items) {
    for (E e : items) Include(e);
  }
  static constexpr TQKSet FromBits(uint64_t bits) {
    TQKSet s;
    s.bits_ = static_cast<TBits>(bits & Mask());
    return s;
  }
  static constexpr TQKSet All() { return FromBits(~0ull); }

  constexpr uint64_t Bits() const { return bits_; }
  constexpr bool Has(E e) const { return (bits_ & Bit(e)) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr TQKSet& Include(E e) {
    bits_ = static_cast<TBits>(bits_ | Bit(e));
    return *this;
  }
  constexpr TQKSet& Exclude(E e) {
    bits_ = static_cast<TBits>(bits_ & ~Bit(e));
    return *this;
  }
  constexpr void Set(E e, bool on) { on ? Include(e) : Exclude(e); }
  constexpr TQKSet operator~() const { return FromBits(~static_cast<uint64_t>(bits_)); }
  constexpr TQKSet operator|(TQKSet o) const { return FromBits(bits_ | o.bits_); }
  constexpr TQKSet operator&(TQKSet o) const { return FromBits(bits_ & o.bits_); }
  constexpr TQKSet operator-(TQKSet o) const { return FromBits(bits_ & ~static_cast<uint64_t>(o.bits_)); }
  friend constexpr bool operator==(TQKSet a, TQKSet b) = default;

 private:
  // The narrowest unsigned type holding N bits: sets live in every item and style.
  using TBits =
      std::conditional_t<(N <= 8), uint8_t,
                         std::conditional_t<(N <= 16), uint16_t, std::conditional_t<(N <= 32), uint32_t, uint64_t>>>;
  static constexpr uint64_t Bit(E e) {
    auto k = static_cast<int>(e);
    return (k >= 0 && k < N) ? (1ull << k) : 0;
  }
  TBits bits_ = 0;
};

// System colours: 0xFF000000 + the index of the colour.
inline constexpr TColor clScrollBar = static_cast<TColor>(0xFF000000u);
inline constexpr TColor clWindowText = static_cast<TColor>(0xFF000008u);  // -16777208
inline constexpr TColor clWindow = static_cast<TColor>(0xFF000005u);      // -16777211
inline constexpr TColor clHighlight = static_cast<TColor>(0xFF00000Du);   // -16777203
inline constexpr TColor clHighlightText = static_cast<TColor>(0xFF00000Eu);
inline constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000Fu);
inline constexpr TColor clBtnShadow = static_cast<TColor>(0xFF000010u);
inline constexpr TColor clLime = 0x00FF00;

using TCursor = int16_t;
inline constexpr TCursor crJump = 101;        // the hand cursor the style sheet registers
inline constexpr TCursor crLineSelect = 106;  // the line-selection cursor

enum TFontStyle : int32_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TQKSet<TFontStyle, 4>;

enum TQKFontStyle : int32_t { qkfsOverline, qkfsAllCaps, qkfsDoubleStrikeOut };
using TQKFontStyles = TQKSet<TQKFontStyle, 3>;

enum TQKTextOption : int32_t { qkteoHTMLCode, qkteoRTFCode, qkteoDocXCode, qkteoDocXInRunCode, qkteoHidden };
using TQKTextOptions = TQKSet<TQKTextOption, 5>;

enum TQKHoverEffect : int32_t { qkheUnderline };
using TQKHoverEffects = TQKSet<TQKHoverEffect, 1>;

enum TQKProtectOption : int32_t {
  qkprStyleProtect,
  qkprStyleSplitProtect,
  qkprModifyProtect,
  qkprDeleteProtect,
  qkprConcateProtect,
  qkprQKFInsertProtect,
  qkprDoNotAutoSwitch,
  qkprParaStartProtect,
  qkprSticking,
  qkprSticking2,
  qkprSticking3,
  qkprStickToTop,
  qkprStickToBottom,
};
using TQKProtectOptions = TQKSet<TQKProtectOption, 13>;

enum TQKParaOption : int32_t {
  qkpaoNoWrap,
  qkpaoReadOnly,
  qkpaoStyleProtect,
  qkpaoDoNotWantReturns,
  qkpaoKeepLinesTogether,
  qkpaoKeepWithNext,
  qkpaoWidowOrphanControl,
};
using TQKParaOptions = TQKSet<TQKParaOption, 7>;

enum TQKAlignment : int32_t { qkaLeft, qkaRight, qkaCenter, qkaJustify, qkaDistribute };
enum TQKLastLineAlignment : int32_t { qkllaDefault, qkllaLeft, qkllaRight, qkllaCenter, qkllaJustify };
enum TQKBiDiMode : int32_t { qkbdUnspecified, qkbdLeftToRight, qkbdRightToLeft };
enum TQKSubSuperScriptType : int32_t { qksssNormal, qksssSubscript, qksssSuperScript };
enum TQKUnderlineType : int32_t {
  qkutNormal,
  qkutThick,
  qkutDouble,
  qkutDotted,
  qkutThickDotted,
  qkutDashed,
  qkutThickDashed,
  qkutLongDashed,
  qkutThickLongDashed,
  qkutDashDotted,
  qkutThickDashDotted,
  qkutDashDotDotted,
  qkutThickDashDotDotted,
};
enum TQKLineSpacingType : int32_t { qklsPercent, qklsSpaceBetween, qklsLineHeightAtLeast, qklsLineHeightExact };
enum TQKBorderStyle : int32_t { qkbNone, qkbSingle, qkbDouble, qkbTriple, qkbThickInside, qkbThickOutside };
enum TQKTabAlign : int32_t { qktaLeft, qktaRight, qktaCenter };
enum TQKSeqType : int32_t { qkseqDecimal, qkseqLowerAlpha, qkseqUpperAlpha, qkseqLowerRoman, qkseqUpperRoman };
enum TQKLineWrapMode : int32_t { qkWrapAnywhere, qkWrapSimple, qkWrapNormal };
enum TQKTextEngine : int32_t { qkteWindows, qkteUniscribe };

// Converts one style length of a sheet to other units (the sheet still in its old units).
inline TQKStyleLength ConvertLength(const TQKStyleLengths& sheet, TQKStyleLength v, TQKStyleUnits newUnits) {
  return sheet.GetAsDifferentUnits(v, newUnits);
}

struct TQKRect {
  TQKStyleLength Left = 0, Top = 0, Right = 0, Bottom = 0;
  friend bool operator==(const TQKRect&, const TQKRect&) = default;
  void ConvertToDifferentUnits(const TQKStyleLengths& sheet, TQKStyleUnits newUnits);
};

struct TQKBooleanRect {
  bool Left = true, Top = true, Right = true, Bottom = true;
  friend bool operator==(const TQKBooleanRect&, const TQKBooleanRect&) = default;
};

struct TQKBorder {
  TColor Color = clWindowText;
  TQKBorderStyle Style = qkbNone;
  TQKStyleLength Width = 1;
  TQKStyleLength InternalWidth = 1;  // gap between the lines of a double or triple border
  TQKBooleanRect VisibleBorders;
  TQKRect BorderOffsets;  // distance between text and border
  friend bool operator==(const TQKBorder&, const TQKBorder&) = default;
  void ConvertToDifferentUnits(const TQKStyleLengths& sheet, TQKStyleUnits newUnits);
};

struct TQKBackgroundRect {
  TColor Color = clNone;
  TQKOpacity Opacity = 100000;
  TQKRect BorderOffsets;
  friend bool operator==(const TQKBackgroundRect&, const TQKBackgroundRect&) = default;
  // Semi-transparent when a colour is set and 1 <= opacity <= 99999.
  bool IsSemiTransparent() const { return Color != clNone && Opacity >= 1 && Opacity <= 99999; }
  void ConvertToDifferentUnits(const TQKStyleLengths& sheet, TQKStyleUnits newUnits);
};

// Case-insensitive comparison of face and style names (ASCII, Latin-1, Greek and
// Cyrillic capitals fold to small letters; the process locale is never consulted).
bool SameFaceName(std::u16string_view a, std::u16string_view b);
char16_t FoldFaceChar(char16_t c);
