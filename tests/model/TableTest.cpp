// The table model: grids, merging, the colour, alignment and heading rules, building a
// grid from placed cells, list numbering through cells, and flattening tables back into
// paragraphs.
#include <gtest/gtest.h>

#include "suite/model/CQKData.h"
#include "suite/model/QKDocDump.h"
#include "suite/model/QKErrors.h"
#include "suite/model/QKItemRegistry.h"
#include "suite/model/QKSeqItem.h"
#include "suite/model/QKStyle.h"
#include "suite/model/QKTable.h"

namespace {

// Each test builds its own style and document. `style` is declared before `doc` because `doc` is
// constructed from it, and members are constructed in declaration order.
struct Fixture {
  TQKStyle style;
  TCustomQKData doc{style};
  // Builds a rows×cols table with the fixture's document as owner. The caller gets the owning
  // pointer and can keep the table on its own or move it into a document with AddItemR.
  std::unique_ptr<TQKTableItemInfo> Table(int rows, int cols) {
    return TQKTableItemInfo::CreateEx(rows, cols, style, &doc);
  }
};

// Replaces whatever the cell held with exactly one paragraph: the text in text style 0, opening a
// paragraph of style 0. The Clear first is what guarantees the single item.
void SetText(TQKTableCellData& cell, const char16_t* text) {
  cell.Clear();
  cell.AddNL(text, 0, 0);
}

TEST(TableModel, NewTableHasOneEmptyParagraphPerCell) {
  Fixture f;
  auto t = f.Table(2, 3);
  EXPECT_EQ(t->RowCount(), 2);
  EXPECT_EQ(t->ColCount(), 3);
  // One sub-data per cell: 2 × 3 = 6.
  EXPECT_EQ(t->SubDataCount(), 6);
  EXPECT_TRUE(t->SubDataAreCells());
  EXPECT_TRUE(t->IsFullWidth());
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) {
      TQKTableCellData* cell = t->Cells(r, c);
      ASSERT_NE(cell, nullptr);
      EXPECT_EQ(cell->GetItemCount(), 1);
      EXPECT_TRUE(cell->GetItem(0).IsText());
      EXPECT_EQ(cell->ColSpan(), 1);
      EXPECT_EQ(cell->RowSpan(), 1);
      // The lone empty paragraph a new cell gets does not count as data.
      EXPECT_FALSE(cell->HasData(true));
    }
  // Indices outside the grid throw. A null result is kept for slots covered by a merged cell, as
  // the next test shows.
  EXPECT_THROW(t->Cells(2, 0), EQuilletError);
  EXPECT_THROW(t->Cells(0, -1), EQuilletError);
  auto registered = CreateItemOfStyle(qksTable);
  EXPECT_NE(dynamic_cast<TQKTableItemInfo*>(registered.get()), nullptr);
}

TEST(TableModel, MergingMovesContentToTheCornerCell) {
  Fixture f;
  auto t = f.Table(3, 3);
  SetText(*t->Cells(0, 0), u"corner");
  SetText(*t->Cells(1, 1), u"inside");
  t->Cells(0, 0)->BestWidth = 100;
  t->Cells(0, 1)->BestWidth = 50;
  // A negative BestWidth is a percentage (the dump test below prints -50 as 50%), so this is 30%
  // against lengths of 100 and 50.
  t->Cells(1, 0)->BestWidth = -30;
  // MergeCells takes top row, left column, column count and row count. Here it joins the 2×2 block
  // at the top left.
  ASSERT_TRUE(t->Rows().MergeCells(0, 0, 2, 2, false, true));
  EXPECT_EQ(t->Cells(0, 1), nullptr);
  EXPECT_EQ(t->Cells(1, 0), nullptr);
  // The other three slots of the block are now null. GetMainCell maps any of them back to the
  // covering cell and reports that cell's row and column.
  EXPECT_EQ(t->Cells(1, 1), nullptr);
  int mr = -1, mc = -1;
  EXPECT_EQ(t->Rows().GetMainCell(1, 1, mr, mc), t->Cells(0, 0));
  EXPECT_EQ(mr, 0);
  EXPECT_EQ(mc, 0);
  TQKTableCellData& corner = *t->Cells(0, 0);
  EXPECT_EQ(corner.RowSpan(), 2);
  EXPECT_EQ(corner.ColSpan(), 2);
  // The merged cells' content is appended to the corner in reading order, and "inside" starts a
  // paragraph of its own instead of joining "corner".
  ASSERT_EQ(corner.GetItemCount(), 2);
  EXPECT_EQ(corner.GetItemText(0), u"corner");
  EXPECT_EQ(corner.GetItemText(1), u"inside");
  EXPECT_TRUE(corner.IsParaStart(1));
  EXPECT_EQ(corner.BestWidth, -30);  // a percentage wins over lengths
  // Of the 9 original cells the merge removed 3, leaving 6.
  EXPECT_EQ(t->SubDataCount(), 6);
  // Merging what one cell already covers does nothing.
  EXPECT_FALSE(t->Rows().MergeCells(0, 0, 2, 2, false, false));
  // A rectangle with zero rows throws rather than returning false.
  EXPECT_THROW(t->Rows().MergeCells(0, 0, 0, 1, false, false), EQuilletError);
}

