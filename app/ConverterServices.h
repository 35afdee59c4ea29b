// The factories that give the converter workflow its report helper, its reference
// canvas and its PDF documents.
//
// `DefaultConverterServices` wires in the document suite and the PDF engine; tests
// give the workflow fakes instead, or an empty set, with which every conversion
// reports that it is not available.
#pragma once

#include <functional>
#include <memory>

#include "app/ConverterInterfaces.h"
#include "pdf/PdfOptions.h"

namespace qkapp {

struct TConverterServices {
  // A report helper with its own document view.
  std::function<std::unique_ptr<IQKReportHelper>()> CreateReportHelper;
  // A canvas at the screen's resolution that pagination measures with (the window's own
  // canvas in the dialog).
  std::function<std::unique_ptr<ICanvas>()> CreateReferenceCanvas;
  // A new, empty PDF document.
  std::function<std::unique_ptr<IPdfDocumentGDI>(const TPdfDocumentOptions&)> CreatePdfDocument;

  // True when documents can be opened (a report helper and a reference canvas exist).
  bool CanOpen() const { return CreateReportHelper && CreateReferenceCanvas; }
  // True when opened documents can also be saved as PDF.
  bool CanConvert() const { return CanOpen() && CreatePdfDocument; }
};

// The document suite and the PDF engine. PDF documents are written with `pdf` (version,
// PDF/A-1, font embedding, encryption, outline); the default is PDF 1.3 with subsets of
// the fonts embedded and an outline from the headings.
TConverterServices DefaultConverterServices(const TPdfSettings& pdf);
TConverterServices DefaultConverterServices();

// The file name that stands for standard input (as an input) and standard output (as
// the PDF to write) on the command line.
inline constexpr const char* kStandardStreamName = "-";

// The message given when a conversion is asked of a workflow without them.
inline constexpr const char* kConversionNotAvailable =
    "Conversion is not available: the document suite and the PDF engine are not wired in";

}  // namespace qkapp
