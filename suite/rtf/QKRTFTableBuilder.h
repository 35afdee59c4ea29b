// One RTF table being read. RTF gives a table row by row: the cells' paragraphs arrive
// first (collected here in cells of their own, one per \cell), then the row's
// definition at \row (\trowd, \cellx boundaries, merges, borders, spacings). Rows are
// kept until the table ends; then their boundaries are reconciled into one column grid
// (boundaries within 1 twip are one), each cell covers the grid columns between its
// left and right boundaries, \clmrg and \clvmrg cells join their neighbours, and the
// rest of every row is filled with empty cells without borders.
//
// Everything comes from the file and is bounded: boundaries are clamped and put in
// order, a row keeps at most kQKMaxTableCols cells, the grid at most kQKMaxTableCols
// columns, and a table with more rows than the slot bound allows is cut into several
// tables. No paragraph is ever dropped: content of a cell that finds no place of its
// own goes to the cell that covers its place.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "suite/model/QKTable.h"
#include "suite/rtf/QKRTFProps.h"

class TCustomQKData;
class TQKStyle;

struct TQKRTFTableOptions {
  bool UseSingleCellPadding = false;
  bool ExplicitTableWidth = false;
  bool AutoHideTableGridLines = false;
  int32_t DefaultTextStyle = 0;  // the text style of generated empty paragraphs
  int32_t EmptyPara = 0;         // the paragraph style of generated empty paragraphs
};

// A built table and what its paragraph style needs.
struct TQKRTFBuiltTable {
  std::unique_ptr<TQKTableItemInfo> Table;
  int32_t LeftTw = 0;  // the grid's left edge
  TQKRTFAlignment Alignment = rtf_al_Left;
  bool AlignmentDefined = false;
};

class TQKRTFTableBuild {
 public:
  // `holder` is the document the table goes into; collected cells are its children.
  TQKRTFTableBuild(TQKStyle& sheet, TCustomQKData* holder);
  ~TQKRTFTableBuild();

  TCustomQKData* Holder() const { return FHolder; }

  // ---- the cells of the row being read ----
  TQKTableCellData& CurrentCell() { return *FCollector[static_cast<size_t>(FCurrentCol)]; }
  int CurrentCol() const { return FCurrentCol; }
  bool IsCollectorCell(const TCustomQKData* doc) const;
  // True when `doc` is one of the table's cells (compares addresses only).
  bool Owns(const TCustomQKData* doc) const;
  // \cell: the next cell becomes current (past the bound the last one goes on).
  TQKTableCellData& NextCell();
  // The collector passes to another table (a row marked \lastrow ended the table).
  std::vector<std::unique_ptr<TQKTableCellData>> ReleaseCollector(int& currentCol);
  void TakeCollector(std::vector<std::unique_ptr<TQKTableCellData>> cells, int currentCol);
  // The collected cells of an unfinished row, in order (the collector is emptied).
  std::vector<std::unique_ptr<TQKTableCellData>> TakeUnfinishedCells();

  // \row: the collected cells become a row with definition `props` (none: defaults).
  // A row without any cell adds nothing.
  void EndRow(const TQKRTFRowProperties* props);
  int RowCount() const { return static_cast<int>(FRows.size()); }

  // Builds the tables (one, or several when the rows exceed the grid bound).
  std::vector<TQKRTFBuiltTable> Build(const TQKRTFTableOptions& options);

  // ---- state the loader keeps with the table ----
  bool Hidden = true;
  bool RowFinished = true;
  bool IsLastRow = false;
  bool RowPageBreakBefore = false;  // the row being read starts with a page break
  bool TablePageBreakBefore = false;
  std::u16string BookmarkName;
  size_t NoteDepth = 0;  // notes open when the table started
  bool InHeaderFooter = false;

 private:
  struct TRow {
    TQKRTFRowProperties Props;
    std::vector<std::unique_ptr<TQKTableCellData>> Cells;
    bool PageBreakBefore = false;
  };
  class TGridBuilder;
  std::unique_ptr<TQKTableCellData> NewCell() const;
  void ResetCollector();

  TQKStyle& FSheet;
  TCustomQKData* FHolder;
  std::vector<std::unique_ptr<TQKTableCellData>> FCollector;
  int FCurrentCol = 0;
  std::vector<TRow> FRows;
};
