// Writing PDF files: a 1,000-page document with simple content streams (pages per
// second, bytes per page), the writer's number formatting and Flate compression.
#include <benchmark/benchmark.h>

#include <sstream>

#include "pdf/PdfCanvas.h"
#include "pdf/PdfDeflate.h"
#include "pdf/PdfDocument.h"
#include "pdf/PdfPage.h"

namespace {

constexpr int kPages = 1000;

// Draws 40 lines of text per page, with y running from 800 down to 800 - 39 * 18 = 98. Each line
// is underlined by a stroke 3 units below it, from x 72 to 523.
void DrawSimplePage(TPdfCanvas& c, int page) {
  c.SetFont("Helvetica", 11, 0);
  for (int line = 0; line < 40; ++line) {
    double y = 800 - line * 18;
    c.TextOut(72, y,
              "Line " + std::to_string(line) + " of page " + std::to_string(page) +
                  ": the quick brown fox jumps over the lazy dog.");
    c.MoveTo(72, y - 3);
    c.LineTo(523, y - 3);
    c.Stroke();
  }
}

void BM_Write1000Pages(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) {
    // The document is built inside the loop, so each iteration writes a complete file from
    // scratch.
    TPdfDocument doc(false, 0, false, nullptr, TPdfEnvironment::Fixed(1700000000));
    doc.SetStandardFontsReplace(true);
    std::ostringstream out;
    // Each page is flushed to the stream right after it is drawn, between the Begin and End calls.
    doc.SaveToStreamDirectBegin(out);
    for (int p = 0; p < kPages; ++p) {
      doc.AddPage();
      DrawSimplePage(doc.Canvas(), p);
      doc.SaveToStreamDirectPageFlush(true);
    }
    doc.SaveToStreamDirectEnd();
    // Only the last iteration's size is kept; bytes/page divides it by kPages.
    bytes = out.str().size();
    benchmark::DoNotOptimize(bytes);
  }
  // kIsRate divides the total of kPages times the iterations by the elapsed time.
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(kPages) * static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate);
  state.counters["bytes/page"] = static_cast<double>(bytes) / kPages;
}
BENCHMARK(BM_Write1000Pages)->Unit(benchmark::kMillisecond);

void BM_WriteOperands(benchmark::State& state) {
  TPdfMemorySink sink;
  TPdfWrite w(sink);
  double v = 0;
  for (auto _ : state) {
    // Each iteration writes three numbers, two followed by a space, then a space character, which
    // matches the ItemsProcessed count of three.
    w.AddWithSpace(v).AddWithSpace(v * 3.7).Add(static_cast<int32_t>(v)).Add(' ');
    v += 0.37;
    // Resetting the memory sink once it passes 1 MiB keeps the buffer bounded; the reset is
    // included in the timed loop.
    if (sink.Data.size() > (1 << 20)) w.ResetMemory();
  }
  state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_WriteOperands);

void BM_Deflate(benchmark::State& state) {
  std::string content;
  // Builds 400 text blocks whose y operand runs from 800 down to 401.
  for (int i = 0; i < 400; ++i) content += "BT\n72 " + std::to_string(800 - i) + " Td\n(Some text on a line) Tj\nET\n";
  std::string out;
  for (auto _ : state) {
    PdfDeflate(content, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(content.size()));
}
BENCHMARK(BM_Deflate);

}  // namespace
