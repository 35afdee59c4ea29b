// The converter end to end. First the conversion inside this process (Google Benchmark:
// time, pages per second); then, as separate processes timed from start to exit with
// their peak memory (wait4), qkpdf beside LibreOffice and AbiWord when they are installed
// (each started once to warm up, then all of them in turn in each timed round), a
// synthetic long document at three lengths (the time per page should not grow), and a
// one-page file, start-up included.
//
// Environment: QK_BENCH_EMBED_FONTS=none|subset|whole (embedding of the in-process runs),
// QK_BENCH_NO_OTHERS (or QK_BENCH_NO_LIBREOFFICE) leaves out LibreOffice and AbiWord,
// QK_BENCH_ROUNDS the timed rounds of the comparison (default 7), QKPDF_THREADS the
// threads qkpdf uses (default: automatic).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/BatchConverter.h"
#include "app/CommandLine.h"
#include "app/ConverterServices.h"

namespace {

namespace fs = std::filesystem;

const char* const kDocuments[] = {"plain.rtf", "mixed.rtf"};

// The goals the comparison is read against.
constexpr double kLibreOfficeGoal = 35;  // times faster
constexpr double kAbiWordGoal = 25;
constexpr double kPeakGoalMB = 100;
constexpr double kOnePageGoalMs = 20;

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

void BM_Convert(benchmark::State& state, const std::string& name) {
  const fs::path output = WorkDir() / (fs::path(name).stem().string() + ".pdf");
  qkapp::TCommandLineOptions options;
  options.Inputs = {Input(name).string()};
  options.Output = output.string();
  if (const char* embed = std::getenv("QK_BENCH_EMBED_FONTS")) {
    std::string error;
    if (!ParsePdfFontEmbedding(embed, options.Pdf.Fonts.Embedding, error)) {
      state.SkipWithError(("QK_BENCH_EMBED_FONTS: " + error).c_str());
      return;
    }
  }
  std::ostringstream err;
  for (auto _ : state) {
    qkapp::TBatchConverter batch(options, qkapp::DefaultConverterServices(options.Pdf), err, false);
    if (batch.Run() != 0) {
      state.SkipWithError(err.str().c_str());
      return;
    }
  }
  const int pages = PdfPages(output);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["pages"] = pages;
  state.counters["pages/s"] =
      benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// ---- other processes --------------------------------------------------------------

struct TChildRun {
  bool Ok = false;
  double Seconds = 0;
  double PeakMB = 0;  // the largest resident size of the process or a child it waited for
  // Processor time (user and system) of the process and the children it waited for: on a
  // busy machine the fairer comparison, as it does not count the time spent waiting for
  // a core.
  double CpuSeconds = 0;
};

// Runs `argv` with its output thrown away, `env` added to the environment.
TChildRun RunChild(const std::vector<std::string>& argv, const std::vector<std::string>& env = {}) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) return {};
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
    }
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return {};
  TChildRun r;
  r.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.PeakMB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  r.CpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  r.Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return r;
}

// The median time and the largest peak of `runs` runs; not Ok when one failed.
TChildRun Measure(int runs, const std::vector<std::string>& argv, const std::vector<std::string>& env = {}) {
  std::vector<double> times, cpu;
  TChildRun all;
  all.Ok = true;
  for (int i = 0; i < runs; ++i) {
    const TChildRun r = RunChild(argv, env);
    if (!r.Ok) return {};
    times.push_back(r.Seconds);
    cpu.push_back(r.CpuSeconds);
    all.PeakMB = std::max(all.PeakMB, r.PeakMB);
  }
  if (times.empty()) return {};
  std::sort(times.begin(), times.end());
  std::sort(cpu.begin(), cpu.end());
  all.Seconds = times[times.size() / 2];
  all.CpuSeconds = cpu[cpu.size() / 2];
  return all;
}

