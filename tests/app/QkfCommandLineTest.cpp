// QKF on the command line: `--to qkf` writes the loaded document, `--dump` reads QKF,
// `qkpdf x.qkf` converts it to the same text as the RTF it came from, and files are
// known by their content whatever their names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/CommandLine.h"
#include "tests/app/ShellRun.h"

namespace {

namespace fs = std::filesystem;

using apptest::Quote;
using apptest::Shell;
using apptest::TRun;

// The per-process folder keeps parallel test runs from overwriting each other's files.
fs::path OutDir() {
  fs::path d = fs::path(::testing::TempDir()) / ("qkpdf-qkf-" + std::to_string(getpid()));
  fs::create_directories(d);
  return d;
}

// stderr is merged into Out, so error messages can be searched there.
TRun Qkpdf(const std::string& args) { return Shell(std::string(QKPDF_EXE) + " " + args + " 2>&1"); }

// Every run of whitespace becomes one space and leading whitespace is dropped, so layout
// differences vanish. "a\n\n b\n" gives "a b ", which is why the expected texts end with a space.
std::string PdfText(const fs::path& pdf) {
  std::string raw = Shell("pdftotext -enc UTF-8 " + Quote(pdf) + " - 2>/dev/null").Out, text;
  for (char c : raw) {
    const bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f';
    if (!blank)
      text += c;
    else if (!text.empty() && text.back() != ' ')
      text += ' ';
  }
  return text;
}

// Binary mode writes the CRLF line ends exactly as given.
void WriteFile(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// Documents with lists, notes, tables, pictures, headers and fields.
const char* const kSamples[] = {"pandoc/footnote.rtf", "pandoc/list_complex.rtf", "tika/testRTFVarious.rtf",
                                "pandoc/table_nested.rtf", "rtfpipe/phprtflite/merged_cells.rtf"};

// Samples missing from the corpus are skipped. Each QKF form must dump exactly like the RTF and
// convert to the same normalized text.
TEST(QkfCommandLine, RtfToQkfAndBackGivesTheSameDocumentAndText) {
  const fs::path dir = OutDir();
  for (const char* sample : kSamples) {
    const fs::path rtf = fs::path(QK_CORPUS_DIR) / "rtf" / sample;
    if (!fs::exists(rtf)) continue;
    const TRun rtfDump = Qkpdf("--dump " + Quote(rtf.string()));
    ASSERT_EQ(rtfDump.Status, 0) << sample << ": " << rtfDump.Out;
    const fs::path rtfPdf = dir / "from-rtf.pdf";
    ASSERT_EQ(Qkpdf("-o " + Quote(rtfPdf.string()) + " " + Quote(rtf.string())).Status, 0) << sample;
    for (const char* form : {"qkf", "qkf-text"}) {
      const fs::path qkf = dir / (std::string("doc-") + form + ".qkf");
      // The QKF file is written from the RTF with the output format named by form.
      const TRun w = Qkpdf(std::string("--to ") + form + " -o " + Quote(qkf.string()) + " " + Quote(rtf.string()));
      ASSERT_EQ(w.Status, 0) << sample << ": " << w.Out;
      const TRun d = Qkpdf("--dump " + Quote(qkf.string()));
      EXPECT_EQ(d.Status, 0) << sample << ": " << d.Out;
      EXPECT_EQ(d.Out, rtfDump.Out) << sample << " (" << form << ")";
      const fs::path pdf = dir / "from-qkf.pdf";
      const TRun c = Qkpdf("-o " + Quote(pdf.string()) + " " + Quote(qkf.string()));
      ASSERT_EQ(c.Status, 0) << sample << ": " << c.Out;
      EXPECT_EQ(PdfText(pdf), PdfText(rtfPdf)) << sample << " (" << form << ")";
      EXPECT_EQ(Shell("qpdf --check " + Quote(pdf.string()) + " >/dev/null 2>&1").Status, 0) << sample;
    }
  }
}

// Each file's bytes contradict its extension or are cut short. Both --dump and a conversion must
// fail with the message that fits the content.
TEST(QkfCommandLine, FilesAreKnownByContent) {
  const fs::path dir = OutDir();
  struct TCase {
    const char* Name;
    std::string Bytes;
    const char* Message;
  };
  const TCase cases[] = {
      {"rtf-inside.qkf", "{\\rtf1 hello}", "not a QKF document"},
      {"qkf-inside.rtf", "-8 1 3 1\r\n0 1 0 0 0 0\r\nx\r\n", "not an RTF document"},
      {"damaged.qkf", "-8 1 3 1\r\n0 3 0 0 0 0\r\nx\r\n", "Error while loading file: line 4: the data ends inside"},
  };
  for (const TCase& c : cases) {
    const fs::path p = dir / c.Name;
    WriteFile(p, c.Bytes);
    for (const std::string& action : {std::string("--dump"), "-o " + Quote((dir / "out.pdf").string())}) {
      const TRun r = Qkpdf(action + " " + Quote(p.string()));
      EXPECT_NE(r.Status, 0) << c.Name;
      EXPECT_NE(r.Out.find(c.Message), std::string::npos) << c.Name << " " << action << ": " << r.Out;
    }
  }
  // A QKF file converts whatever its name says once it is opened as QKF.
  const fs::path good = dir / "good.qkf";
  // Valid QKF content under a .qkf name.
  WriteFile(good, "-8 1 3 1\r\n0 1 0 0 0 0\r\nHello from QKF\r\n");
  const fs::path pdf = dir / "good.pdf";
  const TRun r = Qkpdf("-o " + Quote(pdf.string()) + " " + Quote(good.string()));
  ASSERT_EQ(r.Status, 0) << r.Out;
  EXPECT_EQ(PdfText(pdf), "Hello from QKF ");
  // Standard input has no name: QKF is known by its first bytes there.
  const fs::path piped = dir / "piped.pdf";
  // "-" makes the converter read the document from standard input.
  const TRun p = Qkpdf("-o " + Quote(piped.string()) + " - < " + Quote(good.string()));
  ASSERT_EQ(p.Status, 0) << p.Out;
  EXPECT_EQ(PdfText(piped), "Hello from QKF ");
  const TRun damaged = Qkpdf("-o " + Quote(piped.string()) + " - < " + Quote((dir / "damaged.qkf").string()));
  EXPECT_NE(damaged.Status, 0);
  EXPECT_NE(damaged.Out.find("line 4: the data ends inside"), std::string::npos) << damaged.Out;
}

TEST(QkfCommandLine, ToOption) {
  using qkapp::ParseCommandLine;
  using TFormat = qkapp::TCommandLineOptions::TOutputFormat;
  // The lookup returns nothing, so no environment variable can affect the parse.
  const auto env = [](const char*) -> std::optional<std::string> { return std::nullopt; };
  auto p = ParseCommandLine({"--to", "qkf", "a.rtf"}, env);
  ASSERT_TRUE(p.Options) << p.Error;
  EXPECT_EQ(p.Options->To, TFormat::Qkf);
  p = ParseCommandLine({"--to=qkf-text", "a.rtf"}, env);
  ASSERT_TRUE(p.Options) << p.Error;
  EXPECT_EQ(p.Options->To, TFormat::QkfText);
  // Without --to the output format is PDF.
  EXPECT_EQ(ParseCommandLine({"a.rtf"}, env).Options->To, TFormat::Pdf);
  const std::pair<std::vector<std::string>, const char*> bad[] = {
      {{"--to", "docx", "a.rtf"}, "--to: unknown format \"docx\""},
      {{"--to", "qkf", "--dump", "a.rtf"}, "--dump and --to qkf exclude each other"},
      {{"--to", "qkf", "-"}, "standard input (-) cannot be converted to QKF"},
      {{"--to", "qkf", "-o", "-", "a.rtf"}, "-o - cannot be used with it"},
  };
  // Each bad command line must produce no options and an error that contains its message.
  for (const auto& [args, message] : bad) {
    const auto r = ParseCommandLine(args, env);
    EXPECT_FALSE(r.Options);
    EXPECT_NE(r.Error.find(message), std::string::npos) << r.Error;
  }
}

}  // namespace
