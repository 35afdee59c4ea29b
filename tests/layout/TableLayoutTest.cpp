// Table layout with cells that answer plain numbers: column widths for automatic,
// percentage and fixed tables, merged cells, row heights and row spans, and the
// degenerate tables that must still give a layout (no rows, no width, cells wider than
// the room, a thousand columns).
#include <gtest/gtest.h>

#include <map>
#include <numeric>

#include "suite/layout/QKTableLayout.h"
#include "suite/model/CQKData.h"
#include "suite/model/QKStyle.h"

namespace {

// Minimum widths and content heights per cell; records the width each cell was
// formatted at.
class FakeCells : public IQKTableCellFormatter {
 public:
  std::map<std::pair<int, int>, int32_t> Min, Height;
  std::map<std::pair<int, int>, int32_t> FormattedAt;
  int32_t CellMinWidth(int row, int col) override {
    auto it = Min.find({row, col});
    return it == Min.end() ? 10 : it->second;
  }
  int32_t FormatCell(int row, int col, int32_t width) override {
    FormattedAt[{row, col}] = width;
    auto it = Height.find({row, col});
    return it == Height.end() ? 20 : it->second;
  }
};

struct Layout : ::testing::Test {
  TQKStyle style;
  TCustomQKData doc{style};
  TQKScreenAndDevice sad;
  FakeCells cells;
  TQKTableItemFormattingInfo fmt;

  Layout() { InitScreenAndDevice(sad, 96, 96, 96, 96); }
  // A table without padding, spacing or borders: its width is the sum of its columns.
  std::unique_ptr<TQKTableItemInfo> Bare(int rows, int cols) {
    auto t = TQKTableItemInfo::CreateEx(rows, cols, style, &doc);
    t->CellHPadding = t->CellVPadding = 0;
    t->CellHSpacing = t->CellVSpacing = 0;
    t->BorderHSpacing = t->BorderVSpacing = 0;
    return t;
  }
  void Run(TQKTableItemInfo& t, int32_t available) { QKLayoutTable(t, style, sad, available, cells, fmt); }
  int32_t SumWidths() const { return std::accumulate(fmt.ColWidths.begin(), fmt.ColWidths.end(), 0); }
};

TEST_F(Layout, TableWidthFollowsItsBestWidth) {
  struct Case {
    const char* what;
    TQKHTMLLength tableBest;
    int32_t cellMin;
    int32_t available;
    int32_t width;
  };
  const Case cases[] = {
      {"automatic, narrow content: the whole room", 0, 10, 300, 300},
      {"half of the room", -50, 10, 300, 150},
      {"a length", 120, 10, 300, 120},
      {"a length below the content's minimum", 120, 60, 300, 180},
      {"content wider than the room widens the table", 0, 200, 300, 600},
      {"a percentage over 100 is taken as 100", -400, 10, 300, 300},
  };
  for (const Case& c : cases) {
    auto t = Bare(1, 3);
    t->BestWidth = c.tableBest;
    for (int k = 0; k < 3; ++k) cells.Min[{0, k}] = c.cellMin;
    Run(*t, c.available);
    EXPECT_EQ(fmt.FWidth, c.width) << c.what;
    EXPECT_EQ(SumWidths(), c.width) << c.what;
    for (int32_t w : fmt.ColWidths) EXPECT_GE(w, c.cellMin) << c.what;
  }
}

TEST_F(Layout, FreeSpaceGoesInEqualSharesTheLastColumnsTakingTheRemainder) {
  auto t = Bare(1, 3);
  Run(*t, 302);
  EXPECT_EQ(fmt.ColWidths, (std::vector<int32_t>{100, 101, 101}));
  EXPECT_EQ(fmt.ColStarts, (std::vector<int32_t>{0, 100, 201}));
}

TEST_F(Layout, FixedCellWidthsMakeTheTableExactlyThatWide) {
  auto t = Bare(2, 2);
  t->Cells(0, 0)->BestWidth = 50;
  t->Cells(0, 1)->BestWidth = 70;
  for (int32_t available : {10, 120, 1000}) {
    Run(*t, available);
    EXPECT_EQ(fmt.FWidth, 120) << available;
    EXPECT_EQ(fmt.ColWidths, (std::vector<int32_t>{50, 70})) << available;
  }
  // With padding, spacing and borders the overhead comes on top.
  t->CellHPadding = 3;
  t->CellHSpacing = 2;
  t->BorderWidth = 1;
  t->BorderHSpacing = 4;
  Run(*t, 1000);
  // O = 2b + 2bh + s (n - 1) = 2 + 8 + 2; 2h per column = 12.
  EXPECT_EQ(fmt.FWidth, 120 + 12 + 12);
}

TEST_F(Layout, PercentageColumnIsNarrowedButNeverBelowItsMinimum) {
  auto t = Bare(1, 2);
  t->Cells(0, 0)->BestWidth = -75;
  cells.Min[{0, 0}] = 100;
  cells.Min[{0, 1}] = 100;
  Run(*t, 150);  // narrower than the minimums together
  EXPECT_EQ(fmt.ColWidths, (std::vector<int32_t>{100, 100}));
  Run(*t, 400);
  EXPECT_EQ(fmt.ColWidths, (std::vector<int32_t>{300, 100}));
  // Percentages adding up to more than the table still give columns that fill it.
  auto three = Bare(1, 3);
  for (int k = 0; k < 3; ++k) three->Cells(0, k)->BestWidth = -60;
  Run(*three, 300);
  EXPECT_EQ(SumWidths(), fmt.FWidth);
  for (int32_t w : fmt.ColWidths) EXPECT_GE(w, 10);
}

TEST_F(Layout, MergedCellWiderThanItsColumnsWidensThem) {
  auto t = Bare(2, 2);
  ASSERT_TRUE(t->Rows().MergeCells(0, 0, 2, 1, true, false));
  cells.Min[{0, 0}] = 500;
  cells.Min[{1, 0}] = 0;
  cells.Min[{1, 1}] = 0;
  Run(*t, 100);
  EXPECT_GE(SumWidths(), 500);
  EXPECT_EQ(fmt.FWidth, SumWidths());
  EXPECT_EQ(t->Cells(0, 0)->Width, SumWidths());
  EXPECT_EQ(cells.FormattedAt[std::make_pair(0, 0)], SumWidths());
}

TEST_F(Layout, RowHeights) {
  // A row whose cells have no height is 10 pixels high.
  auto t = Bare(2, 2);
  cells.Height = {{{0, 0}, 0}, {{0, 1}, 0}, {{1, 0}, 30}, {{1, 1}, 50}};
  t->Cells(1, 0)->BestHeight = 70;  // a minimum height
  Run(*t, 100);
  EXPECT_EQ(fmt.RowHeights, (std::vector<int32_t>{10, 70}));
  EXPECT_EQ(fmt.FHeight, 80);
  EXPECT_EQ(fmt.RowStarts, (std::vector<int32_t>{0, 10}));

  // A cell spanning two rows and taller than both makes them taller in proportion.
  auto spans = Bare(2, 2);
  ASSERT_TRUE(spans->Rows().MergeCells(0, 0, 1, 2, true, false));
  cells.Height = {{{0, 0}, 100}, {{0, 1}, 10}, {{1, 1}, 30}};
  Run(*spans, 100);
  EXPECT_EQ(fmt.RowHeights, (std::vector<int32_t>{25, 75}));
  EXPECT_EQ(spans->Cells(0, 0)->Height, 100);
}

TEST_F(Layout, EveryRowsCellsShareATopEdgeAndFitTheTable) {
  auto t = TQKTableItemInfo::CreateEx(4, 5, style, &doc);
  t->CellBorderWidth = 1;
  t->BorderWidth = 2;
  ASSERT_TRUE(t->Rows().MergeCells(1, 1, 2, 2, true, false));
  for (int r = 0; r < 4; ++r) cells.Height[{r, r}] = 15 * (r + 1);
  Run(*t, 400);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 5; ++c) {
      TQKTableCellData* cell = t->Cells(r, c);
      if (!cell) continue;
      EXPECT_EQ(cell->Top, fmt.RowStarts[static_cast<size_t>(r)]) << r << "," << c;
      EXPECT_GE(cell->Left, 0);
      EXPECT_LE(cell->Left + cell->Width, fmt.FWidth) << r << "," << c;
      EXPECT_LE(cell->Top + cell->Height, fmt.FHeight) << r << "," << c;
    }
}

