#include "app/ConverterServices.h"

#include "app/PdfDocumentAdapter.h"
#include "app/SuiteAdapters.h"

namespace qkapp {

namespace {

// The report helper draws the pages of the PDF engine's documents: their canvases are
// recording canvases of the platform layer underneath.
plat::TCanvas* PdfPageCanvasResolver(ICanvas& canvas) {
  if (auto* page = dynamic_cast<TPdfPageCanvas*>(&canvas)) return &page->Canvas();
  return nullptr;
}

}  // namespace

TConverterServices DefaultConverterServices(const TPdfSettings& pdf) {
  TConverterServices services;
  services.CreateReportHelper = [] { return CreateSuiteReportHelper(&PdfPageCanvasResolver); };
  services.CreateReferenceCanvas = [] { return CreateReferenceCanvas(); };
  services.CreatePdfDocument = [pdf](const TPdfDocumentOptions& options) { return CreatePdfDocumentGDI(options, pdf); };
  return services;
}

TConverterServices DefaultConverterServices() { return DefaultConverterServices(TPdfSettings{}); }

}  // namespace qkapp
