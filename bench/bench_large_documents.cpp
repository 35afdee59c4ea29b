// Documents that are large in one dimension, converted end to end as the command line
// converts them: one paragraph of millions of characters (conversion time must grow
// linearly with its length), one paragraph holding many bookmarks, many large pictures
// (peak memory must stay far below their decoded size: 100 pictures of 2000 x 2000
// pixels are 1.6 GB decoded), and many short paragraphs making 5,000 and 20,000 pages
// (peak memory must grow far slower than the page count). The documents are generated
// into a temporary folder.
//
// "peak_MB" is the largest resident size during that benchmark alone (the kernel's
// high-water mark is reset before it starts); "process_peak_MB" is the whole process's.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/BatchConverter.h"
#include "app/CommandLine.h"
#include "app/ConverterServices.h"
#include "platform/Bitmap.h"
#include "platform/PngCodec.h"

namespace {

namespace fs = std::filesystem;

fs::path WorkDir() {
  fs::path d = fs::temp_directory_path() / "qkpdf-bench-large";
  fs::create_directories(d);
  return d;
}

// Words of 2 to 9 letters separated by spaces, `chars` characters in all, in one paragraph.
fs::path LongParagraph(int64_t chars) {
  const fs::path path = WorkDir() / ("paragraph-" + std::to_string(chars) + ".rtf");
  if (fs::exists(path)) return path;
  std::ofstream out(path, std::ios::binary);
  out << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs22 ";
  std::string words;
  uint32_t seed = 1;
  while (static_cast<int64_t>(words.size()) < chars) {
    seed = seed * 1103515245u + 12345u;
    words.append(2 + (seed >> 16) % 8, static_cast<char>('a' + (seed >> 8) % 26));
    words.push_back(' ');
  }
  words.resize(static_cast<size_t>(chars));
  out << words << "\\par}";
  return path;
}

// One paragraph of `count` short words, each a bookmark.
fs::path ManyBookmarks(int count) {
  const fs::path path = WorkDir() / ("bookmarks-" + std::to_string(count) + ".rtf");
  if (fs::exists(path)) return path;
  std::ofstream out(path, std::ios::binary);
  out << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
  for (int i = 0; i < count; ++i) out << "{\\*\\bkmkstart b" << i << "}w" << i << "{\\*\\bkmkend b" << i << "} ";
  out << "\\par}";
  return path;
}

// `count` PNG pictures of 2000 x 2000 pixels in one colour each, one inch square on the page.
fs::path ManyPictures(int count) {
  const fs::path path = WorkDir() / ("pictures-" + std::to_string(count) + ".rtf");
  if (fs::exists(path)) return path;
  std::ofstream out(path, std::ios::binary);
  out << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
  static const char kHex[] = "0123456789abcdef";
  for (int i = 0; i < count; ++i) {
    plat::TBitmap pixels;
    pixels.SetSize(2000, 2000, plat::TPixelFormat::pf24bit);
    const uint32_t colour = RGB(i % 256, (i * 7) % 256, (i * 13) % 256);
    for (int y = 0; y < 2000; ++y)
      for (int x = 0; x < 2000; ++x) pixels.SetPixelRGB(x, y, colour);
    out << "Picture " << i << "\\par {\\pict\\pngblip\\picw2000\\pich2000\\picwgoal1440\\pichgoal1440 ";
    for (uint8_t b : plat::EncodePng(pixels)) out << kHex[b >> 4] << kHex[b & 15];
    out << "}\\par ";
  }
  out << "}";
  return path;
}

// `count` paragraphs of one short line each ("Paragraph N of a long document."), about
// 54 to an A4 page.
fs::path ManyParagraphs(int count) {
  const fs::path path = WorkDir() / ("paragraphs-" + std::to_string(count) + ".rtf");
  if (fs::exists(path)) return path;
  std::ofstream out(path, std::ios::binary);
  out << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs22 ";
  for (int i = 0; i < count; ++i) out << "Paragraph " << i << " of a long document.\\par\n";
  out << "}";
  return path;
}

// Resets the kernel's high-water mark of the resident size (Linux 4.0 and later).
void ResetPeakResident() {
  if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
}

// The high-water mark of the resident size in MB, 0 when unknown.
double PeakResidentMB() {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  double kb = 0;
  while (std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "VmHWM: %lf kB", &kb) == 1) break;
  std::fclose(f);
  return kb / 1024.0;
}

int PdfPages(const fs::path& pdf) {
  FILE* p = popen(("pdfinfo '" + pdf.string() + "' 2>/dev/null").c_str(), "r");
  if (!p) return 0;
  std::string out;
  char buf[1024];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  pclose(p);
  const size_t at = out.find("Pages:");
  return at == std::string::npos ? 0 : std::atoi(out.c_str() + at + 6);
}

// The heap setting of the command line, so that peak memory is the one its users see.
[[maybe_unused]] const bool kOneHeap = [] {
  qkapp::UseOneHeapForConversions();
  return true;
}();

void Convert(benchmark::State& state, const fs::path& input, bool countPages = false) {
  qkapp::TCommandLineOptions options;
  options.Inputs = {input.string()};
  options.Output = (WorkDir() / "out.pdf").string();
  std::ostringstream err;
  ResetPeakResident();
  for (auto _ : state) {
    qkapp::TBatchConverter batch(options, qkapp::DefaultConverterServices(options.Pdf), err, false);
    if (batch.Run() != 0) {
      state.SkipWithError(err.str().c_str());
      return;
    }
  }
  state.counters["input_MB"] = static_cast<double>(fs::file_size(input)) / 1e6;
  state.counters["peak_MB"] = PeakResidentMB();
  if (countPages) {
    const int pages = PdfPages(*options.Output);
    state.counters["pages"] = pages;
    state.counters["pages/s"] =
        benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsIterationInvariantRate);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["process_peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_LongParagraph(benchmark::State& state) { Convert(state, LongParagraph(state.range(0))); }
BENCHMARK(BM_LongParagraph)
    ->Arg(1 << 20)
    ->Arg(2 << 20)
    ->Arg(4 << 20)
    ->Arg(8 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_ManyBookmarks(benchmark::State& state) { Convert(state, ManyBookmarks(static_cast<int>(state.range(0)))); }
BENCHMARK(BM_ManyBookmarks)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ManyPictures(benchmark::State& state) { Convert(state, ManyPictures(static_cast<int>(state.range(0)))); }
BENCHMARK(BM_ManyPictures)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ManyParagraphs(benchmark::State& state) {
  Convert(state, ManyParagraphs(static_cast<int>(state.range(0))), true);
}
// About 5,000 and 20,000 pages.
BENCHMARK(BM_ManyParagraphs)->Arg(270000)->Arg(1080000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
