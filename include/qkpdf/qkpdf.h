// qkpdf: converts RTF and QKF documents to PDF from a program's own code.
//
// The library runs the very conversion the `qkpdf` command line runs: the same reader,
// layout, pagination and PDF writer, the same options, warnings and messages. Link with
// `find_package(qkpdf)` and `qkpdf::qkpdf` in CMake, or `pkg-config --cflags --libs qkpdf`.
//
//   qkpdf::TConvertOptions options;
//   options.Paper = "A4";
//   qkpdf::TConvertResult result = qkpdf::Convert(rtfBytes, options);
//   if (!result) std::cerr << result.Error << '\n';
//   else write(result.Pdf);
//
// Threads: every function may be called from any thread, and from several at once. What
// conversions share in one process is the font service (fontconfig, the loaded font
// faces, the realised fonts with their advance and shaping caches, the list of missing
// font families), the picture handler and the registry of item classes. None of them is
// made for concurrent use, so one process-wide lock is held for the whole of each
// conversion: calls from several threads are safe and give the same bytes as calls one
// after another, but they run one at a time. To convert in parallel, use several
// processes (`qkpdf -j N`, or `qkpdf-dask` over several machines).
//
// Errors are values, never exceptions: a document that cannot be read, an option out of
// range or a file that cannot be written gives a result whose `Error` names the document
// and says why. Options are checked as the command line checks its own, and the messages
// name them as the command line does ("--paper: unknown paper ...").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qkpdf {

// Margins in whole millimetres, from 0 to 5080.
struct TMarginsMm {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// The options of the command line. Empty or unset values keep what the document says
// (its page size, margins and orientation) or the converter's default.
struct TConvertOptions {
  std::string Paper;                  // "A4", "A5", "A3", "Letter" or "Legal" (any case)
  int32_t PageWidthMm = 0;            // both non-zero: a page of this size (1 to 5080 mm);
  int32_t PageHeightMm = 0;           // not together with Paper
  std::optional<TMarginsMm> Margins;  // the four margins
  std::string Orientation;            // "portrait" or "landscape"
  bool Strict = false;                // refuse damaged documents instead of repairing them
  bool Headers = true;                // print the document's headers and footers
  std::string PdfVersion;             // "1.3" (the default), "1.4", "1.5" or "1.6"
  bool PdfA = false;                  // PDF/A-1b (PDF 1.4, every font embedded)
  bool Outline = true;                // bookmarks made from the document's headings
  std::string EmbedFonts;             // "none", "subset" (the default) or "whole"
  std::string Encrypt;                // "none" (the default), "rc4-40" or "rc4-128"
  std::string Permissions;            // with Encrypt: "print,copy", "all", "none", ...
  std::string OwnerPassword;          // required with Encrypt; UTF-8
  std::string UserPassword;           // with Encrypt; empty: the file opens without one
};

struct TConvertResult {
  bool Ok = false;
  std::string Error;                  // why the conversion failed (empty when Ok)
  std::vector<std::string> Warnings;  // what was repaired or left out, one line each
  int32_t Pages = 0;                  // pages written
  std::string Pdf;                    // the PDF, for the conversions to memory

  explicit operator bool() const { return Ok; }
};

// RTF or QKF bytes to PDF bytes. The bytes are known by their content: RTF begins with
// "{\rtf", QKF with its header line. `name` stands for the document in messages; nothing
// is read from beside an in-memory document (pictures it includes by file name are not
// opened).
TConvertResult Convert(std::string_view document, const TConvertOptions& options = {},
                       const std::string& name = "document");

// RTF or QKF bytes to a PDF file. The file is written whole or not at all: it appears (or
// replaces an earlier one) only when the conversion succeeds.
TConvertResult ConvertToFile(std::string_view document, const std::string& output, const TConvertOptions& options = {},
                             const std::string& name = "document");

// An RTF or QKF file to PDF bytes. As on the command line, a file named .qkf must hold
// QKF and any other an RTF document.
TConvertResult ConvertFileToMemory(const std::string& input, const TConvertOptions& options = {});

// An RTF or QKF file to a PDF file, written whole or not at all. An output that is the input
// itself is refused.
TConvertResult ConvertFile(const std::string& input, const std::string& output, const TConvertOptions& options = {});

// The library's version, "MAJOR.MINOR.PATCH".
const char* Version();

}  // namespace qkpdf
