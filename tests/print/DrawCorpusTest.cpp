// Every corpus RTF document that loads paginates at the A4 text area with real fonts
// and every page draws onto a page recording without a crash; each recording is a valid
// metafile whose saves stay far below the translator's 31, and each text record has one
// advance per character. Freeing each page's lines once it is drawn (as the command
// line does) changes no recording.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "DrawRecordDump.h"
#include "PrintTestUtil.h"
#include "suite/model/QKErrors.h"
#include "suite/print/QKReportHelper.h"
#include "suite/rtf/QKRTFBuilder.h"

namespace {

// The deepest nesting of saves in a recording.
int MaxSaveDepth(const plat::TEmfReader& reader) {
  int depth = 0, deepest = 0;
  for (const auto& r : reader.Records()) {
    if (r.Type == plat::EMR_SAVEDC) deepest = std::max(deepest, ++depth);
    if (r.Type == plat::EMR_RESTOREDC) {
      const int32_t which = plat::ReadI32(r.Data, 8);
      depth = which < 0 ? std::max(0, depth + which) : std::min(depth, which - 1);
    }
  }
  return deepest;
}

TEST(DrawCorpus, EveryPageOfEveryDocumentDraws) {
  const std::vector<std::filesystem::path> files = CorpusRtfFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  plat::TCanvas formatCanvas;  // 96 ppi
  int documents = 0, pages = 0;
  for (const auto& file : files) {
    TQKReportHelper helper;
    helper.AssignNewStyle();
    // The converter's settings.
    helper.MetafileCompatibility = true;
    helper.PreviewCorrection = false;
    helper.ColorMode = qkcmColor;
    std::string error;
    if (!LoadRTF(*helper.Quillet().RVData(), file, &error)) continue;
    helper.Init(formatCanvas, 642);  // 170 mm
    int calls = 0;
    while (helper.FormatNextPage(971) && calls < 100000) ++calls;  // 257 mm
    int links = 0;
    helper.OnDrawHyperlink = [&](TQKReportHelper&, TCustomQKData&, int, const TRect& r) {
      ++links;
      EXPECT_FALSE(r.IsEmpty() && r.Width() < 0) << file;
    };
    for (int p = 1; p <= helper.GetPagesCount(); ++p) {
      plat::TEmfRecordingCanvas canvas(TSize{794, 1123});  // A4 at 96 ppi
      ASSERT_NO_THROW(helper.DrawPageAt(76, 76, p, canvas, true, 971)) << file << " page " << p;
      const std::vector<uint8_t> emf = canvas.Finish();
      plat::TEmfReader reader;
      std::string why;
      ASSERT_TRUE(reader.Open(emf, &why)) << file << " page " << p << ": " << why;
      EXPECT_LE(MaxSaveDepth(reader), 16) << file << " page " << p;
      for (const auto& t : drawtest::Texts(emf)) EXPECT_EQ(t.Dx.size(), t.Text.size()) << file << " page " << p;
      ++pages;
    }
    ++documents;
  }
  EXPECT_GT(documents, 0);
  RecordProperty("documents", documents);
  RecordProperty("pages", pages);
}

// How a test paginates and draws: all pages cut first and kept; all cut first, each
// page's lines freed once it is drawn; or, as the command line does, pages cut while
// they are drawn (lines laid out ahead of the cut) and freed once drawn.
enum class TRecordMode { Kept, Released, CutWhileDrawing };

// The pages of `file` recorded in order; null when the document does not load.
// `inWindow` tells whether lines were laid out ahead of the cut.
std::optional<std::vector<std::vector<uint8_t>>> RecordPages(const std::filesystem::path& file, TRecordMode mode,
                                                             TQKReportHelper& helper, bool* inWindow = nullptr) {
  helper.AssignNewStyle();
  helper.MetafileCompatibility = true;
  helper.PreviewCorrection = false;
  helper.ColorMode = qkcmColor;
  std::string error;
  if (!LoadRTF(*helper.Quillet().RVData(), file, &error)) return std::nullopt;
  plat::TCanvas formatCanvas;
  const bool window = mode == TRecordMode::CutWhileDrawing ? helper.InitForDrawingInOrder(formatCanvas, 642)
                                                           : (helper.Init(formatCanvas, 642), false);
  if (inWindow) *inWindow = window;
  int calls = 0;
  if (!window)
    while (helper.FormatNextPage(971) && ++calls < 100000) {
    }
  std::vector<std::vector<uint8_t>> pages;
  for (int p = 1;; ++p) {
    while (window && helper.GetPagesCount() <= p && helper.FormatNextPage(971) && ++calls < 100000) {
    }
    if (p > helper.GetPagesCount()) break;
    plat::TEmfRecordingCanvas canvas(TSize{794, 1123});
    helper.DrawPageAt(76, 76, p, canvas, true, 971);
    pages.push_back(canvas.Finish());
    if (mode != TRecordMode::Kept) helper.ReleasePagesBefore(p + 1);
  }
  return pages;
}

void ExpectSamePages(const std::vector<std::vector<uint8_t>>& a, const std::vector<std::vector<uint8_t>>& b,
                     const std::string& what) {
  ASSERT_EQ(a.size(), b.size()) << what;
  for (size_t p = 0; p < a.size(); ++p) EXPECT_TRUE(a[p] == b[p]) << what << " page " << p + 1;
}

TEST(DrawCorpus, FreeingDrawnPagesChangesNoPage) {
  const std::vector<std::filesystem::path> files = CorpusRtfFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  int released = 0;
  for (const auto& file : files) {
    TQKReportHelper kept, freed;
    const auto whole = RecordPages(file, TRecordMode::Kept, kept);
    if (!whole) continue;
    std::optional<std::vector<std::vector<uint8_t>>> after;
    ASSERT_NO_THROW(after = RecordPages(file, TRecordMode::Released, freed)) << file;
    ASSERT_TRUE(after) << file;
    ExpectSamePages(*after, *whole, file.string());
    if (whole->size() < 3) continue;
    // A freed page cannot be drawn again: a clear error, not a read of freed lines; the
    // next formatting brings everything back.
    plat::TEmfRecordingCanvas canvas(TSize{794, 1123});
    EXPECT_THROW(freed.DrawPageAt(76, 76, 1, canvas, true, 971), EQuilletError) << file;
    plat::TCanvas formatCanvas;
    freed.Init(formatCanvas, 642);
    while (freed.FormatNextPage(971)) {
    }
    plat::TEmfRecordingCanvas again(TSize{794, 1123});
    freed.DrawPageAt(76, 76, 1, again, true, 971);
    EXPECT_TRUE(again.Finish() == whole->front()) << file;
    ++released;
  }
  EXPECT_GT(released, 0) << "no document of three pages or more";
}

// Cutting pages while they are drawn, with the lines laid out a few pages ahead of the
// cut, gives the pages the whole formatting gives; documents that need all pages cut
// first (fields, notes, floating boxes) are formatted whole.
TEST(DrawCorpus, CuttingWhileDrawingChangesNoPage) {
  std::vector<std::filesystem::path> files = CorpusRtfFiles();
  // A long document whose formatting goes on in many steps: paragraphs of one to many
  // lines and of other spacings, keep-with-next and widow control, page breaks, a table
  // split across pages, and list items.
  const std::filesystem::path longDoc = std::filesystem::temp_directory_path() / "qk-cut-while-drawing.rtf";
  {
    std::ofstream out(longDoc, std::ios::binary);
    out << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}{\\f1 Arial;}}\\f0\\fs22 ";
    for (int i = 0; i < 900; ++i) {
      out << "\\pard";
      if (i % 7 == 0) out << "\\keepn";
      if (i % 5 == 0) out << "\\widctlpar\\sb120\\sa240";
      if (i % 11 == 0) out << "\\qj\\f1\\fs28";
      if (i % 97 == 50) out << "\\pagebb";
      if (i % 13 == 0) out << "{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}\\fi-360\\li720";
      out << " Paragraph " << i;
      for (int w = 0; w < (i * 37) % 90; ++w) out << " word" << w;
      out << "\\f0\\fs22\\par\n";
      if (i % 300 == 150) {
        for (int r = 0; r < 80; ++r)
          out << "\\trowd\\cellx3000\\cellx6000\\pard\\intbl row " << r << "\\cell cell\\cell\\row\n";
        out << "\\pard ";
      }
    }
    out << "}";
  }
  files.push_back(longDoc);
  int windowed = 0;
  for (const auto& file : files) {
    TQKReportHelper kept, inOrder;
    const auto whole = RecordPages(file, TRecordMode::Kept, kept);
    if (!whole) continue;
    bool window = false;
    std::optional<std::vector<std::vector<uint8_t>>> drawn;
    ASSERT_NO_THROW(drawn = RecordPages(file, TRecordMode::CutWhileDrawing, inOrder, &window)) << file;
    ASSERT_TRUE(drawn) << file;
    ExpectSamePages(*drawn, *whole, file.string());
    if (window) ++windowed;
    if (file == longDoc) {
      EXPECT_TRUE(window);
      EXPECT_GT(whole->size(), 30u);
    }
  }
  std::filesystem::remove(longDoc);
  EXPECT_GT(windowed, 10);
  RecordProperty("windowed", windowed);
}

}  // namespace
