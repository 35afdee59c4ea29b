// Loading RTF into a document (reader and builder): the office-suite documents of
// tests/corpus/bench. Aim: plain.rtf (1.4 MB) in 50 ms or less.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "suite/model/CQKData.h"
#include "suite/model/QKStyle.h"
#include "suite/rtf/QKRTFBuilder.h"

namespace {

// Returns the file's bytes, or an empty string when it cannot be read, which LoadDocument reports
// as a missing document.
std::string ReadBench(const char* name) {
  std::ifstream in(std::filesystem::path(QK_CORPUS_DIR) / "bench" / name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void LoadDocument(benchmark::State& state, const char* name) {
  std::string rtf = ReadBench(name);
  if (rtf.empty()) {
    state.SkipWithError("benchmark document missing");
    return;
  }
  size_t items = 0;
  for (auto _ : state) {
    // A fresh style sheet and document for every iteration. The timed work is the reader plus the
    // builder on the raw RTF, with styles added as needed.
    TQKStyle style;
    TCustomQKData data(style);
    TQKRTFReaderProperties props;
    props.TextStyleMode = qkrsAddIfNeeded;
    props.ParaStyleMode = qkrsAddIfNeeded;
    if (props.ReadFromBuffer(rtf, data, false) != rtf_ec_OK) state.SkipWithError("load failed");
    items = static_cast<size_t>(data.GetItemCount());
    benchmark::DoNotOptimize(items);
  }
  state.counters["items"] = static_cast<double>(items);
  // Bytes processed are the RTF size times the iterations; the item count comes from the last
  // load.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(rtf.size()));
}

// Each registered benchmark passes one corpus name to LoadDocument.
void BM_LoadPlain(benchmark::State& state) { LoadDocument(state, "plain.rtf"); }
void BM_LoadMixed(benchmark::State& state) { LoadDocument(state, "mixed.rtf"); }

}  // namespace

BENCHMARK(BM_LoadPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadMixed)->Unit(benchmark::kMillisecond);
