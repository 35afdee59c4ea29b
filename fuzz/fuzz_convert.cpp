// The whole conversion on arbitrary bytes, as `qkpdf` runs it: load as RTF, lay out,
// paginate on a small page, draw, translate and write the PDF. Whatever the input, the
// conversion ends with a PDF or a reported failure, never a crash, a hang or unbounded
// memory. The input goes through a file because the converter converts files.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "app/BatchConverter.h"
#include "app/CommandLine.h"
#include "app/ConverterServices.h"

namespace {

std::filesystem::path WorkDir() {
  static const std::filesystem::path dir = [] {
    std::filesystem::path d =
        std::filesystem::temp_directory_path() / ("qkpdf-fuzz-convert-" + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Work per input grows with its size; larger documents are the benchmarks' business.
  if (size > 64 * 1024) return 0;
  const std::filesystem::path input = WorkDir() / "in.rtf", output = WorkDir() / "out.pdf";
  if (std::FILE* f = std::fopen(input.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    return 0;
  }
  std::error_code ignored;
  std::filesystem::remove(output, ignored);

  // A small page: many page breaks, split items and notes for little text.
  qkapp::TCommandLineOptions options;
  options.Inputs = {input.string()};
  options.Output = output.string();
  options.Size = qkapp::TPageSizeMm{90, 120};
  options.Margins = qkapp::TMarginsMm{10, 10, 10, 10};
  options.Jobs = 1;  // in this process: the fuzzer must see every fault
  std::ostringstream err;
  qkapp::TBatchConverter batch(options, qkapp::DefaultConverterServices(options.Pdf), err, false);
  batch.Run();
  return 0;
}
