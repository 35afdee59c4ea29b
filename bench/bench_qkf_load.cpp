// Loading QKF into a document: the office-suite documents of tests/corpus/bench, read
// as RTF once and written as QKF in both forms. Aim: loading the QKF of plain.rtf
// takes no longer than loading plain.rtf itself (bench_rtf_load).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "suite/model/CQKData.h"
#include "suite/model/QKStyle.h"
#include "suite/qkf/QKF.h"
#include "suite/rtf/QKRTFBuilder.h"

namespace {

// Reads a corpus file as RTF into a fresh document and writes it as QKF, text or binary by the
// flag. A missing or empty file, or a failed RTF read, yields an empty string, which LoadDocument
// turns into a skipped benchmark.
std::string QKFOf(const char* name, bool binary) {
  std::ifstream in(std::filesystem::path(QK_CORPUS_DIR) / "bench" / name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  TQKStyle style;
  TCustomQKData data(style);
  TQKRTFReaderProperties props;
  props.TextStyleMode = qkrsAddIfNeeded;
  props.ParaStyleMode = qkrsAddIfNeeded;
  if (s.str().empty() || props.ReadFromBuffer(s.str(), data, false) != rtf_ec_OK) return {};
  TQKFSaveSettings save;
  save.Binary = binary;
  return SaveQKFToString(data, save);
}

void LoadDocument(benchmark::State& state, const char* name, bool binary) {
  const std::string qkf = QKFOf(name, binary);
  if (qkf.empty()) {
    state.SkipWithError("benchmark document missing");
    return;
  }
  size_t items = 0;
  for (auto _ : state) {
    // A new style sheet and document are made per iteration, so each load starts from empty and
    // the timing includes their construction.
    TQKStyle style;
    TCustomQKData data(style);
    TQKFLoadSettings settings;
    settings.Options = 66684u;  // the converter's options
    if (!LoadQKFFromBytes(data, qkf, settings).Ok) state.SkipWithError("load failed");
    // This value, and the counter below, show the item count of the last load.
    items = static_cast<size_t>(data.GetItemCount());
    benchmark::DoNotOptimize(items);
  }
  state.counters["items"] = static_cast<double>(items);
  // Bytes processed are QKF bytes, whose size differs between the text and binary forms of the
  // same document.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(qkf.size()));
}

// Plain is loaded in both forms so they can be compared; mixed is loaded only in binary.
void BM_LoadPlainText(benchmark::State& state) { LoadDocument(state, "plain.rtf", false); }
void BM_LoadPlainBinary(benchmark::State& state) { LoadDocument(state, "plain.rtf", true); }
void BM_LoadMixedBinary(benchmark::State& state) { LoadDocument(state, "mixed.rtf", true); }

}  // namespace

BENCHMARK(BM_LoadPlainText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPlainBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadMixedBinary)->Unit(benchmark::kMillisecond);
