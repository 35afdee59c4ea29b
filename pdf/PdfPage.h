// One page dictionary with its media box and text state.
#pragma once

#include <cstdint>

#include "pdf/PdfObjects.h"

class TPdfDocument;
class TPdfFont;
class TPdfStream;

// The text state a page's content stream is in (font, size and spacing), as the canvas
// last wrote it; saved with "q" and restored with "Q".
struct TPdfTextState {
  TPdfFont* Font = nullptr;
  double FontSize = 0, WordSpace = 0, CharSpace = 0, HorizontalScaling = 0, Leading = 0;
};

class TPdfPage : public TPdfDictionary {
 public:
  // A page with the document's default media box, written at the end of the file
  // (no media box without a document).
  explicit TPdfPage(TPdfDocument* doc);

  TPdfDocument* Doc() const { return FDoc; }
  int32_t PageWidth() const;
  int32_t PageHeight() const;
  virtual void SetPageWidth(int32_t w);
  virtual void SetPageHeight(int32_t h);
  bool PageLandscape() const { return PageHeight() < PageWidth(); }
  void SetPageLandscape(bool landscape);

  // Text state. Out-of-range values raise EPdfInvalidValue with the setter's name;
  // horizontal scaling is clamped to 10...300 instead. A new page's scaling reads 0,
  // which width computations treat as 100 percent.
  double WordSpace() const { return FWordSpace; }
  void SetWordSpace(double v);
  double CharSpace() const { return FCharSpace; }
  void SetCharSpace(double v);
  double HorizontalScaling() const { return FHorizontalScaling; }
  void SetHorizontalScaling(double v);
  double Leading() const { return FLeading; }
  void SetLeading(double v);
  double FontSize() const { return FFontSize; }
  void SetFontSize(double v);
  TPdfFont* Font = nullptr;
  TPdfTextState TextState() const {
    return TPdfTextState{Font, FFontSize, FWordSpace, FCharSpace, FHorizontalScaling, FLeading};
  }
  // Puts back a state taken by TextState() (values already checked when they were set).
  void RestoreTextState(const TPdfTextState& s) {
    Font = s.Font;
    FFontSize = s.FontSize;
    FWordSpace = s.WordSpace;
    FCharSpace = s.CharSpace;
    FHorizontalScaling = s.HorizontalScaling;
    FLeading = s.Leading;
  }

  // The content stream the canvas draws into (set by the document).
  TPdfStream* Contents = nullptr;

 private:
  TPdfArray* MediaBox() const;

  TPdfDocument* FDoc;
  double FWordSpace = 0;
  double FCharSpace = 0;
  double FHorizontalScaling = 0;
  double FLeading = 0;
  double FFontSize = 0;
};
