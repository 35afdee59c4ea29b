// The public library: conversions to and from memory and files, its options, its
// errors, agreement with the command line, and conversions from several threads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "qkpdf/qkpdf.h"
#include "tests/app/ShellRun.h"

namespace {

namespace fs = std::filesystem;
using apptest::Quote;
using apptest::Shell;

// A minimal valid RTF document with one paragraph. Several tests expect it to give one page, no
// warnings, and this exact text in the PDF.
const std::string kHello = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Hello from the library.\\par}";

// Reads the whole file as bytes, so PDFs can be compared byte for byte.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

class Api : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fixed dates and file identifiers: the same document gives the same bytes.
    setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
    // The directory name includes the process id, so test processes that run at once use separate
    // directories.
    dir = fs::path(::testing::TempDir()) / ("qkpdf-api-" + std::to_string(getpid()));
    // Removes whatever an earlier run left in the directory.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // pdfinfo's "Page size:" and "Pages:" lines and the text pdftotext finds.
  std::string Info(const std::string& pdf) {
    // Leaves the PDF at info.pdf. BytesInBytesOut then runs qpdf on that same file.
    const fs::path file = dir / "info.pdf";
    Write(file, pdf);
    // One blank between words, however pdfinfo aligns its columns.
    std::istringstream words(Shell("pdfinfo " + Quote(file.string()) + " 2>&1").Out);
    std::string info, word;
    while (words >> word) info += (info.empty() ? "" : " ") + word;
    return info;
  }
  // The "-" argument makes pdftotext print the text, which Shell collects; "2>&1" adds its
  // messages.
  std::string Text(const std::string& pdf) {
    const fs::path file = dir / "text.pdf";
    Write(file, pdf);
    return Shell("pdftotext " + Quote(file.string()) + " - 2>&1").Out;
  }

  fs::path dir;
};

TEST_F(Api, BytesInBytesOut) {
  const qkpdf::TConvertResult r = qkpdf::Convert(kHello);
  ASSERT_TRUE(r) << r.Error;
  EXPECT_TRUE(r.Error.empty());
  EXPECT_EQ(r.Pages, 1);
  // rfind(x, 0) == 0 is a prefix test: the PDF starts with this header.
  EXPECT_EQ(r.Pdf.rfind("%PDF-1.3", 0), 0u);
  EXPECT_NE(Info(r.Pdf).find("Pages: 1"), std::string::npos) << Info(r.Pdf);
  // Depends on the Info call on the line before, which wrote the PDF to info.pdf.
  EXPECT_EQ(Shell("qpdf --check " + Quote((dir / "info.pdf").string()) + " >/dev/null 2>&1").Status, 0);
  EXPECT_NE(Text(r.Pdf).find("Hello from the library."), std::string::npos);
}

// Each option reaches the PDF as the command line's option of the same name does.
TEST_F(Api, OptionsShapeThePdf) {
  struct Case {
    const char* name;
    qkpdf::TConvertOptions options;
    std::string expected;  // in pdfinfo's output, or the file's first bytes for "%PDF"
  };
  std::vector<Case> cases;
  // Each case starts from default options and then sets only the fields under test.
  cases.push_back({"paper", {}, "612 x 792 pts (letter)"});
  cases.back().options.Paper = "letter";
  cases.push_back({"landscape", {}, "842 x 595 pts (A4)"});
  cases.back().options.Paper = "A4";
  cases.back().options.Orientation = "landscape";
  cases.push_back({"size", {}, "284 x 425 pts"});
  cases.back().options.PageWidthMm = 100;
  cases.back().options.PageHeightMm = 150;
  cases.push_back({"version", {}, "%PDF-1.5"});
  cases.back().options.PdfVersion = "1.5";
  cases.push_back({"PDF/A", {}, "%PDF-1.4"});
  cases.back().options.PdfA = true;
  cases.push_back({"encryption", {}, "Encrypted: yes"});
  cases.back().options.Encrypt = "rc4-128";
  cases.back().options.OwnerPassword = "owner secret";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const qkpdf::TConvertResult r = qkpdf::Convert(kHello, c.options);
    ASSERT_TRUE(r) << r.Error;
    // Expectations starting with "%PDF" are checked against the file's first bytes, because
    // pdfinfo does not print the header line.
    if (c.expected.rfind("%PDF", 0) == 0)
      EXPECT_EQ(r.Pdf.rfind(c.expected, 0), 0u) << r.Pdf.substr(0, 8);
    else
      EXPECT_NE(Info(r.Pdf).find(c.expected), std::string::npos) << Info(r.Pdf);
  }

  // A tall bottom margin leaves room for a few lines per page.
  std::string lines = "{\\rtf1\\ansi ";
  for (int i = 0; i < 30; ++i) lines += "A line of text.\\par ";
  lines += "}";
  qkpdf::TConvertOptions shortPages;
  shortPages.Paper = "A5";
  // With default margins, the 30 lines fit on one A5 page.
  EXPECT_EQ(qkpdf::Convert(lines, shortPages).Pages, 1);
  shortPages.Margins = qkpdf::TMarginsMm{20, 20, 20, 150};
  // Only a lower bound on the page count is checked.
  EXPECT_GT(qkpdf::Convert(lines, shortPages).Pages, 2);
}

