// The qkpdf program as a user meets it: every kind of output path, standard input and
// output, inputs that are not RTF, damaged and unreadable inputs, conflicting options,
// a machine without fonts, and batches run several at a time.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/ShellRun.h"

namespace {

namespace fs = std::filesystem;

using apptest::Quote;
using apptest::Shell;
using apptest::TRun;

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

void Write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

bool QpdfClean(const fs::path& pdf) {
  return Shell("qpdf --check " + Quote(pdf.string()) + " >/dev/null 2>&1").Status == 0;
}

std::string Exe() { return QKPDF_EXE; }

const char kHello[] = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0 Hello from qkpdf.\\par}";

class QkpdfFiles : public ::testing::Test {
 protected:
  QkpdfFiles() {
    dir = fs::path(::testing::TempDir()) / ("qkpdf-files-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "out");
    input = dir / "in.rtf";
    Write(input, kHello);
  }
  ~QkpdfFiles() override { fs::remove_all(dir); }

  // Entries of the output folder: no temporary file may stay behind.
  std::vector<std::string> OutFolder() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir / "out")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir, input;
};

// Each kind of path given to -o: what is written where, and what stays as it was.
TEST_F(QkpdfFiles, EachKindOfOutputPath) {
  const fs::path out = dir / "out";
  struct Case {
    const char* name;
    std::function<std::string()> setup;  // gives the -o argument
    int status;
    std::string message;  // part of stderr
    std::function<void()> check;
  };
  const std::string earlier = "earlier file";
  const Case cases[] = {
      {"new regular file", [&] { return (out / "new.pdf").string(); }, 0, "",
       [&] {
         EXPECT_TRUE(QpdfClean(out / "new.pdf"));
         EXPECT_EQ(OutFolder(), std::vector<std::string>{"new.pdf"});
       }},
      {"replaced file keeps its permissions but not set-id bits",
       [&] {
         Write(out / "old.pdf", earlier);
         chmod((out / "old.pdf").c_str(), 06750);
         return (out / "old.pdf").string();
       },
       0, "",
       [&] {
         EXPECT_TRUE(QpdfClean(out / "old.pdf"));
         struct stat st {};
         ASSERT_EQ(stat((out / "old.pdf").c_str(), &st), 0);
         EXPECT_EQ(st.st_mode & 07777, 0750u);
         EXPECT_EQ(OutFolder(), std::vector<std::string>{"old.pdf"});
       }},
      {"symlink: the link stays, its target is replaced",
       [&] {
         Write(out / "target.pdf", earlier);
         fs::create_symlink("target.pdf", out / "link.pdf");
         return (out / "link.pdf").string();
       },
       0, "",
       [&] {
         EXPECT_TRUE(fs::is_symlink(out / "link.pdf"));
         EXPECT_EQ(fs::read_symlink(out / "link.pdf"), "target.pdf");
         EXPECT_TRUE(QpdfClean(out / "target.pdf"));
         EXPECT_EQ(OutFolder(), (std::vector<std::string>{"link.pdf", "target.pdf"}));
       }},
      {"dangling symlink: its target is created",
       [&] {
         fs::create_symlink(out / "later.pdf", out / "dangling.pdf");
         return (out / "dangling.pdf").string();
       },
       0, "",
       [&] {
         EXPECT_TRUE(fs::is_symlink(out / "dangling.pdf"));
         EXPECT_TRUE(QpdfClean(out / "later.pdf"));
       }},
      {"character device: written straight through", [&] { return std::string("/dev/null"); }, 0, "",
       [&] {
         struct stat st {};
         ASSERT_EQ(stat("/dev/null", &st), 0);
         EXPECT_TRUE(S_ISCHR(st.st_mode)) << "/dev/null is still the device";
       }},
      {"missing folder", [&] { return (out / "nodir" / "x.pdf").string(); }, 1,
       "Cannot save PDF " + (out / "nodir" / "x.pdf").string() + ": cannot create a file in " +
           (out / "nodir").string() + ": No such file or directory",
       [&] { EXPECT_TRUE(OutFolder().empty()); }},
      {"folder", [&] { return out.string(); }, 1, out.string() + " is a folder",
       [&] { EXPECT_TRUE(OutFolder().empty()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(out);
    fs::create_directories(out);
    const std::string target = c.setup();
    const TRun r = Shell(Exe() + " -o " + Quote(target) + " " + Quote(input.string()) + " 2>&1");
    EXPECT_EQ(r.Status, c.status) << r.Out;
    if (!c.message.empty()) {
      EXPECT_NE(r.Out.find(c.message), std::string::npos) << r.Out;
    }
    c.check();
  }
}

TEST_F(QkpdfFiles, AFifoGetsThePdfAndStaysAFifo) {
  const fs::path fifo = dir / "out" / "pipe.pdf";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const fs::path copy = dir / "copy.pdf";
  // The reader copies whatever arrives; the program's exit status follows.
  const TRun r = Shell("cat " + Quote(fifo.string()) + " > " + Quote(copy.string()) + " & " + Exe() + " -o " +
                       Quote(fifo.string()) + " " + Quote(input.string()) + " 2>&1; s=$?; wait; exit $s");
  EXPECT_EQ(r.Status, 0) << r.Out;
  struct stat st {};
  ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_TRUE(QpdfClean(copy));
}

TEST_F(QkpdfFiles, StandardInputAndStandardOutput) {
  // -o - writes the PDF to standard output; the pipe's reader gets a whole PDF.
  const fs::path piped = dir / "piped.pdf";
  TRun r = Shell(Exe() + " -o - " + Quote(input.string()) + " 2>/dev/null | cat > " + Quote(piped.string()) +
                 " && qpdf --check " + Quote(piped.string()) + " 2>&1");
  EXPECT_EQ(r.Status, 0) << r.Out;
  EXPECT_FALSE(fs::exists(dir / "-")) << "no file named -";

  // /dev/stdout names the pipe: the PDF goes into it and the link stays a link.
  fs::remove(piped);
  r = Shell(Exe() + " -o /dev/stdout " + Quote(input.string()) + " 2>/dev/null | cat > " + Quote(piped.string()) +
            " && qpdf --check " + Quote(piped.string()) + " 2>&1");
  EXPECT_EQ(r.Status, 0) << r.Out;
  EXPECT_TRUE(fs::is_symlink("/dev/stdout"));

  // - reads the document from standard input; without -o the PDF goes to standard output.
  const fs::path fromStdin = dir / "out" / "stdin.pdf";
  r = Shell("cat " + Quote(input.string()) + " | " + Exe() + " - -o " + Quote(fromStdin.string()) + " 2>&1");
  EXPECT_EQ(r.Status, 0) << r.Out;
  EXPECT_TRUE(QpdfClean(fromStdin));
  r = Shell("cat " + Quote(input.string()) + " | " + Exe() + " - 2>/dev/null | cat > " + Quote(piped.string()) +
            " && pdftotext " + Quote(piped.string()) + " -");
  EXPECT_EQ(r.Status, 0) << r.Out;
  EXPECT_NE(r.Out.find("Hello from qkpdf."), std::string::npos) << r.Out;

  // Text on standard input is refused by its content, like a file.
  r = Shell("echo 'just text' | " + Exe() + " - -o " + Quote(fromStdin.string()) + " 2>&1");
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Out.find("qkpdf: standard input: not an RTF document"), std::string::npos) << r.Out;
}

// Small damage is repaired as a word processor does: the rest of the document converts,
// and one warning for each kind of damage names the file and the first place.
TEST_F(QkpdfFiles, SmallDamageConvertsWithAWarning) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string warning;
  };
  const Case cases[] = {
      {"bad hexadecimal digits", "{\\rtf1\\ansi Caf\\'4g and \\'zz here.\\par Next}",
       "invalid hexadecimal escape skipped at byte 18 (2 times)"},
      {"missing closing braces", "{\\rtf1\\ansi Caf and here.\\par {\\b Next",
       "missing closing brace supplied at the end of the file at byte 37 (2 times)"},
      {"stray characters in a picture", "{\\rtf1\\ansi Caf and here.\\par {\\pict\\pngblip 89zz}Next}",
       "invalid character in picture data skipped"},
  };
  const fs::path pdf = dir / "out" / "x.pdf";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(dir / "x.rtf", c.bytes);
    const TRun r = Shell(Exe() + " -o " + Quote(pdf.string()) + " " + Quote((dir / "x.rtf").string()) +
                         " 2>&1 && pdftotext " + Quote(pdf.string()) + " -");
    EXPECT_EQ(r.Status, 0) << r.Out;
    EXPECT_NE(r.Out.find("qkpdf: " + (dir / "x.rtf").string() + ": warning: " + c.warning), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("Next"), std::string::npos) << "the text after the damage: " << r.Out;
    EXPECT_NE(r.Out.find("here."), std::string::npos) << r.Out;
  }
}

