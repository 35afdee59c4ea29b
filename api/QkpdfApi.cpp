// The public conversion functions over the command line's own conversion of one input.
#include <cctype>
#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>
#include <sstream>
#include <system_error>

#include "QkVersion.h"
#include "app/BatchConverter.h"
#include "app/CommandLine.h"
#include "app/ConverterServices.h"
#include "app/PdfDocumentAdapter.h"
#include "qkpdf/qkpdf.h"

namespace qkpdf {

namespace {

// Held for the whole of a conversion: the font service, the picture handler and the item
// registry are process-wide and made for one thread at a time.
std::mutex& ConversionLock() {
  static std::mutex lock;
  return lock;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The options as command-line arguments, so that the command line's parser checks them
// and they mean exactly what the options of `qkpdf` mean. False with a message for
// what the arguments cannot say.
bool ToArguments(const TConvertOptions& options, std::vector<std::string>& args, std::string& error) {
  if (!options.Paper.empty()) args.push_back("--paper=" + options.Paper);
  if (options.PageWidthMm != 0 || options.PageHeightMm != 0) {
    if (options.PageWidthMm == 0 || options.PageHeightMm == 0) {
      error = "a page size needs both a width and a height";
      return false;
    }
    args.push_back("--size=" + std::to_string(options.PageWidthMm) + "x" + std::to_string(options.PageHeightMm));
  }
  if (options.Margins) {
    const TMarginsMm& m = *options.Margins;
    args.push_back("--margins=" + std::to_string(m.Left) + "," + std::to_string(m.Top) + "," + std::to_string(m.Right) +
                   "," + std::to_string(m.Bottom));
  }
  if (!options.Orientation.empty()) {
    const std::string orientation = Lower(options.Orientation);
    if (orientation != "portrait" && orientation != "landscape") {
      error = "unknown orientation \"" + options.Orientation + "\" (use portrait or landscape)";
      return false;
    }
    args.push_back("--" + orientation);
  }
  if (options.Strict) args.push_back("--strict");
  if (!options.Headers) args.push_back("--no-headers");
  if (!options.PdfVersion.empty()) args.push_back("--pdf-version=" + options.PdfVersion);
  if (options.PdfA) args.push_back("--pdfa");
  if (!options.Outline) args.push_back("--no-outline");
  if (!options.EmbedFonts.empty()) args.push_back("--embed-fonts=" + options.EmbedFonts);
  const bool encrypted = !options.Encrypt.empty() && Lower(options.Encrypt) != "none";
  if (!options.Encrypt.empty()) args.push_back("--encrypt=" + options.Encrypt);
  if (!options.Permissions.empty()) args.push_back("--permissions=" + options.Permissions);
  if (encrypted && options.OwnerPassword.empty()) {
    error = "encryption needs an owner password";
    return false;
  }
  if (!encrypted && (!options.OwnerPassword.empty() || !options.UserPassword.empty())) {
    error = "passwords need encryption (rc4-40 or rc4-128)";
    return false;
  }
  return true;
}

std::optional<qkapp::TCommandLineOptions> ParseOptions(const TConvertOptions& options, std::string& error) {
  std::vector<std::string> args;
  if (!ToArguments(options, args, error)) return std::nullopt;
  args.push_back("--");
  args.push_back("document");  // the parser wants an input; the conversion names its own
  // The passwords reach the parser the way the command line takes them from the
  // environment, without ever being process arguments or variables.
  const qkapp::TEnvironmentLookup passwords = [&options](const char* name) -> std::optional<std::string> {
    if (std::string_view(name) == qkapp::kOwnerPasswordVariable) return options.OwnerPassword;
    if (std::string_view(name) == qkapp::kUserPasswordVariable) return options.UserPassword;
    return std::nullopt;
  };
  qkapp::TCommandLineParse parse = qkapp::ParseCommandLine(args, passwords);
  if (!parse.Options) {
    error = parse.Error;
    return std::nullopt;
  }
  return std::move(parse.Options);
}

// Services whose PDF documents are saved into `pdf` when it is given.
qkapp::TConverterServices ServicesFor(const TPdfSettings& settings, std::string* pdf) {
  qkapp::TConverterServices services = qkapp::DefaultConverterServices(settings);
  if (!pdf) return services;
  services.CreatePdfDocument = [create = services.CreatePdfDocument, pdf](const qkapp::TPdfDocumentOptions& options) {
    std::unique_ptr<qkapp::IPdfDocumentGDI> doc = create(options);
    auto* adapter = dynamic_cast<qkapp::TPdfDocumentAdapter*>(doc.get());
    if (!adapter) throw std::logic_error("the PDF engine cannot save into memory");
    adapter->SetMemoryTarget(pdf);
    return doc;
  };
  return services;
}

bool SameExistingFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec) && !ec;
}

// One conversion: from `bytes` (named `input`) or the file `input`; into `output` or,
// without one, into the result's Pdf.
TConvertResult Run(const std::string& input, std::string* bytes, const std::string* output,
                   const TConvertOptions& options) {
  TConvertResult result;
  try {
    std::string error;
    const std::optional<qkapp::TCommandLineOptions> parsed = ParseOptions(options, error);
    if (!parsed) {
      result.Error = error;
      return result;
    }
    if (output && !bytes && SameExistingFile(input, *output)) {
      result.Error = "the output " + *output + " would overwrite the input " + input;
      return result;
    }
    // "-" is standard output to the workflow; to a program it is a file of that name.
    std::string target = output ? *output : std::string("memory");
    if (target == qkapp::kStandardStreamName) target = "./" + target;

    std::ostringstream unused;  // the converter prints nothing for one document
    const std::lock_guard<std::mutex> guard(ConversionLock());
    qkapp::TBatchConverter converter(*parsed, ServicesFor(parsed->Pdf, output ? nullptr : &result.Pdf), unused, false);
    qkapp::TBatchConverter::TDocumentOutcome outcome = converter.ConvertDocument(input, bytes, target);
    result.Warnings = std::move(outcome.Warnings);
    result.Ok = outcome.Error.empty();
    if (result.Ok) {
      result.Pages = outcome.Pages;
    } else {
      result.Error = input + ": " + outcome.Error;
      result.Pdf.clear();
    }
  } catch (const std::exception& e) {
    result = TConvertResult{};
    result.Error = input + ": " + e.what();
  }
  return result;
}

}  // namespace

TConvertResult Convert(std::string_view document, const TConvertOptions& options, const std::string& name) {
  std::string bytes(document);
  return Run(name, &bytes, nullptr, options);
}

TConvertResult ConvertToFile(std::string_view document, const std::string& output, const TConvertOptions& options,
                             const std::string& name) {
  std::string bytes(document);
  return Run(name, &bytes, &output, options);
}

TConvertResult ConvertFileToMemory(const std::string& input, const TConvertOptions& options) {
  return Run(input, nullptr, nullptr, options);
}

TConvertResult ConvertFile(const std::string& input, const std::string& output, const TConvertOptions& options) {
  return Run(input, nullptr, &output, options);
}

const char* Version() { return QK_VERSION_STRING; }

}  // namespace qkpdf