TEST(TableModel, MergeRefusedWhenItWouldLeaveARowWithoutCells) {
  Fixture f;
  auto t = f.Table(2, 2);
  // The second column merged first leaves (1, 0) the only cell of row 1.
  ASSERT_TRUE(t->Rows().MergeCells(0, 1, 1, 2, false, false));
  // Merging column 0 over rows 0–1 would cover (1, 0) as well, leaving row 1 with no cell starting
  // in it, so it is refused while the fifth argument is false. With true, two lines down, it goes
  // ahead and (1, 0) becomes covered.
  EXPECT_FALSE(t->Rows().MergeCells(0, 0, 1, 2, false, false));
  EXPECT_NE(t->Cells(1, 0), nullptr);
  EXPECT_TRUE(t->Rows().MergeCells(0, 0, 1, 2, true, false));
  EXPECT_EQ(t->Cells(1, 0), nullptr);
  // A rectangle cutting a merged cell is refused.
  auto u = f.Table(3, 3);
  ASSERT_TRUE(u->Rows().MergeCells(0, 0, 2, 1, true, false));
  // Columns 1–2 of rows 0–1 would take only the right half of the cell spanning columns 0–1 of row
  // 0.
  EXPECT_FALSE(u->Rows().CanMergeCells(0, 1, 2, 2, true));
}

TEST(TableModel, HeadingRowsAndVerticalAlignment) {
  Fixture f;
  auto t = f.Table(4, 2);
  t->HeadingRowCount = 2;
  EXPECT_EQ(t->GetRealHeadingRowCount(), 2);
  // One column, two rows from row 1: the cell covers rows 1–2 and so crosses the boundary after
  // the two heading rows.
  ASSERT_TRUE(t->Rows().MergeCells(1, 0, 1, 2, true, false));
  EXPECT_EQ(t->GetRealHeadingRowCount(), 0);  // a cell crosses into the body
  t->HeadingRowCount = 9;
  // A HeadingRowCount above the 4 rows is clamped to 4. With every row a heading, no cell crosses
  // into the body any more.
  EXPECT_EQ(t->GetRealHeadingRowCount(), 4);

  t->Rows()[0].VAlign = qkcVDefault;
  // With row and cell both at the default the result is middle. A row value applies next, and the
  // cell's own value wins over the row's.
  EXPECT_EQ(t->GetRealVAlign(0, 1), qkcMiddle);
  t->Rows()[0].VAlign = qkcBottom;
  EXPECT_EQ(t->GetRealVAlign(0, 1), qkcBottom);
  t->Cells(0, 1)->VAlign = qkcTop;
  EXPECT_EQ(t->GetRealVAlign(0, 1), qkcTop);
}

