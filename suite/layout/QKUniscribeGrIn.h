// The graphic interface for complex scripts: text that needs shaping (right-to-left and
// complex scripts, or any text on a canvas with right-to-left reading) is measured from
// the font service's HarfBuzz and ICU analysis; logical widths, clusters and caret
// positions come from it. Every other text, the empty string and any text whose
// analysis fails go to the simple-script interface, which measures it identically.
#pragma once

#include <memory>

#include "platform/Shaper.h"
#include "suite/layout/QKWinGrIn.h"

class TQKUniscribeGlyphDXData : public TCustomQKGlyphDXData {};

class TQKUniscribeGraphicInterface : public TQKWinGraphicInterface {
 public:
  using TQKWinGraphicInterface::TQKWinGraphicInterface;

  void TextOut(plat::TCanvas& canvas, int32_t x, int32_t y, std::u16string_view str, bool unicode,
               bool forMetafile) override;
  TSize TextSizeBasic(plat::TCanvas& canvas, std::u16string_view str, bool unicode, bool bidi) override;
  // Never gives coordinates: asking for them is a programming error (EQuilletError).
  bool GivesCharacterCoordinates() const override { return false; }
  void GetTextExtentExPoint(plat::TCanvas& canvas, std::u16string_view str, int32_t maxExtent, bool unicode, bool bidi,
                            bool ignoreSpecialChars, int32_t* coords, int32_t& fit, TSize& size) override;
  std::unique_ptr<TCustomQKGlyphDXData> GetGlyphDX(plat::TCanvas& canvas, std::u16string_view str, int32_t spaceCount,
                                                   int32_t extraSpaceWidth, bool unicode, bool bidi,
                                                   bool ignoreSpecialChars, bool needDX, bool needCoords,
                                                   int32_t leftNoExpIndex, int32_t rightNoExpIndex) override;
  void TextOutWithDX(plat::TCanvas& canvas, int32_t x, int32_t y, std::u16string_view str, bool unicode,
                     bool forMetafile, const TCustomQKGlyphDXData& data) override;
  int32_t GetExpandableCharCount(plat::TCanvas& canvas, std::u16string_view str, bool unicode, bool bidi,
                                 bool ignoreSpecialChars) override;
  void GetOutermostNonExpandableCharacters(plat::TCanvas& canvas, std::u16string_view str, bool unicode, bool bidi,
                                           bool ignoreSpecialChars, bool left, bool right, int32_t& leftIndex,
                                           int32_t& rightIndex) override;
  bool GetCaretPositions(plat::TCanvas& canvas, std::u16string_view str, int32_t spaceCount, int32_t extraSpaceWidth,
                         bool unicode, bool bidi, bool ignoreSpecialChars, int32_t* pcp, int32_t leftNoExpIndex,
                         int32_t rightNoExpIndex) override;
  bool DoesTextOutSupportSpacing(size_t length, bool bidi) override;
  bool PreferMaxFit(plat::TCanvas& canvas, bool bidi, bool useFormatCanvas, size_t length, int32_t estimFit) override;

 private:
  // The analysis of a string on a canvas: widths with the character extra, special
  // characters at their measured width, and the matching edges. Null when the text is
  // simple (measured by the base class) or the analysis fails.
  struct TAnalysis {
    std::shared_ptr<const plat::TShapedText> Shaped;
    std::vector<int32_t> Widths, Left, Right, Carets;
  };
  std::unique_ptr<TAnalysis> Analyse(plat::TCanvas& canvas, std::u16string_view str, bool unicode,
                                     bool ignoreSpecialChars);
};
