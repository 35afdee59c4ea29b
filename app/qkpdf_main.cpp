// qkpdf: converts RTF and QKF documents to PDF.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "QkVersion.h"
#include "app/BatchConverter.h"
#include "app/CommandLine.h"
#include "app/ConverterServices.h"
#include "app/QkfDocuments.h"

namespace {

// Prints the loaded document of every input; 0 when all loaded.
int DumpDocuments(const std::vector<std::string>& inputs) {
  // A failed input sets status to 1, but the remaining inputs are still dumped.
  int status = 0;
  for (const std::string& input : inputs) {
    const qkapp::TDocumentDumpResult dump = qkapp::DumpDocumentFile(input);
    if (!dump.Ok) {
      std::cerr << "qkpdf: " << input << ": " << dump.Error << '\n';
      status = 1;
      continue;
    }
    // The "==" header appears only with several inputs, so a single dump is just the document
    // text.
    if (inputs.size() > 1) std::cout << "== " << input << '\n';
    std::cout << dump.Text;
  }
  return status;
}

// The QKF file of an input: -o, else in --out-dir or beside the input, with the
// extension .qkf.
std::filesystem::path QKFOutputFor(const qkapp::TCommandLineOptions& options, const std::string& input) {
  if (options.Output) return *options.Output;
  // Example: "docs/a.rtf" with --out-dir out gives "out/a.qkf"; without it, "docs/a.qkf".
  std::filesystem::path out = std::filesystem::path(input).filename();
  out.replace_extension(".qkf");
  if (options.OutDir) return std::filesystem::path(*options.OutDir) / out;
  return std::filesystem::path(input).replace_extension(".qkf");
}

// Writes every input as QKF; 0 when all were written.
int ConvertDocumentsToQKF(const qkapp::TCommandLineOptions& options) {
  int status = 0;
  if (options.OutDir) {
    std::error_code ec;
    // Passing `ec` keeps `create_directories` from throwing; its error is not reported here.
    std::filesystem::create_directories(*options.OutDir, ec);
  }
  for (const std::string& input : options.Inputs) {
    const std::filesystem::path output = QKFOutputFor(options, input);
    std::error_code ec;
    // Catches an input that would be its own output, such as a.qkf written to a.qkf; the `ec` form
    // returns false rather than throwing when the output does not exist yet.
    if (std::filesystem::equivalent(input, output, ec)) {
      std::cerr << "qkpdf: " << input << ": the QKF file would overwrite its input\n";
      status = 1;
      continue;
    }
    std::string error;
    // Only the Qkf target writes binary; any other non-PDF target writes the other form.
    const bool binary = options.To == qkapp::TCommandLineOptions::TOutputFormat::Qkf;
    if (!qkapp::ConvertToQKF(input, output.string(), binary, error)) {
      std::cerr << "qkpdf: " << error << '\n';
      status = 1;
    }
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  qkapp::UseOneHeapForConversions();
  const std::vector<std::string> args(argv + 1, argv + argc);
  const qkapp::TCommandLineParse parse = qkapp::ParseCommandLine(args);
  if (!parse.Options) {
    std::cerr << "qkpdf: " << parse.Error << "\nTry 'qkpdf --help' for more information.\n";
    // Usage errors exit with 2; conversion failures return 1.
    return 2;
  }
  const qkapp::TCommandLineOptions& options = *parse.Options;
  switch (options.Action) {
    case qkapp::TCommandLineOptions::TAction::Help:
      std::cout << qkapp::UsageText();
      return 0;
    case qkapp::TCommandLineOptions::TAction::Version:
      std::cout << "qkpdf " << QK_VERSION_STRING << '\n' << QK_LICENSE_LINE << '\n';
      return 0;
    case qkapp::TCommandLineOptions::TAction::Dump:
      return DumpDocuments(options.Inputs);
    case qkapp::TCommandLineOptions::TAction::Convert:
      break;
  }
  // Every non-PDF target takes the QKF path.
  if (options.To != qkapp::TCommandLineOptions::TOutputFormat::Pdf) return ConvertDocumentsToQKF(options);
  // Writing the PDF to a terminal is refused.
  if (options.Output && *options.Output == qkapp::kStandardStreamName && isatty(STDOUT_FILENO)) {
    std::cerr << "qkpdf: -o - writes the PDF to standard output, which is a terminal; redirect it to a file or a "
                 "program\nTry 'qkpdf --help' for more information.\n";
    return 2;
  }
  // Copied, because `options` is const and `Jobs` may need filling in.
  qkapp::TCommandLineOptions run = options;
  // Zero jobs means automatic. `hardware_concurrency` may return 0, which clamps to 1, and 128
  // cores are capped at 64.
  if (run.Jobs == 0) run.Jobs = static_cast<int32_t>(std::clamp(std::thread::hardware_concurrency(), 1u, 64u));
  // The last argument tells the converter whether standard error is a terminal.
  qkapp::TBatchConverter batch(run, qkapp::DefaultConverterServices(run.Pdf), std::cerr, isatty(STDERR_FILENO) != 0);
  return batch.Run();
}
