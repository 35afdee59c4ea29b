// Converts the inputs of one `qkpdf` run, one after another, with the converter
// window's own workflow underneath.
//
// For each input the workflow opens the document (which fills the page fields from the
// document, as the dialog does), the command-line options then override the fields,
// and the window's save writes the PDF. Failures name the input and the reason; one
// failed input does not stop the others.
#pragma once

#include <ostream>
#include <string>

#include "app/CommandLine.h"
#include "app/ConverterServices.h"

namespace qkapp {

// The input's path with its extension replaced by ".pdf".
std::string DefaultOutputPath(const std::string& input);

class TBatchConverter {
 public:
  // `err` receives failures, warnings and, with `showProgress`, one "[n/N] file" line
  // per input of a batch.
  TBatchConverter(const TCommandLineOptions& options, TConverterServices services, std::ostream& err,
                  bool showProgress);

  // 0 when every input was converted, 1 when some failed.
  int Run();

 private:
  std::string OutputPathFor(const std::string& input) const;
  // Converts one input; gives the reason when it failed, empty on success.
  std::string Convert(const std::string& input, const std::string& output);
  void Report(const std::string& input, const std::string& text);

  const TCommandLineOptions& FOptions;
  TConverterServices FServices;
  std::ostream& FErr;
  bool FShowProgress;
};

}  // namespace qkapp
