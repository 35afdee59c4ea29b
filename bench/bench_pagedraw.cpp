// Page drawing speed: pages per second for drawing an already paginated document onto
// page recordings (A4 at 96 ppi) with the converter's flags and real fonts. Loading,
// formatting and pagination happen once; each iteration records every page anew.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "platform/Canvas.h"
#include "platform/EmfRecorder.h"
#include "suite/print/QKReportHelper.h"
#include "suite/rtf/QKRTFBuilder.h"

namespace {

constexpr int32_t kTextWidth = 642;   // 170 mm
constexpr int32_t kTextHeight = 971;  // 257 mm

void DrawPages(benchmark::State& state, const char* name) {
  TQKReportHelper helper;
  helper.AssignNewStyle();
  helper.MetafileCompatibility = true;
  helper.PreviewCorrection = false;
  helper.ColorMode = qkcmColor;
  std::string error;
  const std::filesystem::path file = std::filesystem::path(QK_CORPUS_DIR) / "bench" / name;
  if (!LoadRTF(*helper.Quillet().RVData(), file, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  plat::TCanvas canvas;  // 96 ppi
  helper.Init(canvas, kTextWidth);
  while (helper.FormatNextPage(kTextHeight)) {
  }
  int64_t pages = 0, bytes = 0;
  for (auto _ : state) {
    for (int p = 1; p <= helper.GetPagesCount(); ++p) {
      plat::TEmfRecordingCanvas page(TSize{794, 1123});
      helper.DrawPageAt(76, 76, p, page, true, kTextHeight);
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