TEST(TableModel, CellColourRules) {
  Fixture f;
  auto t = f.Table(6, 3);
  const TColor odd = 0x0000FF, even = 0x00FF00, head = 0xFF0000;
  t->SetColor(qktcOddRowsColor, odd);
  t->SetColor(qktcEvenRowsColor, even);
  t->RowBandSize = 2;
  const TColor bands[6] = {odd, odd, even, even, odd, odd};
  // With RowBandSize 2 the odd colour covers rows 0–1, the even colour rows 2–3, and the odd
  // colour again rows 4–5.
  for (int r = 0; r < 6; ++r) EXPECT_EQ(t->GetCellColor(r, 1, false, false), bands[r]) << r;
  // A heading colour with no heading rows colours row 0, and banding starts after it.
  t->SetColor(qktcHeadingRowColor, head);
  EXPECT_EQ(t->GetCellColor(0, 0, false, false), head);
  // Once row 0 is the heading, banding counts from row 1: rows 1–2 odd, rows 3–4 even.
  EXPECT_EQ(t->GetCellColor(1, 0, false, false), odd);
  EXPECT_EQ(t->GetCellColor(3, 0, false, false), even);
  // The cell's own colour beats banding; the override beats everything.
  t->Cells(2, 2)->Color = 0x123456;
  EXPECT_EQ(t->GetCellColor(2, 2, false, false), 0x123456);
  t->SetColor(qktcCellOverrideColor, 0x777777);
  EXPECT_EQ(t->GetCellColor(2, 2, false, false), 0x777777);
  // Nothing set: the table colour when asked for, else none.
  auto plain = f.Table(1, 1);
  // The third argument asks for the table colour as a fallback, which gives clWindow. Without it
  // the result is clNone.
  EXPECT_EQ(plain->GetCellColor(0, 0, true, false), clWindow);
  EXPECT_EQ(plain->GetCellColor(0, 0, false, false), clNone);
  // Cell borders: a cell without colours takes the table's, coloured by the style.
  plain->CellBorderStyle = qktbRaisedColor;
  plain->SetColor(qktcCellBorderColor, 1);
  plain->SetColor(qktcCellBorderLightColor, 2);
  std::array<TColor, 4> sides = plain->GetCellBorderColors(0, 0);
  // Under the raised style the first two sides take the light colour and the last two the border
  // colour.
  EXPECT_EQ(sides, (std::array<TColor, 4>{2, 2, 1, 1}));
}

TEST(TableModel, DeleteEmptyRowsShrinksCellsMergedFromAbove) {
  Fixture f;
  auto t = f.Table(3, 2);
  // Columns 0–1 of rows 0–1 are joined, so row 1 has no cell starting in it, and DeleteEmptyRows
  // removes it and shortens the span to 1.
  ASSERT_TRUE(t->Rows().MergeCells(0, 0, 2, 2, true, false));
  t->Rows().DeleteEmptyRows();
  EXPECT_EQ(t->RowCount(), 2);
  EXPECT_EQ(t->Cells(0, 0)->RowSpan(), 1);
  EXPECT_EQ(t->Cells(0, 0)->ColSpan(), 2);
  auto u = f.Table(2, 3);
  ASSERT_TRUE(u->Rows().MergeCells(0, 1, 2, 2, true, false));
  // Columns 1–2 are joined, so column 2 starts no cell and is removed, cutting the column span
  // from 2 to 1.
  u->Rows().DeleteEmptyCols();
  EXPECT_EQ(u->ColCount(), 2);
  EXPECT_EQ(u->Cells(0, 1)->ColSpan(), 1);
  EXPECT_EQ(u->Cells(0, 1)->RowSpan(), 2);
}

TEST(TableModel, InsertAndDeleteRowsAndColumnsKeepTheGridWhole) {
  Fixture f;
  auto t = f.Table(3, 3);
  ASSERT_TRUE(t->Rows().MergeCells(0, 0, 2, 2, true, false));
  // The second argument is the number of rows inserted at index 1. They fall inside the merged
  // cell, so its span grows from 2 to 4, while column 2 gets new cells.
  t->Rows().InsertRows(1, 2, 0);  // inside the merged cell: it grows
  EXPECT_EQ(t->RowCount(), 5);
  EXPECT_EQ(t->Cells(0, 0)->RowSpan(), 4);
  EXPECT_EQ(t->Cells(1, 0), nullptr);
  EXPECT_NE(t->Cells(1, 2), nullptr);
  t->Rows().InsertCols(1, 1, -1);
  EXPECT_EQ(t->ColCount(), 4);
  EXPECT_EQ(t->Cells(0, 0)->ColSpan(), 3);
  // Deleting row 0 shifts the merged cell up to row 0 and takes one row off its span: 4 → 3.
  t->Rows().DeleteRows(0, 1);  // the merged cell moves down and shrinks
  ASSERT_NE(t->Cells(0, 0), nullptr);
  EXPECT_EQ(t->Cells(0, 0)->RowSpan(), 3);
  // Removing columns 0–1 leaves one of its three columns: 3 → 1.
  t->Rows().DeleteCols(0, 2);
  EXPECT_EQ(t->Cells(0, 0)->ColSpan(), 1);
  EXPECT_THROW(t->Rows().InsertRows(9, 1, -1), EQuilletError);
  EXPECT_THROW(t->Rows().DeleteRows(0, 0), EQuilletError);
  EXPECT_THROW(t->Rows().InsertCols(0, 1, 7), EQuilletError);
}

