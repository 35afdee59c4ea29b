// Helpers of the PDF engine tests: capture writer output, save documents, run the
// independent checkers (qpdf, pdfinfo, pdffonts, pdftotext).
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "pdf/PdfDocument.h"
#include "pdf/PdfWrite.h"

namespace pdftest {

inline std::string Out(const std::function<void(TPdfWrite&)>& f, TPdfWriteContext* ctx = nullptr) {
  TPdfMemorySink sink;
  TPdfWrite w(sink, ctx);
  f(w);
  return w.ToPDFString();
}

// A fixed clock (2024-03-01 12:00:00 UTC) and random sequence.
inline TPdfEnvironment FixedEnv() { return TPdfEnvironment::Fixed(1709294400, 7); }

inline std::string SaveBytes(TPdfDocument& doc) {
  std::ostringstream out;
  doc.SaveToStream(out);
  return out.str();
}

inline std::filesystem::path TempDir() {
  auto dir = std::filesystem::temp_directory_path() / ("qk_pdf_tests_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

inline std::string WriteTemp(const std::string& name, const std::string& bytes) {
  auto path = TempDir() / name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path.string();
}

struct TToolResult {
  int status = -1;
  std::string output;
};

// Runs a shell command built by the test from fixed text and temp paths only.
inline TToolResult RunTool(const std::string& command) {
  TToolResult r;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

inline bool HaveTool(const std::string& tool) { return RunTool("command -v " + tool).status == 0; }

// qpdf --check exit status 0 (2 = errors, 3 = warnings only are failures here too).
inline TToolResult QpdfCheck(const std::string& path) { return RunTool("qpdf --check '" + path + "'"); }

}  // namespace pdftest
