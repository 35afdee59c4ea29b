/*
 * Computes the padding of a floating box from its border and background, and exposes the box and
 * position fields as numbered integer properties. The four padding getters share one helper that
 * converts a side's offsets and border widths to device pixels, so GetInternalRect and the
 * header's min-size helpers use the same sums. Ids 600–622 belong to the box and 500–509 to the
 * position. Enum setters reject values past the last enumerator and store every other value
 * unchecked. Unit conversion rewrites only the lengths stored as absolute values and leaves
 * percentages alone.
 */
#include "suite/model/QKSidenoteBox.h"

#include <algorithm>
#include <climits>

// Example with w 2 and i 1: double gives 5, triple 8, thick 7. Working in 64 bits keeps 3w + 2i
// from overflowing before the clamp. A style outside the cases leaves 0.
int32_t QKBorderTotalWidth(TQKBorderStyle style, int32_t w, int32_t i) {
  int64_t t = 0;
  switch (style) {
    case qkbNone:
      t = 0;
      break;
    case qkbSingle:
      t = w;
      break;
    case qkbDouble:
      t = 2 * int64_t{w} + i;
      break;
    case qkbTriple:
      t = 3 * int64_t{w} + 2 * int64_t{i};
      break;
    case qkbThickInside:
    case qkbThickOutside:
      t = 3 * int64_t{w} + i;
      break;
  }
  return static_cast<int32_t>(std::clamp<int64_t>(t, INT32_MIN, INT32_MAX));
}

namespace {

// Example, with lengths converting one to one: the defaults of offsets 10 and single border width
// 1 give a left padding of max(10, 10 + 1) = 11.
int32_t Side(const TQKBoxProperties& b, const TQKStyleLengths& sheet, const TQKScreenAndDevice* sad, bool horz,
             TQKStyleLength bgOffset, TQKStyleLength borderOffset) {
  auto conv = [&](TQKStyleLength v) {
    return horz ? sheet.GetAsDevicePixelsX(v, sad) : sheet.GetAsDevicePixelsY(v, sad);
  };
  int64_t bg = std::max(0, conv(bgOffset));
  int64_t bo = std::max(0, conv(borderOffset));
  // The border width is added whether or not that side's border is visible.
  int64_t w = QKBorderTotalWidth(b.Border.Style, conv(b.Border.Width), conv(b.Border.InternalWidth));
  return static_cast<int32_t>(std::clamp<int64_t>(std::max(bg, bo + w), 0, INT32_MAX));
}

}  // namespace

int32_t TQKBoxProperties::GetTotalLeftPadding(const TQKStyleLengths& s, const TQKScreenAndDevice* sad) const {
  return Side(*this, s, sad, true, Background.BorderOffsets.Left, Border.BorderOffsets.Left);
}
int32_t TQKBoxProperties::GetTotalTopPadding(const TQKStyleLengths& s, const TQKScreenAndDevice* sad) const {
  return Side(*this, s, sad, false, Background.BorderOffsets.Top, Border.BorderOffsets.Top);
}
int32_t TQKBoxProperties::GetTotalRightPadding(const TQKStyleLengths& s, const TQKScreenAndDevice* sad) const {
  return Side(*this, s, sad, true, Background.BorderOffsets.Right, Border.BorderOffsets.Right);
}
int32_t TQKBoxProperties::GetTotalBottomPadding(const TQKStyleLengths& s, const TQKScreenAndDevice* sad) const {
  return Side(*this, s, sad, false, Background.BorderOffsets.Bottom, Border.BorderOffsets.Bottom);
}

// Uses no device, so the padding is in screen pixels. When outer is smaller than GetMinWidth or
// GetMinHeight, the result is inverted.
TRect TQKBoxProperties::GetInternalRect(const TRect& outer, const TQKStyleLengths& sheet) const {
  TRect r = outer;
  r.Left += GetTotalLeftPadding(sheet);
  r.Top += GetTotalTopPadding(sheet);
  r.Right -= GetTotalRightPadding(sheet);
  r.Bottom -= GetTotalBottomPadding(sheet);
  return r;
}

// Width and Height hold percentages for relative types, so they are converted only when absolute.
void TQKBoxProperties::ConvertToDifferentUnits(const TQKStyleLengths& sheet, TQKStyleUnits newUnits) {
  Border.ConvertToDifferentUnits(sheet, newUnits);
  Background.ConvertToDifferentUnits(sheet, newUnits);
  if (WidthType == qkbwtAbsolute) Width = ConvertLength(sheet, Width, newUnits);
  if (HeightType == qkbhtAbsolute) Height = ConvertLength(sheet, Height, newUnits);
}

namespace {

// Example: HeightType accepts 0 to 5 (up to qkbhtAuto). A value of 6 or -1 returns false and
// leaves the field as it was.
template <class E>
bool SetEnum(E& field, int32_t value, int32_t last) {
  if (value < 0 || value > last) return false;
  field = static_cast<E>(value);
  return true;
}

}  // namespace