// Cells placed over each other or outside the grid never lose their content.
TEST(TableModel, GridFromPlacedCellsResolvesOverlaps) {
  Fixture f;
  // Built with no grid. SetFromCells below supplies the rows, the columns and the cells.
  TQKTableItemInfo t(f.style, &f.doc);
  // Makes a placed cell at (r, c) with the given spans and an owned cell holding the text.
  auto cell = [&](int r, int c, int rs, int cs, const char16_t* text) {
    TQKTableGridCell g;
    g.Row = r;
    g.Col = c;
    g.RowSpan = rs;
    g.ColSpan = cs;
    g.Cell = std::make_unique<TQKTableCellData>(f.style, &f.doc);
    SetText(*g.Cell, text);
    return g;
  };
  std::vector<TQKTableGridCell> cells;
  cells.push_back(cell(0, 0, 2, 2, u"big"));
  cells.push_back(cell(1, 1, 1, 1, u"under"));    // its corner is taken
  cells.push_back(cell(0, 2, 1, 5, u"clipped"));  // leaves the grid
  cells.push_back(cell(9, 9, 1, 1, u"outside"));
  // Builds a 2×3 grid. The placed cells are moved in, so the vector is not used afterwards.
  t.Rows().SetFromCells(2, 3, std::move(cells), nullptr);
  ASSERT_EQ(t.RowCount(), 2);
  ASSERT_EQ(t.ColCount(), 3);
  const TQKTableCellData& big = *t.Cells(0, 0);
  EXPECT_EQ(big.ColSpan(), 2);
  EXPECT_EQ(big.RowSpan(), 2);
  ASSERT_EQ(big.GetItemCount(), 2);
  // The cell whose corner (1, 1) lay inside "big" is not dropped: its text becomes big's second
  // item.
  EXPECT_EQ(big.GetItemText(1), u"under");
  ASSERT_NE(t.Cells(0, 2), nullptr);
  EXPECT_EQ(t.Cells(0, 2)->GetItemText(0), u"clipped");
  // Five columns from column 2 do not fit in three, so the span is cut to the single column left.
  EXPECT_EQ(t.Cells(0, 2)->ColSpan(), 1);
  // The slot left over at (1, 2) received the cell placed outside the grid.
  ASSERT_NE(t.Cells(1, 2), nullptr);
  EXPECT_EQ(t.Cells(1, 2)->GetItemText(0), u"outside");
}

// A sequence item inside a cell is numbered between the ones before and after its table.
TEST(TableModel, NumberingRunsThroughCellsInDocumentOrder) {
  Fixture f;
  // Appends a sequence item to d and returns it as d's last item. The same helper serves the
  // document and a table cell.
  auto seq = [&](TCustomQKData& d) {
    d.AddItemR("", std::make_unique<TQKSeqItemInfo>(&d, false, 1, 0, qkseqDecimal, u"Figure"));
    return static_cast<TQKSeqItemInfo*>(&d.GetItem(d.GetItemCount() - 1));
  };
  TQKSeqItemInfo* first = seq(f.doc);
  auto t = f.Table(1, 2);
  TQKTableCellData& cell = *t->Cells(0, 1);
  cell.Clear();
  // The table is not in the document yet, so the number must follow where the table ends up, not
  // when the item was added.
  TQKSeqItemInfo* inside = seq(cell);
  // Moving the unique_ptr hands the same table object to the document, so `cell` and `inside`
  // still point into it.
  f.doc.AddItemR("", std::move(t));
  TQKSeqItemInfo* last = seq(f.doc);
  EXPECT_EQ(first->Counter, 1);
  // Document order puts the cell's item between the other two: 1, 2, 3.
  EXPECT_EQ(inside->Counter, 2);
  EXPECT_EQ(last->Counter, 3);
  // Flattening keeps the order and the numbers.
  QKFlattenTablesToParagraphs(f.doc);
  EXPECT_EQ(inside->Counter, 2);
  EXPECT_EQ(last->Counter, 3);
  // Deleting from the front takes `first` away, and what follows is renumbered: `inside` becomes
  // 1, `last` 2.
  f.doc.DeleteItems(0, 1);
  EXPECT_EQ(inside->Counter, 1);
  EXPECT_EQ(last->Counter, 2);
}

