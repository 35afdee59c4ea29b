// A graphic interface with fixed metrics for testing layout without fonts: every
// character is 10 pixels wide, a line is 20 pixels high (ascent 16, descent 4), and
// soft hyphens, combining marks, low surrogates and invisible format characters are 0
// wide. The character extra of the canvas applies as in the real interfaces.
//
// TQKFakeCanvas is a canvas with the text state only; it keeps every text record it
// receives, so that tests can check what drawing wrote.
#pragma once

#include <string>
#include <vector>

#include "suite/layout/QKWinGrIn.h"

class TQKFakeCanvas : public TQKGrInCanvas {
 public:
  struct TTextRecord {
    int32_t X = 0, Y = 0;
    uint32_t Options = 0;
    std::u16string Text;
    std::vector<int32_t> DX;
    int32_t CharExtra = 0;  // the canvas's character extra when the record was written
  };

  const TLogFont& Font() const override { return FFont; }
  void SetFont(const TLogFont& font) override { FFont = font; }
  int32_t TextCharacterExtra() const override { return FCharExtra; }
  void SetTextCharacterExtra(int32_t extra) override { FCharExtra = extra; }
  uint32_t TextAlign() const override { return FAlign; }
  void SetTextAlign(uint32_t flags) override { FAlign = flags; }
  void ExtTextOutW(int32_t x, int32_t y, uint32_t options, const TRect* rect, std::u16string_view text,
                   std::span<const int32_t> dx) override;

  const std::vector<TTextRecord>& Records() const { return FRecords; }

 private:
  TLogFont FFont;
  int32_t FCharExtra = 0;
  uint32_t FAlign = 0;
  std::vector<TTextRecord> FRecords;
};

class TQKFakeGraphicInterface : public TQKWinGraphicInterface {
 public:
  static constexpr int32_t kCharWidth = 10;
  static constexpr int32_t kLineHeight = 20;
  static constexpr int32_t kAscent = 16;

  bool GetTextMetrics(TQKGrInCanvas& canvas, TTextMetric& metrics) override;
  bool GetOutlineTextMetrics(TQKGrInCanvas& canvas, TOutlineTextMetric& metrics) override;
  bool FontHasLigationGlyphs(TQKGrInCanvas&) override { return false; }

 protected:
  void CharAdvances(TQKGrInCanvas& canvas, std::u16string_view str, bool unicode, int32_t* dx) override;
};