bool TQKBoxProperties::GetProperty(int32_t id, int32_t& v) const {
  switch (id) {
    case 600:
      v = Width;
      return true;
    case 601:
      v = Height;
      return true;
    case 602:
      v = WidthType;
      return true;
    case 603:
      v = HeightType;
      return true;
    case 604:
      v = static_cast<int32_t>(Border.Color);
      return true;
    case 605:
      v = Border.Width;
      return true;
    case 606:
      v = Border.InternalWidth;
      return true;
    case 607:
      v = Border.Style;
      return true;
    case 608:
      v = Border.VisibleBorders.Left;
      return true;
    case 609:
      v = Border.VisibleBorders.Top;
      return true;
    case 610:
      v = Border.VisibleBorders.Right;
      return true;
    case 611:
      v = Border.VisibleBorders.Bottom;
      return true;
    case 612:
      v = Border.BorderOffsets.Left;
      return true;
    case 613:
      v = Border.BorderOffsets.Top;
      return true;
    case 614:
      v = Border.BorderOffsets.Right;
      return true;
    case 615:
      v = Border.BorderOffsets.Bottom;
      return true;
    case 616:
      v = static_cast<int32_t>(Background.Color);
      return true;
    case 617:
      v = Background.BorderOffsets.Left;
      return true;
    case 618:
      v = Background.BorderOffsets.Top;
      return true;
    case 619:
      v = Background.BorderOffsets.Right;
      return true;
    case 620:
      v = Background.BorderOffsets.Bottom;
      return true;
    case 621:
      v = VAlign;
      return true;
    case 622:
      v = Background.Opacity;
      return true;
    default:
      return false;
  }
}

// Lengths, colours and opacity are stored without any range check. A visible-border flag is true
// for any nonzero value.
bool TQKBoxProperties::SetProperty(int32_t id, int32_t v) {
  switch (id) {
    case 600:
      Width = v;
      return true;
    case 601:
      Height = v;
      return true;
    case 602:
      return SetEnum(WidthType, v, qkbwtRelOuterMargin);
    case 603:
      return SetEnum(HeightType, v, qkbhtAuto);
    case 604:
      Border.Color = static_cast<TColor>(v);
      return true;
    case 605:
      Border.Width = v;
      return true;
    case 606:
      Border.InternalWidth = v;
      return true;
    case 607:
      return SetEnum(Border.Style, v, qkbThickOutside);
    case 608:
      Border.VisibleBorders.Left = v != 0;
      return true;
    case 609:
      Border.VisibleBorders.Top = v != 0;
      return true;
    case 610:
      Border.VisibleBorders.Right = v != 0;
      return true;
    case 611:
      Border.VisibleBorders.Bottom = v != 0;
      return true;
    case 612:
      Border.BorderOffsets.Left = v;
      return true;
    case 613:
      Border.BorderOffsets.Top = v;
      return true;
    case 614:
      Border.BorderOffsets.Right = v;
      return true;
    case 615:
      Border.BorderOffsets.Bottom = v;
      return true;
    case 616:
      Background.Color = static_cast<TColor>(v);
      return true;
    case 617:
      Background.BorderOffsets.Left = v;
      return true;
    case 618:
      Background.BorderOffsets.Top = v;
      return true;
    case 619:
      Background.BorderOffsets.Right = v;
      return true;
    case 620:
      Background.BorderOffsets.Bottom = v;
      return true;
    case 621:
      return SetEnum(VAlign, v, tlBottom);
    case 622:
      Background.Opacity = v;
      return true;
    default:
      return false;
  }
}

// Offsets of alignment and percentage positions are not lengths, so they are left unchanged.
void TQKBoxPosition::ConvertToDifferentUnits(const TQKStyleLengths& sheet, TQKStyleUnits newUnits) {
  if (HorizontalPositionKind == qkfpkAbsPosition) HorizontalOffset = ConvertLength(sheet, HorizontalOffset, newUnits);
  if (VerticalPositionKind == qkfpkAbsPosition) VerticalOffset = ConvertLength(sheet, VerticalOffset, newUnits);
}

bool TQKBoxPosition::GetProperty(int32_t id, int32_t& v) const {
  switch (id) {
    case 500:
      v = HorizontalAnchor;
      return true;
    case 501:
      v = HorizontalPositionKind;
      return true;
    case 502:
      v = HorizontalOffset;
      return true;
    case 503:
      v = HorizontalAlignment;
      return true;
    case 504:
      v = VerticalAnchor;
      return true;
    case 505:
      v = VerticalPositionKind;
      return true;
    case 506:
      v = VerticalOffset;
      return true;
    case 507:
      v = VerticalAlignment;
      return true;
    case 508:
      v = RelativeToCell ? 1 : 0;
      return true;
    case 509:
      v = PositionInText;
      return true;
    default:
      return false;
  }
}

// Offsets are stored as given. Every enum field is checked against its last enumerator.
bool TQKBoxPosition::SetProperty(int32_t id, int32_t v) {
  switch (id) {
    case 500:
      return SetEnum(HorizontalAnchor, v, qkhanOuterMargin);
    case 501:
      return SetEnum(HorizontalPositionKind, v, qkfpkPercentPosition);
    case 502:
      HorizontalOffset = v;
      return true;
    case 503:
      return SetEnum(HorizontalAlignment, v, qkfphalRight);
    case 504:
      return SetEnum(VerticalAnchor, v, qkvanBottomMargin);
    case 505:
      return SetEnum(VerticalPositionKind, v, qkfpkPercentPosition);
    case 506:
      VerticalOffset = v;
      return true;
    case 507:
      return SetEnum(VerticalAlignment, v, qkfpvalBottom);
    case 508:
      RelativeToCell = v != 0;
      return true;
    case 509:
      return SetEnum(PositionInText, v, qkpitBelowText);
    default:
      return false;
  }
}
