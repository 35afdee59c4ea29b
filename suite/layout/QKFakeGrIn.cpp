#include "suite/layout/QKFakeGrIn.h"

#include "platform/Shaper.h"

void TQKFakeCanvas::ExtTextOutW(int32_t x, int32_t y, uint32_t options, const TRect*, std::u16string_view text,
                                std::span<const int32_t> dx) {
  FRecords.push_back(TTextRecord{x, y, options, std::u16string(text), std::vector<int32_t>(dx.begin(), dx.end()),
                                 FCharExtra});
}

bool TQKFakeGraphicInterface::GetTextMetrics(TQKGrInCanvas&, TTextMetric& tm) {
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

bool TQKFakeGraphicInterface::GetOutlineTextMetrics(TQKGrInCanvas& canvas, TOutlineTextMetric& otm) {
  otm = TOutlineTextMetric{};
  GetTextMetrics(canvas, otm.otmTextMetrics);
  otm.otmEMSquare = 16;
  otm.otmAscent = kAscent;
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

void TQKFakeGraphicInterface::CharAdvances(TQKGrInCanvas& canvas, std::u16string_view str, bool unicode,
                                           int32_t* dx) {
  int32_t e = canvas.TextCharacterExtra();
  for (size_t i = 0; i < str.size(); ++i) {
    char16_t c = str[i];
    bool zero = c == kSoftHyphen || (c >= 0x200B && c <= 0x200F) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF ||
                (unicode && !plat::IsClusterStart(str, i)) || (!unicode && c >= 0x0300 && c <= 0x036F);
    dx[i] = zero ? 0 : kCharWidth;
    if (e != 0 && IsCharStart(str, i, unicode)) dx[i] = WidthWithExtra(dx[i], e);
  }
}
