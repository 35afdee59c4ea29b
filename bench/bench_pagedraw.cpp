// Page drawing speed: pages per second for drawing an already paginated document onto
// page recordings (A4 at 96 ppi) with the converter's flags and real fonts. Loading,
// formatting and pagination happen once; each iteration records every page anew.
#include <benchmark/benchmark.h>

#include "BenchReportHelper.h"
#include "platform/EmfRecorder.h"

namespace {

void DrawPages(benchmark::State& state, const char* name) {
  TQKReportHelper helper;
  helper.MetafileCompatibility = true;
  helper.PreviewCorrection = false;
  helper.ColorMode = qkcmColor;
  plat::TCanvas canvas;  // 96 ppi
  if (!LoadBenchDocument(state, helper, canvas, name)) return;
  while (helper.FormatNextPage(kBenchTextHeight)) {
  }
  int64_t pages = 0, bytes = 0;
  for (auto _ : state) {
    for (int p = 1; p <= helper.GetPagesCount(); ++p) {
      plat::TEmfRecordingCanvas page(TSize{794, 1123});
      helper.DrawPageAt(76, 76, p, page, true, kBenchTextHeight);
      bytes += static_cast<int64_t>(page.Finish().size());
      ++pages;
    }
  }
  state.counters["pages"] = helper.GetPagesCount();
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
  state.counters["bytes/page"] = pages ? static_cast<double>(bytes) / static_cast<double>(pages) : 0;
}

void DrawPlain(benchmark::State& state) { DrawPages(state, "plain.rtf"); }
void DrawMixed(benchmark::State& state) { DrawPages(state, "mixed.rtf"); }

}  // namespace

BENCHMARK(DrawPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(DrawMixed)->Unit(benchmark::kMillisecond);
