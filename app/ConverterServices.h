// The factories that give the converter workflow its report helper, its reference
// canvas and its PDF documents.
//
// The document suite and the PDF engine supply these when they are wired into the
// program; until then `DefaultConverterServices` is empty and every conversion reports
// that it is not available yet.
#pragma once

#include <functional>
#include <memory>

#include "app/ConverterInterfaces.h"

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

// The services this build of the program has.
TConverterServices DefaultConverterServices();

// The message given when a conversion is asked of a build without them.
inline constexpr const char* kConversionNotAvailable =
    "Conversion is not available yet in this build: the document suite and the PDF engine are not wired in";

}  // namespace qkapp
