/*
 * Holds a document's style sheet: its default text and paragraph styles, the tab stop lookup used
 * in layout, and conversion of every stored length to another unit. GetNextTab looks for the
 * position after x in three places: the paragraph's tab stops, then the indent acting as a tab,
 * then a grid of DefTabWidth. It does its sums in 64 bits and measures from the device's left
 * margin.
 */
#include "suite/model/QKStyle.h"

#include "platform/Numbers.h"

namespace {

// Floor division for a positive divisor: -52 / 48 gives -2, not -1.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  // Division truncates toward zero, so a negative quotient with a remainder is moved one step
  // down.
  if ((a % b != 0) && (a < 0)) --q;
  return q;
}

}  // namespace

TQKStyle::TQKStyle() {
  ResetParaStyles();
  ResetTextStyles();
}

// Returns the new style's index, for example 6 right after ResetTextStyles.
int TQKStyle::AddTextStyle() {
  TextStyles.Add();
  return TextStyles.Count() - 1;
}

void TQKStyle::ResetTextStyles() {
  struct Default {
    const char16_t* name;
    TFontStyle style;
    bool hasStyle;
    TColor color;
    bool jump;
  };
  // hasStyle is false for "Normal text", so its fsBold is never applied.
  static constexpr Default kDefaults[] = {
      {u"Normal text", fsBold, false, clWindowText, false}, {u"Heading", fsBold, true, clBlue, false},
      {u"Subheading", fsBold, true, clNavy, false},         {u"Keywords", fsItalic, true, clMaroon, false},
      {u"Jump 1", fsUnderline, true, clGreen, true},        {u"Jump 2", fsUnderline, true, clGreen, true},
  };
  TextStyles.Clear();
  for (const Default& d : kDefaults) {
    TFontInfo& f = TextStyles.Add();
    f.StyleName = d.name;
    if (d.hasStyle) f.Style.Include(d.style);
    f.Color = d.color;
    f.Jump = d.jump;
    // Only the jump styles get the sheet's JumpCursor.
    if (d.jump) f.JumpCursor = JumpCursor;
  }
}

// Paragraph style 0 keeps its default-constructed values and style 1 is "Centered".
void TQKStyle::ResetParaStyles() {
  ParaStyles.Clear();
  ParaStyles.Add();
  TParaInfo& centered = ParaStyles.Add();
  centered.StyleName = u"Centered";
  centered.Alignment = qkaCenter;
}

TQKNextTab TQKStyle::GetNextTab(int paraNo, int32_t x, int32_t rightIndent, int32_t leftIndent, TQKBiDiMode defBiDiMode,
                                const TQKScreenAndDevice* sad) const {
  const TParaInfo& para = ParaStyles.GetItem(paraNo);
  // An explicit defBiDiMode overrides the paragraph's own direction.
  TQKBiDiMode dir = defBiDiMode != qkbdUnspecified ? defBiDiMode : para.BiDiMode;
  bool rtl = dir == qkbdRightToLeft;
  int32_t margin = sad ? sad->LeftMargin : 0;
  // 64-bit arithmetic: positions near the 32-bit limits must not overflow.
  int64_t pos = static_cast<int64_t>(x) - margin;
  int64_t bound = leftIndent;
  if (rtl) {
    pos += static_cast<int64_t>(rightIndent) - leftIndent;
    bound = rightIndent;
  }
  TQKNextTab result;
  int64_t found = 0;
  bool haveResult = false;
  int64_t lastTab = 0;
  for (const TQKTabInfo& tab : para.Tabs.Items()) {
    int64_t p = GetAsDevicePixelsX(tab.Position, sad);
    lastTab = p;
    // The indent acts as a tab when it lies between pos and the next stop. Such a result keeps
    // TQKNextTab's default alignment and leader.
    if (pos < bound && bound < p) {
      found = bound;
      haveResult = true;
      break;
    }
    if (pos < p) {
      found = p;
      result.Align = tab.Align;
      result.Leader = tab.Leader;
      haveResult = true;
      break;
    }
  }
  if (!haveResult) {
    if (pos < bound && (para.Tabs.Empty() || lastTab < bound)) {
      found = bound;
    } else {
      int64_t w = GetAsDevicePixelsX(DefTabWidth, sad);
      if (w < 1) w = 1;
      // Moves to the next grid multiple strictly past pos. Example with w 48: pos 96 gives 144,
      // and pos -52 gives 48 × FloorDiv(-4, 48) = -48.
      found = w * FloorDiv(pos + w, w);
    }
  }
  found += margin;
  if (rtl) found += static_cast<int64_t>(leftIndent) - rightIndent;
  result.Position = plat::SaturateToInt32(found);
  return result;
}

void TQKStyle::ConvertToDifferentUnits(TQKStyleUnits newUnits) {
  // Also keeps a repeated call from converting values a second time.
  if (newUnits == Units) return;
  // Every value is converted while Units still names the old unit.
  DefTabWidth = GetAsDifferentUnits(DefTabWidth, newUnits);
  TextStyles.ConvertToDifferentUnits(*this, newUnits);
  ParaStyles.ConvertToDifferentUnits(*this, newUnits);
  ListStyles.ConvertToDifferentUnits(*this, newUnits);
  StyleTemplates.ConvertToDifferentUnits(*this, newUnits);
  Units = newUnits;
}
