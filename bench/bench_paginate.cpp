// Pagination speed: pages per second for cutting an already formatted document into A4
// pages (text area 170 x 257 mm at 96 ppi) with real fonts. Loading and formatting
// happen once, outside the timing; each iteration forgets the pages and cuts them all
// again.
#include <benchmark/benchmark.h>

#include "BenchReportHelper.h"

namespace {

void Paginate(benchmark::State& state, const char* name) {
  TQKReportHelper helper;
  plat::TCanvas canvas;  // 96 ppi
  if (!LoadBenchDocument(state, helper, canvas, name)) return;
  int64_t pages = 0;
  for (auto _ : state) {
    helper.Reset();
    while (helper.FormatNextPage(kBenchTextHeight)) {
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
