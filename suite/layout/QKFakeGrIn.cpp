/*
 * Wraps the platform canvas and graphic interface so layout can be tested without fonts.
 * TQKFakeCanvas draws each ExtTextOut call through its base canvas, then keeps a copy of it in
 * FRecords. TQKFakeGraphicInterface answers metric queries with the constants in its header. It
 * computes each character's advance from the code unit alone, plus the canvas's character extra.
 */
#include "suite/layout/QKFakeGrIn.h"

#include "platform/Shaper.h"

void TQKFakeCanvas::ExtTextOut(TPoint p, uint32_t options, const TRect* rect, std::u16string_view text,
                               const int32_t* dx) {
  plat::TCanvas::ExtTextOut(p, options, rect, text, dx);
  // The record copies the text. It copies exactly text.size() advances when dx is given. CharExtra
  // is read after the base call has drawn.
  FRecords.push_back(TTextRecord{p.X, p.Y, options, std::u16string(text),
                                 dx ? std::vector<int32_t>(dx, dx + text.size()) : std::vector<int32_t>(),
                                 State().CharExtra});
}

bool TQKFakeGraphicInterface::GetTextMetrics(plat::TCanvas&, TTextMetric& tm) {
  tm = TTextMetric{};
  tm.tmHeight = kLineHeight;
  tm.tmAscent = kAscent;
  tm.tmDescent = kLineHeight - kAscent;
  tm.tmInternalLeading = 4;
  tm.tmAveCharWidth = kCharWidth;
  tm.tmMaxCharWidth = kCharWidth;
  tm.tmPitchAndFamily = plat::TMPF_TRUETYPE | plat::TMPF_VECTOR;  // fixed pitch
  return true;
}

bool TQKFakeGraphicInterface::GetOutlineTextMetrics(plat::TCanvas& canvas, TOutlineTextMetric& otm) {
  otm = TOutlineTextMetric{};
  GetTextMetrics(canvas, otm.otmTextMetrics);
  otm.otmEMSquare = 16;
  otm.otmAscent = kAscent;
  // Outline metrics give the descent as a negative value: -(20 - 16) = -4.
  otm.otmDescent = -(kLineHeight - kAscent);
  otm.otmsUnderscoreSize = 1;
  otm.otmsUnderscorePosition = -2;
  otm.otmsStrikeoutSize = 1;
  otm.otmsStrikeoutPosition = 5;
  otm.otmptSubscriptSize = TPoint{7, 7};
  otm.otmptSuperscriptSize = TPoint{7, 7};
  otm.otmptSubscriptOffset = TPoint{0, 2};
  otm.otmptSuperscriptOffset = TPoint{0, 7};
  return true;
}

void TQKFakeGraphicInterface::CharAdvances(plat::TCanvas& canvas, std::u16string_view str, bool unicode, int32_t* dx) {
  int32_t e = canvas.State().CharExtra;
  for (size_t i = 0; i < str.size(); ++i) {
    char16_t c = str[i];
    // In Unicode text, any code unit that does not start a cluster is 0 wide, for example a
    // combining mark after its base letter. In 8-bit text only the combining range 0x0300-0x036F
    // is.
    bool zero = c == kSoftHyphen || (c >= 0x200B && c <= 0x200F) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF ||
                (unicode && !plat::IsClusterStart(str, i)) || (!unicode && c >= 0x0300 && c <= 0x036F);
    dx[i] = zero ? 0 : kCharWidth;
    // The extra goes only to positions that IsCharStart accepts, so the units inside a character
    // get none.
    if (e != 0 && IsCharStart(str, i, unicode)) dx[i] = WidthWithExtra(dx[i], e);
  }
}