// Inputs that cannot be converted: each fails with the file, the action and the
// reason, writes nothing and leaves an earlier output alone.
TEST_F(QkpdfFiles, InputsThatFailSayWhy) {
  const fs::path pdf = dir / "out" / "x.pdf";
  struct Case {
    const char* name;
    std::string bytes;  // content of the input, named x.rtf unless `file` is set
    std::string message;
    std::string file = "x.rtf";
    const char* options = "";  // small damage is refused only with --strict
  };
  const Case cases[] = {
      {"Word document renamed", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\0'),
       "not an RTF document"},
      {"plain text renamed", "Dear reader,\nthis is plain text.\n", "not an RTF document"},
      {"plain text named .doc", "Dear reader.\n", "not an RTF document", "x.doc"},
      {"unbalanced braces", "{\\rtf1\\ansi {\\b bold}",
       "cannot read the RTF: unbalanced braces (the file ends inside a group) at byte 20", "x.rtf", "--strict "},
      {"cut inside a control word", "{\\rtf1\\ansi x\\", "the file ends inside a control word at byte 13"},
      {"bad hexadecimal digit", "{\\rtf1\\ansi x\\'4g}", "cannot read the RTF: invalid hexadecimal digit at byte 16",
       "x.rtf", "--strict "},
      {"picture data cut off", "{\\rtf1\\ansi {\\pict\\pngblip 89504e470d0a1a0", "picture data truncated", "x.rtf",
       "--strict "},
      {"missing file", "", "cannot open the file: No such file or directory", "absent.rtf"},
      {"path through a file", "", "cannot open the file: Not a directory", "in.rtf/x.rtf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir / c.file;
    if (!c.bytes.empty()) Write(file, c.bytes);
    Write(pdf, "earlier output");
    const TRun r = Shell(Exe() + " " + c.options + "-o " + Quote(pdf.string()) + " " + Quote(file.string()) + " 2>&1");
    EXPECT_EQ(r.Status, 1) << r.Out;
    EXPECT_EQ(r.Out.rfind("qkpdf: " + file.string() + ": ", 0), 0u) << r.Out;
    EXPECT_NE(r.Out.find(c.message), std::string::npos) << r.Out;
    EXPECT_EQ(r.Out.find("rtf_ec_"), std::string::npos) << "no internal identifiers: " << r.Out;
    EXPECT_EQ(Read(pdf), "earlier output");
    EXPECT_EQ(OutFolder(), std::vector<std::string>{"x.pdf"});
    if (!c.bytes.empty()) fs::remove(file);
  }

  // A byte order mark and blank lines before the RTF are no reason to refuse it.
  Write(dir / "bom.rtf", std::string("\xEF\xBB\xBF \r\n") + kHello);
  const TRun bom = Shell(Exe() + " -o " + Quote(pdf.string()) + " " + Quote((dir / "bom.rtf").string()) +
                         " 2>&1 && pdftotext " + Quote(pdf.string()) + " -");
  EXPECT_EQ(bom.Status, 0) << bom.Out;
  EXPECT_EQ(bom.Out.find("Hello from qkpdf."), 0u) << "nothing before the text: " << bom.Out;
}

// A file its reader may not open. Root may open any file, so the program then runs as
// "nobody" (setpriv) when it can.
TEST_F(QkpdfFiles, AnUnreadableInputSaysPermissionDenied) {
  const fs::path locked = dir / "locked.rtf";
  Write(locked, kHello);
  chmod(locked.c_str(), 0);
  fs::permissions(dir, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  std::string prefix;
  if (geteuid() == 0) {
    if (Shell("command -v setpriv >/dev/null 2>&1").Status != 0) GTEST_SKIP() << "running as root without setpriv";
    prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  }
  const TRun r = Shell(prefix + Exe() + " -o /dev/null " + Quote(locked.string()) + " 2>&1");
  if (geteuid() == 0 && r.Out.find("setpriv:") != std::string::npos) GTEST_SKIP() << r.Out;
  EXPECT_EQ(r.Status, 1) << r.Out;
  EXPECT_NE(r.Out.find("qkpdf: " + locked.string() + ": cannot open the file: Permission denied"), std::string::npos)
      << r.Out;
}

TEST_F(QkpdfFiles, ConflictingOptionsAreRefused) {
  const struct {
    const char* options;
    const char* message;
  } cases[] = {
      {"--pdfa --embed-fonts none", "--pdfa embeds every font"}, {"--pdfa --pdf-version 1.3", "--pdfa writes PDF 1.4"},
      {"--pdfa --pdf-version 1.6", "--pdfa writes PDF 1.4"},     {"-o a.pdf --out-dir d", "exclude each other"},
      {"--landscape --portrait", "exclude each other"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    const TRun r = Shell(Exe() + " " + c.options + " " + Quote(input.string()) + " 2>&1");
    EXPECT_EQ(r.Status, 2) << r.Out;
    EXPECT_NE(r.Out.find(c.message), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("qkpdf --help"), std::string::npos) << r.Out;
  }
  EXPECT_FALSE(fs::exists(dir / "in.pdf"));
}

// fontconfig with no fonts at all: the text could not be shown, so nothing is written
// and the message says which fonts and which packages bring them.
TEST_F(QkpdfFiles, NoFontsFailsNamingTheFontsAndPackages) {
  Write(dir / "fonts.conf",
        "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
        "<cachedir>" +
            (dir / "fccache").string() + "</cachedir>\n</fontconfig>\n");
  const fs::path pdf = dir / "out" / "nofonts.pdf";
  const TRun r = Shell("FONTCONFIG_FILE=" + Quote((dir / "fonts.conf").string()) + " " + Exe() + " -o " +
                       Quote(pdf.string()) + " " + Quote(input.string()) + " 2>&1");
  EXPECT_EQ(r.Status, 1) << r.Out;
  EXPECT_NE(r.Out.find("no installed font can show the text set in Times New Roman"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("fonts-liberation2"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("fonts-dejavu-core"), std::string::npos) << r.Out;
  EXPECT_FALSE(fs::exists(pdf));
  EXPECT_TRUE(OutFolder().empty());
}

// Several files at once: the same PDFs and the same messages, in input order, as one
// at a time, and a summary line.
TEST_F(QkpdfFiles, BatchesRunSeveralAtOnceWithStableMessages) {
  std::vector<std::string> inputs;
  const char* corpus[] = {"pandoc/footnote.rtf", "pandoc/bookmark.rtf", "pandoc/list_complex.rtf",
                          "rtfjs/simplepng/source.rtf", "tika/testRTFJapanese.rtf"};
  for (const char* name : corpus) {
    const fs::path copy = dir / (fs::path(name).stem().string() + ".rtf");
    fs::copy_file(fs::path(QK_CORPUS_DIR) / "rtf" / name, copy);
    inputs.push_back(copy.string());
  }
  Write(dir / "broken.rtf", "{\\rtf1 {\\");
  Write(dir / "text.rtf", "text");
  inputs.insert(inputs.begin() + 2, (dir / "broken.rtf").string());
  inputs.push_back((dir / "text.rtf").string());
  std::string args;
  for (const std::string& i : inputs) args += " " + Quote(i);

  std::string serial;
  for (const char* jobs : {"-j 1", "-j 2", "--jobs=3"}) {
    SCOPED_TRACE(jobs);
    fs::remove_all(dir / "out");
    const TRun r = Shell(Exe() + " " + jobs + " --out-dir " + Quote((dir / "out").string()) + args + " 2>&1");
    EXPECT_EQ(r.Status, 1) << r.Out;
    EXPECT_NE(r.Out.find("qkpdf: " + (dir / "broken.rtf").string() + ": cannot read the RTF"), std::string::npos)
        << r.Out;
    EXPECT_TRUE(r.Out.ends_with("5 converted, 2 failed\n")) << r.Out;
    if (serial.empty()) {
      serial = r.Out;
    } else {
      EXPECT_EQ(r.Out, serial) << "the same messages in the same order";
    }
    for (size_t i = 0; i < std::size(corpus); ++i)
      EXPECT_TRUE(QpdfClean(dir / "out" / (fs::path(corpus[i]).stem().string() + ".pdf"))) << corpus[i];
    EXPECT_EQ(OutFolder().size(), 5u);
  }
}

}  // namespace
