// The options of `qkpdf [options] INPUT...`.
//
// Arguments are outside input: every number is parsed locale-free and checked, and a
// malformed or contradictory command line is refused with a message before anything
// is converted.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pdf/PdfOptions.h"

namespace qkapp {

// Largest page side and margin accepted, in millimetres: 200 inches, the largest page
// that ISO 32000-1 (Annex C.2) lets a PDF viewer expect.
inline constexpr int32_t kMaxPageMillimetres = 5080;
// Most conversions run at once with -j.
inline constexpr int32_t kMaxJobs = 256;

struct TPageSizeMm {
  int32_t Width = 0, Height = 0;
};

struct TMarginsMm {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

struct TCommandLineOptions {
  // Dump: print each input's loaded document, item by item, instead of converting it.
  enum class TAction { Convert, Dump, Help, Version };
  TAction Action = TAction::Convert;
  std::vector<std::string> Inputs;     // "-" is standard input
  std::optional<std::string> Output;   // -o / --output: the PDF of the only input ("-": standard output)
  std::optional<std::string> OutDir;   // --out-dir: folder of the PDFs
  std::optional<int32_t> PaperIndex;   // --paper: row of the page-size list (0..4)
  std::optional<TPageSizeMm> Size;     // --size
  std::optional<TMarginsMm> Margins;   // --margins
  std::optional<int32_t> Orientation;  // --portrait (0) / --landscape (1)
  bool Strict = false;                 // --strict: refuse damaged documents instead of repairing
  int32_t Jobs = 0;                    // -j / --jobs: files converted at once; 0 = one per core
  bool NoHeaders = false;              // --no-headers: the pages show the body alone
  // --to: what is written for each input: PDF, or the loaded document as QKF (binary
  // or text form).
  enum class TOutputFormat { Pdf, Qkf, QkfText };
  TOutputFormat To = TOutputFormat::Pdf;
  // --pdf-version, --pdfa, --encrypt, --permissions and the two passwords, which come
  // from files or the environment, never from the command line itself (other users
  // can read a process's arguments).
  TPdfSettings Pdf;
};

// Environment variables that may hold the passwords of an encrypted PDF.
inline constexpr const char* kOwnerPasswordVariable = "QKPDF_OWNER_PASSWORD";
inline constexpr const char* kUserPasswordVariable = "QKPDF_USER_PASSWORD";

// Reads one environment variable; nullopt when it is not set.
using TEnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;
TEnvironmentLookup ProcessEnvironment();

// The options, or the reason the command line is not usable.
struct TCommandLineParse {
  std::optional<TCommandLineOptions> Options;
  std::string Error;
};

// Parses the arguments that follow the program name. Passwords not given by a file
// option are taken from `environment`.
TCommandLineParse ParseCommandLine(const std::vector<std::string>& args,
                                   const TEnvironmentLookup& environment = ProcessEnvironment());

// The text of --help.
std::string UsageText();

}  // namespace qkapp
