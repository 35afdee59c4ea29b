/*
 * Builds the PDF array for a destination: the page reference (or null when there is no page), the
 * view type's name, then the operands that type takes. The page is taken from the document's
 * current page at construction. When there is none, the width and height fall back to the document
 * defaults.
 */
#include "pdf/PdfDestination.h"

#include "pdf/PdfDocument.h"
#include "pdf/PdfErrors.h"
#include "pdf/PdfPage.h"

namespace {

// Indexed by TPdfDestinationType, so the order must match the enum.
constexpr const char* kTypeNames[] = {"XYZ", "Fit", "FitH", "FitV", "FitR", "FitB", "FitBH", "FitBV"};
constexpr double kMaxZoom = 10;

// Values below `nullBelow` are written as null instead of a number. For example, with -100 a
// stored -1 is still written as -1.
std::unique_ptr<TPdfObject> NumberOrNull(int32_t v, int32_t nullBelow) {
  if (v < nullBelow) return std::make_unique<TPdfNull>();
  return std::make_unique<TPdfNumber>(v);
}

}  // namespace

TPdfDestination::TPdfDestination(TPdfDocument& doc) : FDoc(doc), FPage(doc.CurrentPage()) {}

// Both bounds are checked before storing, so a rejected value leaves the old zoom in place.
void TPdfDestination::SetZoom(double v) {
  if (v < 0) throw EPdfInvalidValue("Zoom<0");
  if (v > kMaxZoom) throw EPdfInvalidValue("Zoom>" + std::to_string(static_cast<int>(kMaxZoom)));
  FZoom = v;
}

int32_t TPdfDestination::PageWidth() const { return FPage ? FPage->PageWidth() : FDoc.DefaultPageWidth(); }

int32_t TPdfDestination::PageHeight() const { return FPage ? FPage->PageHeight() : FDoc.DefaultPageHeight(); }

std::unique_ptr<TPdfArray> TPdfDestination::GetValue() const {
  auto a = std::make_unique<TPdfArray>();
  if (FPage) {
    a->AddRef(*FPage);
  } else {
    a->AddItem(std::make_unique<TPdfNull>());
  }
  a->AddItem(std::make_unique<TPdfName>(kTypeNames[DestinationType]));
  switch (DestinationType) {
    case dtXYZ:
      a->AddItem(NumberOrNull(Left(), -100));
      a->AddItem(NumberOrNull(Top(), -100));
      a->AddItem(std::make_unique<TPdfReal>(FZoom < 0 ? 0 : FZoom));
      break;
    case dtFitH:
    case dtFitBH:
      a->AddItem(std::make_unique<TPdfNumber>(Top()));
      break;
    case dtFitV:
    case dtFitBV:
      a->AddItem(std::make_unique<TPdfNumber>(Left()));
      break;
    case dtFitR:
      a->AddItem(std::make_unique<TPdfNumber>(Left()));
      // For FitR, the -1 that the setters store for any negative input falls below 0, so bottom
      // and right are written as null.
      a->AddItem(NumberOrNull(Bottom(), 0));
      a->AddItem(NumberOrNull(Right(), 0));
      a->AddItem(std::make_unique<TPdfNumber>(Top()));
      break;
    case dtFit:
    case dtFitB:
      break;
  }
  return a;
}
