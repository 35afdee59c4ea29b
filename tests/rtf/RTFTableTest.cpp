// RTF tables become table items: rows reconciled into one column grid, merges, nesting,
// widths, borders, row flags; and damaged tables load as the best table they describe
// without losing a paragraph.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "suite/model/QKTable.h"
#include "tests/rtf/RTFBuilderTestUtil.h"

namespace {

using rtfbuild::Load;
using rtfbuild::Loaded;

// Wraps a body in a minimal document with one font table entry, the frame every case below reads.
std::string Doc(const std::string& body) { return "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}" + body + "}"; }

// Looks only at the direct items of d; a table nested in a cell is found by passing that cell.
std::vector<TQKTableItemInfo*> Tables(const TCustomQKData& d) {
  std::vector<TQKTableItemInfo*> out;
  for (int i = 0; i < d.GetItemCount(); ++i)
    if (auto* t = dynamic_cast<TQKTableItemInfo*>(&d.GetItem(i))) out.push_back(t);
  return out;
}

// Joins a cell's items, with "|" before each paragraph after the first: "A\par A2" gives "A|A2".
// An empty paragraph adds nothing, so an empty cell prints as an empty word.
std::string CellText(const TQKTableCellData& cell) {
  std::string s;
  for (int i = 0; i < cell.GetItemCount(); ++i) {
    if (!s.empty() && cell.IsParaStart(i)) s += "|";
    s += cell.GetItemTextA(i);
  }
  return s;
}

// "text" of every cell of a table in reading order, with "rowspan x colspan" when > 1.
std::string Grid(const TQKTableItemInfo& t) {
  // A slot covered by a merged cell has no cell of its own and prints "."; each row is bracketed,
  // as in "[ A(1x2) . B ]".
  std::string s;
  for (int r = 0; r < t.RowCount(); ++r) {
    s += "[";
    for (int c = 0; c < t.ColCount(); ++c) {
      const TQKTableCellData* cell = t.Cells(r, c);
      if (!cell) {
        s += " .";
        continue;
      }
      s += " " + CellText(*cell);
      if (cell->RowSpan() > 1 || cell->ColSpan() > 1)
        s += "(" + std::to_string(cell->RowSpan()) + "x" + std::to_string(cell->ColSpan()) + ")";
    }
    s += " ]";
  }
  return s;
}

// In the split case the second row's 500 lies inside the first row's 0-1000 cell, so the grid has
// columns 0-500, 500-1000 and 1000-2000: A spans two and B one, while C takes one and D two.
// Boundaries at 1000/1001 and 2000/1999 land on the same columns. The shorter row gets a filler
// cell with no text spanning the two columns it lacks.
TEST(RTFTables, GridsOfRowsAndMerges) {
  struct Case {
    const char* name;
    std::string body;
    std::string grid;
  } cases[] = {
      {"one row", "\\trowd\\cellx1000\\cellx2000\\pard\\intbl A\\cell B\\cell\\row\\pard", "[ A B ]"},
      {"boundaries 1 twip apart share the grid",
       "\\trowd\\cellx1000\\cellx2000\\pard\\intbl A\\cell B\\cell\\row"
       "\\trowd\\cellx1001\\cellx1999\\pard\\intbl C\\cell D\\cell\\row\\pard",
       "[ A B ][ C D ]"},
      {"a boundary between two of the first row's splits its cell",
       "\\trowd\\cellx1000\\cellx2000\\pard\\intbl A\\cell B\\cell\\row"
       "\\trowd\\cellx500\\cellx2000\\pard\\intbl C\\cell D\\cell\\row\\pard",
       "[ A(1x2) . B ][ C D(1x2) . ]"},
      {"horizontal merge",
       "\\trowd\\clmgf\\cellx1000\\clmrg\\cellx2000\\clmrg\\cellx3000\\cellx4000"
       "\\pard\\intbl A\\cell\\cell\\cell D\\cell\\row\\pard",
       "[ A(1x3) . . D ]"},
      {"vertical merge",
       "\\trowd\\clvmgf\\cellx1000\\cellx2000\\pard\\intbl A\\cell B\\cell\\row"
       "\\trowd\\clvmrg\\cellx1000\\cellx2000\\pard\\intbl \\cell C\\cell\\row\\pard",
       "[ A(2x1) B ][ . C ]"},
      {"a shorter row is filled",
       "\\trowd\\cellx1000\\cellx2000\\cellx3000\\pard\\intbl A\\cell B\\cell C\\cell\\row"
       "\\trowd\\cellx1000\\pard\\intbl D\\cell\\row\\pard",
       "[ A B C ][ D (1x2) . ]"},
      {"an empty cell gets an empty paragraph", "\\trowd\\cellx1000\\cellx2000\\pard\\intbl \\cell B\\cell\\row\\pard",
       "[  B ]"},
      {"paragraphs of a cell", "\\trowd\\cellx1000\\pard\\intbl A\\par A2\\cell\\row\\pard", "[ A|A2 ]"},
  };
  // ASSERT inside the loop ends the test at the first case that fails to load or to give one
  // table.
  for (const Case& c : cases) {
    Loaded l = Load(Doc(c.body));
    ASSERT_EQ(l.Code, rtf_ec_OK) << c.name;
    std::vector<TQKTableItemInfo*> t = Tables(*l.Data);
    ASSERT_EQ(t.size(), 1u) << c.name << "\n" << l.Dump();
    EXPECT_EQ(Grid(*t[0]), c.grid) << c.name << "\n" << l.Dump();
  }
}

TEST(RTFTables, NestedTables) {
  // The outer row has two cells; the second holds the \itap2 paragraphs' nested table followed by
  // "After", and "Tail" follows the outer table in the body.
  Loaded l = Load(
      Doc("\\pard\\intbl Outer A\\cell "
          "\\pard\\intbl\\itap2 In1\\nestcell In2\\nestcell{\\*\\nesttableprops\\trowd\\cellx500\\cellx1000\\nestrow}"
          "\\pard\\intbl After\\cell"
          "\\trowd\\cellx3000\\cellx6000\\row\\pard Tail\\par"));
  ASSERT_EQ(l.Code, rtf_ec_OK);
  std::vector<TQKTableItemInfo*> t = Tables(*l.Data);
  ASSERT_EQ(t.size(), 1u) << l.Dump();
  ASSERT_EQ(t[0]->ColCount(), 2);
  // Cells(0, 1) is the outer table's second cell, where the nested table was read.
  TQKTableCellData& second = *t[0]->Cells(0, 1);
  std::vector<TQKTableItemInfo*> inner = Tables(second);
  ASSERT_EQ(inner.size(), 1u) << l.Dump();
  EXPECT_EQ(Grid(*inner[0]), "[ In1 In2 ]");
  EXPECT_EQ(second.GetItemTextA(second.GetItemCount() - 1), "After");
  EXPECT_EQ(l.Data->GetItemTextA(l.Data->GetItemCount() - 1), "Tail");
  // A nested table's cells report the top document as their root data.
  EXPECT_EQ(&inner[0]->Cells(0, 0)->GetRootData(), l.Data.get());

  // A cell that ends right after its nested table gets no empty paragraph after it.
  Loaded m =
      Load(Doc("\\pard\\intbl\\itap2 In\\nestcell{\\*\\nesttableprops\\trowd\\cellx500\\nestrow}"
               "\\pard\\intbl\\itap1\\cell\\trowd\\cellx1000\\row\\pard"));
  ASSERT_EQ(Tables(*m.Data).size(), 1u) << m.Dump();
  const TQKTableCellData& holder = *Tables(*m.Data)[0]->Cells(0, 0);
  // The holder cell's only item is the nested table itself.
  ASSERT_EQ(holder.GetItemCount(), 1) << m.Dump();
  EXPECT_EQ(holder.GetItem(0).StyleNo, qksTable);
}

TEST(RTFTables, WidthsBordersAndRowFlags) {
  // \trftsWidth2 gives widths in fiftieths of a percent: 9000 / 50 = 180 %, clamped and stored as
  // -100, and the first cell's 2500 becomes -50. A \clftsWidth3 cell keeps its width in twips,
  // less its two horizontal paddings. Only row 0 keeps together, since the second \trowd starts
  // fresh row properties.
  Loaded l = Load(Doc(
      "\\trowd\\trhdr\\trkeep\\trqc\\trftsWidth2\\trwWidth9000"
      "\\clbrdrt\\brdrs\\brdrw30\\clbrdrb\\brdrs\\brdrw10\\clcbpat1\\clvertalc\\clftsWidth2\\clwWidth2500\\cellx1440"
      "\\clftsWidth3\\clwWidth720\\cellx2880"
      "\\pard\\intbl A\\cell B\\cell\\row"
      "\\trowd\\cellx1440\\cellx2880\\pard\\intbl C\\cell D\\cell\\row\\pard"));
  ASSERT_EQ(l.Code, rtf_ec_OK);
  std::vector<TQKTableItemInfo*> t = Tables(*l.Data);
  ASSERT_EQ(t.size(), 1u);
  TQKTableItemInfo& table = *t[0];
  EXPECT_EQ(table.BestWidth, -100);  // 180 % is clamped
  EXPECT_EQ(table.HeadingRowCount, 1);
  EXPECT_TRUE(table.Rows()[0].KeepTogether);
  EXPECT_FALSE(table.Rows()[1].KeepTogether);
  EXPECT_EQ(l.Style->ParaStyles[table.ParaNo].Alignment, qkaCenter);
  TQKTableCellData& a = *table.Cells(0, 0);
  EXPECT_EQ(a.BestWidth, -50);
  EXPECT_EQ(a.VAlign, qkcMiddle);
  // Only the top and bottom edges had borders, so the two true entries are those edges.
  EXPECT_EQ(a.VisibleBorders, (TQKBooleanRect{false, true, false, true}));
  EXPECT_EQ(table.Cells(0, 1)->BestWidth, l.Style->TwipsToUnits(720) - 2 * table.CellHPadding);
  EXPECT_EQ(table.CellBorderWidth, l.Style->TwipsToUnits(20));  // the average of 30 and 10 twips
  std::string dump = l.Dump();
  EXPECT_NE(dump.find("headingrows=1"), std::string::npos) << dump;
  EXPECT_NE(dump.find("rowflags=[0:keep]"), std::string::npos) << dump;
}

TEST(RTFTables, PageBreakAndBookmarkBeforeATableBelongToIt) {
  Loaded l =
      Load(Doc("\\pard First\\page{\\*\\bkmkstart here}{\\*\\bkmkend here}"
               "\\trowd\\cellx1000\\pard\\intbl A\\cell\\row\\pard After\\par"));
  ASSERT_EQ(l.Code, rtf_ec_OK);
  std::vector<TQKTableItemInfo*> t = Tables(*l.Data);
  ASSERT_EQ(t.size(), 1u) << l.Dump();
  EXPECT_TRUE(t[0]->PageBreakBefore());
  ASSERT_NE(t[0]->GetCheckpoint(), nullptr) << l.Dump();
  EXPECT_EQ(t[0]->GetCheckpoint()->Name, u"here");

  // A page break at the end of a cell applies after the table.
  Loaded after = Load(Doc("\\trowd\\cellx1000\\pard\\intbl A\\page\\cell\\row\\pard After\\par"));
  // A \page inside the last cell ends up before "After", item 1, and not on the table at item 0.
  ASSERT_EQ(after.Data->GetItemCount(), 2) << after.Dump();
  EXPECT_TRUE(after.Data->GetPageBreaksBeforeItems(1)) << after.Dump();
  EXPECT_FALSE(after.Data->GetPageBreaksBeforeItems(0)) << after.Dump();
}

TEST(RTFTables, LastRowStartsANewTable) {
  // \lastrow ends the table after its row, so the next row opens a second table with its own grid.
  Loaded l =
      Load(Doc("\\trowd\\lastrow\\cellx1000\\pard\\intbl A\\cell\\row"
               "\\trowd\\cellx2000\\pard\\intbl B\\cell\\row\\pard"));
  ASSERT_EQ(l.Code, rtf_ec_OK);
  std::vector<TQKTableItemInfo*> t = Tables(*l.Data);
  ASSERT_EQ(t.size(), 2u) << l.Dump();
  EXPECT_EQ(Grid(*t[0]), "[ A ]");
  EXPECT_EQ(Grid(*t[1]), "[ B ]");
}

TEST(RTFTables, TextAfterTheLastRowFollowsTheTable) {
  // Still marked as table text when the file ends: the table is ended by force.
  Loaded l = Load(Doc("\\trowd\\cellx1000\\pard\\intbl A\\cell\\row\\intbl Stray text\\par More"));
  // The "\intbl" after \row is followed by no \cell or \row, so its paragraphs come out as items 1
  // and 2 after the table.
  ASSERT_EQ(l.Code, rtf_ec_OK);
  std::string dump = l.Dump();
  ASSERT_EQ(Tables(*l.Data).size(), 1u) << dump;
  ASSERT_GE(l.Data->GetItemCount(), 3) << dump;
  EXPECT_EQ(l.Data->GetItemTextA(1), "Stray text");
  EXPECT_EQ(l.Data->GetItemTextA(2), "More");
}

TEST(RTFTables, IgnoreTablesKeepsParagraphs) {
  // With IgnoreTables no table item is built, yet the cell text stays in the document.
  Loaded l = Load(Doc("\\trowd\\cellx1000\\cellx2000\\pard\\intbl A\\cell B\\cell\\row\\pard"),
                  [](TQKRTFReaderProperties& p) { p.IgnoreTables = true; });
  EXPECT_TRUE(Tables(*l.Data).empty());
  EXPECT_NE(l.Dump().find("\"B\""), std::string::npos);
}

// Every word of `texts` is somewhere in the dump: no paragraph was lost.
void ExpectAllText(const Loaded& l, const std::vector<std::string>& texts, const char* name) {
  // A plain substring search of the dump, so a shortened word such as "Bod" still matches.
  std::string dump = l.Dump();
  for (const std::string& t : texts) EXPECT_NE(dump.find(t), std::string::npos) << name << ": " << t << "\n" << dump;
}

TEST(RTFTables, DamagedTablesKeepEveryParagraph) {
  // 1500 boundaries and 1200 cells, more than a row may hold; the words checked include cells past
  // the thousandth.
  std::string manyCells = "\\trowd";
  for (int i = 1; i <= 1500; ++i) manyCells += "\\cellx" + std::to_string(i * 10);
  manyCells += "\\pard\\intbl ";
  for (int i = 0; i < 1200; ++i) manyCells += "c" + std::to_string(i) + "\\cell ";
  manyCells += "\\row\\pard";
  struct Case {
    const char* name;
    std::string body;
    // Words that must still appear somewhere in the loaded document.
    std::vector<std::string> texts;
  } cases[] = {
      {"cell outside any row", "\\pard Loose\\cell Next\\par\\row\\pard End", {"Loose", "Next", "End"}},
      {"row without cells", "\\trowd\\cellx1000\\pard\\intbl\\row\\pard After", {"After"}},
      {"row with a paragraph but no cell end",
       "\\trowd\\cellx1000\\pard\\intbl Only\\par\\row\\pard After",
       {"Only", "After"}},
      {"boundaries out of order",
       "\\trowd\\cellx3000\\cellx1000\\cellx2000\\pard\\intbl X1\\cell X2\\cell X3\\cell\\row\\pard",
       {"X1", "X2", "X3"}},
      {"boundaries beyond any page",
       "\\trowd\\trleft-2147483647\\cellx2147483647\\cellx-5\\cellx99999999999\\pard\\intbl Y1\\cell Y2\\cell Y3\\cell"
       "\\row\\pard",
       {"Y1", "Y2", "Y3"}},
      {"merges pointing outside the grid",
       "\\trowd\\clvmrg\\clmrg\\cellx1000\\clvmrg\\cellx2000\\pard\\intbl M1\\cell M2\\cell\\row"
       "\\trowd\\clmrg\\cellx500\\clvmrg\\clmrg\\cellx9000\\pard\\intbl M3\\cell M4\\cell\\row\\pard",
       {"M1", "M2", "M3", "M4"}},
      {"more cells than boundaries",
       "\\trowd\\cellx1000\\pard\\intbl Z1\\cell Z2\\cell Z3\\cell\\row\\pard",
       {"Z1", "Z2", "Z3"}},
      {"more cells than a row may hold", manyCells, {"c0", "c998", "c999", "c1199"}},
      {"nesting deeper than allowed",
       "\\pard\\intbl\\itap500 Deep\\nestcell{\\*\\nesttableprops\\trowd\\cellx100\\nestrow}\\pard\\intbl Up\\cell"
       "\\trowd\\cellx1000\\row\\pard",
       {"Deep", "Up"}},
      {"nested row closed at the wrong level",
       "\\pard\\intbl\\itap3 N3\\nestcell\\pard\\intbl\\itap1 N1\\cell\\row\\pard\\intbl\\itap2 N2\\nestcell\\pard End",
       {"N1", "N2", "N3", "End"}},
      {"unfinished row at the end", "\\trowd\\cellx1000\\pard\\intbl U1\\cell U2", {"U1", "U2"}},
      {"endnote mark after a table opened in a footnote (it stays a footnote)",
       "\\pard Body{\\footnote\\itap2 E1\\ftnalt E2}\\pard Rest",
       {"Bod", "E1", "E2", "Rest"}},
      {"table in a footnote left open",
       "\\pard Body{\\footnote\\pard\\intbl F1\\cell F2}\\pard Rest",
       {"Bod", "F1", "F2", "Rest"}},
      {"lastrow on every row",
       "\\trowd\\lastrow\\cellx1000\\pard\\intbl L1\\cell\\row\\trowd\\lastrow\\cellx1000\\pard\\intbl L2\\cell"
       "\\row\\pard\\intbl L3\\cell\\pard",
       {"L1", "L2", "L3"}},
  };
  // Every damaged body must load without error, keep its words and give a grid bounded by
  // kQKMaxTableCols with no slot left empty.
  for (const Case& c : cases) {
    Loaded l = Load(Doc(c.body));
    EXPECT_EQ(l.Code, rtf_ec_OK) << c.name;
    ExpectAllText(l, c.texts, c.name);
    // The grid is whole: every slot is a cell or covered by one.
    for (TQKTableItemInfo* t : Tables(*l.Data)) {
      EXPECT_LE(t->ColCount(), kQKMaxTableCols) << c.name;
      for (int r = 0; r < t->RowCount(); ++r)
        for (int col = 0; col < t->ColCount(); ++col) {
          int mr = 0, mc = 0;
          // A non-null result for every row and column means no slot is covered by nothing.
          EXPECT_NE(t->Rows().GetMainCell(r, col, mr, mc), nullptr) << c.name << " " << r << "," << col;
        }
    }
  }
}

// A table with more rows than one grid may hold is cut into tables that keep every row.
TEST(RTFTables, VeryLongTablesAreCut) {
  std::string body;
  // 5000 single-cell rows, each opened by its own \trowd.
  const int rows = 5000;
  for (int i = 0; i < rows; ++i) body += "\\trowd\\cellx1000\\pard\\intbl r" + std::to_string(i) + "\\cell\\row";
  Loaded l = Load(Doc(body + "\\pard"));
  ASSERT_EQ(l.Code, rtf_ec_OK);
  std::vector<TQKTableItemInfo*> t = Tables(*l.Data);
  ASSERT_GE(t.size(), 2u);
  int total = 0;
  for (TQKTableItemInfo* table : t) total += table->RowCount();
  // No row is lost across the cut.
  EXPECT_EQ(total, rows);
  // The last row of the last table is r4999, so the order of rows survives the cut.
  EXPECT_EQ(CellText(*t.back()->Cells(t.back()->RowCount() - 1, 0)), "r4999");
}

// Headers read into their own documents build their tables there.
TEST(RTFTables, TableInAHeader) {
  TQKStyle style;
  TCustomQKData doc(style), header(style);
  TQKRTFReaderProperties p;
  // Lets the reader add the text and paragraph styles it needs to the empty style.
  p.TextStyleMode = p.ParaStyleMode = qkrsAddIfNeeded;
  // The header group is read into `header` instead of the body.
  p.SetHeader(&header, rtf_hf_Header);
  // The header group closes with "\intbl H2" still open; H2 has to stay in the header, and nothing
  // from it may reach the body.
  std::string rtf = Doc("{\\header\\trowd\\cellx1000\\pard\\intbl H1\\cell\\row\\intbl H2}\\pard Body\\par");
  ASSERT_EQ(p.ReadFromBuffer(rtf, doc, false), rtf_ec_OK);
  std::string h = DumpQKData(header), d = DumpQKData(doc);
  ASSERT_EQ(Tables(header).size(), 1u) << h;
  EXPECT_EQ(Grid(*Tables(header)[0]), "[ H1 ]");
  EXPECT_NE(h.find("H1"), std::string::npos) << h;
  EXPECT_NE(h.find("H2"), std::string::npos) << h;
  EXPECT_NE(d.find("Body"), std::string::npos) << d;
  EXPECT_EQ(d.find("H1"), std::string::npos) << d;
}

}  // namespace

