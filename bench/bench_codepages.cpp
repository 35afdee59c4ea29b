// Throughput of 8-bit -> UTF-16 conversion on 1 MB of code page 1252 text.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/CodePages.h"

// Repeats the sample until it reaches `size`, then trims, so the text is exactly `size` bytes even
// if the last copy is cut short.
static std::string MakeText(size_t size) {
  std::string s;
  s.reserve(size);
  const char sample[] = "Caf\xE9 cr\xE8me \x80 10, na\xEFve r\xE9sum\xE9 \x93quoted\x94 text. ";
  while (s.size() < size) s += sample;
  s.resize(size);
  return s;
}

static void BM_AnsiToUnicode1252(benchmark::State& state) {
  const std::string text = MakeText(1 << 20);
  std::u16string out;
  for (auto _ : state) {
    // `clear` keeps the capacity, so iterations after the first time the conversion rather than
    // buffer growth.
    out.clear();
    plat::AppendAnsiToUnicode(out, text, 1252);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_AnsiToUnicode1252);

static void BM_UnicodeToAnsi1252(benchmark::State& state) {
  // The input is converted once, outside the loop. The byte count below uses UTF-16 code units,
  // not bytes.
  const std::u16string text = plat::AnsiToUnicode(MakeText(1 << 20), 1252);
  for (auto _ : state) benchmark::DoNotOptimize(plat::UnicodeToAnsi(text, 1252));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_UnicodeToAnsi1252);

static void BM_AnsiToUnicode932(benchmark::State& state) {
  std::string text;
  while (text.size() < (64 << 10)) text += "\x93\xFA\x96\x7B\x8C\xEA abc ";
  for (auto _ : state) benchmark::DoNotOptimize(plat::AnsiToUnicode(text, 932));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_AnsiToUnicode932);