bool Installed(const char* tool) {
  return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

// Timed rounds of the side-by-side comparison.
int Rounds() {
  const char* v = std::getenv("QK_BENCH_ROUNDS");
  const int n = v ? std::atoi(v) : 7;
  return std::clamp(n, 1, 50);
}

// A converter as the command that converts one document.
struct TContender {
  std::vector<std::string> Argv;
  std::vector<std::string> Env;
};

TContender QkpdfCommand(const fs::path& input, const std::vector<std::string>& env = {}) {
  return {{QKPDF_EXE, "-o", (WorkDir() / "qkpdf-out.pdf").string(), input.string()}, env};
}

TChildRun Qkpdf(const fs::path& input, int runs) {
  const TContender c = QkpdfCommand(input);
  return Measure(runs, c.Argv, c.Env);
}

TContender LibreOfficeCommand(const fs::path& input) {
  const fs::path out = WorkDir() / "libreoffice";
  fs::create_directories(out);
  // A private profile keeps the runs from touching (or waiting on) the user's.
  return {{"soffice", "-env:UserInstallation=file://" + (WorkDir() / "lo-profile").string(), "--headless",
           "--convert-to", "pdf", "--outdir", out.string(), input.string()},
          {}};
}

TContender AbiWordCommand(const fs::path& input) {
  return {{"abiword", "--to=pdf", "--to-name=" + (WorkDir() / "abiword.pdf").string(), input.string()}, {}};
}

// Each contender is started once to warm up (the first start of LibreOffice makes its
// profile and fills the caches); then every round runs each of them once, in turn, so
// that a slow stretch of a shared machine falls on all of them alike. Per contender: the
// median time and the largest peak; not Ok when a run failed.
std::vector<TChildRun> MeasureInRounds(const std::vector<TContender>& contenders, int rounds) {
  std::vector<std::vector<double>> times(contenders.size()), cpu(contenders.size());
  std::vector<TChildRun> all(contenders.size());
  for (size_t c = 0; c < contenders.size(); ++c) {
    all[c].Ok = RunChild(contenders[c].Argv, contenders[c].Env).Ok;
  }
  for (int round = 0; round < rounds; ++round) {
    for (size_t c = 0; c < contenders.size(); ++c) {
      if (!all[c].Ok) continue;
      const TChildRun r = RunChild(contenders[c].Argv, contenders[c].Env);
      all[c].Ok = r.Ok;
      times[c].push_back(r.Seconds);
      cpu[c].push_back(r.CpuSeconds);
      all[c].PeakMB = std::max(all[c].PeakMB, r.PeakMB);
    }
  }
  for (size_t c = 0; c < contenders.size(); ++c) {
    if (!all[c].Ok || times[c].empty()) {
      all[c] = {};
      continue;
    }
    std::sort(times[c].begin(), times[c].end());
    std::sort(cpu[c].begin(), cpu[c].end());
    all[c].Seconds = times[c][times[c].size() / 2];
    all[c].CpuSeconds = cpu[c][cpu[c].size() / 2];
  }
  return all;
}

std::string Ms(const TChildRun& r) {
  char b[64];
  std::snprintf(b, sizeof b, "%.1f ms (processor %.1f ms)", r.Seconds * 1000, r.CpuSeconds * 1000);
  return b;
}

// The ratio of wall times, with the ratio of processor times beside it.
std::string Faster(const TChildRun& theirs, const TChildRun& ours, double goal) {
  const double wall = theirs.Seconds / ours.Seconds, cpu = theirs.CpuSeconds / std::max(ours.CpuSeconds, 1e-6);
  char b[160];
  std::snprintf(b, sizeof b, "qkpdf %.1fx faster (processor time %.1fx), goal %.0fx%s", wall, cpu, goal,
                wall >= goal ? "" : ": short");
  return b;
}

void CompareWithOthers(bool others) {
  const int rounds = Rounds();
  std::printf(
      "\n== qkpdf beside other converters (separate processes, run in turn in %d rounds; median wall time, "
      "largest peak) ==\n",
      rounds);
  const bool lo = others && Installed("soffice"), abi = others && Installed("abiword");
  if (others && !lo) std::printf("LibreOffice (soffice) is not installed: left out\n");
  if (others && !abi) std::printf("AbiWord is not installed: left out\n");
  for (const char* name : kDocuments) {
    const fs::path input = Input(name);
    std::vector<TContender> contenders = {QkpdfCommand(input), QkpdfCommand(input, {"QKPDF_THREADS=1"})};
    if (lo) contenders.push_back(LibreOfficeCommand(input));
    if (abi) contenders.push_back(AbiWordCommand(input));
    const std::vector<TChildRun> runs = MeasureInRounds(contenders, rounds);
    const TChildRun& ours = runs[0];
    const TChildRun& one = runs[1];
    const int pages = PdfPages(WorkDir() / "qkpdf-out.pdf");
    if (!ours.Ok || !one.Ok) {
      std::printf("%s: qkpdf failed\n", name);
      continue;
    }
    std::printf("%s, %d pages: qkpdf %s (%.0f pages/s, peak %.1f MB%s); one thread %s (peak %.1f MB)\n", name, pages,
                Ms(ours).c_str(), pages / ours.Seconds, ours.PeakMB, ours.PeakMB < kPeakGoalMB ? "" : ", over the goal",
                Ms(one).c_str(), one.PeakMB);
    size_t next = 2;
    if (lo) {
      const TChildRun& r = runs[next++];
      if (r.Ok)
        std::printf("  LibreOffice (soffice --headless --convert-to pdf): %s, peak %.1f MB: %s\n", Ms(r).c_str(),
                    r.PeakMB, Faster(r, ours, kLibreOfficeGoal).c_str());
      else
        std::printf("  LibreOffice failed on %s\n", name);
    }
    if (abi) {
      const TChildRun& r = runs[next++];
      if (r.Ok)
        std::printf("  AbiWord (abiword --to=pdf): %s, peak %.1f MB: %s\n", Ms(r).c_str(), r.PeakMB,
                    Faster(r, ours, kAbiWordGoal).c_str());
      else
        std::printf("  AbiWord failed on %s\n", name);
    }
  }
}

// An RTF document of `pages` pages, each a heading and paragraphs of running text
// ending in a page break.
fs::path Synthetic(int pages) {
  const fs::path path = WorkDir() / ("synthetic-" + std::to_string(pages) + ".rtf");
  std::ofstream out(path, std::ios::binary);
  out << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Arial;}}\n"
         "\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1134\\margb1134\n";
  for (int p = 1; p <= pages; ++p) {
    out << "\\pard\\sb240\\sa120\\f1\\fs32\\b Section " << p << "\\b0\\par\n";
    for (int para = 0; para < 6; ++para) {
      out << "\\pard\\sa120\\qj\\f0\\fs22 ";
      for (int s = 0; s < 6; ++s)
        out << "Paragraph " << para + 1 << " of page " << p << " says something {\\i in italics} and "
            << "{\\b in bold} so that lines break, words measure and fonts change. ";
      out << "\\par\n";
    }
    if (p < pages) out << "\\page\n";
  }
  out << "}\n";
  return path;
}

