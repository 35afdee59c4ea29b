// The command line's batches: output paths, overwrite protection, options over the
// document's own page setup, failures and warnings on stderr.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "FakeConverter.h"
#include "app/BatchConverter.h"

namespace qkapp {
namespace {

namespace fs = std::filesystem;
using testing::FakeDocumentData;
using testing::FakeDrawEvent;
using testing::FakeWorld;

// Each test gets a fresh folder and a fresh FakeWorld. Run may be called several times in one
// test, and world.Log keeps growing across those runs unless the test clears it.
class BatchTest : public ::testing::Test {
 protected:
  BatchTest() {
    // The folder name joins the process id and the test name, so tests in separate processes get
    // separate folders. Removing the folder first drops anything left by a run that ended before
    // its destructor ran.
    dir = fs::path(::testing::TempDir()) / ("qkpdf-batch-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~BatchTest() override { fs::remove_all(dir); }

  // Writes the content byte for byte and creates missing parent folders, so names such as
  // "one/x.rtf" work. The temporary stream closes at the end of the statement, before the path is
  // returned.
  std::string File(const std::string& name, const std::string& content = "{\\rtf1 x}") {
    const fs::path p = dir / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
    return p.string();
  }
  // Runs a batch over the fakes; the arguments are parsed as the program parses them.
  int Run(std::vector<std::string> args, bool progress = false, bool withServices = true) {
    // The parsed options go into the member, and err is emptied, so each run's messages are
    // checked on their own. With withServices false the batch gets empty services.
    const TCommandLineParse parse = ParseCommandLine(args);
    EXPECT_TRUE(parse.Options) << parse.Error;
    options = *parse.Options;
    err.str("");
    TBatchConverter batch(options, withServices ? world.Services() : TConverterServices{}, err, progress);
    return batch.Run();
  }
  // "SaveToFile(" is 11 characters, so substr(11, size - 12) keeps the text between it and the
  // closing parenthesis: "SaveToFile(/t/a.pdf)" gives "/t/a.pdf".
  std::vector<std::string> Saved() const {
    std::vector<std::string> files;
    for (const std::string& line : world.Log)
      if (line.rfind("SaveToFile(", 0) == 0) files.push_back(line.substr(11, line.size() - 12));
    return files;
  }

  fs::path dir;
  FakeWorld world;
  TCommandLineOptions options;
  std::ostringstream err;
};

TEST_F(BatchTest, EachInputBecomesAPdfBesideItOrInTheOutputFolder) {
  const std::string a = File("a.rtf"), b = File("b.QKF", "QKF"), c = File("c.doc");
  EXPECT_EQ(Run({a, b, c}), 0) << err.str();
  EXPECT_EQ(Saved(),
            (std::vector<std::string>{(dir / "a.pdf").string(), (dir / "b.pdf").string(), (dir / "c.pdf").string()}));
  EXPECT_TRUE(world.Logged("LoadRTF(" + a + ")"));
  EXPECT_TRUE(world.Logged("LoadQKF(" + b + ")"));
  EXPECT_TRUE(world.Logged("LoadRTF(" + c + ")")) << "an RTF file is known by its signature";
  // With several inputs and progress off, the summary line is all that stderr holds.
  EXPECT_EQ(err.str(), "3 converted, 0 failed\n");

  world.Log.clear();
  const fs::path out = dir / "new" / "folder";
  EXPECT_EQ(Run({a, "--out-dir", out.string()}), 0) << err.str();
  EXPECT_TRUE(fs::is_directory(out));
  EXPECT_EQ(Saved(), std::vector<std::string>{(out / "a.pdf").string()});

  world.Log.clear();
  EXPECT_EQ(Run({a, "-o", (dir / "named.pdf").string()}), 0) << err.str();
  EXPECT_EQ(Saved(), std::vector<std::string>{(dir / "named.pdf").string()});
  // Only the last component gets ".pdf". The dot in "dir.v2" is not taken for an extension.
  EXPECT_EQ(DefaultOutputPath("dir.v2/report"), "dir.v2/report.pdf");
}

TEST_F(BatchTest, NeverWritesOverAnInputOrAnEarlierOutput) {
  const std::string a = File("a.rtf"), pdfInput = File("p.pdf", "{\\rtf1 x}");
  const std::string sub1 = File("one/x.rtf"), sub2 = File("two/x.rtf");
  // link.pdf is a symbolic link to a, so "-o link.pdf" reaches the input under another name and is
  // refused too.
  fs::create_symlink(a, dir / "link.pdf");

  EXPECT_EQ(Run({a, "-o", a}), 1);
  EXPECT_NE(err.str().find(a + ": the output " + a + " would overwrite the input"), std::string::npos) << err.str();
  EXPECT_EQ(Run({a, "-o", (dir / "link.pdf").string()}), 1);
  EXPECT_NE(err.str().find("would overwrite the input"), std::string::npos) << err.str();
  EXPECT_EQ(Run({pdfInput}), 1) << "p.pdf would become p.pdf";
  // Both inputs are named x.rtf, so the output folder gives both the same x.pdf. The first is
  // converted and the second is refused.
  EXPECT_EQ(Run({sub1, sub2, "--out-dir", dir.string()}), 1);
  EXPECT_NE(err.str().find(sub2 + ": the output " + (dir / "x.pdf").string() + " is also the output of " + sub1),
            std::string::npos)
      << err.str();
  // world.Log is never cleared in this test, so a single saved file across all five runs shows
  // that the refused runs wrote nothing.
  EXPECT_EQ(Saved(), std::vector<std::string>{(dir / "x.pdf").string()});
}

TEST_F(BatchTest, EachPageIsFreedOnceItIsDrawn) {
  // The command line saves once per opening: a page's formatting goes as soon as the page
  // is recorded, before the next page is drawn (the dialog keeps it; see Unit1Test).
  world.PagesToCut = 3;
  // With three pages, each draw is followed by ReleasePagesBefore of the next page number (page 1
  // gives 2), and there is one save after the last page.
  ASSERT_EQ(Run({File("a.rtf")}), 0) << err.str();
  std::vector<std::string> steps;
  for (const std::string& line : world.Log) {
    if (line.starts_with("DrawPageAt(")) steps.push_back("draw");
    if (line.starts_with("ReleasePagesBefore(")) steps.push_back(line);
    if (line.starts_with("SaveToFile(")) steps.push_back("save");
  }
  EXPECT_EQ(steps, (std::vector<std::string>{"draw", "ReleasePagesBefore(2)", "draw", "ReleasePagesBefore(3)", "draw",
                                             "ReleasePagesBefore(4)", "save"}))
      << world.LogText();
}

TEST_F(BatchTest, OptionsOverrideTheDocumentsPageSetup) {
  // The loaded document asks for Letter in inches, landscape. The runs below check which of these
  // settings the options replace.
  world.LoadedParams.Units = qkuInches;
  world.LoadedParams.PageWidth = 8.5L;
  world.LoadedParams.PageHeight = 11;
  world.LoadedParams.Orientation = poLandscape;
  const std::string a = File("a.rtf");

  // Without options the document decides: Letter, landscape, 1.25 in margins (32 mm);
  // headers and footers print.
  ASSERT_EQ(Run({a}), 0) << err.str();
  EXPECT_TRUE(world.Logged("DefaultPaperSize=3")) << world.LogText();
  EXPECT_TRUE(world.Logged("DefaultPageLandscape=1"));
  ASSERT_TRUE(world.HeaderFooterLayout);
  EXPECT_TRUE(world.HeaderFooterLayout->Enabled);
  ASSERT_EQ(Run({a, "--no-headers"}), 0) << err.str();
  EXPECT_FALSE(world.HeaderFooterLayout->Enabled);

  // Clearing the log lets Logged see only the next run, because the earlier runs also logged
  // DefaultPaperSize and DefaultPageLandscape.
  world.Log.clear();
  ASSERT_EQ(Run({a, "--paper", "A5", "--portrait"}), 0) << err.str();
  EXPECT_TRUE(world.Logged("DefaultPaperSize=1"));
  EXPECT_TRUE(world.Logged("DefaultPageLandscape=0"));

  // 100 x 150 mm is 378 x 567 pixels; margins 10, 20, 30, 40 mm are 38, 76, 113, 151.
  world.Log.clear();
  ASSERT_EQ(Run({a, "--size", "100x150", "--margins", "10,20,30,40", "--portrait"}), 0) << err.str();
  // The text width is the page less the side margins, 378 - 38 - 113 = 227, and the text height is
  // 567 - 76 - 151 = 340. The page goes out as 284 x 425, which is 100 x 150 mm at 72 units per
  // inch.
  EXPECT_TRUE(world.Logged("Init(screen,227)")) << world.LogText();
  EXPECT_TRUE(world.Logged("FormatNextPage(340)"));
  EXPECT_TRUE(world.Logged("DefaultPageWidth=284"));
  EXPECT_TRUE(world.Logged("DefaultPageHeight=425"));
  // Index 5 comes after the five named papers, 0 to 4, that --paper accepts.
  EXPECT_TRUE(world.Logged("DefaultPaperSize=5"));

  // A size that is a standard paper selects it, as typing it into the dialog does.
  world.Log.clear();
  // 148 x 210 mm is A5, which --paper A5 selected as index 1 above.
  ASSERT_EQ(Run({a, "--size", "148x210"}), 0) << err.str();
  EXPECT_TRUE(world.Logged("DefaultPaperSize=1")) << world.LogText();
}

TEST_F(BatchTest, FailuresNameTheFileAndTheOthersGoOn) {
  const std::string a = File("a.rtf"), txt = File("notes.txt", "plain text");
  const std::string missing = (dir / "missing.rtf").string();
  // Three inputs fail for different reasons: text content, a missing path and a folder. a is
  // listed last and is still converted.
  EXPECT_EQ(Run({txt, missing, dir.string(), a}), 1);
  const std::string e = err.str();
  EXPECT_NE(e.find("qkpdf: " + txt + ": not an RTF document"), std::string::npos) << e;
  EXPECT_NE(e.find("qkpdf: " + missing + ": cannot open the file: No such file or directory"), std::string::npos) << e;
  EXPECT_NE(e.find("qkpdf: " + dir.string() + ": cannot open the file: it is a folder"), std::string::npos) << e;
  EXPECT_NE(e.find("\n1 converted, 3 failed\n"), std::string::npos) << e;
  EXPECT_EQ(Saved(), std::vector<std::string>{(dir / "a.pdf").string()});

  struct Case {
    std::function<void(FakeWorld&)> setup;
    std::vector<std::string> extra;
    std::string message;
  };
  // Each case resets the world, then changes it or adds options for the single input a. In the
  // margin case, A5 is 148 mm wide, so 74 + 74 mm leaves no width for text.
  const Case cases[] = {
      {[](FakeWorld& w) { w.LoadSucceeds = false; }, {}, ": Error while loading file"},
      {[](FakeWorld& w) { w.LoadedLineCount = 0; }, {}, ": the document has no text to convert"},
      {[](FakeWorld& w) { w.SaveSucceeds = false; }, {}, ": Cannot save PDF " + (dir / "a.pdf").string()},
      {[](FakeWorld& w) { w.ThrowOnPage = 1; }, {}, ": drawing failed on page 1"},
      {[](FakeWorld&) {}, {"--margins", "74,0,74,0", "--paper", "A5"}, ": The margins leave no room for text"},
      // The command line gives the reason alone, without naming the file twice.
      {[&](FakeWorld& w) {
         w.LoadSucceeds = false;
         // LoadError begins with the path. The expected message ends at the newline, so the check
         // covers the whole first line.
         w.LoadError = a + ": cannot read the RTF: unbalanced braces (the file ends inside a group) at byte 7";
       },
       {},
       ": cannot read the RTF: unbalanced braces (the file ends inside a group) at byte 7\n"},
      {[](FakeWorld& w) {
         w.SaveSucceeds = false;
         w.SaveError = "cannot write x: Permission denied";
       },
       {},
       ": Cannot save PDF " + (dir / "a.pdf").string() + ": cannot write x: Permission denied\n"},
  };
  for (const Case& c : cases) {
    // The world is replaced for each case, so one case's failure switch does not carry into the
    // next.
    world = FakeWorld();
    c.setup(world);
    std::vector<std::string> args = {a};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    EXPECT_EQ(Run(args), 1) << c.message;
    // rfind at position 0 can only match at the start, so this checks that stderr begins with the
    // expected message.
    EXPECT_EQ(err.str().rfind("qkpdf: " + a + c.message, 0), 0u) << err.str();
  }
}

TEST_F(BatchTest, SkippedCheckpointsAreWarningsAndTheFileIsStillConverted) {
  FakeDocumentData doc;
  // Checkpoint 2 repeats the name of checkpoint 1, and checkpoint 3 has no name, all on page 1.
  // Only these last two produce warnings.
  doc.AddCheckpoint(1, u"A");
  doc.AddCheckpoint(2, u"A");
  doc.AddCheckpoint(3, u"");
  world.PageEvents[1] = {{FakeDrawEvent::Kind::Checkpoint, &doc, 1, 0, 0, {}},
                         {FakeDrawEvent::Kind::Checkpoint, &doc, 2, 0, 0, {}},
                         {FakeDrawEvent::Kind::Checkpoint, &doc, 3, 0, 0, {}}};
  const std::string a = File("a.rtf");
  EXPECT_EQ(Run({a}), 0);
  // A single input prints no summary line, so err holds the two warnings alone, and the status
  // stays 0.
  EXPECT_EQ(err.str(), "qkpdf: " + a +
                           ": warning: Skipped checkpoint \"A\" on page 1: an earlier checkpoint has the same name\n"
                           "qkpdf: " +
                           a + ": warning: Skipped a checkpoint without a name on page 1\n");
  EXPECT_EQ(Saved().size(), 1u);
}

TEST_F(BatchTest, ProgressOnATerminalAndNotAvailableWithoutTheSuite) {
  const std::string a = File("a.rtf"), b = File("b.rtf");
  EXPECT_EQ(Run({a, b}, true), 0);
  EXPECT_EQ(err.str(), "[1/2] " + a + "\n[2/2] " + b + "\n2 converted, 0 failed\n");
  EXPECT_EQ(Run({a}, true), 0);
  EXPECT_EQ(err.str(), "") << "a single file shows no progress";

  world.Log.clear();
  // With empty services each input fails with kConversionNotAvailable before any call reaches the
  // fake, and no PDF appears.
  EXPECT_EQ(Run({a, b}, false, false), 1);
  EXPECT_EQ(err.str(), "qkpdf: " + a + ": " + kConversionNotAvailable + "\nqkpdf: " + b + ": " +
                           kConversionNotAvailable + "\n0 converted, 2 failed\n");
  EXPECT_TRUE(world.Log.empty());
  EXPECT_FALSE(fs::exists(dir / "a.pdf"));
}

}  // namespace
}  // namespace qkapp