// Failures are values naming the document and the reason; nothing is written.
TEST_F(Api, FailuresSayWhy) {
  // The file must still not exist after every case, which shows that failures write nothing.
  const fs::path out = dir / "out.pdf";
  struct Case {
    const char* name;
    std::string document;
    qkpdf::TConvertOptions options;
    std::string message;
  };
  std::vector<Case> cases;
  // Messages are matched as substrings, so wording around them may change.
  cases.push_back({"not RTF", "Dear reader,\nplain text.\n", {}, "document: not an RTF document"});
  cases.push_back({"damage, strict", "{\\rtf1\\ansi {\\b bold}", {}, "unbalanced braces"});
  cases.back().options.Strict = true;
  cases.push_back({"unknown paper", kHello, {}, "--paper: unknown paper \"B5\""});
  cases.back().options.Paper = "B5";
  cases.push_back({"half a size", kHello, {}, "a page size needs both a width and a height"});
  cases.back().options.PageWidthMm = 100;
  cases.push_back({"size too large", kHello, {}, "--size: \"6000x100\""});
  cases.back().options.PageWidthMm = 6000;
  cases.back().options.PageHeightMm = 100;
  cases.push_back({"negative margin", kHello, {}, "--margins"});
  cases.back().options.Margins = qkpdf::TMarginsMm{-1, 0, 0, 0};
  cases.push_back({"no text area", kHello, {}, "The margins leave no room for text"});
  cases.back().options.Margins = qkpdf::TMarginsMm{150, 0, 150, 0};
  cases.push_back({"orientation", kHello, {}, "unknown orientation \"sideways\""});
  cases.back().options.Orientation = "sideways";
  cases.push_back({"no owner password", kHello, {}, "encryption needs an owner password"});
  cases.back().options.Encrypt = "rc4-40";
  cases.push_back({"password, no encryption", kHello, {}, "passwords need encryption"});
  cases.back().options.UserPassword = "x";
  cases.push_back({"PDF/A and encryption", kHello, {}, "PDF/A"});
  cases.back().options.PdfA = true;
  cases.back().options.Encrypt = "rc4-128";
  cases.back().options.OwnerPassword = "secret-owner";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const qkpdf::TConvertResult r = qkpdf::ConvertToFile(c.document, out.string(), c.options);
    EXPECT_FALSE(r.Ok);
    EXPECT_NE(r.Error.find(c.message), std::string::npos) << r.Error;
    // The owner password must not appear in any error message.
    EXPECT_EQ(r.Error.find("secret-owner"), std::string::npos) << "no password in a message";
    // Internal error code names must not reach the caller.
    EXPECT_EQ(r.Error.find("rtf_ec_"), std::string::npos) << r.Error;
    EXPECT_TRUE(r.Pdf.empty());
    EXPECT_FALSE(fs::exists(out));
  }
}

