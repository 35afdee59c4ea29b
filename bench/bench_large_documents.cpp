// Documents that are large in one dimension, converted end to end as the command line
// converts them: one paragraph of millions of characters (conversion time must grow
// linearly with its length), and one paragraph holding many bookmarks. The documents are
// generated into a temporary folder.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/BatchConverter.h"
#include "app/CommandLine.h"
#include "app/ConverterServices.h"

namespace {

namespace fs = std::filesystem;

fs::path WorkDir() {
  fs::path d = fs::temp_directory_path() / "qkpdf-bench-large";
  fs::create_directories(d);
  return d;
}

// Words of 2 to 9 letters separated by spaces, `chars` characters in all, in one paragraph.
fs::path LongParagraph(int64_t chars) {
  const fs::path path = WorkDir() / ("paragraph-" + std::to_string(chars) + ".rtf");
  if (fs::exists(path)) return path;
  std::ofstream out(path, std::ios::binary);
  out << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs22 ";
  std::string words;
  uint32_t seed = 1;
  while (static_cast<int64_t>(words.size()) < chars) {
    seed = seed * 1103515245u + 12345u;
    words.append(2 + (seed >> 16) % 8, static_cast<char>('a' + (seed >> 8) % 26));
    words.push_back(' ');
  }
  words.resize(static_cast<size_t>(chars));
  out << words << "\\par}";
  return path;
}

// One paragraph of `count` short words, each a bookmark.
fs::path ManyBookmarks(int count) {
  const fs::path path = WorkDir() / ("bookmarks-" + std::to_string(count) + ".rtf");
  if (fs::exists(path)) return path;
  std::ofstream out(path, std::ios::binary);
  out << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
  for (int i = 0; i < count; ++i) out << "{\\*\\bkmkstart b" << i << "}w" << i << "{\\*\\bkmkend b" << i << "} ";
  out << "\\par}";
  return path;
}

void Convert(benchmark::State& state, const fs::path& input) {
  qkapp::TCommandLineOptions options;
  options.Inputs = {input.string()};
  options.Output = (WorkDir() / "out.pdf").string();
  std::ostringstream err;
  for (auto _ : state) {
    qkapp::TBatchConverter batch(options, qkapp::DefaultConverterServices(options.Pdf), err, false);
    if (batch.Run() != 0) {
      state.SkipWithError(err.str().c_str());
      return;
    }
  }
  state.counters["input_MB"] = static_cast<double>(fs::file_size(input)) / 1e6;
}

void BM_LongParagraph(benchmark::State& state) { Convert(state, LongParagraph(state.range(0))); }
BENCHMARK(BM_LongParagraph)->Arg(1 << 20)->Arg(2 << 20)->Arg(4 << 20)->Arg(8 << 20)->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_ManyBookmarks(benchmark::State& state) { Convert(state, ManyBookmarks(static_cast<int>(state.range(0)))); }
BENCHMARK(BM_ManyBookmarks)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
