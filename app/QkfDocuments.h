// QKF on the command line: the document of an input (RTF or QKF, known by content)
// with its headers and footers, written as QKF (`qkpdf --to qkf`) or dumped
// (`qkpdf --dump`).
#pragma once

#include <string>

namespace qkapp {

// The names under which headers and footers are stored in a QKF file, in the order
// of the page-header kinds (header, footer, first-page header, ...).
inline constexpr const char* kQKFHeaderFooterNames[] = {
    "header", "footer", "first-page header", "first-page footer", "even-page header", "even-page footer"};

struct TDocumentDumpResult {
  bool Ok = false;
  std::string Text;
  std::string Error;
};

// The --dump text of an RTF or QKF file: the body, then each header and footer that
// holds items under its name.
TDocumentDumpResult DumpDocumentFile(const std::string& fileName);

// Loads `input` (RTF or QKF) and writes it as QKF to `output`, in binary form when
// asked; false with `error` naming the file and the reason.
bool ConvertToQKF(const std::string& input, const std::string& output, bool binary, std::string& error);

}  // namespace qkapp
