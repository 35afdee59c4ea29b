// Tables on pages over the fake interface (characters 10 pixels wide, lines 20 pixels
// high): the cells of a row side by side, tables cut into parts with their heading
// rows repeated, rows taller than a page cut inside their cells, and golden record
// dumps of the drawing (borders, merged cells, a nested table, vertical alignment, a
// row split across pages).
//
// When a dump differs the test prints it; QK_UPDATE_GOLDEN=1 rewrites the files in
// tests/data/print after a review.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "DrawRecordDump.h"
#include "PrintTestUtil.h"
#include "suite/model/QKTable.h"
#include "suite/print/QKTablePrint.h"

namespace {

using TCellText = std::function<std::u16string(int row, int col)>;

std::u16string U(const std::string& s) { return std::u16string(s.begin(), s.end()); }

struct TablePrint : ::testing::Test {
  FakeReport report;

  TablePrint() {
    report.helper.MetafileCompatibility = true;
    report.helper.PreviewCorrection = false;
    report.helper.ColorMode = qkcmColor;
  }
  static void SetText(TCustomQKData& cell, const std::u16string& text) {
    cell.Clear();
    cell.AddTextNLW(text, 0, 0, 0);
  }
  // A table without spacing (padding 1, no borders) whose cells hold text(row, col).
  TQKTableItemInfo& AddTable(int rows, int cols, const TCellText& text, TCustomQKData* into = nullptr) {
    TCustomQKData& doc = into ? *into : static_cast<TCustomQKData&>(report.doc);
    auto t = TQKTableItemInfo::CreateEx(rows, cols, report.style, &doc);
    t->CellHSpacing = t->CellVSpacing = 0;
    t->BorderHSpacing = t->BorderVSpacing = 0;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c)
        if (TQKTableCellData* cell = t->Cells(r, c)) SetText(*cell, text(r, c));
    TQKTableItemInfo& ref = *t;
    doc.AddItemR("", std::move(t));
    return ref;
  }
  TQKTablePrintInfo* PrintInfo() {
    for (int i = 0; i < report.doc.DrawItems.Count(); ++i)
      if (auto* info = dynamic_cast<TQKTablePrintInfo*>(&report.doc.DrawItems.Get(i))) return info;
    return nullptr;
  }
  std::vector<uint8_t> Record(int pageNo, int32_t height) {
    plat::TEmfRecordingCanvas canvas(TSize{800, 1000});
    report.helper.DrawPageAt(0, 0, pageNo, canvas, true, height);
    return canvas.Finish();
  }
  // The texts of every page, in drawing order.
  std::vector<std::vector<drawtest::TTextOut>> AllTexts(int32_t height) {
    std::vector<std::vector<drawtest::TTextOut>> pages;
    for (int p = 1; p <= report.helper.GetPagesCount(); ++p) pages.push_back(drawtest::Texts(Record(p, height)));
    return pages;
  }
  std::string DumpPages(int32_t height) {
    std::string dump;
    for (int p = 1; p <= report.helper.GetPagesCount(); ++p)
      dump += "page " + std::to_string(p) + "\n" + drawtest::DumpRecords(Record(p, height));
    return dump;
  }
};

TEST_F(TablePrint, CellsOfARowAreDrawnSideBySideOnOneLine) {
  AddTable(2, 3, [](int r, int c) { return U("r" + std::to_string(r) + "c" + std::to_string(c)); });
  report.Paginate(400, 300);
  ASSERT_EQ(report.helper.GetPagesCount(), 1);
  auto texts = drawtest::Texts(Record(1, 400));
  ASSERT_EQ(texts.size(), 6u);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) {
      const drawtest::TTextOut& t = texts[static_cast<size_t>(r * 3 + c)];
      EXPECT_EQ(t.Text, U("r" + std::to_string(r) + "c" + std::to_string(c)));
      EXPECT_EQ(t.At.Y, texts[static_cast<size_t>(r * 3)].At.Y) << "row " << r;
      if (c > 0) {
        EXPECT_GT(t.At.X, texts[static_cast<size_t>(r * 3 + c - 1)].At.X);
      }
    }
  EXPECT_GT(texts[3].At.Y, texts[0].At.Y);
  // Three equal columns of 100 pixels; the text starts after the padding.
  EXPECT_EQ(texts[1].At.X - texts[0].At.X, 100);
}

