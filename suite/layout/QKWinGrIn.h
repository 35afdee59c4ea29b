// The graphic interface for simple scripts: measuring with the font service's cached
// per-character advances (no kerning, no ligatures) and text output as one text record
// per run.
//
// Right-to-left text (BiDi) is placed in the visual order of the bidi algorithm with the
// same advances; logical advances and caret positions come out in logical order.
#pragma once

#include <memory>

#include "platform/FontInstance.h"
#include "platform/FontService.h"
#include "platform/QKGrIn.h"

class TQKWinGlyphDXData : public TCustomQKGlyphDXData {};

class TQKWinGraphicInterface : public TQKGraphicInterface {
 public:
  explicit TQKWinGraphicInterface(plat::TFontService& service = plat::TFontService::Default());

  void TextOut(plat::TCanvas& canvas, int32_t x, int32_t y, std::u16string_view str, bool unicode,
               bool forMetafile) override;
  TSize TextSizeBasic(plat::TCanvas& canvas, std::u16string_view str, bool unicode, bool bidi) override;
  bool GetOutlineTextMetrics(plat::TCanvas& canvas, TOutlineTextMetric& metrics) override;
  bool GetTextMetrics(plat::TCanvas& canvas, TTextMetric& metrics) override;
  bool FontHasLigationGlyphs(plat::TCanvas& canvas) override;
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

 protected:
  // Advances of each code unit with the canvas's character extra (at character starts
  // for Unicode text). Special characters keep their measured width.
  virtual void CharAdvances(plat::TCanvas& canvas, std::u16string_view str, bool unicode, int32_t* dx);
  // The realised font of the canvas (null only without any installed font).
  std::shared_ptr<const plat::TFontInstance> FontOf(plat::TCanvas& canvas);
  // Advances for placement: special characters at 0 unless ignored.
  void PlacementAdvances(plat::TCanvas& canvas, std::u16string_view str, bool unicode, bool ignoreSpecialChars,
                         int32_t* dx);
  // Places characters with advances `dx`: left and right edges (required) and caret
  // positions (pcp[0..size], optional) in logical order, laid out left to right in
  // logical order, or, for BiDi text, in the visual order of the bidi algorithm (then
  // `order`, when given, receives the logical-to-visual map). A caret position is the
  // leading edge of its character (the right edge for right-to-left characters); the
  // last is the trailing edge of the last character.
  static void PlaceAdvances(std::u16string_view str, const int32_t* dx, bool bidi, bool rtlBase, int32_t* pxl,
                            int32_t* pxr, int32_t* pcp, std::vector<int32_t>* order);

 private:
  plat::TFontService& FService;
  TLogFont FLastFont;
  std::shared_ptr<const plat::TFontInstance> FLastInstance;
};
