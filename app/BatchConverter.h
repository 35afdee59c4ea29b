// Converts the inputs of one `qkpdf` run with the converter window's own workflow
// underneath, one after another or, with -j N, N at a time in worker processes.
//
// For each input the workflow opens the document (which fills the page fields from the
// document, as the dialog does), the command-line options then override the fields,
// and the window's save writes the PDF. Failures name the input and the reason; one
// failed input does not stop the others. Each input's messages are printed together,
// in the order of the inputs, whatever order the workers finish in; a batch of more
// than one input ends with "N converted, M failed".
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/ConverterServices.h"

namespace qkapp {

// The input's path with its extension replaced by ".pdf".
std::string DefaultOutputPath(const std::string& input);

class TBatchConverter {
 public:
  // `err` receives failures, warnings and, with `showProgress`, one "[n/N] file" line
  // per input of a batch. `options.Jobs` above 1 converts that many inputs at once,
  // each in a process of its own (conversions share no state then).
  TBatchConverter(const TCommandLineOptions& options, TConverterServices services, std::ostream& err,
                  bool showProgress);

  // 0 when every input was converted, 1 when some failed.
  int Run();

  // What converting one document gave: the reason it failed (empty on success), the
  // warnings of the load and the save in that order, and the number of pages written.
  struct TDocumentOutcome {
    std::string Error;
    std::vector<std::string> Warnings;
    int32_t Pages = 0;
  };
  // Converts one document with this converter's options: read from `bytes` when given
  // (then `input` only names it in messages and nothing is included from beside it),
  // else from the file `input`; the PDF is saved as `output` by the services' PDF
  // document.
  TDocumentOutcome ConvertDocument(const std::string& input, std::string* bytes, const std::string& output);

 private:
  // The outcome of one input: its message lines and whether it was converted.
  struct TResult {
    bool Ok = false;
    std::string Lines;
  };
  std::string OutputPathFor(const std::string& input) const;
  // Checks the output against the inputs and the earlier outputs; the reason when it
  // must not be written.
  std::string CheckOutput(const std::string& output) const;
  TResult ConvertInput(size_t index);
  // Converts one input; gives the reason when it failed, empty on success. Warnings
  // go to `lines`.
  std::string Convert(const std::string& input, const std::string& output, std::string& lines);
  // ConvertDocument's work: the reason it failed, or empty.
  std::string ConvertDocument(const std::string& input, std::string* bytes, const std::string& output,
                              TDocumentOutcome& outcome);
  void Report(std::string& lines, const std::string& input, const std::string& text) const;
  // Prints an input's result (after its progress line).
  void Print(size_t index, const TResult& result);
  void RunInProcesses(std::vector<TResult>& results, const std::vector<std::string>& blocked);
  // The worker processes of RunInProcesses (defined with it).
  struct TWorker;
  struct TWorkerPool;
  bool StartWorker(TWorkerPool& pool, TWorker& w);
  // A worker's life: converts the inputs whose indexes come on `task`, answers on `result`.
  [[noreturn]] void ServeTasks(int task, int result);
  // Gives the worker the next input waiting, or stops it when none is left.
  void Dispatch(TWorkerPool& pool, TWorker& w);
  // Reads a worker's answer, or records its input as failed when it ended without one.
  void TakeAnswer(TWorkerPool& pool, TWorker& w);
  static int StopWorker(TWorker& w);

  const TCommandLineOptions& FOptions;
  TConverterServices FServices;
  std::ostream& FErr;
  bool FShowProgress;
  std::vector<std::string> FOutputs;
};

// For a process that runs a TBatchConverter as its main work (the command line): one heap
// for the conversion and its page worker. A process converts one document at a time (-j
// forks), and the worker allocates little: sharing the heap lets the memory freed behind
// drawn pages hold the recordings the worker packs, instead of a second heap growing
// beside the first (20 MB at 20,000 pages). Not for a library in someone else's process.
void UseOneHeapForConversions();

}  // namespace qkapp
