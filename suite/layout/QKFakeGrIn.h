// A graphic interface with fixed metrics for testing layout without fonts: every
// character is 10 pixels wide, a line is 20 pixels high (ascent 16, descent 4), and
// soft hyphens, combining marks, low surrogates and invisible format characters are 0
// wide. The character extra of the canvas applies as in the real interfaces.
//
// TQKFakeCanvas is a measuring canvas that keeps every text call it receives, so that
// tests can check what drawing wrote.
#pragma once

#include <string>
#include <vector>

#include "suite/layout/QKWinGrIn.h"

class TQKFakeCanvas : public plat::TCanvas {
 public:
  struct TTextRecord {
    int32_t X = 0, Y = 0;
    uint32_t Options = 0;
    std::u16string Text;
    std::vector<int32_t> DX;  // empty when the call gave no advances
    int32_t CharExtra = 0;    // the canvas's character extra when the record was written
  };

  void ExtTextOut(TPoint p, uint32_t options, const TRect* rect, std::u16string_view text, const int32_t* dx) override;

  const std::vector<TTextRecord>& Records() const { return FRecords; }

 private:
  std::vector<TTextRecord> FRecords;
};

class TQKFakeGraphicInterface : public TQKWinGraphicInterface {
 public:
  static constexpr int32_t kCharWidth = 10;
  static constexpr int32_t kLineHeight = 20;
  static constexpr int32_t kAscent = 16;

  bool GetTextMetrics(plat::TCanvas& canvas, TTextMetric& metrics) override;
  bool GetOutlineTextMetrics(plat::TCanvas& canvas, TOutlineTextMetric& metrics) override;
  bool FontHasLigationGlyphs(plat::TCanvas&) override { return false; }

 protected:
  void CharAdvances(plat::TCanvas& canvas, std::u16string_view str, bool unicode, int32_t* dx) override;
};
