/*
 * Turns the reader's table events into table items. StartTable pushes a TQKRTFTableBuild and sends
 * items into its current cell; CellEnd and RowEnd move Current through the cells; EndTable pops
 * the table, returns Current to the document holding it and places the built tables through
 * PlaceBuilt. TopTable lets events reach only tables opened in the current header, footer or note,
 * and only while Current is that table's collector cell. CellEnd also splits a table whose last
 * row has ended, carrying the cell just read into a new table.
 */
#include "suite/rtf/QKRTFBuildTables.h"

#include "suite/model/CQKData.h"
#include "suite/model/QKStyle.h"
#include "suite/model/QKTable.h"
#include "suite/rtf/QKRTFBuildPlacer.h"
#include "suite/rtf/QKRTFBuildState.h"
#include "suite/rtf/QKRTFBuildText.h"
#include "suite/rtf/QKRTFTableBuilder.h"

TQKRTFTableEvents::TQKRTFTableEvents(TQKRTFBuildState& state, TQKRTFItemPlacer& placer, TQKRTFTextBuilder& text)
    : FState(state), FPlacer(placer), FText(text) {}

TQKRTFTableEvents::~TQKRTFTableEvents() = default;

TQKRTFTableBuild* TQKRTFTableEvents::TopTable() {
  if (FState.Tables.empty()) return nullptr;
  TQKRTFTableBuild* t = FState.Tables.back().get();
  // E.g. a note started with 2 tables open has TableBase 2; while only those 2 are open, TopTable
  // is null and a \cell in the note leaves the outer tables alone.
  size_t base = FState.HFType != rtf_hf_MainText ? FState.HFTableBase
                                                 : (FState.OpenNotes.empty() ? 0 : FState.OpenNotes.back().TableBase);
  if (FState.Tables.size() <= base) return nullptr;
  if (!t->IsCollectorCell(FState.Current)) return nullptr;
  return t;
}

void TQKRTFTableEvents::Table(TQKRTFTableEventKind kind, bool& processed) {
  switch (kind) {
    case qkf_tbl_TableStart:
      StartTable();
      break;
    case qkf_tbl_CellEnd:
      CellEnd();
      break;
    case qkf_tbl_RowEnd:
      RowEnd();
      break;
    case qkf_tbl_TableEnd:
    case qkf_tbl_TableForcedEnd:
    case qkf_tbl_TableLastRowEnd:
      // processed is false only when EndTable declines a table end.
      processed = EndTable(kind, false);
      break;
  }
}

void TQKRTFTableEvents::StartTable() {
  auto t = std::make_unique<TQKRTFTableBuild>(FState.Current->GetQKStyle(), FState.Current);
  // A page break pending in the same document goes to the table.
  if (FState.PageBreak && FState.PageBreakData == FState.Current) {
    t->TablePageBreakBefore = true;
    FState.PageBreak = false;
  }
  t->BookmarkName = std::move(FState.BookmarkName);
  FState.BookmarkName.clear();
  // Cells carried over from a split table become the new table's collector.
  if (!FLastRowForNewTable.empty()) {
    t->TakeCollector(std::move(FLastRowForNewTable), FLastRowCol);
    FLastRowForNewTable.clear();
  }
  FState.Current = &t->CurrentCell();
  FState.Tables.push_back(std::move(t));
}

void TQKRTFTableEvents::CellEnd() {
  TQKRTFTableBuild* t = TopTable();
  if (!t) return;
  const bool hidden = FState.Reader.RTFState().FCharProps.FHidden;
  // Hidden is cleared by the first cell end or row end read outside hidden text.
  if (!hidden) t->Hidden = false;
  if (t->IsLastRow) {
    // The row before ended its table: this cell starts the next one.
    t->IsLastRow = false;
    // The collector is released first, the old table ended, and the new one started with it.
    FLastRowForNewTable = t->ReleaseCollector(FLastRowCol);
    FState.Current = &t->CurrentCell();
    EndTable(qkf_tbl_TableLastRowEnd, true);
    StartTable();
    t = FState.Tables.back().get();
  }
  // An empty cell gets a paragraph: first through NewText with no text, then an empty item with
  // the empty-paragraph style if that inserted nothing.
  if (t->CurrentCell().GetItemCount() == 0) {
    FText.NewText({}, {}, false, rtf_ts_NewPara);
    if (t->CurrentCell().GetItemCount() == 0) t->CurrentCell().AddNLR({}, 0, FState.Styles.EmptyParaStyle());
  }
  // The cell's list marker is completed before Current leaves the cell.
  FState.Lists.CompleteMarker(FState.Reader, *FState.Current);
  FState.Current = &t->NextCell();
}

