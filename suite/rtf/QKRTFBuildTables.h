// The table events of an RTF load: a table opens where the reader finds one, each \cell
// moves the reading position to the next cell of the row, each \row closes the row, and
// a table that ends is built (QKRTFTableBuilder.h) and placed where it was read. Tables
// nest; a note or header reads its own tables above those open when it started.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "suite/rtf/QKRTF.h"

class TQKTableCellData;
class TQKRTFTableBuild;
struct TQKRTFBuildState;
class TQKRTFItemPlacer;
class TQKRTFTextBuilder;

class TQKRTFTableEvents {
 public:
  TQKRTFTableEvents(TQKRTFBuildState& state, TQKRTFItemPlacer& placer, TQKRTFTextBuilder& text);
  ~TQKRTFTableEvents();

  // `processed` is answered for the events that end a table (false: the table stays
  // open because its row is not finished).
  void Table(TQKRTFTableEventKind kind, bool& processed);
  // Ends the tables opened after the first `base` ones, innermost first; the content of
  // their unfinished rows follows them.
  void CloseTablesAbove(size_t base);

 private:
  // The innermost table of the place being read (a note or header has its own).
  TQKRTFTableBuild* TopTable();
  void StartTable();
  void CellEnd();
  void RowEnd();
  // Ends the innermost table (`forced`: whatever the place being read). A table whose
  // row is not finished stays open for qkf_tbl_TableEnd (false is answered).
  bool EndTable(TQKRTFTableEventKind kind, bool forced);
  // Places the built tables of `table` in the document it was read in.
  void PlaceBuilt(TQKRTFTableBuild& table);

  TQKRTFBuildState& FState;
  TQKRTFItemPlacer& FPlacer;
  TQKRTFTextBuilder& FText;
  // The cells read after a row that ended its table (\lastrow): the next table's first row.
  std::vector<std::unique_ptr<TQKTableCellData>> FLastRowForNewTable;
  int FLastRowCol = 0;
};
