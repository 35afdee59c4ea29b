// Colour modes: how document colours are mapped for output, and the colour operations
// of text styles.
#include <gtest/gtest.h>

#include "suite/layout/QKFontInfoCache.h"

namespace {

TEST(ColorModes, OtherColours) {
  struct Case {
    TColor In;
    TQKColorMode Mode;
    TColor Out;
  } cases[] = {
      {0x123456, qkcmColor, 0x123456},
      {clWindowText, qkcmColor, clWindowText},
      {clWindowText, qkcmPrinterColor, 0x000000},
      {clBtnFace, qkcmPrinterColor, 0xC0C0C0},
      {clBtnShadow, qkcmPrinterColor, 0x808080},
      {clWindow, qkcmPrinterColor, 0xFFFFFF},
      {0x123456, qkcmPrinterColor, 0x123456},
      // Grey: 0.3 R + 0.59 G + 0.11 B of the printer colour.
      {0x0000FF, qkcmGrayScale, 0x4C4C4C},
      {clBtnFace, qkcmGrayScale, 0xC0C0C0},
      {clWindow, qkcmBlackAndWhite, clWhite},
      {0xFEFFFF, qkcmBlackAndWhite, clBlack},
      {0x00FF00, qkcmBlackOnWhite, clBlack},
      {clNone, qkcmGrayScale, clNone},
      {clNone, qkcmBlackAndWhite, clNone},
  };
  for (const Case& c : cases) EXPECT_EQ(QKMapColor(c.In, c.Mode), c.Out) << std::hex << c.In << " mode " << c.Mode;
  EXPECT_EQ(QKMapPageColor(0x00FFFF, qkcmBlackAndWhite), clWhite);
  EXPECT_EQ(QKMapPageColor(clNone, qkcmBlackOnWhite), clNone);
}

TEST(ColorModes, BlackAndWhiteTextDecidesByGreyLevels) {
  // Black on a dark background: black text on white.
  TQKTextColors a = QKMapTextColors(clBlack, 0x400000, qkcmBlackAndWhite);
  EXPECT_EQ(a.Text, clBlack);
  EXPECT_EQ(a.Back, clWhite);
  // White on a dark background: white text on black.
  TQKTextColors b = QKMapTextColors(clWhite, 0x400000, qkcmBlackAndWhite);
  EXPECT_EQ(b.Text, clWhite);
  EXPECT_EQ(b.Back, clBlack);
  // Without a background: black unless it prints white.
  EXPECT_EQ(QKMapTextColors(0x0000FF, clNone, qkcmBlackAndWhite).Text, clBlack);
  EXPECT_EQ(QKMapTextColors(clWindow, clNone, qkcmBlackAndWhite).Text, clWhite);
  // Black on white drops the background.
  TQKTextColors c = QKMapTextColors(0x0000FF, 0x00FF00, qkcmBlackOnWhite);
  EXPECT_EQ(c.Text, clBlack);
  EXPECT_EQ(c.Back, clNone);
}

TEST(ColorModes, OpacityToAlpha) {
  EXPECT_EQ(QKOpacityToAlpha(-5), 0);
  EXPECT_EQ(QKOpacityToAlpha(0), 0);
  EXPECT_EQ(QKOpacityToAlpha(50000), 128);  // 127.5 rounds to even
  EXPECT_EQ(QKOpacityToAlpha(100000), 255);
  EXPECT_EQ(QKOpacityToAlpha(250000), 255);
}

TEST(ApplyStyleColor, SetsTextColourAndBrush) {
  TQKStyle style;
  TFontInfo& fi = style.TextStyles.GetItem(0);
  fi.Color = 0x0000FF;
  fi.BackColor = 0x00FF00;
  plat::TCanvas canvas;
  QKApplyStyleColor(canvas, style, 0, qkcmColor);
  EXPECT_EQ(canvas.State().TextColor, 0x0000FFu);
  EXPECT_EQ(canvas.Brush().Color, 0x00FF00);
  EXPECT_EQ(canvas.Brush().Style, plat::TBrushStyle::bsSolid);
  QKApplyStyleBackColor(canvas, style, 0, qkcmBlackOnWhite);
  EXPECT_EQ(canvas.Brush().Style, plat::TBrushStyle::bsClear);
  fi.BackColor = clNone;
  QKApplyStyleColor(canvas, style, 0, qkcmGrayScale);
  EXPECT_EQ(canvas.State().TextColor, 0x4C4C4Cu);
  EXPECT_EQ(canvas.Brush().Style, plat::TBrushStyle::bsClear);
}

}  // namespace
