// The floating box of sidenotes and text boxes: size, border, background and padding
// (TQKBoxProperties) and the position relative to the page (TQKBoxPosition).
#pragma once

#include <cstdint>

#include "suite/model/QKStyleTypes.h"
#include "suite/model/QKUnits.h"

enum TQKBoxWidthType : int32_t {
  qkbwtAbsolute,
  qkbwtRelPage,
  qkbwtRelMainTextArea,
  qkbwtRelLeftMargin,
  qkbwtRelRightMargin,
  qkbwtRelInnerMargin,
  qkbwtRelOuterMargin,
};
enum TQKBoxHeightType : int32_t {
  qkbhtAbsolute,
  qkbhtRelPage,
  qkbhtRelMainTextArea,
  qkbhtRelTopMargin,
  qkbhtRelBottomMargin,
  qkbhtAuto,
};
enum TTextLayout : int32_t { tlTop, tlCenter, tlBottom };
enum TQKHorizontalAnchor : int32_t {
  qkhanCharacter,
  qkhanPage,
  qkhanMainTextArea,
  qkhanLeftMargin,
  qkhanRightMargin,
  qkhanInnerMargin,
  qkhanOuterMargin,
};
enum TQKVerticalAnchor : int32_t {
  qkvanLine,
  qkvanParagraph,
  qkvanPage,
  qkvanMainTextArea,
  qkvanTopMargin,
  qkvanBottomMargin,
};
enum TQKFloatPositionKind : int32_t { qkfpkAlignment, qkfpkAbsPosition, qkfpkPercentPosition };
enum TQKFloatHorizontalAlignment : int32_t { qkfphalLeft, qkfphalCenter, qkfphalRight };
enum TQKFloatVerticalAlignment : int32_t { qkfpvalTop, qkfpvalCenter, qkfpvalBottom };
enum TQKFloatPositionInText : int32_t { qkpitAboveText, qkpitBelowText };

// Padding defaults of a box (also the border's offsets).
inline constexpr TQKRect kQKBoxPaddingRect{10, 5, 10, 5};

struct TQKBoxProperties {
  TQKBorder Border{clWindowText, qkbSingle, 1, 1, {}, kQKBoxPaddingRect};
  TQKBackgroundRect Background{clWindow, 100000, kQKBoxPaddingRect};
  TQKStyleLength Width = 100;   // a length when WidthType is absolute, else a percentage
  TQKStyleLength Height = 100;  // likewise for HeightType
  TQKBoxWidthType WidthType = qkbwtAbsolute;
  TQKBoxHeightType HeightType = qkbhtAuto;
  TTextLayout VAlign = tlTop;
  friend bool operator==(const TQKBoxProperties&, const TQKBoxProperties&) = default;

  // Padding of each side in device pixels of `sad` (screen pixels without):
  // max(background offset, border offset + border width), offsets raised to 0.
  int32_t GetTotalLeftPadding(const TQKStyleLengths& sheet, const TQKScreenAndDevice* sad = nullptr) const;
  int32_t GetTotalTopPadding(const TQKStyleLengths& sheet, const TQKScreenAndDevice* sad = nullptr) const;
  int32_t GetTotalRightPadding(const TQKStyleLengths& sheet, const TQKScreenAndDevice* sad = nullptr) const;
  int32_t GetTotalBottomPadding(const TQKStyleLengths& sheet, const TQKScreenAndDevice* sad = nullptr) const;
  int32_t GetMinWidth(const TQKStyleLengths& sheet) const {
    return GetTotalLeftPadding(sheet) + GetTotalRightPadding(sheet);
  }
  int32_t GetMinHeight(const TQKStyleLengths& sheet) const {
    return GetTotalTopPadding(sheet) + GetTotalBottomPadding(sheet);
  }
  TRect GetInternalRect(const TRect& outer, const TQKStyleLengths& sheet) const;
  void ConvertToDifferentUnits(const TQKStyleLengths& sheet, TQKStyleUnits newUnits);
  // Properties 600 ... 622 by number; false for another number or a value out of range.
  bool GetProperty(int32_t id, int32_t& value) const;
  bool SetProperty(int32_t id, int32_t value);
};

struct TQKBoxPosition {
  TQKHorizontalAnchor HorizontalAnchor = qkhanCharacter;
  TQKFloatPositionKind HorizontalPositionKind = qkfpkAbsPosition;
  int32_t HorizontalOffset = 0;  // a length for qkfpkAbsPosition, else a percentage
  TQKFloatHorizontalAlignment HorizontalAlignment = qkfphalLeft;
  TQKVerticalAnchor VerticalAnchor = qkvanLine;
  TQKFloatPositionKind VerticalPositionKind = qkfpkAbsPosition;
  int32_t VerticalOffset = 0;
  TQKFloatVerticalAlignment VerticalAlignment = qkfpvalTop;
  TQKFloatPositionInText PositionInText = qkpitAboveText;
  bool RelativeToCell = true;
  friend bool operator==(const TQKBoxPosition&, const TQKBoxPosition&) = default;

  void ConvertToDifferentUnits(const TQKStyleLengths& sheet, TQKStyleUnits newUnits);
  // Properties 500 ... 509 by number.
  bool GetProperty(int32_t id, int32_t& value) const;
  bool SetProperty(int32_t id, int32_t value);
};

// The total width of a border: none 0, single w, double 2w + i, triple 3w + 2i,
// thick inside and outside 3w + i (64-bit sums saturated to 32 bits).
int32_t QKBorderTotalWidth(TQKBorderStyle style, int32_t w, int32_t i);
