// Drawing one text run in its text style: the background brush, the characters with
// one advance per character, and the hand-drawn underline and overline.
//
// The run's advances come from the formatted widths: the extra width a justified line
// gave the run (Width - SpaceAtLeft - TextWidth) is spread over its spaces (or, for
// distributed lines, over its characters). With preview correction the run is measured
// once more on the output canvas and fitted to its formatted width.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/QKGrIn.h"
#include "suite/layout/QKColorMode.h"
#include "suite/model/QKStyle.h"

struct TQKTextRun {
  std::u16string_view Text;
  int32_t StyleNo = 0;  // resolved text style
  int32_t SpaceAtLeft = 0;
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  int32_t TextWidth = 0;   // width before justification
  int32_t SpaceCount = 0;  // spaces that share the extra width; kQKDistributeSpacing
  int32_t LeftNoExpIndex = -1, RightNoExpIndex = -1;
  bool Unicode = true;
};

struct TQKTextRunFlags {
  bool PreviewCorrection = false;
  bool ForMetafile = true;
  TQKColorMode ColorMode = qkcmColor;
  TQKBiDiMode DefBiDiMode = qkbdUnspecified;
};

// Draws a run whose font and colours are already on the canvas (QKApplyStyle and the
// colour operations of QKFontInfoCache.h). Leaves the brush clear and the canvas font
// as it found it.
void QKDrawStyleText(TQKGraphicInterface& gi, plat::TCanvas& canvas, const TQKStyle& style, const TQKTextRun& run,
                     const TQKTextRunFlags& flags);

// Thickness and y of the underline of the canvas font for a cell at top of height
// `height`: from the font's outline metrics, else from the point size.
void QKUnderlineGeometry(TQKGraphicInterface& gi, plat::TCanvas& canvas, const TFontInfo& fi, int32_t top,
                         int32_t height, int32_t& thickness, int32_t& y);

// The characters a text draw item shows, made ready for output: for Unicode text of a
// non-symbol font, a soft hyphen that ends a wrapped line becomes "-", every
// non-breaking hyphen becomes "-", and every other soft hyphen is dropped.
std::u16string QKRunTextForOutput(std::u16string_view text, bool unicode, bool symbolFont, bool endsWrappedLine);
