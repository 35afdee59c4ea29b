/*
 * Keeps a page's width and height in items 2 and 3 of its MediaBox array and holds the text-state
 * values the canvas uses. The setters reject or clamp out-of-range values.
 */
#include "pdf/PdfPage.h"

#include <algorithm>

#include "pdf/PdfDocument.h"
#include "pdf/PdfErrors.h"

TPdfPage::TPdfPage(TPdfDocument* doc) : TPdfDictionary(doc ? &doc->Xref() : nullptr), FDoc(doc) {
  SaveAtTheEnd = true;
  if (doc) {
    AddItem("MediaBox", TPdfArray::FromIntegers({0, 0, static_cast<int32_t>(doc->DefaultPageWidth()),
                                                 static_cast<int32_t>(doc->DefaultPageHeight())}));
  }
}

TPdfArray* TPdfPage::MediaBox() const { return PdfArrayByName("MediaBox"); }

int32_t TPdfPage::PageWidth() const {
  auto* box = MediaBox();
  // An item that is not a TPdfNumber (for example a real) reads as 0.
  auto* n = box ? dynamic_cast<TPdfNumber*>(box->Items(2)) : nullptr;
  return n ? n->Value : 0;
}

int32_t TPdfPage::PageHeight() const {
  auto* box = MediaBox();
  auto* n = box ? dynamic_cast<TPdfNumber*>(box->Items(3)) : nullptr;
  return n ? n->Value : 0;
}

void TPdfPage::SetPageWidth(int32_t w) {
  // A missing box is created as {0 0 0 0} before the width is set. A non-integer item is left
  // unchanged.
  if (!MediaBox()) AddItem("MediaBox", TPdfArray::FromIntegers({0, 0, 0, 0}));
  if (auto* n = dynamic_cast<TPdfNumber*>(MediaBox()->Items(2))) n->Value = w;
}

void TPdfPage::SetPageHeight(int32_t h) {
  if (!MediaBox()) AddItem("MediaBox", TPdfArray::FromIntegers({0, 0, 0, 0}));
  if (auto* n = dynamic_cast<TPdfNumber*>(MediaBox()->Items(3))) n->Value = h;
}

void TPdfPage::SetPageLandscape(bool landscape) {
  // Width and height are swapped only when the orientation differs, so 595×842 becomes 842×595. A
  // square page is never landscape, and swapping it changes nothing.
  if (landscape == PageLandscape()) return;
  int32_t w = PageWidth(), h = PageHeight();
  SetPageWidth(h);
  SetPageHeight(w);
}

void TPdfPage::SetWordSpace(double v) {
  // The negated test also rejects NaN, which fails every comparison.
  if (!(v >= 0)) throw EPdfInvalidValue("SetWordSpace");
  FWordSpace = v;
}

void TPdfPage::SetCharSpace(double v) {
  if (!(v >= -30 && v <= 300)) throw EPdfInvalidValue("SetCharSpace");
  FCharSpace = v;
}

void TPdfPage::SetHorizontalScaling(double v) {
  // Clamps instead of throwing: 5 becomes 10 and 500 becomes 300.
  if (!(v >= 10)) v = 10;  // NaN as well
  FHorizontalScaling = std::min(v, 300.0);
}

void TPdfPage::SetLeading(double v) {
  if (!(v >= 0 && v <= 300)) throw EPdfInvalidValue("SetLeading");
  FLeading = v;
}

void TPdfPage::SetFontSize(double v) {
  if (!(v >= 0 && v <= 2000)) throw EPdfInvalidValue("SetFontSize");
  FFontSize = v;
}
