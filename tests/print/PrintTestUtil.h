// A report over the fake graphic interface (every character 10 pixels wide, every line
// 20 pixels high) and the invariants every pagination keeps.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/Canvas.h"
#include "suite/layout/QKFakeGrIn.h"
#include "suite/model/QKStyle.h"
#include "suite/print/QKReportHelper.h"

struct FakeReport {
  TQKReportHelper helper;
  TQKStyle& style;
  TReportQKData& doc;
  TQKFakeCanvas canvas;

  FakeReport() : style(helper.AssignNewStyle()), doc(*helper.Quillet().RVData()) {
    helper.Quillet().SetGraphicInterface(std::make_unique<TQKFakeGraphicInterface>());
    style.TextStyles.GetItem(0).Unicode = true;
  }

  // A paragraph style with the keep options given.
  int ParaStyle(TQKParaOptions options, int32_t spaceBefore = 0, int32_t spaceAfter = 0) {
    TParaInfo& p = style.ParaStyles.Add();
    p.Options = options;
    p.SetSpaceBefore(spaceBefore);
    p.SetSpaceAfter(spaceAfter);
    return style.ParaStyles.Count() - 1;
  }
  // A paragraph of `lines` one-word lines (line breaks between them); returns its first item.
  int AddPara(int lines, int paraNo) {
    std::u16string text;
    for (int i = 0; i < lines; ++i) {
      if (i) text += u'\v';
      text += u"line";
    }
    int first = doc.GetItemCount();
    doc.AddTextNLW(text, 0, paraNo, paraNo);
    return first;
  }
  int FirstDrawItem(int itemNo) const { return doc.GetItem(itemNo).DrawItemNo; }

  void Init(int32_t width = 200) { helper.Init(canvas, width); }
  // Cuts every page; returns the number of calls that returned true.
  int Cut(int32_t height) {
    int calls = 0;
    while (helper.FormatNextPage(height)) {
      ++calls;
      if (calls > 100000) break;  // a cut that does not advance
    }
    return calls;
  }
  int Paginate(int32_t height, int32_t width = 200) {
    Init(width);
    return Cut(height);
  }
  const TQKPageInfo& Page(int pageNo) const { return doc.Pages.Items(pageNo - 1); }
};

// Every page begins after the one before (a split item's pages by a later part), the
// first page at draw item 0, and the pages together hold every draw item once.
inline void ExpectCutsAdvance(const TReportQKData& doc, const std::string& what = {}) {
  const TQKPageCollection& pages = doc.Pages;
  if (doc.DrawItems.Empty()) {
    EXPECT_EQ(pages.Count(), 0) << what;
    return;
  }
  ASSERT_GE(pages.Count(), 1) << what;
  EXPECT_EQ(pages.Items(0).StartDrawItemNo, 0) << what;
  for (int p = 1; p < pages.Count(); ++p) {
    const TQKPageInfo& a = pages.Items(p - 1);
    const TQKPageInfo& b = pages.Items(p);
    bool advances = b.StartDrawItemNo > a.StartDrawItemNo ||
                    (b.StartDrawItemNo == a.StartDrawItemNo && b.StartPart >= 2 && b.StartPart > a.StartPart);
    EXPECT_TRUE(advances) << what << ": page " << p + 1 << " starts at draw item " << b.StartDrawItemNo << " part "
                          << b.StartPart << " after " << a.StartDrawItemNo << " part " << a.StartPart;
    if (!advances) return;
  }
  int start = 0, part = 0, end = 0;
  doc.GetDrawItemsRange(pages.Count(), start, part, end);
  EXPECT_EQ(end, doc.DrawItems.Count() - 1) << what;
}

// The corpus RTF files, sorted; empty when the corpus is not beside the project.
inline std::vector<std::filesystem::path> CorpusRtfFiles() {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  const std::filesystem::path root = std::filesystem::path(QK_CORPUS_DIR) / "rtf";
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file() && it->path().extension() == ".rtf") files.push_back(it->path());
  std::sort(files.begin(), files.end());
  return files;
}
