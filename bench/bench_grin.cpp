// Measuring cost of the graphic interface: nanoseconds per character for GetGlyphDX
// (advances with space justification) and MaxFit on Latin text.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/Canvas.h"
#include "suite/layout/QKUniscribeGrIn.h"

namespace {

// A paragraph of prose cut into lines of about 90 characters, as formatting measures it.
std::u16string LatinLine() {
  return u"The quick brown fox jumps over the lazy dog while the committee reviews its annual report.";
}

template <class GI>
void GlyphDX(benchmark::State& state) {
  plat::TCanvas canvas;
  TLogFont lf;
  lf.lfFaceName = u"Arial";
  lf.lfHeight = -16;
  canvas.SetFont(lf);
  GI gi;
  std::u16string line = LatinLine();
  for (auto _ : state)
    benchmark::DoNotOptimize(gi.GetGlyphDX(canvas, line, 15, 37, true, false, false, true, false, -1, -1));
  state.counters["ns/char"] = benchmark::Counter(
      static_cast<double>(line.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <class GI>
void MaxFit(benchmark::State& state) {
  plat::TCanvas canvas;
  TLogFont lf;
  lf.lfFaceName = u"Arial";
  lf.lfHeight = -16;
  canvas.SetFont(lf);
  GI gi;
  std::u16string line = LatinLine() + LatinLine();
  for (auto _ : state) {
    int32_t fit = 0;
    TSize size;
    gi.MaxFit(canvas, line, 600, true, false, false, fit, size);
    benchmark::DoNotOptimize(fit);
  }
  state.counters["ns/char"] = benchmark::Counter(
      static_cast<double>(line.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(GlyphDX<TQKWinGraphicInterface>)->Name("BM_GlyphDX_Latin_Simple");
BENCHMARK(GlyphDX<TQKUniscribeGraphicInterface>)->Name("BM_GlyphDX_Latin_Complex");
BENCHMARK(MaxFit<TQKWinGraphicInterface>)->Name("BM_MaxFit_Latin_Simple");
BENCHMARK(MaxFit<TQKUniscribeGraphicInterface>)->Name("BM_MaxFit_Latin_Complex");

}  // namespace