TEST_F(TablePrint, LongTableRepeatsItsHeadingRowOnEveryPage) {
  TQKTableItemInfo& t = AddTable(40, 2, [](int r, int c) {
    return r == 0 ? U(c == 0 ? "Name" : "Value") : U("n" + std::to_string(r) + (c ? "v" : ""));
  });
  t.HeadingRowCount = 1;
  const int32_t height = 200;
  report.Paginate(height, 300);
  const int pages = report.helper.GetPagesCount();
  ASSERT_GE(pages, 4);
  ExpectCutsAdvance(report.doc);
  std::map<std::u16string, int> seen;
  int page = 0;
  for (const auto& texts : AllTexts(height)) {
    ++page;
    ASSERT_GE(texts.size(), 2u) << page;
    // The heading row comes first on every page, and its body rows follow it.
    EXPECT_EQ(texts[0].Text, u"Name") << page;
    EXPECT_EQ(texts[1].Text, u"Value") << page;
    for (size_t i = 2; i < texts.size(); ++i) {
      ++seen[texts[i].Text];
      EXPECT_LT(texts[i].At.Y + 20, height) << "page " << page << " " << drawtest::Utf8(texts[i].Text);
    }
  }
  // Every body cell is printed exactly once.
  EXPECT_EQ(seen.size(), 78u);
  for (const auto& [text, count] : seen) EXPECT_EQ(count, 1) << drawtest::Utf8(text);
  // Each part stays within the page.
  TQKTablePrintInfo* info = PrintInfo();
  ASSERT_NE(info, nullptr);
  ASSERT_EQ(info->PartCount(), pages);
  for (int p = 0; p < info->PartCount(); ++p) EXPECT_LE(info->PartHeight(p), height) << p;
}

TEST_F(TablePrint, RowTallerThanAPageIsCutInsideItsCells) {
  std::u16string tall;
  for (int k = 0; k < 30; ++k) tall += (k ? u"\v" : u"") + U("L" + std::to_string(k));
  TQKTableItemInfo& t = AddTable(3, 2, [&](int r, int c) {
    if (r == 0) return U(c == 0 ? "Head" : "Er");
    if (r == 1 && c == 1) return tall;
    return U("x" + std::to_string(r) + std::to_string(c));
  });
  t.HeadingRowCount = 1;
  const int32_t height = 200;
  report.Paginate(height, 200);
  ASSERT_GE(report.helper.GetPagesCount(), 4);
  ExpectCutsAdvance(report.doc);
  std::vector<std::u16string> lines;
  int page = 0;
  for (const auto& texts : AllTexts(height)) {
    ++page;
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0].Text, u"Head") << page;
    for (const auto& text : texts) {
      if (text.Text[0] == u'L') lines.push_back(text.Text);
      // A cut cell shows only what fits on its page.
      EXPECT_LE(text.At.Y + 20, height) << page << " " << drawtest::Utf8(text.Text);
    }
  }
  // The tall cell's lines come out once each, in order, across the pages.
  ASSERT_EQ(lines.size(), 30u);
  for (int k = 0; k < 30; ++k) EXPECT_EQ(lines[static_cast<size_t>(k)], U("L" + std::to_string(k)));
}

TEST_F(TablePrint, PageBreakRowsAndUnsplittableTables) {
  // A row that asks for a page break starts a new part although there is room.
  TQKTableItemInfo& t = AddTable(4, 1, [](int r, int) { return U("row" + std::to_string(r)); });
  t.Rows()[2].PageBreakBefore = true;
  report.Paginate(400, 200);
  EXPECT_EQ(report.helper.GetPagesCount(), 2);
  auto second = drawtest::Texts(Record(2, 400));
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(second[0].Text, u"row2");
  // Without row splitting and page-break rows the table is never cut: it moves whole.
  t.Rows()[2].PageBreakBefore = false;
  t.PrintOptions.Exclude(qktoRowsSplit);
  report.doc.Clear();
  report.doc.AddNL(u"before", 0, 0);
  TQKTableItemInfo& whole = AddTable(6, 1, [](int r, int) { return U("w" + std::to_string(r)); });
  whole.PrintOptions.Exclude(qktoRowsSplit);
  report.Paginate(140, 200);
  ASSERT_EQ(report.helper.GetPagesCount(), 2);
  EXPECT_EQ(PrintInfo()->PartCount(), 0);
  auto page2 = drawtest::Texts(Record(2, 140));
  ASSERT_EQ(page2.size(), 6u);
  EXPECT_EQ(page2[0].Text, u"w0");
}

