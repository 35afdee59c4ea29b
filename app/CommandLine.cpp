/*
 * Turns an argument list into TCommandLineOptions or into a message saying why it cannot be used.
 * TParser makes one pass over the arguments: Run sorts each one into an input or an option, Option
 * and PdfOption recognise the options, and TakeValue reads their values. Finish then checks how
 * the options combine, and FinishPdf fills the passwords from files or the environment lookup and
 * validates the PDF settings. Each check reports failure by storing text in FError and returning
 * false, and Fail wraps that text in a TCommandLineParse with no options.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string_view>

#include "platform/Numbers.h"
#include "platform/TextCase.h"

namespace qkapp {

namespace {

// Pairs a name accepted by --paper with the index it gives PaperIndex.
struct TPaperName {
  const char* Name;
  int32_t Index;
};
// Option matches these names without regard to case, so "a4" and "LETTER" are accepted; the index
// goes to PaperIndex unchanged.
constexpr TPaperName kPaperNames[] = {{"A4", 0}, {"A5", 1}, {"A3", 2}, {"Letter", 3}, {"Legal", 4}};

// Keeps empty parts, so "20,,20" gives three parts with an empty middle one, "" gives one empty
// part, and a trailing separator adds an empty last part. The views point into `text`, which must
// outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t pos = text.find(separator, start);
    parts.push_back(text.substr(start, pos == std::string_view::npos ? std::string_view::npos : pos - start));
    if (pos == std::string_view::npos) return parts;
    start = pos + 1;
  }
}

// A whole number of millimetres in [min, kMaxPageMillimetres].
std::optional<int32_t> ParseMillimetres(std::string_view text, int32_t min) {
  // `min` is 1 for page sizes and 0 for margins; a value that fails to parse or falls outside the
  // range gives no value.
  const std::optional<int32_t> v = plat::ParseInt(text);
  if (!v || *v < min || *v > kMaxPageMillimetres) return std::nullopt;
  return v;
}

// The first line of a password file, without its line end. Nothing of the file's
// content ever reaches a message.
std::optional<std::string> ReadPasswordFile(const std::string& path) {
  // Gives no value only when the file cannot be opened; an empty file gives an empty password,
  // which FinishPdf then treats as a missing owner password.
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  constexpr size_t kMaxPasswordFile = 4096;
  std::string line;
  char c;
  while (line.size() < kMaxPasswordFile && in.get(c) && c != '\n') line.push_back(c);
  // Strips one carriage return, so that a file with CRLF line ends gives the same password as one
  // with LF.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// Holds the state of one parse. FPos is shared by Run's loop and TakeValue, so an option that
// takes its value from the next argument moves the loop past that argument.
class TParser {
 public:
  TParser(const std::vector<std::string>& args, const TEnvironmentLookup& environment)
      : FArgs(args), FEnvironment(environment) {}

  // Once "--" has been seen, every argument is an input; "-" counts as an input even after "--",
  // so "-- -" still reads standard input.
  TCommandLineParse Run() {
    bool optionsEnded = false;
    for (FPos = 0; FPos < FArgs.size(); ++FPos) {
      const std::string& arg = FArgs[FPos];
      // An empty argument, or one not starting with '-', is an input file name.
      if (optionsEnded || arg.empty() || arg[0] != '-') {
        FOptions.Inputs.push_back(arg);
        continue;
      }
      if (arg == "--") {
        optionsEnded = true;
        continue;
      }
      if (arg == "-") {
        FOptions.Inputs.push_back(arg);  // standard input
        continue;
      }
      // Help and version return at once, so "a.rtf --help --bogus" gives Help and never reports
      // the unknown option.
      if (arg == "-h" || arg == "--help") return Done(TCommandLineOptions::TAction::Help);
      if (arg == "--version") return Done(TCommandLineOptions::TAction::Version);
      if (!Option(arg)) return Fail(FError);
    }
    return Finish();
  }

 private:
  // Splits "--name=value" and fetches the value of an option that takes one.
  bool TakeValue(const std::string& arg, std::string_view name, std::string& value) {
    // Has three outcomes: false when `arg` is not this option; true with `value` filled in; or
    // true with FMissingValue set when the value would come from the next argument and there is
    // none. Callers check FMissingValue before they use `value`. "--paper=A4" and "--paper A4"
    // both give "A4", and the second form takes the next argument even when it starts with '-'.
    if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 && arg[name.size()] == '=') {
      value = arg.substr(name.size() + 1);
      return true;
    }
    if (arg != name) return false;
    if (FPos + 1 >= FArgs.size()) {
      FError = std::string(name) + " needs a value";
      FMissingValue = true;
      return true;
    }
    value = FArgs[++FPos];
    return true;
  }

  bool Option(const std::string& arg) {
    std::string value;
    // Reset for each option, because TakeValue only ever sets it.
    FMissingValue = false;
    if (arg == "--landscape" || arg == "--portrait") {
      const int32_t orientation = arg == "--landscape" ? 1 : 0;
      // Repeating the same orientation is allowed; only a contradiction is an error.
      if (FOptions.Orientation && *FOptions.Orientation != orientation)
        return Error("--landscape and --portrait exclude each other");
      FOptions.Orientation = orientation;
      return true;
    }
    // "-j4" carries its value in the same argument; a bare "-j" is two characters long, so it
    // falls through to TakeValue, which takes the next argument.
    if (arg.size() > 2 && arg.compare(0, 2, "-j") == 0) value = arg.substr(2);  // -jN
    if (!value.empty() || TakeValue(arg, "-j", value) || TakeValue(arg, "--jobs", value)) {
      if (FMissingValue) return false;
      const std::optional<int32_t> jobs = plat::ParseInt(value);
      // Allows 1 to kMaxJobs processes; zero, a negative number or text is refused with the value
      // quoted.
      if (!jobs || *jobs < 1 || *jobs > kMaxJobs)
        return Error("-j/--jobs: \"" + value + "\" is not a number of files from 1 to " + std::to_string(kMaxJobs));
      FOptions.Jobs = *jobs;
      return true;
    }
    if (arg == "--no-headers") {
      FOptions.NoHeaders = true;
      return true;
    }
    // A third character of '-' is excluded so that "--output" and "--out-dir" are not read as -o
    // with the value "-output".
    if (arg.size() > 2 && arg.compare(0, 2, "-o") == 0 && arg[2] != '-') {
      FOptions.Output = arg.substr(2);  // -oFILE
      return true;
    }
    if (TakeValue(arg, "-o", value) || TakeValue(arg, "--output", value)) {
      if (FMissingValue) return false;
      // Catches "--output=" and "-o ''", which TakeValue accepts with an empty value.
      if (value.empty()) return Error("-o/--output needs a file name");
      FOptions.Output = value;
      return true;
    }
    if (TakeValue(arg, "--out-dir", value)) {
      if (FMissingValue) return false;
      if (value.empty()) return Error("--out-dir needs a folder name");
      FOptions.OutDir = value;
      return true;
    }
    if (TakeValue(arg, "--paper", value)) {
      if (FMissingValue) return false;
      // If no name matches, the loop ends and the error lists the names that are accepted.
      for (const TPaperName& p : kPaperNames) {
        if (plat::EqualsNoCase(value, p.Name)) {
          FOptions.PaperIndex = p.Index;
          return true;
        }
      }
      return Error("--paper: unknown paper \"" + value + "\" (use A4, A5, A3, Letter or Legal)");
    }
    if (TakeValue(arg, "--size", value)) {
      if (FMissingValue) return false;
      // Splits at the first 'x' or 'X': "210x297" gives a width of 210 and a height of 297, while
      // "210" has no separator, leaves both sides without a value and is refused.
      const size_t x = value.find_first_of("xX");
      std::optional<int32_t> w, h;
      if (x != std::string::npos) {
        w = ParseMillimetres(std::string_view(value).substr(0, x), 1);
        h = ParseMillimetres(std::string_view(value).substr(x + 1), 1);
      }
      if (!w || !h)
        return Error("--size: \"" + value + "\" is not WIDTHxHEIGHT in whole millimetres from 1 to " +
                     std::to_string(kMaxPageMillimetres) + " (for example 210x297)");
      FOptions.Size = TPageSizeMm{*w, *h};
      return true;
    }
    if (TakeValue(arg, "--margins", value)) {
      if (FMissingValue) return false;
      // Exactly four parts are needed, so "20,20,20" and "20,20,20,20," are both refused.
      const std::vector<std::string_view> parts = Split(value, ',');
      std::optional<int32_t> m[4];
      bool ok = parts.size() == 4;
      // Stops at the first part that is not in range; `ok` then reports the failure.
      for (size_t i = 0; ok && i < 4; ++i) {
        m[i] = ParseMillimetres(parts[i], 0);
        ok = m[i].has_value();
      }
      if (!ok)
        return Error("--margins: \"" + value + "\" is not LEFT,TOP,RIGHT,BOTTOM in whole millimetres from 0 to " +
                     std::to_string(kMaxPageMillimetres) + " (for example 20,20,20,20)");
      FOptions.Margins = TMarginsMm{*m[0], *m[1], *m[2], *m[3]};
      return true;
    }
    return PdfOption(arg);
  }

  // The options of the PDF engine's own features.
  bool PdfOption(const std::string& arg) {
    std::string value, error;
    TPdfSettings& pdf = FOptions.Pdf;
    // The format is only recorded here; Finish refuses QKF output with --dump, with standard input
    // and with -o -.
    if (TakeValue(arg, "--to", value)) {
      if (FMissingValue) return false;
      if (value == "pdf")
        FOptions.To = TCommandLineOptions::TOutputFormat::Pdf;
      else if (value == "qkf")
        FOptions.To = TCommandLineOptions::TOutputFormat::Qkf;
      else if (value == "qkf-text")
        FOptions.To = TCommandLineOptions::TOutputFormat::QkfText;
      else
        return Error("--to: unknown format \"" + value + "\" (use pdf, qkf or qkf-text)");
      return true;
    }
    // Like --help, this sets the action but keeps parsing, and Finish checks it against the
    // outputs.
    if (arg == "--dump") {
      FOptions.Action = TCommandLineOptions::TAction::Dump;
      return true;
    }
    if (arg == "--strict") {
      FOptions.Strict = true;
      return true;
    }
    if (arg == "--pdfa") {
      pdf.Document.PDFA1 = true;
      return true;
    }
    if (arg == "--no-outline") {
      pdf.Document.Outlines = false;
      return true;
    }
    if (TakeValue(arg, "--pdf-version", value)) {
      if (FMissingValue) return false;
      // Records that the version was given explicitly, so that FinishPdf can tell it apart from
      // the default when it checks PDF/A and encryption.
      FVersionGiven = true;
      // On a parse failure, `||` calls Error, which stores the prefixed message and returns false.
      return ParsePdfVersion(value, pdf.Document.Version, error) || Error("--pdf-version: " + error);
    }
    if (TakeValue(arg, "--embed-fonts", value)) {
      if (FMissingValue) return false;
      FEmbeddingGiven = true;
      return ParsePdfFontEmbedding(value, pdf.Fonts.Embedding, error) || Error("--embed-fonts: " + error);
    }
    if (TakeValue(arg, "--encrypt", value)) {
      if (FMissingValue) return false;
      // The encryption level needs no given-flag, because FinishPdf reads the level itself, and
      // the default level is none.
      return ParsePdfEncryptionLevel(value, pdf.Encryption.Level, error) || Error("--encrypt: " + error);
    }
    if (TakeValue(arg, "--permissions", value)) {
      if (FMissingValue) return false;
      FPermissionsGiven = true;
      return ParsePdfPermissions(value, pdf.Encryption.Permissions, error) || Error("--permissions: " + error);
    }
    // Both password-file options share one branch; `target` points at the member to fill. The
    // files are only remembered here and are read in FinishPdf, after the whole command line has
    // been parsed.
    for (const auto& [name, target] : {std::pair{"--owner-password-file", &FOwnerPasswordFile},
                                       std::pair{"--user-password-file", &FUserPasswordFile}}) {
      if (TakeValue(arg, name, value)) {
        if (FMissingValue) return false;
        if (value.empty()) return Error(std::string(name) + " needs a file name");
        *target = value;
        return true;
      }
    }
    // Every argument that starts with '-' and matches no option ends here.
    return Error("unknown option " + arg);
  }

  // Fills the passwords from their files or the environment and checks the settings.
  bool FinishPdf() {
    TPdfEncryptionSettings& enc = FOptions.Pdf.Encryption;
    // Each row ties one password to its file option, its environment variable and the setting it
    // fills, so both passwords follow the same rules.
    const struct {
      const std::optional<std::string>& file;
      const char* option;
      const char* variable;
      std::string& password;
    } sources[] = {{FOwnerPasswordFile, "--owner-password-file", kOwnerPasswordVariable, enc.OwnerPassword},
                   {FUserPasswordFile, "--user-password-file", kUserPasswordVariable, enc.UserPassword}};
    for (const auto& s : sources) {
      // A file takes precedence over the environment. The environment is consulted only when
      // encryption is on and a lookup was given, so a variable that is set is ignored under
      // --encrypt none, but a password file is refused.
      if (s.file) {
        std::optional<std::string> password = ReadPasswordFile(*s.file);
        if (!password) return Error(std::string(s.option) + ": cannot read " + *s.file);
        s.password = std::move(*password);
      } else if (enc.Level != elNone && FEnvironment) {
        if (std::optional<std::string> password = FEnvironment(s.variable)) s.password = std::move(*password);
      }
    }
    // A password file or --permissions without encryption is an error; a password in the
    // environment is not, since it is never read.
    if (enc.Level == elNone && (FOwnerPasswordFile || FUserPasswordFile || FPermissionsGiven))
      return Error("passwords and --permissions need --encrypt rc4-40 or rc4-128");
    // An empty owner password, from a blank file line or an empty variable, counts as missing.
    if (enc.Level != elNone && enc.OwnerPassword.empty())
      return Error(std::string("--encrypt needs an owner password: give --owner-password-file FILE or set ") +
                   kOwnerPasswordVariable);
    // Options the PDF engine would otherwise overrule without a word.
    const TPdfDocumentSettings& doc = FOptions.Pdf.Document;
    // The given-flags make sure that only explicit options conflict with --pdfa, never the
    // defaults.
    if (doc.PDFA1 && FEmbeddingGiven && FOptions.Pdf.Fonts.Embedding == TPdfFontEmbedding::None)
      return Error("--pdfa embeds every font: --embed-fonts none cannot be used with it");
    if (doc.PDFA1 && FVersionGiven && doc.Version != pdf14)
      return Error("--pdfa writes PDF 1.4: use --pdf-version 1.4 or leave it out");
    // Compares versions by their order, so any version below pdf14 is refused together with
    // encryption.
    if (enc.Level != elNone && FVersionGiven && doc.Version < pdf14)
      return Error("--encrypt writes PDF 1.4 or later: --pdf-version 1.3 cannot be used with it");
    std::string error;
    // Any other inconsistency is left to ValidatePdfSettings, whose message is reported as it
    // stands.
    return ValidatePdfSettings(FOptions.Pdf, error) || Error(error);
  }

  // The checks run in a fixed order and the first that fails is the one reported; FinishPdf runs
  // last, so password files are read only once everything else is acceptable.
  TCommandLineParse Finish() {
    if (FOptions.Inputs.empty()) return Fail("no input file");
    if (FOptions.Output && FOptions.OutDir) return Fail("-o/--output and --out-dir exclude each other");
    if (FOptions.Output && FOptions.Inputs.size() > 1)
      return Fail("-o/--output names the PDF of a single input; use --out-dir for several inputs");
    if (FOptions.PaperIndex && FOptions.Size) return Fail("--paper and --size exclude each other");
    // Counts the literal "-" inputs, including a "-" given after "--".
    const auto standardInputs = std::count(FOptions.Inputs.begin(), FOptions.Inputs.end(), std::string("-"));
    if (standardInputs > 1) return Fail("standard input (-) can be read only once");
    if (FOptions.Action == TCommandLineOptions::TAction::Dump && (FOptions.Output || FOptions.OutDir))
      return Fail("--dump prints to standard output: -o/--output and --out-dir cannot be used with it");
    if (standardInputs > 0 && FOptions.Action == TCommandLineOptions::TAction::Dump)
      return Fail("--dump reads files only; standard input (-) cannot be dumped");
    if (standardInputs > 0 && FOptions.OutDir)
      return Fail("standard input (-) has no file name for --out-dir; give -o FILE or -o - instead");
    if (FOptions.To != TCommandLineOptions::TOutputFormat::Pdf) {
      if (FOptions.Action == TCommandLineOptions::TAction::Dump) return Fail("--dump and --to qkf exclude each other");
      if (standardInputs > 0) return Fail("--to qkf reads files only; standard input (-) cannot be converted to QKF");
      if (FOptions.Output && *FOptions.Output == "-")
        return Fail("--to qkf writes files only; -o - cannot be used with it");
    }
    if (!FinishPdf()) return Fail(FError);
    return TCommandLineParse{FOptions, {}};
  }

  // Starts from fresh options, so whatever was parsed before --help or --version is dropped.
  TCommandLineParse Done(TCommandLineOptions::TAction action) {
    TCommandLineOptions options;
    options.Action = action;
    return TCommandLineParse{options, {}};
  }

  // Returns false so that a check can end with `return Error(...)` or be chained as `ok ||
  // Error(...)`.
  bool Error(std::string message) {
    FError = std::move(message);
    return false;
  }
  static TCommandLineParse Fail(std::string message) { return TCommandLineParse{std::nullopt, std::move(message)}; }

  // Held by reference: the parser must not outlive the arguments or the lookup it was given.
  const std::vector<std::string>& FArgs;
  const TEnvironmentLookup& FEnvironment;
  std::optional<std::string> FOwnerPasswordFile, FUserPasswordFile;
  // Track which options were given explicitly, as opposed to left at their defaults; FinishPdf
  // needs this for its conflict checks.
  bool FPermissionsGiven = false, FVersionGiven = false, FEmbeddingGiven = false;
  size_t FPos = 0;
  TCommandLineOptions FOptions;
  std::string FError;
  bool FMissingValue = false;
};

}  // namespace

// Reads the variable at lookup time; an unset variable gives no value, and one that is set but
// empty gives an empty string.
TEnvironmentLookup ProcessEnvironment() {
  return [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
  };
}

// Uses a temporary parser, so the references it holds never outlive `args` and `environment`.
TCommandLineParse ParseCommandLine(const std::vector<std::string>& args, const TEnvironmentLookup& environment) {
  return TParser(args, environment).Run();
}

// The help printed for -h/--help. Its option names, value lists and conflicts are text only, so
// they must be edited by hand whenever Option, PdfOption or Finish change.
std::string UsageText() {
  return "Usage: qkpdf [options] INPUT...\n"
         "Converts RTF and QKF (.qkf) documents to PDF. An RTF document is known by its\n"
         "content (it begins with {\\rtf), whatever its name; a file named .qkf must hold\n"
         "QKF (its first line is a record header); anything else is refused.\n"
         "An INPUT of - reads the document from standard input.\n"
         "\n"
         "Each document is opened as the converter dialog opens it: the page size, margins\n"
         "and orientation start from the document's own page setup, and the options below\n"
         "override them. Sizes are whole millimetres.\n"
         "\n"
         "Output:\n"
         "  -o, --output FILE     the PDF to write (one INPUT only); - writes it to\n"
         "                        standard output (not to a terminal)\n"
         "      --out-dir DIR     write each PDF into DIR (created when missing)\n"
         "                        By default each PDF is written beside its input, with the\n"
         "                        extension replaced by .pdf (standard input: standard\n"
         "                        output). An input is never overwritten. A PDF replaces a\n"
         "                        file only once it is complete (written beside it, then\n"
         "                        renamed; the file's permissions are kept); a symbolic link\n"
         "                        is followed and its target replaced; a FIFO or a device\n"
         "                        such as /dev/null is written straight through.\n"
         "Page setup:\n"
         "      --paper NAME      A4, A5, A3, Letter or Legal\n"
         "      --size WxH        page width and height in mm, e.g. 100x150\n"
         "      --margins L,T,R,B left, top, right and bottom margins in mm, e.g. 20,20,20,20\n"
         "      --portrait        portrait page (the shorter side across)\n"
         "      --landscape       landscape page (the longer side across)\n"
         "      --no-headers      leave out the document's headers and footers (printed\n"
         "                        by default, as the dialog prints them)\n"
         "PDF:\n"
         "      --pdf-version V   1.3 (default), 1.4, 1.5 or 1.6\n"
         "      --pdfa            write PDF/A-1b (version 1.4; no encryption; refused with\n"
         "                        --pdf-version other than 1.4 or --embed-fonts none)\n"
         "      --embed-fonts HOW subset (default: the characters used), whole, or none\n"
         "                        (fonts referenced by name); PDF/A-1 always embeds\n"
         "      --no-outline      no bookmarks panel (by default the headings make one)\n"
         "      --encrypt LEVEL   none (default), rc4-40 or rc4-128 (PDF 1.4 or later:\n"
         "                        refused with --pdf-version 1.3)\n"
         "      --owner-password-file FILE\n"
         "                        the owner password: the first line of FILE (or set\n"
         "                        QKPDF_OWNER_PASSWORD); required with --encrypt\n"
         "      --user-password-file FILE\n"
         "                        the password needed to open the PDF: the first line of\n"
         "                        FILE (or set QKPDF_USER_PASSWORD); none by default\n"
         "      --permissions LIST\n"
         "                        what a reader may do without the owner password, from\n"
         "                        print, edit, copy, annotate, forms, extract, assemble,\n"
         "                        print-high, all, none; comma-separated (default all)\n"
         "Batches:\n"
         "  -j, --jobs N          convert N files at once (default: one per processor core);\n"
         "                        each file's messages still come together, in input order,\n"
         "                        and several inputs end with a line \"N converted, M failed\"\n"
         "Other:\n"
         "      --strict          fail on a damaged document; by default small damage (an\n"
         "                        invalid escape, a stray character in a picture, groups\n"
         "                        nested too deeply, missing closing braces) is skipped\n"
         "                        with a warning and the rest converted\n"
         "      --to FORMAT       pdf (default), qkf or qkf-text: write each loaded document\n"
         "                        as QKF, the suite's own format (binary or text form),\n"
         "                        instead of PDF; the file is named like the PDF, with the\n"
         "                        extension .qkf (not with standard input or -o -)\n"
         "      --dump            print each RTF or QKF document as loaded, one item per line,\n"
         "                        instead of converting it (for inspecting a document;\n"
         "                        not with -o, --out-dir or standard input)\n"
         "  -h, --help            show this help and exit\n"
         "      --version         show the version and the licence, and exit\n"
         "      --                end of options: every later argument is an INPUT\n"
         "\n"
         "Exit status: 0 when every file was converted, 1 when some failed (each failure is\n"
         "named on standard error with the file, what failed and why), 2 for a command line\n"
         "that cannot be used. A file that fails is not written, and an earlier file of that\n"
         "name is left as it was. Text no installed font can show fails the file, naming the\n"
         "fonts (on Debian: install fonts-liberation2 and fonts-dejavu-core).\n";
}

}  // namespace qkapp