namespace {

// Flattening reaches the tables inside notes' documents too.
TEST(RTFTables, FlatteningReachesNotes) {
  Loaded l =
      Load(Doc("\\pard Body{\\footnote\\pard\\intbl N1\\cell N2\\cell\\trowd\\cellx500\\cellx900\\row\\pard"
               " after}\\par"));
  ASSERT_EQ(l.Code, rtf_ec_OK);
  const TCustomQKData* note = nullptr;
  for (int i = 0; i < l.Data->GetItemCount() && !note; ++i)
    if (l.Data->GetItem(i).SubDataCount() == 1) note = l.Data->GetItem(i).GetSubData(0);
  ASSERT_NE(note, nullptr) << l.Dump();
  ASSERT_EQ(Tables(*note).size(), 1u) << l.Dump();
  // Flattening is called on the body alone; the note's table must be gone too.
  QKFlattenTablesToParagraphs(*l.Data);
  EXPECT_TRUE(Tables(*note).empty()) << l.Dump();
  std::string dump = l.Dump();
  EXPECT_NE(dump.find("\"N1\""), std::string::npos) << dump;
  EXPECT_NE(dump.find("\"N2\""), std::string::npos) << dump;
}

}  // namespace

namespace {

TEST(RTFTables, TableOptionsAndHiddenTables) {
  // Each padding is given in twips (units 3): 100 left and right, 40 top and bottom.
  const std::string row =
      "\\trowd\\trpaddl100\\trpaddfl3\\trpaddr100\\trpaddfr3\\trpaddt40\\trpaddft3\\trpaddb40\\trpaddfb3"
      "\\cellx1440\\cellx2880\\pard\\intbl A\\cell B\\cell\\row\\pard";
  Loaded plain = Load(Doc(row));
  ASSERT_EQ(Tables(*plain.Data).size(), 1u);
  const TQKTableItemInfo& p = *Tables(*plain.Data)[0];
  // Without ExplicitTableWidth the table gets no fixed width.
  EXPECT_EQ(p.BestWidth, 0);
  EXPECT_EQ(p.CellHPadding, plain.Style->TwipsToUnits(100));
  EXPECT_EQ(p.CellVPadding, plain.Style->TwipsToUnits(40));
  EXPECT_FALSE(p.Options.Has(qktoHideGridLines));
  EXPECT_FALSE(p.Hidden);

  Loaded opts = Load(Doc(row), [](TQKRTFReaderProperties& o) {
    o.ExplicitTableWidth = true;
    o.UseSingleCellPadding = true;
    o.AutoHideTableGridLines = true;
  });
  ASSERT_EQ(Tables(*opts.Data).size(), 1u);
  const TQKTableItemInfo& t = *Tables(*opts.Data)[0];
  EXPECT_EQ(t.BestWidth, opts.Style->TwipsToUnits(2880));  // the grid from 0 to the last boundary
  // With UseSingleCellPadding one padding serves both directions: 70 twips, the mean of 100 and
  // 40.
  EXPECT_EQ(t.CellHPadding, opts.Style->TwipsToUnits(70));
  EXPECT_EQ(t.CellVPadding, t.CellHPadding);
  EXPECT_TRUE(t.Options.Has(qktoHideGridLines));

  // A table whose cells ended in hidden text is hidden.
  Loaded hidden = Load(Doc("{\\v\\trowd\\cellx1000\\pard\\intbl secret\\cell\\row}\\pard Shown\\par"));
  // The hidden group wraps the whole row, so its cells end in hidden text.
  ASSERT_EQ(Tables(*hidden.Data).size(), 1u) << hidden.Dump();
  EXPECT_TRUE(Tables(*hidden.Data)[0]->Hidden);
  // Flattened it leaves nothing, as its hidden text would show nothing.
  QKFlattenTablesToParagraphs(*hidden.Data);
  // Only "Shown" remains once the hidden table is flattened.
  ASSERT_EQ(hidden.Data->GetItemCount(), 1) << hidden.Dump();
  EXPECT_EQ(hidden.Data->GetItemTextA(0), "Shown");
}

}  // namespace