TEST_F(TablePrint, KeptRowsMoveWholeUnlessTallerThanAPage) {
  // Row 1 (five lines) does not fit below row 0 on a page of six lines: kept together, it
  // moves to the next page whole instead of being cut.
  TQKTableItemInfo& t = AddTable(2, 1, [](int r, int) { return r == 0 ? U("a\vb") : U("c\vd\ve\vf\vg"); });
  t.Rows()[1].KeepTogether = true;
  report.Paginate(120, 200);
  ASSERT_EQ(report.helper.GetPagesCount(), 2);
  auto second = drawtest::Texts(Record(2, 120));
  ASSERT_EQ(second.size(), 5u);
  EXPECT_EQ(second[0].Text, u"c");
  // Taller than a page of its own, it is cut all the same: every part fits its page.
  std::u16string tall = u"0";
  for (int k = 1; k < 20; ++k) tall += u"\v" + U(std::to_string(k));
  report.doc.Clear();
  TQKTableItemInfo& kept = AddTable(1, 1, [&](int, int) { return tall; });
  kept.Rows()[0].KeepTogether = true;
  report.Paginate(120, 200);
  ASSERT_GE(report.helper.GetPagesCount(), 4);
  TQKTablePrintInfo* info = PrintInfo();
  ASSERT_NE(info, nullptr);
  for (int p = 0; p < info->PartCount(); ++p) EXPECT_LE(info->PartHeight(p), 120) << p;
}

TEST_F(TablePrint, RowGroupsTallerThanAPageAndTallHeadings) {
  // A cell merged down six rows makes one group of rows taller than a page: it is cut
  // between its rows, the merged cell drawn on the first part, every other cell once.
  TQKTableItemInfo& t =
      AddTable(6, 2, [](int r, int c) { return c ? U("r" + std::to_string(r) + "\va") : U(r ? "" : "m"); });
  ASSERT_TRUE(t.Rows().MergeCells(0, 0, 1, 6, true, false));
  report.Paginate(100, 200);
  ASSERT_GE(report.helper.GetPagesCount(), 3);
  TQKTablePrintInfo* info = PrintInfo();
  ASSERT_NE(info, nullptr);
  for (int p = 0; p < info->PartCount(); ++p) EXPECT_LE(info->PartHeight(p), 100) << p;
  std::map<std::u16string, int> seen;
  for (const auto& texts : AllTexts(100))
    for (const auto& text : texts) ++seen[text.Text];
  EXPECT_EQ(seen[u"m"], 1);
  for (int r = 0; r < 6; ++r) EXPECT_EQ(seen[U("r" + std::to_string(r))], 1) << r;

  // A heading row taking most of a page is printed once, not above every part.
  report.doc.Clear();
  TQKTableItemInfo& h = AddTable(12, 1, [](int r, int) { return r ? U("b" + std::to_string(r)) : U("H\vH\vH\vH"); });
  h.HeadingRowCount = 1;
  report.Paginate(120, 200);
  int headings = 0, rows = 0;
  for (const auto& texts : AllTexts(120))
    for (const auto& text : texts) {
      headings += text.Text == u"H";
      rows += text.Text[0] == u'b';
    }
  EXPECT_EQ(headings, 4);
  EXPECT_EQ(rows, 11);
  EXPECT_LE(report.helper.GetPagesCount(), 4);
}

TEST_F(TablePrint, CutsStayLinearInRows) {
  // Two thousand rows: every part is cut from where the last one ended.
  AddTable(2000, 3, [](int r, int c) { return U(std::to_string(r * 3 + c)); });
  report.Paginate(400, 300);
  ExpectCutsAdvance(report.doc);
  TQKTablePrintInfo* info = PrintInfo();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->PartCount(), report.helper.GetPagesCount());
  int rows = 0;
  for (int p = 0; p < info->PartCount(); ++p) rows += static_cast<int>(info->Part(p)->Rows.size());
  EXPECT_EQ(rows, 2000);
}

TEST_F(TablePrint, CellContentIsClippedToItsBoxAndStaysInsideIt) {
  // A word wider than its column is broken inside the cell; every cell draws clipped to
  // its box, and no text reaches into the neighbouring column.
  TQKTableItemInfo& t = AddTable(1, 2, [](int, int c) { return U(c == 0 ? "aaaaaaaaaaaaaaaaaaaa" : "b"); });
  t.Cells(0, 0)->BestWidth = 40;
  t.Cells(0, 1)->BestWidth = 40;
  t.Options.Include(qktoIgnoreContentWidth);
  report.Paginate(400, 300);
  auto emf = Record(1, 400);
  EXPECT_EQ(drawtest::CountRecords(emf, plat::EMR_INTERSECTCLIPRECT), 2);
  int32_t aaa = 0;
  for (const auto& text : drawtest::Texts(emf)) {
    int32_t right = text.At.X;
    for (int32_t d : text.Dx) right += d;
    if (text.Text[0] == u'a') {
      EXPECT_LE(right, 42) << drawtest::Utf8(text.Text);  // the first box: 40 + 2 padding
      aaa += static_cast<int32_t>(text.Text.size());
    } else {
      EXPECT_GE(text.At.X, 42);
    }
  }
  EXPECT_EQ(aaa, 20);
}

