// One table of `rows` x 10 columns with a heading row, converted end to end as the
// command line converts it: the conversion time must grow linearly with the rows (each
// page's part is cut from where the last one ended, and no cell is formatted twice per
// page). Run with --benchmark_filter=BM_LargeTable and compare the 1,000, 2,000 and
// 5,000 row figures. The documents are generated into a temporary folder.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/BatchConverter.h"
#include "app/CommandLine.h"
#include "app/ConverterServices.h"

namespace {

namespace fs = std::filesystem;

constexpr int kColumns = 10;

fs::path LargeTable(int rows) {
  fs::path dir = fs::temp_directory_path() / "qkpdf-bench-tables";
  fs::create_directories(dir);
  const fs::path path = dir / ("table-" + std::to_string(rows) + ".rtf");
  if (fs::exists(path)) return path;
  std::ofstream out(path, std::ios::binary);
  out << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs18\n";
  auto rowDef = [&](bool heading) {
    out << "\\trowd\\trgaph60" << (heading ? "\\trhdr" : "");
    for (int c = 1; c <= kColumns; ++c)
      out << "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\cel"
             "lx"
          << c * 900;
    out << "\n";
  };
  rowDef(true);
  for (int c = 0; c < kColumns; ++c) out << "\\pard\\intbl\\b Column " << c << "\\b0\\cell ";
  out << "\\row\n";
  for (int r = 0; r < rows; ++r) {
    rowDef(false);
    for (int c = 0; c < kColumns; ++c) out << "\\pard\\intbl r" << r << " c" << c << "\\cell ";
    out << "\\row\n";
  }
  out << "\\pard After the table.\\par}";
  return path;
}

void BM_LargeTable(benchmark::State& state) {
  const fs::path input = LargeTable(static_cast<int>(state.range(0)));
  qkapp::TCommandLineOptions options;
  options.Inputs = {input.string()};
  options.Output = (input.parent_path() / "out.pdf").string();
  std::ostringstream err;
  for (auto _ : state) {
    qkapp::TBatchConverter batch(options, qkapp::DefaultConverterServices(options.Pdf), err, false);
    if (batch.Run() != 0) {
      state.SkipWithError(err.str().c_str());
      return;
    }
  }
  state.counters["rows"] = static_cast<double>(state.range(0));
  state.counters["rows_per_s"] =
      benchmark::Counter(static_cast<double>(state.range(0)) * state.iterations(), benchmark::Counter::kIsRate);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["process_peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_LargeTable)->Arg(1000)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