void TQKRTFTableEvents::RowEnd() {
  TQKRTFTableBuild* t = TopTable();
  if (!t) return;
  t->EndRow(FState.Reader.RTFState().GetRowProps());
  if (!FState.Reader.RTFState().FCharProps.FHidden) t->Hidden = false;
  FState.Current = &t->CurrentCell();
}

void TQKRTFTableEvents::PlaceBuilt(TQKRTFTableBuild& table) {
  const TQKRTFReaderProperties& options = FState.Options;
  TQKRTFTableOptions opt;
  opt.EmptyPara = FState.Styles.EmptyParaStyle();
  opt.UseSingleCellPadding = options.UseSingleCellPadding;
  opt.ExplicitTableWidth = options.ExplicitTableWidth;
  opt.AutoHideTableGridLines = options.AutoHideTableGridLines;
  std::vector<TQKRTFBuiltTable> built = table.Build(opt);
  // The table's bookmark goes to its first part; one held for what follows waits.
  std::u16string heldBookmark = std::move(FState.BookmarkName);
  FState.BookmarkName = std::move(table.BookmarkName);
  bool first = true;
  for (TQKRTFBuiltTable& b : built) {
    TQKAlignment align = qkaLeft;
    if (b.AlignmentDefined)
      align = b.Alignment == rtf_al_Right ? qkaRight : b.Alignment == rtf_al_Center ? qkaCenter : qkaLeft;
    b.Table->ParaNo = FState.Styles.TableParaStyle(align, FState.Current->GetQKStyle().TwipsToUnits(b.LeftTw));
    if (first && table.TablePageBreakBefore) b.Table->SetPageBreakBefore(true);
    first = false;
    FPlacer.Place(std::move(b.Table), {}, rtf_ts_NewPara);
  }
  // A table bookmark no part took is kept for the next item unless one was already held.
  if (!FState.BookmarkName.empty() && heldBookmark.empty()) heldBookmark = std::move(FState.BookmarkName);
  FState.BookmarkName = std::move(heldBookmark);
}

bool TQKRTFTableEvents::EndTable(TQKRTFTableEventKind kind, bool forced) {
  TQKRTFTableBuild* t = forced ? (FState.Tables.empty() ? nullptr : FState.Tables.back().get()) : TopTable();
  if (!t) return true;
  // A plain table end before its row finished is refused unless forced.
  if (kind == qkf_tbl_TableEnd && !t->RowFinished && !forced) return false;
  std::unique_ptr<TQKRTFTableBuild> owned = std::move(FState.Tables.back());
  FState.Tables.pop_back();
  FState.Current = owned->Holder();
  // A page break read inside the table applies to what follows it.
  const bool breakAfter = FState.PageBreak && owned->Owns(FState.PageBreakData);
  if (breakAfter) FState.PageBreak = false;
  PlaceBuilt(*owned);
  if (breakAfter) FState.RequirePageBreak();
  // After a split the unfinished cells are already carried into the new table, so only other ends
  // move them here.
  if (kind != qkf_tbl_TableLastRowEnd) {
    // The content of an unfinished last row follows the table.
    for (auto& cell : owned->TakeUnfinishedCells()) FPlacer.PlaceExtracted(cell->ExtractAllItems());
    // The note reference is dropped once an ended table places unfinished cell content in its
    // holder.
    FState.ForgetNoteReference();
  }
  return true;
}

// Forced ends skip TopTable's checks, so every table above base closes, innermost first; base 0
// closes all.
void TQKRTFTableEvents::CloseTablesAbove(size_t base) {
  while (FState.Tables.size() > base) EndTable(qkf_tbl_TableForcedEnd, true);
}
