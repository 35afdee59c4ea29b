// Reading speed of the RTF reader over real documents with an empty receiver.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "suite/rtf/QKRTF.h"

namespace {

std::string LoadBench(const char* name) {
  // The path is built by string concatenation; a missing file leaves the returned string empty.
  std::ifstream f(std::string(QK_CORPUS_DIR) + "/bench/" + name, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void ReadDocument(benchmark::State& state, const char* name, bool fromStream) {
  const std::string data = LoadBench(name);
  if (data.empty()) {
    state.SkipWithError("benchmark document not found");
    return;
  }
  // One reader serves every iteration, and its text handlers do nothing, so the timing covers
  // reading without any receiver work.
  TQKRTFReader reader;
  reader.OnNewText = [](TQKRTFReader&, std::string_view, TQKRTFPosition) {};
  reader.OnNewUnicodeText = [](TQKRTFReader&, std::u16string_view, TQKRTFPosition) {};
  for (auto _ : state) {
    TQKRTFErrorCode ec;
    if (fromStream) {
      // In the stream variant, copying data into the istringstream happens inside the timed loop
      // and counts toward its time.
      std::istringstream in(data);
      ec = reader.ReadFromStream(in);
    } else {
      ec = reader.ReadFromBuffer(data);
    }
    // The first failing read marks the run with the error's name and leaves the loop.
    if (ec != rtf_ec_OK) {
      state.SkipWithError(QKRTFErrorCodeName(ec));
      break;
    }
  }
  // Bytes processed are the document size times the iterations.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}

void BM_RTFReadPlain(benchmark::State& s) { ReadDocument(s, "plain.rtf", false); }
void BM_RTFReadMixed(benchmark::State& s) { ReadDocument(s, "mixed.rtf", false); }
void BM_RTFReadPlainStream(benchmark::State& s) { ReadDocument(s, "plain.rtf", true); }
void BM_RTFReadMixedStream(benchmark::State& s) { ReadDocument(s, "mixed.rtf", true); }

BENCHMARK(BM_RTFReadPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RTFReadMixed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RTFReadPlainStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RTFReadMixedStream)->Unit(benchmark::kMillisecond);

}  // namespace