TEST_F(Api, FilesInFilesOut) {
  const fs::path input = dir / "in.rtf", output = dir / "in.pdf";
  Write(input, kHello);
  qkpdf::TConvertResult r = qkpdf::ConvertFile(input.string(), output.string());
  ASSERT_TRUE(r) << r.Error;
  EXPECT_EQ(r.Pages, 1);
  // A conversion to a file returns page count and status but leaves Pdf empty.
  EXPECT_TRUE(r.Pdf.empty()) << "a conversion to a file keeps no copy";
  EXPECT_NE(Shell("pdftotext " + Quote(output.string()) + " -").Out.find("Hello from the library."), std::string::npos);

  r = qkpdf::ConvertFileToMemory(input.string());
  ASSERT_TRUE(r) << r.Error;
  // Identical bytes rely on the fixed SOURCE_DATE_EPOCH set in SetUp.
  EXPECT_EQ(r.Pdf, Read(output)) << "memory and file hold the same bytes";

  // A failure leaves an earlier PDF as it was, and names the file.
  Write(dir / "bad.rtf", "{\\rtf1\\ansi {\\b unclosed");
  qkpdf::TConvertOptions strict;
  strict.Strict = true;
  // Strict mode refuses the unclosed group that a normal conversion would repair.
  r = qkpdf::ConvertFile((dir / "bad.rtf").string(), output.string(), strict);
  EXPECT_FALSE(r.Ok);
  // The message starts with the input path and ": ".
  EXPECT_EQ(r.Error.rfind((dir / "bad.rtf").string() + ": ", 0), 0u) << r.Error;
  // The PDF from the first conversion is still in place after the failed one.
  EXPECT_EQ(Read(output).rfind("%PDF", 0), 0u);

  struct Case {
    const char* name;
    std::string input, output, message;
  };
  const Case cases[] = {
      {"missing input", (dir / "absent.rtf").string(), output.string(), "cannot open the file"},
      {"output is the input", input.string(), input.string(), "would overwrite the input"},
      {"folder missing", input.string(), (dir / "no/such/folder/x.pdf").string(), "Cannot save PDF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    r = qkpdf::ConvertFile(c.input, c.output);
    EXPECT_FALSE(r.Ok);
    EXPECT_NE(r.Error.find(c.message), std::string::npos) << r.Error;
  }
  // Checked after the "output is the input" case has run.
  EXPECT_EQ(Read(input), kHello) << "the input is never overwritten";

  // "-" is a file of that name to a program, not standard output.
  const fs::path cwd = fs::current_path();
  // Working from dir makes "in.rtf" and "-" relative to it.
  fs::current_path(dir);
  r = qkpdf::ConvertFile("in.rtf", "-");
  // The old directory is restored before ASSERT_TRUE, which could return early and leave it
  // changed.
  fs::current_path(cwd);
  ASSERT_TRUE(r) << r.Error;
  EXPECT_EQ(Read(dir / "-").rfind("%PDF", 0), 0u);
}

// What the reader repaired is a warning of a successful conversion; strict refuses it.
TEST_F(Api, WarningsOfRepairedDocuments) {
  // Unbalanced braces without Strict give success plus a warning.
  const qkpdf::TConvertResult r = qkpdf::Convert("{\\rtf1\\ansi {\\b bold}");
  ASSERT_TRUE(r) << r.Error;
  ASSERT_FALSE(r.Warnings.empty());
  EXPECT_NE(r.Warnings[0].find("missing closing brace"), std::string::npos) << r.Warnings[0];
  EXPECT_TRUE(qkpdf::Convert(kHello).Warnings.empty());
}

// The library is the command line's conversion: the same bytes for the same document.
TEST_F(Api, SameBytesAsTheCommandLine) {
  // QK_CORPUS_DIR and QKPDF_EXE are macros supplied from outside this file.
  const fs::path corpus = fs::path(QK_CORPUS_DIR) / "rtf";
  for (const char* name : {"pandoc/footnote.rtf", "rtfjs/simplepng/source.rtf", "striprtf-py/hyperlinks.rtf",
                           "osxcart/p060_landscape_a4.rtf"}) {
    const fs::path input = corpus / name;
    SCOPED_TRACE(name);
    ASSERT_TRUE(fs::exists(input));
    const fs::path cli = dir / "cli.pdf";
    // "--paper Letter" matches options.Paper below, so both runs convert with the same settings.
    const apptest::TRun run = Shell(std::string(QKPDF_EXE) + " --paper Letter -o " + Quote(cli.string()) + " " +
                                    Quote(input.string()) + " 2>&1");
    qkpdf::TConvertOptions options;
    options.Paper = "Letter";
    const qkpdf::TConvertResult r = qkpdf::ConvertFileToMemory(input.string(), options);
    // Both must succeed or both must fail; bytes are compared only on success.
    ASSERT_EQ(r.Ok, run.Status == 0) << r.Error << run.Out;
    if (r.Ok) {
      // EXPECT_TRUE on == keeps gtest from printing two whole PDFs when they differ.
      EXPECT_TRUE(r.Pdf == Read(cli)) << "the library's PDF differs from the command line's";
    }
  }
}

// QKF documents convert like RTF ones: bytes are known by their content, files as the
// command line knows them (a .qkf name must hold QKF), and the PDF is the command line's.
TEST_F(Api, QkfDocuments) {
  const fs::path rtf = fs::path(QK_CORPUS_DIR) / "rtf/pandoc/footnote.rtf";
  const fs::path qkf = dir / "footnote.qkf", cli = dir / "cli.pdf";
  // The command line first writes a QKF copy of the RTF, then renders that copy to cli.pdf.
  ASSERT_EQ(Shell(std::string(QKPDF_EXE) + " --to qkf -o " + Quote(qkf.string()) + " " + Quote(rtf.string()) + " 2>&1")
                .Status,
            0);
  ASSERT_EQ(Shell(std::string(QKPDF_EXE) + " -o " + Quote(cli.string()) + " " + Quote(qkf.string()) + " 2>&1").Status,
            0);
  const std::string qkfBytes = Read(qkf);

  // The third argument is a file name given with the bytes.
  qkpdf::TConvertResult fromBytes = qkpdf::Convert(qkfBytes, {}, "footnote.qkf");
  ASSERT_TRUE(fromBytes) << fromBytes.Error;
  EXPECT_TRUE(fromBytes.Pdf == Read(cli)) << "QKF bytes give the command line's PDF";
  const qkpdf::TConvertResult fromFile = qkpdf::ConvertFileToMemory(qkf.string());
  ASSERT_TRUE(fromFile) << fromFile.Error;
  EXPECT_TRUE(fromFile.Pdf == fromBytes.Pdf);
  EXPECT_EQ(fromFile.Pages, fromBytes.Pages);
  const std::string fromRtf = Text(qkpdf::ConvertFileToMemory(rtf.string()).Pdf);
  // Compares the text pdftotext extracts, not the bytes, of the RTF's and the QKF's PDFs.
  EXPECT_EQ(Text(fromBytes.Pdf), fromRtf) << "the QKF copy reads as the RTF does";

  // Bytes are QKF whatever name they are given; a file is by its name.
  EXPECT_TRUE(qkpdf::Convert(qkfBytes, {}, "footnote.rtf")) << "bytes are known by their content";
  Write(dir / "qkf-inside.rtf", qkfBytes);
  // A QKF file named .rtf is read as RTF and rejected.
  const qkpdf::TConvertResult misnamed = qkpdf::ConvertFileToMemory((dir / "qkf-inside.rtf").string());
  EXPECT_FALSE(misnamed.Ok);
  EXPECT_NE(misnamed.Error.find("not an RTF document"), std::string::npos) << misnamed.Error;

  struct Case {
    const char* name;
    std::string document, message;
  };
  const Case cases[] = {
      {"damaged QKF", "-8 1 3 1\r\n0 3 0 0 0 0\r\nx\r\n", "line 4: the data ends inside"},
      {"empty", "", "not an RTF document"},
      {"neither", "Dear reader,\n", "not an RTF document"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const qkpdf::TConvertResult r = qkpdf::Convert(c.document);
    EXPECT_FALSE(r.Ok);
    // Conversions from memory prefix each error with "document: ".
    EXPECT_EQ(r.Error.rfind("document: ", 0), 0u) << r.Error;
    EXPECT_NE(r.Error.find(c.message), std::string::npos) << r.Error;
  }
}

// Conversions from several threads at once give what they give one after another.
TEST_F(Api, ConcurrentConversionsFromThreads) {
  std::vector<std::string> documents;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(QK_CORPUS_DIR) / "rtf")) {
    // Up to 12 corpus files, in the order the directory iterator returns them.
    if (entry.path().extension() == ".rtf" && documents.size() < 12) documents.push_back(Read(entry.path()));
  }
  documents.push_back(kHello);
  // A failing document, so errors and warnings are compared across threads too.
  documents.push_back("not RTF at all");
  std::vector<qkpdf::TConvertResult> serial;
  // The serial results are the reference that every thread must match.
  for (const std::string& d : documents) serial.push_back(qkpdf::Convert(d));

  constexpr int kThreads = 4;
  std::vector<std::vector<qkpdf::TConvertResult>> parallel(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Each thread writes only its own, pre-sized vector, so the threads share no written state.
    parallel[t].resize(documents.size());
    threads.emplace_back([&, t] {
      // Each thread walks the documents from a different start.
      for (size_t k = 0; k < documents.size(); ++k) {
        // Example with 14 documents: thread 2 starts at index 6, and at k = 8 wraps to (8 + 6) %
        // 14 = 0.
        const size_t i = (k + static_cast<size_t>(t) * 3) % documents.size();
        parallel[t][i] = qkpdf::Convert(documents[i]);
      }
    });
  }
  // Results are read only after every thread has joined.
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    for (size_t i = 0; i < documents.size(); ++i) {
      SCOPED_TRACE("thread " + std::to_string(t) + ", document " + std::to_string(i));
      EXPECT_EQ(parallel[t][i].Ok, serial[i].Ok);
      EXPECT_EQ(parallel[t][i].Error, serial[i].Error);
      EXPECT_EQ(parallel[t][i].Pages, serial[i].Pages);
      EXPECT_EQ(parallel[t][i].Warnings, serial[i].Warnings);
      EXPECT_TRUE(parallel[t][i].Pdf == serial[i].Pdf);
    }
  }
}

}  // namespace