TEST_F(Layout, DegenerateTablesStillGiveALayout) {
  // No rows: only the outer border and its spacing.
  auto empty = TQKTableItemInfo::CreateEx(0, 0, style, &doc);
  empty->BorderWidth = 1;
  Run(*empty, 300);
  EXPECT_EQ(fmt.FWidth, 2 + 4);
  EXPECT_GE(fmt.FHeight, 1);
  // No room at all, and columns whose content has no width.
  auto zero = Bare(2, 3);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) cells.Min[{r, c}] = 0;
  Run(*zero, 0);
  EXPECT_EQ(fmt.FWidth, 0);
  EXPECT_EQ(fmt.ColWidths, (std::vector<int32_t>{0, 0, 0}));
  // A thousand columns in a hundred pixels: every column gets its minimum.
  cells.Min.clear();
  auto wide = Bare(2, 1000);
  Run(*wide, 100);
  EXPECT_EQ(fmt.ColWidths.size(), 1000u);
  EXPECT_EQ(SumWidths(), 10000);
  EXPECT_EQ(fmt.FWidth, 10000);
}

TEST(TableContentOffset, FollowsTheAlignmentAndNeverGoesNegative) {
  struct Case {
    TQKCellVAlign align;
    int32_t box, content, offset;
  };
  const Case cases[] = {
      {qkcTop, 96, 40, 0},    {qkcMiddle, 96, 40, 28}, {qkcBottom, 96, 40, 56},
      {qkcBottom, 30, 40, 0}, {qkcMiddle, 30, 40, 0},  {qkcVDefault, 96, 40, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(QKCellContentOffset(c.align, c.box, c.content), c.offset) << c.align << " " << c.box;
}

}  // namespace