TEST(TableModel, FlatteningGivesTheCellsParagraphsInReadingOrder) {
  Fixture f;
  f.doc.AddNL(u"before", 0, 0);
  auto outer = f.Table(2, 2);
  SetText(*outer->Cells(0, 0), u"a");
  SetText(*outer->Cells(0, 1), u"b");
  SetText(*outer->Cells(1, 1), u"d");
  outer->Cells(1, 1)->AddNL(u"d2", 0, -1);  // continues the paragraph
  // The inner table is created with cell (1, 0) as its owner. The cell is then cleared so that it
  // holds only that table.
  auto inner = TQKTableItemInfo::CreateEx(1, 2, f.style, outer->Cells(1, 0));
  SetText(*inner->Cells(0, 0), u"c1");
  SetText(*inner->Cells(0, 1), u"c2");
  outer->Cells(1, 0)->Clear();
  outer->Cells(1, 0)->AddItemR("", std::move(inner));
  // The checkpoint and the page break sit on the table. After flattening they belong to "a", the
  // first paragraph the table gives.
  outer->SetCheckpoint(std::make_unique<TQKCPInfo>());
  outer->GetCheckpoint()->Name = u"mark";
  outer->SetPageBreakBefore(true);
  f.doc.AddItemR("", std::move(outer));
  f.doc.AddNL(u"after", 0, 0);

  QKFlattenTablesToParagraphs(f.doc);
  std::vector<std::u16string> texts;
  for (int i = 0; i < f.doc.GetItemCount(); ++i) {
    EXPECT_EQ(dynamic_cast<TQKTableItemInfo*>(&f.doc.GetItem(i)), nullptr);
    texts.push_back(f.doc.GetItemText(i));
  }
  // Cells are read row by row, and a nested table is flattened in place, so c1 and c2 fall between
  // b and d.
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"before", u"a", u"b", u"c1", u"c2", u"d", u"d2", u"after"}));
  EXPECT_TRUE(f.doc.IsParaStart(1));
  // "c1" opens a paragraph, as every cell's first item does, while "d2" stays in d's paragraph
  // because it was added with -1.
  EXPECT_TRUE(f.doc.IsParaStart(3));
  EXPECT_FALSE(f.doc.IsParaStart(6));
  EXPECT_TRUE(f.doc.GetPageBreaksBeforeItems(1));
  ASSERT_NE(f.doc.GetItemCheckpoint(1), nullptr);
  EXPECT_EQ(f.doc.GetItemCheckpoint(1)->Name, u"mark");
  EXPECT_EQ(f.doc.FindCheckpointByName(u"mark"), f.doc.GetItemCheckpoint(1));
  // The checkpoint is moved, not duplicated: there is one in the document, and lookup by name
  // finds that one.
  EXPECT_EQ(f.doc.CPCount(), 1);
}

TEST(TableModel, DumpShowsRowsCellsAndSpans) {
  Fixture f;
  auto t = f.Table(2, 2);
  SetText(*t->Cells(0, 0), u"x");
  // Joins (0, 0) and (0, 1) into one row and two columns, which the dump shows as span=1x2.
  ASSERT_TRUE(t->Rows().MergeCells(0, 0, 2, 1, true, false));
  t->Cells(1, 0)->BestWidth = -50;
  t->Rows()[1].KeepTogether = true;
  f.doc.AddItemR("", std::move(t));
  std::string dump = DumpQKData(f.doc);
  EXPECT_NE(dump.find("table style=-60"), std::string::npos) << dump;
  EXPECT_NE(dump.find("rows=2 cols=2"), std::string::npos) << dump;
  EXPECT_NE(dump.find("cell 0,0 span=1x2"), std::string::npos) << dump;
  // The -50 width set above is printed as 50%.
  EXPECT_NE(dump.find("cell 1,0 width=50%"), std::string::npos) << dump;
  EXPECT_NE(dump.find("rowflags=[1:keep]"), std::string::npos) << dump;
  EXPECT_NE(dump.find("    0 text style=0 para=0 Unicode \"x\""), std::string::npos) << dump;
}

}  // namespace
