/*
 * Builds the default services: report helpers and reference canvases from the document suite, and
 * PDF documents from the PDF engine with the given settings.
 */
#include "app/ConverterServices.h"

#include "app/PdfDocumentAdapter.h"
#include "app/SuiteAdapters.h"

namespace qkapp {

TConverterServices DefaultConverterServices(const TPdfSettings& pdf) {
  TConverterServices services;
  services.CreateReportHelper = [] { return CreateSuiteReportHelper(); };
  services.CreateReferenceCanvas = [] { return CreateReferenceCanvas(); };
  // `pdf` is captured by value, so the returned services keep their own copy of the settings.
  services.CreatePdfDocument = [pdf](const TPdfDocumentOptions& options) { return CreatePdfDocumentGDI(options, pdf); };
  return services;
}

TConverterServices DefaultConverterServices() { return DefaultConverterServices(TPdfSettings{}); }

}  // namespace qkapp
