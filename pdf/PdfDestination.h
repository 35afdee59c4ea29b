// Destinations: a page and a view of it (ISO 32000-1, 12.3.2).
#pragma once

#include <cstdint>
#include <memory>

#include "pdf/PdfObjects.h"

class TPdfDocument;
class TPdfPage;

enum TPdfDestinationType { dtXYZ, dtFit, dtFitH, dtFitV, dtFitR, dtFitB, dtFitBH, dtFitBV };

class TPdfDestination {
 public:
  // A destination on the document's current page (none when there is no page).
  explicit TPdfDestination(TPdfDocument& doc);

  TPdfDocument& Doc() const { return FDoc; }
  TPdfPage* Page() const { return FPage; }
  TPdfDestinationType DestinationType = dtXYZ;
  int32_t Left() const { return FValues[0]; }
  int32_t Top() const { return FValues[1]; }
  int32_t Right() const { return FValues[2]; }
  int32_t Bottom() const { return FValues[3]; }
  // A negative value is stored as -1.
  void SetLeft(int32_t v) { FValues[0] = v < 0 ? -1 : v; }
  void SetTop(int32_t v) { FValues[1] = v < 0 ? -1 : v; }
  void SetRight(int32_t v) { FValues[2] = v < 0 ? -1 : v; }
  void SetBottom(int32_t v) { FValues[3] = v < 0 ? -1 : v; }
  double Zoom() const { return FZoom; }
  // Below 0: EPdfInvalidValue "Zoom<0"; above 10: EPdfInvalidValue "Zoom>10".
  void SetZoom(double v);
  std::unique_ptr<TPdfObject> Reference;
  int32_t PageWidth() const;
  int32_t PageHeight() const;

  // A new array: page reference, type name, then the type's operands.
  std::unique_ptr<TPdfArray> GetValue() const;

 private:
  TPdfDocument& FDoc;
  TPdfPage* FPage;
  int32_t FValues[4] = {0, 0, 0, 0};
  double FZoom = 1;
};
