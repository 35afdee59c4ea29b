// Fonts and text records of a metafile as PDF text objects.
//
// A text record is placed at its reference point by the text alignment, sized from its
// logical font, and fitted to the width its advances record: by word spacing over its
// spaces (justification), by horizontal scaling (stretching) when the difference lies
// outside the kerning limits, or character by character (exact positioning). It may be
// clipped to its rectangle and painted on an opaque background; underline and
// strike-out are drawn as lines.
//
// 8-bit text records are converted from the code page of their font's character set
// (the document's code page for the default set).
#pragma once

#include <vector>

#include "pdf/PdfGdiContext.h"
#include "platform/EmfRecords.h"

class TPdfGdiText {
 public:
  explicit TPdfGdiText(TPdfGdiContext& ctx) : C(ctx) {}

  // The table entry of an EXTCREATEFONTINDIRECTW record: angle and metrics from the
  // font realised by the font service.
  TPdfGdiObject CreateFont(const TLogFont& lf);
  // One EXTTEXTOUTA or EXTTEXTOUTW record.
  void TextOut(uint32_t type, plat::TEmfText text);

 private:
  // How a record's text is fitted to the width its advances record.
  struct TFit {
    TPdfCanvasRenderMetaFileTextPositioning Mode;
    double WordSpace = 0, Scaling = 100, CharSpace = 0;
  };
  // The steps of TextOut: fitting (W, the natural width, grows by any even character
  // spacing found), the clip level and opaque background (true when a clip level was
  // opened), the text object.
  TFit FitToAdvances(const plat::TEmfText& t, TPdfCanvasRenderMetaFileTextPositioning mode, bool haveDx, bool bidi,
                     int64_t& W, int64_t D, double hs);
  bool ClipAndBackground(const plat::TEmfText& t, const TPoint& ref, double d, double absHeight);
  void ShowTextObject(const plat::TEmfText& t, const TFit& fit, const TPoint& ref, double ox, double oy, double size,
                      bool glyphIndex, bool rtlReading);
  void Lines(const TPoint& ref, double ox, double oy, double d, double size);
  void ShowGlyphs(std::u16string_view glyphs, double size);

  TPdfGdiContext& C;
  // The record's character widths (TextOut, for FitToAdvances) and FitToAdvances'
  // spacing; the buffers are kept for the next record.
  std::vector<double> FWidths, FExcess;
};

// The Unicode text of an 8-bit text record's bytes (widened one per character) in
// `codePage`, with the advances of a double-byte character's two bytes added together.
void PdfWidenAnsiText(plat::TEmfText& text, int codePage);
