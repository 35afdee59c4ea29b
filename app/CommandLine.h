// The options of `qkpdf [options] INPUT...`.
//
// Arguments are outside input: every number is parsed locale-free and checked, and a
// malformed or contradictory command line is refused with a message before anything
// is converted.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qkapp {

// Largest page side and margin accepted, in millimetres: 200 inches, the largest page
// that ISO 32000-1 (Annex C.2) lets a PDF viewer expect.
inline constexpr int32_t kMaxPageMillimetres = 5080;

struct TPageSizeMm {
  int32_t Width = 0, Height = 0;
};

struct TMarginsMm {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

struct TCommandLineOptions {
  enum class TAction { Convert, Help, Version };
  TAction Action = TAction::Convert;
  std::vector<std::string> Inputs;
  std::optional<std::string> Output;  // -o / --output: the PDF of the only input
  std::optional<std::string> OutDir;  // --out-dir: folder of the PDFs
  std::optional<int32_t> PaperIndex;  // --paper: row of the page-size list (0..4)
  std::optional<TPageSizeMm> Size;    // --size
  std::optional<TMarginsMm> Margins;  // --margins
  std::optional<int32_t> Orientation; // --portrait (0) / --landscape (1)
};

// The options, or the reason the command line is not usable.
struct TCommandLineParse {
  std::optional<TCommandLineOptions> Options;
  std::string Error;
};

// Parses the arguments that follow the program name.
TCommandLineParse ParseCommandLine(const std::vector<std::string>& args);

// The text of --help.
std::string UsageText();

}  // namespace qkapp
