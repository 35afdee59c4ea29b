// The document suite behind the converter workflow: qkapp::IQKReportHelper,
// IQKDocumentView and IQKDocumentData over TQKReportHelper, its view and its documents,
// and the reference canvas pagination measures with.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/ConverterInterfaces.h"

namespace plat {
class TCanvas;
}

namespace qkapp {

// A workflow canvas that is a suite canvas underneath.
class TSuiteCanvas : public ICanvas {
 public:
  virtual plat::TCanvas& Canvas() = 0;
};

// Finds the suite canvas behind a canvas of another engine (the PDF pages' recording
// canvases); null when it is none of its canvases.
using TSuiteCanvasResolver = std::function<plat::TCanvas*(ICanvas&)>;

// A report helper whose Init and DrawPageAt accept TSuiteCanvas canvases and whatever
// `resolver` maps; any other canvas raises std::invalid_argument.
std::unique_ptr<IQKReportHelper> CreateSuiteReportHelper(TSuiteCanvasResolver resolver);
std::unique_ptr<IQKReportHelper> CreateSuiteReportHelper();
// A measuring canvas at 96 pixels per inch (a TSuiteCanvas).
std::unique_ptr<ICanvas> CreateReferenceCanvas();

// Why the last LoadRTF or LoadQKF of a view made by CreateSuiteReportHelper failed
// (empty after a success).
std::string SuiteLastLoadError(IQKDocumentView& view);

// Bytes enough to recognise an RTF document, and the message for one that is not.
inline constexpr size_t kRtfSignatureBytes = 4096;
inline constexpr const char* kNotRtfMessage = "not an RTF document (it does not begin with {\\rtf)";
// An RTF document begins with "{\rtf", after an optional UTF-8 byte order mark and
// white space.
bool LooksLikeRtf(std::string_view head);
// The first kRtfSignatureBytes of a regular file, or why it cannot be read ("cannot
// open the file: Permission denied").
bool ReadFileHead(const std::string& path, std::string& head, std::string& error);

// The next LoadRTF of `name` on a view made by CreateSuiteReportHelper reads `bytes`
// instead of a file (standard input); other views ignore it.
void SuiteSetInputBytes(IQKDocumentView& view, const std::string& name, std::string bytes);

}  // namespace qkapp
