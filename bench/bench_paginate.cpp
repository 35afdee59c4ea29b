// Pagination speed: pages per second for cutting an already formatted document into A4
// pages (text area 170 x 257 mm at 96 ppi) with real fonts. Loading and formatting
// happen once, outside the timing; each iteration forgets the pages and cuts them all
// again.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "platform/Canvas.h"
#include "suite/print/QKReportHelper.h"
#include "suite/rtf/QKRTFBuilder.h"

namespace {

constexpr int32_t kTextWidth = 642;   // 170 mm
constexpr int32_t kTextHeight = 971;  // 257 mm

void Paginate(benchmark::State& state, const char* name) {
  TQKReportHelper helper;
  helper.AssignNewStyle();
  std::string error;
  const std::filesystem::path file = std::filesystem::path(QK_CORPUS_DIR) / "bench" / name;
  if (!LoadRTF(*helper.Quillet().RVData(), file, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  plat::TCanvas canvas;  // 96 ppi
  helper.Init(canvas, kTextWidth);
  int64_t pages = 0;
  for (auto _ : state) {
    helper.Reset();
    while (helper.FormatNextPage(kTextHeight)) {
    }
    pages += helper.GetPagesCount();
  }
  state.counters["pages"] = helper.GetPagesCount();
  state.counters["draw items"] = helper.Quillet().RVData()->DrawItems.Count();
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
}

void PaginatePlain(benchmark::State& state) { Paginate(state, "plain.rtf"); }
void PaginateMixed(benchmark::State& state) { Paginate(state, "mixed.rtf"); }

}  // namespace

BENCHMARK(PaginatePlain)->Unit(benchmark::kMillisecond);
BENCHMARK(PaginateMixed)->Unit(benchmark::kMillisecond);
