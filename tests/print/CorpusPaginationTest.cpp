// Every corpus RTF document that loads paginates at the A4 text area with real fonts,
// every cut advances, every call that reports a page cut one, and no cut looks back
// behind the page it cuts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "PrintTestUtil.h"
#include "suite/rtf/QKRTFBuilder.h"

TEST(CorpusPagination, EveryDocumentPaginatesAndEveryCutAdvances) {
  const std::vector<std::filesystem::path> files = CorpusRtfFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  plat::TCanvas canvas;  // 96 ppi
  int paginated = 0, pages = 0;
  for (const auto& file : files) {
    TQKReportHelper helper;
    helper.AssignNewStyle();
    std::string error;
    if (!LoadRTF(*helper.Quillet().RVData(), file, &error)) continue;
    helper.Init(canvas, 642);  // 170 mm
    int calls = 0;
    while (helper.FormatNextPage(971) && calls < 100000) ++calls;  // 257 mm
    const TReportQKData& doc = *helper.Quillet().RVData();
    ExpectCutsAdvance(doc, file.string());
    EXPECT_EQ(calls, helper.GetPagesCount()) << file;
    EXPECT_TRUE(helper.Finished()) << file;
    // The cut's facts before the page it cuts are dropped: it must never ask for them.
    EXPECT_EQ(doc.Index().Restarts(), 0) << file;
    ++paginated;
    pages += helper.GetPagesCount();
  }
  EXPECT_GT(paginated, 0);
  RecordProperty("documents", paginated);
  RecordProperty("pages", pages);
}
