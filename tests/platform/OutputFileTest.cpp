// Files that appear whole or not at all: the unnamed and the named temporary file, a
// failed write, and an interrupted process that leaves nothing behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "platform/OutputFile.h"

using namespace plat;
namespace fs = std::filesystem;

namespace {

class OutputFileTest : public ::testing::Test {
 protected:
  OutputFileTest() {
    dir = fs::path(::testing::TempDir()) / ("qk-output-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~OutputFileTest() override {
    TOutputFile::AllowUnnamedTemporaryFiles(true);
    fs::remove_all(dir);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Read(const fs::path& p) const {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  fs::path dir;
};

TEST_F(OutputFileTest, ReplacesAWholeFileWithEitherKindOfTemporaryFile) {
  const fs::path target = dir / "out.pdf";
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed" : "named");
    TOutputFile::AllowUnnamedTemporaryFiles(unnamed);
    std::ofstream(target) << "earlier";
    std::string error;
    {
      TOutputFile file;
      ASSERT_TRUE(file.Open(target.string(), error)) << error;
      EXPECT_EQ(file.Kind(), TOutputFile::TKind::Temporary);
      std::ostream out(&file.Buffer());
      out << std::string(200000, 'x');  // more than the buffer holds
      EXPECT_EQ(Read(target), "earlier") << "nothing changes before the commit";
      EXPECT_EQ(Names().size(), unnamed ? 1u : 2u) << "a named temporary file only when it must be";
      ASSERT_TRUE(file.Commit(error)) << error;
    }
    EXPECT_EQ(Read(target), std::string(200000, 'x'));
    EXPECT_EQ(Names(), std::vector<std::string>{"out.pdf"});

    // Given up (or dropped without a commit): the earlier file stays, nothing is left.
    {
      TOutputFile file;
      ASSERT_TRUE(file.Open(target.string(), error)) << error;
      std::ostream(&file.Buffer()) << "half";
    }
    EXPECT_EQ(Read(target), std::string(200000, 'x'));
    EXPECT_EQ(Names(), std::vector<std::string>{"out.pdf"});
  }
}

TEST_F(OutputFileTest, AFailedWriteGivesTheSystemsReason) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  TOutputFile file;
  std::string error;
  ASSERT_TRUE(file.Open("/dev/full", error)) << error;
  EXPECT_EQ(file.Kind(), TOutputFile::TKind::Direct);
  std::ostream(&file.Buffer()) << "data";
  EXPECT_FALSE(file.Commit(error));
  EXPECT_EQ(error, "cannot write /dev/full: No space left on device");

  // A folder is refused; a loop of links is named as such.
  EXPECT_FALSE(file.Open(dir.string(), error));
  EXPECT_EQ(error, dir.string() + " is a folder");
  fs::create_symlink("b", dir / "a");
  fs::create_symlink("a", dir / "b");
  EXPECT_FALSE(file.Open((dir / "a").string(), error));
  EXPECT_NE(error.find("Too many levels of symbolic links"), std::string::npos) << error;
}

// SIGINT or SIGTERM while a named temporary file exists removes it; the signal then
// ends the process as it would have.
TEST_F(OutputFileTest, AnInterruptRemovesTheNamedTemporaryFile) {
  for (const int signo : {SIGINT, SIGTERM}) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      TOutputFile::AllowUnnamedTemporaryFiles(false);
      TOutputFile file;
      std::string error;
      if (!file.Open((dir / "out.pdf").string(), error)) _exit(3);
      std::ostream(&file.Buffer()) << "partial" << std::flush;
      raise(signo);
      _exit(4);  // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), signo);
    EXPECT_TRUE(Names().empty());
  }
}

}  // namespace
