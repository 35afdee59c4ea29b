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

// A workflow canvas made by the suite (the reference canvas).
class TSuiteCanvas : public ICanvas {
 public:
  virtual plat::TCanvas& Canvas() = 0;
  plat::TCanvas* PlatformCanvas() override { return &Canvas(); }
};

// Finds a platform canvas for a canvas that stands for none (a stand-in); null when it
// knows none either.
using TSuiteCanvasResolver = std::function<plat::TCanvas*(ICanvas&)>;

// A report helper whose Init and DrawPageAt draw on the platform canvas a canvas stands
// for, else on the one `resolver` gives; any other canvas raises std::invalid_argument.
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

// The next LoadRTF of `name` on `view` reads `bytes` instead of a file (standard input;
// IQKDocumentView::SetInputBytes).
void SuiteSetInputBytes(IQKDocumentView& view, const std::string& name, std::string bytes);

}  // namespace qkapp
