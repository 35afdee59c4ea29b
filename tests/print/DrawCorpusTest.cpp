// Every corpus RTF document that loads paginates at the A4 text area with real fonts
// and every page draws onto a page recording without a crash; each recording is a valid
// metafile whose saves stay far below the translator's 31, and each text record has one
// advance per character.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "DrawRecordDump.h"
#include "PrintTestUtil.h"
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

}  // namespace
