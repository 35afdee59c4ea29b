// The style lookup the RTF builder does for every text run, and building and joining
// a document of text items.
#include <benchmark/benchmark.h>

#include "suite/model/CQKData.h"
#include "suite/model/QKStyle.h"

// A sheet with `count` distinct text styles (sizes and colours vary).
static void FillSheet(TQKStyle& sheet, int count) {
  for (int i = sheet.TextStyles.Count(); i < count; ++i) {
    TFontInfo& f = sheet.TextStyles.AddFont(i % 2 ? u"Times New Roman" : u"Arial", 8 + i % 12);
    f.Color = static_cast<TColor>(i * 2654435761u & 0xFFFFFF);
  }
}

// Looking up a style that exists, found at the end of the collection (worst case).
static void BM_FindTextStyleHit(benchmark::State& state) {
  TQKStyle sheet;
  FillSheet(sheet, static_cast<int>(state.range(0)));
  TFontInfo probe;
  probe.Assign(sheet.TextStyles[sheet.TextStyles.Count() - 1]);
  for (auto _ : state) benchmark::DoNotOptimize(sheet.FindTextStyle(probe));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindTextStyleHit)->Arg(8)->Arg(64)->Arg(512);

// The same where only the face name differs in case, so every candidate reaches the
// name comparison.
static void BM_FindTextStyleNameCase(benchmark::State& state) {
  TQKStyle sheet;
  for (int i = 0; i < state.range(0); ++i) sheet.TextStyles.AddFont(u"Font " + std::u16string(1, u'A' + i % 26), 10);
  TFontInfo probe;
  probe.Assign(sheet.TextStyles[sheet.TextStyles.Count() - 1]);
  probe.FontName[0] = u'f';
  for (auto _ : state) benchmark::DoNotOptimize(sheet.TextStyles.FindSuchStyle(0, probe, TQKFontInfoProperties::All()));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindTextStyleNameCase)->Arg(64);

// Appending 10 000 short runs, alternating two styles in one paragraph per 20 runs,
// then joining what can be joined.
static void BM_BuildAndJoin(benchmark::State& state) {
  TQKStyle sheet;
  for (auto _ : state) {
    TCustomQKData doc(sheet);
    for (int i = 0; i < 10000; ++i) doc.AddNL(u"word ", (i / 3) % 2, i % 20 == 0 ? 0 : -1);
    doc.MassSimpleConcateAll();
    benchmark::DoNotOptimize(doc.GetItemCount());
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_BuildAndJoin);

// Splitting 1 MB of plain text with line ends and tabs.
static void BM_AddTextNLW(benchmark::State& state) {
  TQKStyle sheet;
  std::u16string text;
  while (text.size() < (1u << 20)) text += u"A line of plain text\twith a tab.\r\n";
  for (auto _ : state) {
    TCustomQKData doc(sheet);
    doc.AddTextNLW(text, 0, 0, 0);
    benchmark::DoNotOptimize(doc.GetItemCount());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * 2));
}
BENCHMARK(BM_AddTextNLW);
