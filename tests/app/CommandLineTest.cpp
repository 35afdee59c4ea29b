// The command line: its options, its refusals, and the program's exit status.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/CommandLine.h"

namespace qkapp {
namespace {

// Turns the literals into strings and calls the ParseCommandLine overload that takes no
// environment lookup.
TCommandLineParse Parse(std::initializer_list<const char*> args) {
  return ParseCommandLine(std::vector<std::string>(args.begin(), args.end()));
}

TEST(CommandLine, ReadsEveryOption) {
  const TCommandLineParse p =
      Parse({"--paper", "letter", "--margins=10,15,20,25", "--landscape", "-o", "out.pdf", "in.rtf"});
  ASSERT_TRUE(p.Options) << p.Error;
  const TCommandLineOptions& o = *p.Options;
  EXPECT_EQ(o.Action, TCommandLineOptions::TAction::Convert);
  EXPECT_EQ(o.Inputs, std::vector<std::string>{"in.rtf"});
  EXPECT_EQ(o.Output, "out.pdf");
  // Letter is paper index 3. The margins keep the LEFT,TOP,RIGHT,BOTTOM order of the option.
  // Orientation 1 is landscape and 0 is portrait.
  EXPECT_EQ(o.PaperIndex, 3);
  ASSERT_TRUE(o.Margins);
  EXPECT_EQ(o.Margins->Left, 10);
  EXPECT_EQ(o.Margins->Top, 15);
  EXPECT_EQ(o.Margins->Right, 20);
  EXPECT_EQ(o.Margins->Bottom, 25);
  EXPECT_EQ(o.Orientation, 1);
  EXPECT_FALSE(o.NoHeaders);  // headers and footers print unless asked otherwise
  EXPECT_TRUE(Parse({"--no-headers", "x.rtf"}).Options->NoHeaders);

  // Options may follow inputs, and "--" ends option parsing, so "-b.qkf" is an input. The size may
  // use an uppercase X as its separator.
  const TCommandLineParse q = Parse({"a.rtf", "--size", "100X150", "--portrait", "--out-dir", "pdf", "--", "-b.qkf"});
  ASSERT_TRUE(q.Options) << q.Error;
  EXPECT_EQ(q.Options->Inputs, (std::vector<std::string>{"a.rtf", "-b.qkf"}));
  ASSERT_TRUE(q.Options->Size);
  EXPECT_EQ(q.Options->Size->Width, 100);
  EXPECT_EQ(q.Options->Size->Height, 150);
  EXPECT_EQ(q.Options->Orientation, 0);
  EXPECT_EQ(q.Options->OutDir, "pdf");
  // A custom size sets no paper index.
  EXPECT_FALSE(q.Options->PaperIndex);

  // Paper names are matched regardless of case.
  const std::pair<const char*, int32_t> papers[] = {{"A4", 0}, {"a5", 1}, {"A3", 2}, {"Letter", 3}, {"LEGAL", 4}};
  for (const auto& [name, index] : papers) EXPECT_EQ(Parse({"--paper", name, "x.rtf"}).Options->PaperIndex, index);

  // --help wins even when an input is given, and --version needs no input.
  EXPECT_EQ(Parse({"x.rtf", "--help"}).Options->Action, TCommandLineOptions::TAction::Help);
  EXPECT_EQ(Parse({"--version"}).Options->Action, TCommandLineOptions::TAction::Version);
}

TEST(CommandLine, RefusesWhatItCannotUse) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  // Each expected error is checked as a prefix. Sizes must be whole numbers above 0, and 5081 is
  // out of range. Margins need exactly four non-negative integers, with no exponent and no
  // trailing comma.
  const Case cases[] = {
      {{}, "no input file"},
      {{"--landscape"}, "no input file"},
      {{"a.rtf", "--paper"}, "--paper needs a value"},
      {{"a.rtf", "--paper", "A6"}, "--paper: unknown paper \"A6\""},
      {{"a.rtf", "--size", "210"}, "--size: \"210\" is not WIDTHxHEIGHT"},
      {{"a.rtf", "--size", "210.5x297"}, "--size: \"210.5x297\" is not"},
      {{"a.rtf", "--size", "0x297"}, "--size: \"0x297\" is not"},
      {{"a.rtf", "--size", "5081x297"}, "--size: \"5081x297\" is not"},
      {{"a.rtf", "--size", "210x297x1"}, "--size"},
      {{"a.rtf", "--margins", "10,10,10"}, "--margins: \"10,10,10\" is not LEFT,TOP,RIGHT,BOTTOM"},
      {{"a.rtf", "--margins", "10,10,10,-1"}, "--margins"},
      {{"a.rtf", "--margins", "10,10,1e1,10"}, "--margins"},
      {{"a.rtf", "--margins", "10,10,10,10,"}, "--margins"},
      {{"a.rtf", "--landscape", "--portrait"}, "--landscape and --portrait exclude each other"},
      {{"a.rtf", "--paper", "A4", "--size", "100x100"}, "--paper and --size exclude each other"},
      {{"a.rtf", "b.rtf", "-o", "x.pdf"}, "-o/--output names the PDF of a single input"},
      {{"a.rtf", "-o", "x.pdf", "--out-dir", "d"}, "-o/--output and --out-dir exclude each other"},
      {{"a.rtf", "--output="}, "-o/--output needs a file name"},
      {{"a.rtf", "--colour"}, "unknown option --colour"},
      {{"-", "-"}, "standard input (-) can be read only once"},
      {{"-", "--out-dir", "d"}, "standard input (-) has no file name for --out-dir"},
      {{"--dump", "-"}, "--dump reads files only"},
      {{"--dump", "a.rtf", "-o", "a.txt"}, "--dump prints to standard output"},
      {{"a.rtf", "-j", "0"}, "-j/--jobs: \"0\" is not a number of files"},
      {{"a.rtf", "--jobs=many"}, "-j/--jobs: \"many\" is not a number of files"},
      {{"a.rtf", "-j"}, "-j needs a value"},
  };
  for (const Case& c : cases) {
    const TCommandLineParse p = ParseCommandLine(c.args);
    EXPECT_FALSE(p.Options) << c.error;
    EXPECT_EQ(p.Error.rfind(c.error, 0), 0u) << "got: " << p.Error;
  }
}

TEST(CommandLine, HelpDocumentsEveryOption) {
  const std::string help = UsageText();
  // Besides the options, the help must give the paper names, the exit status, the summary line's
  // format and a fonts package name.
  for (const char* option :
       {"-o, --output", "--out-dir", "--paper", "A4, A5, A3, Letter or Legal", "--size", "--margins", "--portrait",
        "--landscape", "--help", "--version", "Exit status", "-j, --jobs", "standard input", "standard output",
        "N converted, M failed", "fonts-liberation2"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
}

// Runs the program and gives its exit status and its standard error.
std::pair<int, std::string> RunQkpdf(const std::string& args) {
  // Redirections apply left to right: stderr is first joined to the pipe, then stdout goes to
  // /dev/null. The pipe therefore carries only stderr.
  const std::string command = std::string(QKPDF_EXE) + " " + args + " 2>&1 >/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  std::array<char, 256> buf{};
  while (size_t n = fread(buf.data(), 1, buf.size(), pipe)) out.append(buf.data(), n);
  const int status = pclose(pipe);
  // A program ended by a signal has no exit code, and that case is reported as -1.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// Status 0 means success, 2 a usage error and 1 a failed conversion.
TEST(QkpdfProgram, ExitStatusTellsUsageFromConversionFailures) {
  EXPECT_EQ(RunQkpdf("--version").first, 0);
  EXPECT_EQ(RunQkpdf("--help").first, 0);

  auto [usage, usageErr] = RunQkpdf("--size 10 in.rtf");
  EXPECT_EQ(usage, 2);
  EXPECT_NE(usageErr.find("qkpdf: --size"), std::string::npos) << usageErr;
  EXPECT_NE(usageErr.find("--help"), std::string::npos);
  // An empty command line is a usage error too, since there is no input file.
  EXPECT_EQ(RunQkpdf("").first, 2);

  // A conversion writes the PDF beside the input.
  const std::string input = ::testing::TempDir() + "qkpdf-program-hello.rtf";
  std::FILE* f = std::fopen(input.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("{\\rtf1\\ansi Hello.\\par}", f);
  std::fclose(f);
  const std::string output = ::testing::TempDir() + "qkpdf-program-hello.pdf";
  // The old PDF is removed first, so exists() below proves that this run wrote it.
  std::remove(output.c_str());
  auto [converted, convertedErr] = RunQkpdf(input);
  EXPECT_EQ(converted, 0) << convertedErr;
  EXPECT_TRUE(std::filesystem::exists(output));

  // A damaged input fails with its name, and writes nothing.
  const std::string broken = ::testing::TempDir() + "qkpdf-program-broken.rtf";
  f = std::fopen(broken.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  // The group opened by "{\\b" is never closed, and with --strict this input is a conversion
  // failure.
  std::fputs("{\\rtf1\\ansi {\\b unclosed", f);
  std::fclose(f);
  const std::string brokenPdf = ::testing::TempDir() + "qkpdf-program-broken.pdf";
  // Removed first, so its absence below shows the failed run wrote nothing.
  std::remove(brokenPdf.c_str());
  auto [failed, failedErr] = RunQkpdf("--strict " + broken);
  EXPECT_EQ(failed, 1);
  EXPECT_NE(failedErr.find("qkpdf: " + broken + ": "), std::string::npos) << failedErr;
  EXPECT_FALSE(std::filesystem::exists(brokenPdf)) << "no placeholder PDF";

  // --dump prints the loaded document instead.
  const std::string dumpCommand = std::string(QKPDF_EXE) + " --dump " + input;
  // There is no redirection here, so stdout, where --dump prints, comes through the pipe.
  FILE* pipe = popen(dumpCommand.c_str(), "r");
  std::string dump;
  std::array<char, 256> buf{};
  while (size_t n = fread(buf.data(), 1, buf.size(), pipe)) dump.append(buf.data(), n);
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_NE(dump.find("Hello."), std::string::npos) << dump;
  // A missing file given to --dump is a conversion failure (1), not a usage error (2).
  EXPECT_EQ(RunQkpdf("--dump /nonexistent/x.rtf").first, 1);
  std::remove(input.c_str());
}

}  // namespace
}  // namespace qkapp