void LongDocuments() {
  std::printf("\n== A synthetic document at three lengths (median of 3 runs) ==\n");
  double perPage500 = 0;
  for (int pages : {500, 1000, 2000}) {
    const TChildRun r = Qkpdf(Synthetic(pages), 3);
    const int made = PdfPages(WorkDir() / "qkpdf-out.pdf");
    if (!r.Ok || made <= 0) {
      std::printf("%d pages: qkpdf failed\n", pages);
      continue;
    }
    const double perPage = r.Seconds * 1000 / made;
    if (pages == 500) perPage500 = perPage;
    std::printf("%d pages (%d in the PDF): %s, %.3f ms per page%s, peak %.1f MB\n", pages, made, Ms(r).c_str(), perPage,
                perPage500 > 0 && pages != 500
                    ? (" (" + std::to_string(perPage / perPage500).substr(0, 4) + "x the 500-page rate)").c_str()
                    : "",
                r.PeakMB);
  }
}

void OnePage() {
  const fs::path path = WorkDir() / "one-page.rtf";
  {
    std::ofstream out(path, std::ios::binary);
    out << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}\\f0\\fs24 ";
    for (int i = 0; i < 20; ++i) out << "A page of text, one paragraph after another, in one font. ";
    out << "\\par}\n";
  }
  const TChildRun r = Qkpdf(path, 11);
  std::printf("\n== A one-page file, start-up included (median of 11 runs) ==\n");
  if (!r.Ok) {
    std::printf("qkpdf failed\n");
    return;
  }
  std::printf("%s, peak %.1f MB%s\n", Ms(r).c_str(), r.PeakMB,
              r.Seconds * 1000 < kOnePageGoalMs ? "" : " (goal 20 ms: over)");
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

  const bool others = !std::getenv("QK_BENCH_NO_OTHERS") && !std::getenv("QK_BENCH_NO_LIBREOFFICE");
  CompareWithOthers(others);
  LongDocuments();
  OnePage();
  std::fflush(stdout);
  return 0;
}
