// Every corpus RTF document that loads paginates at the A4 text area with real fonts
// and every page draws onto a page recording without a crash; each recording is a valid
// metafile whose saves stay far below the translator's 31, and each text record has one
// advance per character. Freeing each page's lines once it is drawn (as the command
// line does) changes no recording.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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

// The pages of `file` recorded in order; with `release`, each page's lines are freed
// once it is drawn. Null when the document does not load.
std::optional<std::vector<std::vector<uint8_t>>> RecordPages(const std::filesystem::path& file, bool release,
                                                             TQKReportHelper& helper) {
  helper.AssignNewStyle();
  helper.MetafileCompatibility = true;
  helper.PreviewCorrection = false;
  helper.ColorMode = qkcmColor;
  std::string error;
  if (!LoadRTF(*helper.Quillet().RVData(), file, &error)) return std::nullopt;
  plat::TCanvas formatCanvas;
  helper.Init(formatCanvas, 642);
  for (int calls = 0; helper.FormatNextPage(971) && calls < 100000; ++calls) {
  }
  std::vector<std::vector<uint8_t>> pages;
  for (int p = 1; p <= helper.GetPagesCount(); ++p) {
    plat::TEmfRecordingCanvas canvas(TSize{794, 1123});
    helper.DrawPageAt(76, 76, p, canvas, true, 971);
    pages.push_back(canvas.Finish());
    if (release) helper.ReleasePagesBefore(p + 1);
  }
  return pages;
}

TEST(DrawCorpus, FreeingDrawnPagesChangesNoPage) {
  const std::vector<std::filesystem::path> files = CorpusRtfFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  int released = 0;
  for (const auto& file : files) {
    TQKReportHelper kept, freed;
    const auto whole = RecordPages(file, false, kept);
    if (!whole) continue;
    std::optional<std::vector<std::vector<uint8_t>>> after;
    ASSERT_NO_THROW(after = RecordPages(file, true, freed)) << file;
    ASSERT_TRUE(after) << file;
    ASSERT_EQ(after->size(), whole->size()) << file;
    for (size_t p = 0; p < whole->size(); ++p) EXPECT_TRUE((*after)[p] == (*whole)[p]) << file << " page " << p + 1;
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

}  // namespace
