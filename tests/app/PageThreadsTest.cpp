// The converter with one thread and with two (QKPDF_THREADS): the same file byte for
// byte, for every corpus document and for a long one under the options that change how
// the file is written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/app/ShellRun.h"

namespace {

namespace fs = std::filesystem;

using apptest::Quote;
using apptest::Shell;

fs::path OutDir() {
  fs::path d = fs::path(::testing::TempDir()) / ("qkpdf-threads-" + std::to_string(getpid()));
  fs::create_directories(d);
  return d;
}

std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The bytes of the PDF made with `threads` threads (empty when the conversion failed)
// and the exit status.
std::pair<int, std::string> Convert(const fs::path& input, int threads, const std::string& options = "") {
  const fs::path out = OutDir() / ("t" + std::to_string(threads) + ".pdf");
  fs::remove(out);
  const auto run =
      Shell("SOURCE_DATE_EPOCH=1700000000 QKPDF_THREADS=" + std::to_string(threads) + " " + std::string(QKPDF_EXE) +
            " " + options + " -o " + Quote(out) + " " + Quote(input) + " >/dev/null 2>&1");
  return {run.Status, fs::exists(out) ? FileBytes(out) : std::string()};
}

TEST(PageThreads, EveryCorpusFileIsTheSameWithOneAndTwoThreads) {
  std::vector<fs::path> inputs;
  for (const auto& e : fs::recursive_directory_iterator(fs::path(QK_CORPUS_DIR) / "rtf"))
    if (e.is_regular_file() && e.path().extension() == ".rtf") inputs.push_back(e.path());
  ASSERT_FALSE(inputs.empty());
  int converted = 0;
  for (const fs::path& input : inputs) {
    SCOPED_TRACE(input.string());
    const auto one = Convert(input, 1);
    const auto two = Convert(input, 2);
    EXPECT_EQ(two.first, one.first);
    EXPECT_TRUE(two.second == one.second) << "the files differ";
    converted += one.first == 0;
  }
  EXPECT_GT(converted, 0);
}

TEST(PageThreads, ALongDocumentIsTheSameUnderEachWayOfWriting) {
  const fs::path input = fs::path(QK_CORPUS_DIR) / "bench" / "mixed.rtf";
  const fs::path password = OutDir() / "owner.txt";
  std::ofstream(password) << "owner secret\n";
  for (const std::string& options : std::vector<std::string>{
           "", "--pdf-version 1.5", "--pdf-version 1.4 --encrypt rc4-128 --owner-password-file " + Quote(password),
           "--pdfa", "--embed-fonts whole"}) {
    SCOPED_TRACE(options);
    const auto one = Convert(input, 1, options);
    ASSERT_EQ(one.first, 0);
    const auto two = Convert(input, 2, options);
    ASSERT_EQ(two.first, 0);
    EXPECT_TRUE(two.second == one.second) << "the files differ";
    // Automatic: the worker starts once the document has a few pages.
    EXPECT_TRUE(Convert(input, 0, options).second == one.second) << "the files differ";
  }
  const fs::path out = OutDir() / "t1.pdf";
  EXPECT_EQ(Shell("qpdf --check " + Quote(out) + " >/dev/null 2>&1").Status, 0);
  const std::string info = Shell("pdfinfo " + Quote(out) + " 2>/dev/null").Out;
  const size_t at = info.find("Pages:");
  ASSERT_NE(at, std::string::npos);
  EXPECT_GT(std::stoi(info.substr(at + 6)), 20);
}

}  // namespace
