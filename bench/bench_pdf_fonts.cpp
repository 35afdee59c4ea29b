// The hot paths of PDF text and images: width lookup of TrueType fonts, text output of
// code page 1252 and of mixed-script text, and the fingerprint that lets a bitmap be
// reused.
#include <benchmark/benchmark.h>

#include "pdf/PdfCanvas.h"
#include "pdf/PdfDocument.h"
#include "pdf/PdfImage.h"
#include "pdf/PdfTrueTypeFont.h"
#include "platform/FontService.h"

namespace {

// The two sample texts; argument 0 of each text benchmark selects kLatin and argument 1 selects
// kMixed.
const std::u16string kLatin = u"The quick brown fox jumps over the lazy dog, caf\u00E9 \u20AC 12.50; ";
const std::u16string kMixed = u"Latin text \u041F\u0440\u0438\u0432\u0435\u0442 \u4F60\u597D \u0391\u03B2\u03B3 end. ";

// Builds a document with TrueType fonts from the default font service, adds one page and selects
// Arial 11. Each benchmark constructs it before its timed loop, so this setup is not measured.
struct TFixture {
  TFixture()
      : doc(false, 0, false, nullptr, TPdfEnvironment::Default(),
            plat::TFontService::Default().InstalledTrueTypeFamilies()) {
    doc.CompressionMethod = cmNone;
    PdfUseTrueTypeFonts(doc, plat::TFontService::Default());
    doc.AddPage();
    font = doc.Canvas().SetFont("Arial", 11, 0);
  }
  TPdfDocument doc;
  TPdfFont* font = nullptr;
};

void BM_WideCharWidth(benchmark::State& state) {
  TFixture f;
  const std::u16string& text = state.range(0) ? kMixed : kLatin;
  for (auto _ : state) {
    int sum = 0;
    // One width lookup per UTF-16 code unit; the sum goes to DoNotOptimize so the lookups are
    // kept.
    for (char16_t c : text) sum += f.font->GetWideCharWidth(c);
    benchmark::DoNotOptimize(sum);
  }
  // Items are code units, so the rate reads as characters per second.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_WideCharWidth)->Arg(0)->Arg(1);

void BM_ShowText(benchmark::State& state) {
  TFixture f;
  const std::u16string& text = state.range(0) ? kMixed : kLatin;
  auto& c = f.doc.Canvas();
  // Text mode opens once and stays open across iterations until the periodic page switch.
  c.BeginText();
  int64_t n = 0;
  for (auto _ : state) {
    c.ShowText(text);
    // Keep the page's content from growing without bound.
    if (++n % 4096 == 0) {
      // The page switch runs with the timer paused at n = 4096, 8192 and so on: text closes, the
      // new page gets the font again, and text reopens.
      state.PauseTiming();
      c.EndText();
      f.doc.AddPage();
      c.SetFont("Arial", 11, 0);
      c.BeginText();
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ShowText)->Arg(0)->Arg(1);

void BM_ImageFingerprint(benchmark::State& state) {
  plat::TBitmap bmp;
  bmp.SetSize(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(0)), plat::TPixelFormat::pf24bit);
  // The same bitmap is fingerprinted every iteration; a side of 1024 covers sixteen times the
  // pixels of a side of 256.
  for (auto _ : state) benchmark::DoNotOptimize(PdfImageFingerprint(bmp));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bmp.Pixels().size()));
}
BENCHMARK(BM_ImageFingerprint)->Arg(256)->Arg(1024);

}  // namespace