TEST_F(TablePrint, BlackAndWhiteModePrintsBordersBlackAndBackgroundsWhite) {
  TQKTableItemInfo& t = AddTable(1, 2, [](int, int c) { return U(c ? "b" : "a"); });
  t.CellBorderWidth = 1;
  t.CellBorderStyle = qktbColor;
  t.SetColor(qktcCellBorderColor, clRed);
  t.Cells(0, 0)->Color = clYellow;
  t.VRuleWidth = 1;
  t.SetColor(qktcVRuleColor, clRed);
  report.helper.ColorMode = qkcmBlackAndWhite;
  report.Paginate(400, 200);
  const std::string dump = drawtest::DumpRecords(Record(1, 400));
  // The yellow cell fills white, the red border draws black; the rule keeps its colour.
  EXPECT_EQ(dump.find("brush style 0 colour 00FFFF"), std::string::npos) << dump;
  EXPECT_NE(dump.find("pen style 0 width 1 colour 000000"), std::string::npos) << dump;
  EXPECT_NE(dump.find("pen style 0 width 1 colour 0000FF"), std::string::npos) << dump;
  report.helper.ColorMode = qkcmColor;
  const std::string colour = drawtest::DumpRecords(Record(1, 400));
  EXPECT_NE(colour.find("brush style 0 colour 00FFFF"), std::string::npos) << colour;
}

TEST_F(TablePrint, GoldenBordersOfEachKind) {
  const TQKTableBorderStyle styles[] = {qktbColor, qktbRaised, qktbLowered, qktbRaisedColor, qktbLoweredColor};
  for (TQKTableBorderStyle s : styles) {
    TQKTableItemInfo& t = AddTable(1, 2, [](int, int c) { return U(c ? "b" : "a"); });
    t.BorderWidth = 2;
    t.BorderStyle = s;
    t.CellBorderWidth = 1;
    t.CellBorderStyle = s;
    t.SetColor(qktcBorderColor, clRed);
    t.SetColor(qktcCellBorderLightColor, clBlue);
    t.Cells(0, 1)->VisibleBorders.Left = false;
    t.Cells(0, 1)->Color = clYellow;
  }
  report.Paginate(600, 200);
  drawtest::ExpectGolden("table-borders", DumpPages(600));
}

TEST_F(TablePrint, GoldenMergedNestedAndAligned) {
  TQKTableItemInfo& merged = AddTable(3, 3, [](int r, int c) { return U(std::string(1, char('a' + r * 3 + c))); });
  merged.CellBorderWidth = 1;
  merged.CellBorderStyle = qktbColor;
  ASSERT_TRUE(merged.Rows().MergeCells(0, 0, 2, 1, true, false));  // across
  ASSERT_TRUE(merged.Rows().MergeCells(1, 2, 1, 2, true, false));  // down
  TQKTableItemInfo& aligned = AddTable(1, 3, [](int, int c) {
    return U(c == 0 ? "1\v2\v3\v4" : c == 1 ? "mid" : "bot");
  });
  aligned.Cells(0, 1)->VAlign = qkcMiddle;
  aligned.Cells(0, 2)->VAlign = qkcBottom;
  TQKTableItemInfo& outer = AddTable(1, 2, [](int, int c) { return U(c ? "right" : "left"); });
  AddTable(
      2, 2, [](int r, int c) { return U(std::string(1, char('p' + r * 2 + c))); }, outer.Cells(0, 1));
  report.Paginate(600, 300);
  auto texts = drawtest::Texts(Record(1, 600));
  std::map<std::u16string, TPoint> at;
  for (const auto& t : texts) at[t.Text] = t.At;
  // Middle and bottom alignment in a row four lines high.
  EXPECT_EQ(at[u"mid"].Y - at[u"1"].Y, 30);
  EXPECT_EQ(at[u"bot"].Y - at[u"1"].Y, 60);
  // The nested table sits inside the right cell.
  EXPECT_GE(at[u"p"].X, at[u"right"].X);
  EXPECT_GT(at[u"r"].Y, at[u"p"].Y);
  drawtest::ExpectGolden("table-merged-nested-aligned", DumpPages(600));
}

TEST_F(TablePrint, GoldenRowSplitWithHeadingRepeated) {
  TQKTableItemInfo& t = AddTable(2, 2, [](int r, int c) {
    if (r == 0) return U(c ? "H2" : "H1");
    return c ? U("a\vb\vc\vd\ve\vf\vg") : U("x");
  });
  t.HeadingRowCount = 1;
  t.CellBorderWidth = 1;
  t.CellBorderStyle = qktbColor;
  report.Paginate(100, 200);
  ASSERT_EQ(report.helper.GetPagesCount(), 3);
  drawtest::ExpectGolden("table-row-split", DumpPages(100));
}

}  // namespace
