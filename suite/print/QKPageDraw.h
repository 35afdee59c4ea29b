// Painting one page of a paginated document onto a canvas.
//
// The page records (which draw items fall on a page, its top offset) belong to the
// printable document (QKPrintable.h); this unit decides what is drawn, where and in
// which order, and reports hyperlink rectangles and checkpoint positions as it goes.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/Canvas.h"
#include "platform/Geometry.h"
#include "suite/layout/QKColorMode.h"

class TCustomQKData;
class TCustomPrintableQKData;

// The flags and event sinks of one page drawing.
struct TQKPageDrawContext {
  bool Printing = false;    // the output is a printer
  bool Preview = false;     // pictures may use their preview copy
  bool Correction = false;  // with Preview: re-measure text runs and fit them
  bool ForMetafile = false; // text goes out as plain character records with advances
  TQKColorMode ColorMode = qkcmColor;
  bool AllowTransparentDrawing = false;
  bool NoMetafiles = false;
  // A hyperlink drawn in R (logical canvas coordinates); doc is the document (or
  // sub-document) holding item itemNo.
  std::function<void(TCustomQKData& doc, int itemNo, const TRect& r)> OnHyperlink;
  // A checkpoint drawn at (x, y) before item itemNo of doc.
  std::function<void(TCustomQKData& doc, int itemNo, int32_t x, int32_t y)> OnCheckpoint;
};

// Paints page pageNo (from 1) of data; globalPageNo is the page number of the whole
// output (page fields and sub-documents use it).
void QKDrawPage(TCustomPrintableQKData& data, int pageNo, int globalPageNo, plat::TCanvas& canvas,
                const TQKPageDrawContext& context);
