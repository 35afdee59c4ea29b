// The converter end to end: load, paginate, draw and write the bench documents, as the
// command line converts them. Reports pages per second and the peak memory of the
// process, and, when LibreOffice is installed, converts the same files with it once for
// the speed ratio.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "app/BatchConverter.h"
#include "app/CommandLine.h"
#include "app/ConverterServices.h"

namespace {

namespace fs = std::filesystem;

const char* const kDocuments[] = {"plain.rtf", "mixed.rtf"};

fs::path Input(const std::string& name) { return fs::path(QK_CORPUS_DIR) / "bench" / name; }

fs::path WorkDir() {
  fs::path d = fs::temp_directory_path() / "qkpdf-bench-convert";
  fs::create_directories(d);
  return d;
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

// Seconds per conversion of each document by this converter, for the ratio.
std::map<std::string, double> gOurSeconds;

void BM_Convert(benchmark::State& state, const std::string& name) {
  const fs::path output = WorkDir() / (fs::path(name).stem().string() + ".pdf");
  qkapp::TCommandLineOptions options;
  options.Inputs = {Input(name).string()};
  options.Output = output.string();
  // QK_BENCH_EMBED_FONTS=none|subset|whole compares embedding choices (default: the
  // command line's default).
  if (const char* embed = std::getenv("QK_BENCH_EMBED_FONTS")) {
    std::string error;
    if (!ParsePdfFontEmbedding(embed, options.Pdf.Fonts.Embedding, error)) {
      state.SkipWithError(("QK_BENCH_EMBED_FONTS: " + error).c_str());
      return;
    }
  }
  std::ostringstream err;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    qkapp::TBatchConverter batch(options, qkapp::DefaultConverterServices(options.Pdf), err, false);
    if (batch.Run() != 0) {
      state.SkipWithError(err.str().c_str());
      return;
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  gOurSeconds[name] = seconds / static_cast<double>(state.iterations());
  const int pages = PdfPages(output);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["pages"] = pages;
  state.counters["pages/s"] =
      benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// One LibreOffice conversion of the document, in seconds of wall time; negative when
// LibreOffice is not installed or fails.
double LibreOfficeSeconds(const std::string& name) {
  if (std::system("command -v soffice >/dev/null 2>&1") != 0) return -1;
  const fs::path out = WorkDir() / "libreoffice";
  fs::create_directories(out);
  // A private profile keeps the run from touching (or waiting on) the user's.
  const std::string command = "soffice -env:UserInstallation=file://" + (WorkDir() / "lo-profile").string() +
                              " --headless --convert-to pdf --outdir '" + out.string() + "' '" + Input(name).string() +
                              "' >/dev/null 2>&1";
  std::system(command.c_str());  // the first start creates the profile
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system(command.c_str());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return status == 0 ? seconds : -1;
}

}  // namespace

int main(int argc, char** argv) {
  for (const char* name : kDocuments)
    benchmark::RegisterBenchmark((std::string("BM_Convert/") + name).c_str(), BM_Convert, std::string(name))
        ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  if (std::getenv("QK_BENCH_NO_LIBREOFFICE")) return 0;
  for (const auto& [name, ours] : gOurSeconds) {
    const double theirs = LibreOfficeSeconds(name);
    if (theirs < 0) {
      std::printf("%s: LibreOffice not available for the comparison\n", name.c_str());
      continue;
    }
    std::printf("%s: qkpdf %.1f ms, LibreOffice %.1f ms (soffice --headless --convert-to pdf): %.1fx faster\n",
                name.c_str(), ours * 1000, theirs * 1000, theirs / ours);
  }
  return 0;
}
