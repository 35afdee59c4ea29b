// The metafile translation: a recorded text page (40 lines with advances, rules and a
// filled band in a clip) translated into PDF content (pages per second), and the
// compression that keeps finished recordings in memory.
#include <benchmark/benchmark.h>

#include <sstream>

#include "pdf/PdfCanvas.h"
#include "pdf/PdfDocumentGDI.h"
#include "pdf/PdfEmfEnumerator.h"
#include "pdf/PdfPageRecording.h"
#include "platform/EmfRecorder.h"
#include "platform/FontService.h"

namespace {

std::vector<uint8_t> RecordTextPage() {
  plat::TEmfRecordingCanvas c(TSize{794, 1123}, 96, &plat::TFontService::Default());
  TLogFont f;
  f.lfHeight = -15;
  f.lfFaceName = u"Arial";
  c.SetFont(f);
  for (int line = 0; line < 40; ++line) {
    const int32_t y = 96 + line * 24;
    if (line % 10 == 0) {
      c.SaveDC();
      const TRect clip{96, y, 698, y + 22};
      c.SelectClipRect(&clip);
      c.Brush().Color = 0xEEEEEE;
      c.FillRect(TRect{90, y, 700, y + 22});
      c.RestoreDC(-1);
    }
    std::u16string text = u"Line " + std::u16string(1, static_cast<char16_t>(u'A' + line % 26)) +
                          u": the quick brown fox jumps over the lazy dog, again and again.";
    // Advances measured by the recorder go with each text record.
    std::vector<int32_t> dx = c.TextAdvances(text);
    c.ExtTextOut({96, y}, 0, nullptr, text, dx.data());
    c.MoveTo({96, y + 20});
    c.LineTo({698, y + 20});
  }
  return c.Finish();
}

void BM_TranslateTextPage(benchmark::State& state) {
  const std::vector<uint8_t> emf = RecordTextPage();
  size_t bytes = 0;
  for (auto _ : state) {
    // The document and its first page are built untimed; only PdfRenderMetaFile is measured.
    state.PauseTiming();
    TPdfDocumentGDI doc(false, 0, false, nullptr, TPdfEnvironment::Fixed(1700000000));
    doc.AddPage();
    state.ResumeTiming();
    PdfRenderMetaFile(doc.Canvas(), plat::TBytes(emf.data(), emf.size()), TSize{794, 1123}, TPdfRenderOptions{},
                      doc.FontService());
    // The content writer's position is the size of the page content, reported from the last
    // iteration.
    bytes = doc.Canvas().Contents()->Writer().Position();
  }
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["emf bytes"] = static_cast<double>(emf.size());
  state.counters["content bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_TranslateTextPage)->Unit(benchmark::kMicrosecond);

void BM_PackAndUnpackRecording(benchmark::State& state) {
  const std::vector<uint8_t> emf = RecordTextPage();
  size_t packed = 0;
  for (auto _ : state) {
    const std::string p = PdfPackRecording(emf);
    packed = p.size();
    benchmark::DoNotOptimize(PdfUnpackRecording(p));
  }
  // Bytes processed count the recording once per pack-and-unpack. The ratio is packed size over
  // original size from the last iteration, under 1 when packing shrinks it.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * emf.size()));
  state.counters["ratio"] = static_cast<double>(packed) / static_cast<double>(emf.size());
}
BENCHMARK(BM_PackAndUnpackRecording)->Unit(benchmark::kMicrosecond);

}  // namespace
