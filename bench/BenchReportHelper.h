// The report helper the pagination and drawing benchmarks start from: a bench document
// loaded with real fonts and set up for the A4 text area at 96 ppi.
#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "platform/Canvas.h"
#include "suite/print/QKReportHelper.h"
#include "suite/rtf/QKRTFBuilder.h"

inline constexpr int32_t kBenchTextWidth = 642;   // 170 mm
inline constexpr int32_t kBenchTextHeight = 971;  // 257 mm

// Loads tests/corpus/bench/<name> into helper and starts a pagination on canvas;
// false (with the benchmark skipped) when the document cannot be loaded.
inline bool LoadBenchDocument(benchmark::State& state, TQKReportHelper& helper, plat::TCanvas& canvas,
                              const char* name) {
  helper.AssignNewStyle();
  std::string error;
  const std::filesystem::path file = std::filesystem::path(QK_CORPUS_DIR) / "bench" / name;
  if (!LoadRTF(*helper.Quillet().RVData(), file, &error)) {
    state.SkipWithError(error.c_str());
    return false;
  }
  helper.Init(canvas, kBenchTextWidth);
  return true;
}
