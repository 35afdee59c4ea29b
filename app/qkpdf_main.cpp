// qkpdf: converts RTF and QKF documents to PDF.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "QkVersion.h"
#include "app/BatchConverter.h"
#include "app/CommandLine.h"
#include "app/ConverterServices.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const qkapp::TCommandLineParse parse = qkapp::ParseCommandLine(args);
  if (!parse.Options) {
    std::cerr << "qkpdf: " << parse.Error << "\nTry 'qkpdf --help' for more information.\n";
    return 2;
  }
  const qkapp::TCommandLineOptions& options = *parse.Options;
  switch (options.Action) {
    case qkapp::TCommandLineOptions::TAction::Help:
      std::cout << qkapp::UsageText();
      return 0;
    case qkapp::TCommandLineOptions::TAction::Version:
      std::cout << "qkpdf " << QK_VERSION_STRING << '\n';
      return 0;
    case qkapp::TCommandLineOptions::TAction::Convert:
      break;
  }
  qkapp::TBatchConverter batch(options, qkapp::DefaultConverterServices(), std::cerr, isatty(STDERR_FILENO) != 0);
  return batch.Run();
}
