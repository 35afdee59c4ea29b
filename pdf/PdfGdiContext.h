// What every part of the metafile translation shares while one metafile is replayed
// onto a page: the page canvas, the coordinate mapping, the device-context states and
// the object table, and the operators that depend on them — pens and brushes written
// only when they change, fills, and the clip rules.
//
// Colour, dash and width caches live in the canvas's graphics cache, which follows the
// content stream's q/Q pairs; the clip "q" levels are counted per device-context state
// so that RESTOREDC ends the clips its state did not have and q/Q stay balanced.
#pragma once

#include "pdf/PdfCanvas.h"
#include "pdf/PdfGdiMapping.h"
#include "pdf/PdfGdiState.h"

namespace plat {
class TFontService;
}

enum TPdfCanvasRenderMetaFileTextPositioning {
  tpKerningFromAveragePosition = 0,   // stretch text horizontally to its recorded width
  tpSetTextJustification = 1,         // spread the difference over the spaces
  tpExactTextCharacterPositining = 2  // place every character at its recorded offset
};

enum TPdfCanvasRenderMetaFileTextClipping {
  tcClipReference = 0,
  tcClipExplicit = 1,
  tcAlwaysClip = 2,
  tcNeverClip = 3
};

struct TPdfRenderOptions {
  double ScaleX = 1, ScaleY = 1;
  double XOff = 0, YOff = 0;
  TPdfCanvasRenderMetaFileTextPositioning TextPositioning = tpSetTextJustification;
  double KerningHScaleBottom = 99, KerningHScaleTop = 101;
  TPdfCanvasRenderMetaFileTextClipping TextClipping = tcClipReference;
  TPoint PrinterPxPerInch{300, 300};
};

class TPdfGdiContext {
 public:
  TPdfGdiContext(TPdfCanvas& canvas, plat::TFontService& fonts, const TPdfRenderOptions& options);

  TPdfCanvas& Canvas() { return FCanvas; }
  TPdfDocument& Doc() { return FCanvas.Doc(); }
  plat::TFontService& Fonts() { return FFonts; }
  const TPdfRenderOptions& Options() const { return FOptions; }
  TPdfGdiMapping& Map() { return FMap; }
  TPdfGdiObjects& Objects() { return FObjects; }
  TPdfGdiStateStack& States() { return FStates; }
  TPdfEnumState& DC() { return FStates.Current(); }

  // Shorthands for the mapping.
  double X(double x) const { return FMap.LogicalToPdfX(x); }
  double Y(double y) const { return FMap.LogicalToPdfY(y); }

  bool InPath = false;   // a path is under construction (BEGINPATH ... ENDPATH)
  bool InLined = false;  // a line was drawn and may still need stroking
  plat::TXForm InitTransform;
  TPdfBox InitMetaBox;

  // Colours written only when they differ from the last written (-1 forces a write).
  void SetFillColor(uint32_t color);
  void SetStrokeColor(uint32_t color);

  void ScaleMatrix(const plat::TXForm* transform, int mode);
  void SelectObjectFromIndex(uint32_t index);
  void NeedPen();
  void NeedBrushAndPen();
  void FlushPenBrush();
  // Fills a logical rectangle with the brush (nothing with a null brush).
  void FillRectangle(const TRect& r, bool resetPath);
  // "S" when the open figure of the pen is not null; nothing else.
  void StrokeIfNeeded();
  // Ends a figure: "n" with a null pen, else "S" (outside a path only).
  void FinishFigure();

  // Clipping.
  void InitMetaRgn(const TRect& bounds);
  void SetMetaRgn();
  TPdfBox IntersectClipRect(const TPdfBox& box, const TPdfBox& current);
  void ExtSelectClipRgn(const std::vector<TRect>* rects);
  TPdfBox GetClipRect();
  // Closes the clip levels the restored state does not have.
  void CloseClipsAbove(int32_t depth);
  int32_t OpenClipLevels() const { return FClipLevels; }

  void SaveDC();
  void RestoreDC();

 private:
  void OpenClipLevel();

  TPdfCanvas& FCanvas;
  plat::TFontService& FFonts;
  TPdfRenderOptions FOptions;
  TPdfGdiMapping FMap;
  TPdfGdiObjects FObjects;
  TPdfGdiStateStack FStates;
  int32_t FClipLevels = 0;  // clip "q" levels open in the content stream
};
