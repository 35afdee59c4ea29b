// Formats the RTF corpus with real fonts at the A4 text width and checks the line
// invariants: every text run shows at least one character, and no draw item reaches
// past the text width unless it stands alone on its line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/Canvas.h"
#include "suite/layout/CQKFData.h"
#include "suite/layout/QKUniscribeGrIn.h"
#include "suite/rtf/QKRTFBuilder.h"

namespace {

std::vector<std::filesystem::path> CorpusFiles() {
  std::vector<std::filesystem::path> files;
  std::filesystem::path root = std::filesystem::path(QK_CORPUS_DIR) / "rtf";
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file() || it->path().extension() != ".rtf") continue;
    if (it->file_size() > 512 * 1024) continue;  // the big ones only repeat what smaller ones show
    files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

TEST(FormatCorpus, NoLineExceedsItsWidth) {
  std::vector<std::filesystem::path> files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  plat::TCanvas canvas;
  TQKUniscribeGraphicInterface gi;
  int formatted = 0;
  for (const auto& file : files) {
    TQKStyle style;
    TCustomQKFormattedData doc(style);
    std::string error;
    if (!LoadRTF(doc, file, &error)) continue;
    doc.Params.Canvas = &canvas;
    doc.Params.GI = &gi;
    doc.Params.AreaWidth = 642;  // 170 mm at 96 ppi
    doc.Params.ClientTextWidth = true;
    ASSERT_TRUE(doc.Format()) << file;
    ++formatted;
    const int n = doc.DrawItems.Count();
    for (int i = 0; i < n; ++i) {
      const TQKDrawLineInfo& d = doc.DrawItems[i];
      const TCustomQKItemInfo& item = doc.GetItem(d.ItemNo);
      if (item.IsText() && doc.ItemLength(d.ItemNo) > 0) {
        EXPECT_GE(d.Length, 1) << file << " draw item " << i;
      }
      const TParaInfo& p = style.ParaStyles.GetItem(item.ParaNo);
      if (p.RightIndent < 0 || p.Options.Has(qkpaoNoWrap) || d.IsFloating()) continue;
      bool alone = d.FromNewLine && (i + 1 == n || doc.DrawItems[i + 1].FromNewLine);
      if (!alone) {
        EXPECT_LE(static_cast<int64_t>(d.Left) + d.Width, doc.TextWidth) << file << " draw item " << i;
      }
    }
  }
  EXPECT_GT(formatted, 0);
}
