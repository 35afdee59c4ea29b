// Measuring cost of the font service: nanoseconds per character for extents and fitting
// on a page of Latin text, and for shaping a paragraph of Arabic.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/FontService.h"
#include "platform/Shaper.h"

using namespace plat;

namespace {

// Realizes the named face through the default font service with lfHeight -16. Each benchmark calls
// this once, before its timed loop, so realizing the font is not part of the measurement.
std::shared_ptr<const TFontInstance> Font(const char16_t* name) {
  TLogFont lf;
  lf.lfFaceName = name;
  lf.lfHeight = -16;
  return TFontService::Default().Realize(lf);
}

// About one page of prose (3,000 characters).
std::u16string LatinPage() {
  std::u16string words =
      u"The quick brown fox jumps over the lazy dog while the committee reviews its "
      u"annual report on regional transport, noting that punctuality improved markedly. ";
  std::u16string page;
  while (page.size() < 3000) page += words;
  return page;
}

std::u16string ArabicParagraph() {
  std::u16string sentence =
      u"\u0641\u064A \u0627\u0644\u0628\u062F\u0621 \u0643\u0627\u0646 "
      u"\u0627\u0644\u0643\u0644\u0645\u0629 \u0648\u0627\u0644\u0633\u0644\u0627\u0645 "
      u"\u0639\u0644\u064A\u0643\u0645 \u064A\u0627 \u0623\u0635\u062F\u0642\u0627\u0621. ";
  std::u16string para;
  while (para.size() < 400) para += sentence;
  return para;
}

void BM_LatinPageExtent(benchmark::State& state) {
  auto font = Font(u"Arial");
  std::u16string page = LatinPage();
  for (auto _ : state) benchmark::DoNotOptimize(font->TextExtent(page));
  // kIsIterationInvariantRate multiplies the character count by the iterations and divides by the
  // elapsed time; kInvert turns that rate into time per character.
  state.counters["ns/char"] = benchmark::Counter(
      static_cast<double>(page.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LatinPageExtent);

void BM_LatinPageFitWithCoords(benchmark::State& state) {
  auto font = Font(u"Arial");
  std::u16string page = LatinPage();
  // One coordinate slot per character of the page, allocated once outside the loop.
  std::vector<int32_t> coords(page.size());
  for (auto _ : state) benchmark::DoNotOptimize(font->Fit(page, 600 * 100, coords.data(), nullptr));
  state.counters["ns/char"] = benchmark::Counter(
      static_cast<double>(page.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LatinPageFitWithCoords);

void BM_ArabicParagraphShapeCached(benchmark::State& state) {
  auto font = Font(u"DejaVu Sans");
  std::u16string para = ArabicParagraph();
  // Every iteration shapes the same paragraph, so after the first call the shape cache can supply
  // the result.
  for (auto _ : state) benchmark::DoNotOptimize(ShapeText(*font, para, true));
  state.counters["ns/char"] = benchmark::Counter(
      static_cast<double>(para.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ArabicParagraphShapeCached);

void BM_ArabicParagraphShapeUncached(benchmark::State& state) {
  auto font = Font(u"DejaVu Sans");
  // More distinct texts (4096, each with its own digit and number of trailing spaces)
  // than the shape cache holds, so every call shapes.
  std::vector<std::u16string> texts;
  std::u16string para = ArabicParagraph();
  // Each text is unique because i % 10 picks the Arabic-Indic digit and i / 10 the count of
  // spaces. For example, i = 0 gives digit 0x0660 and no spaces, and i = 4095 gives 0x0665 and 409
  // spaces.
  for (int i = 0; i < 4096; ++i)
    texts.push_back(para + std::u16string(1, static_cast<char16_t>(0x0660 + i % 10)) +
                    std::u16string(static_cast<size_t>(i / 10), u' '));
  size_t k = 0;
  // k walks the 4,096 texts round robin. The counter below divides by para.size(), so the added
  // digit and spaces are not counted as characters.
  for (auto _ : state) benchmark::DoNotOptimize(ShapeText(*font, texts[k++ % texts.size()], true));
  state.counters["ns/char"] = benchmark::Counter(
      static_cast<double>(para.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ArabicParagraphShapeUncached);

}  // namespace
