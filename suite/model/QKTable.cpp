/*
 * Models a table item as a grid of rows whose slots own cell documents. A merged cell lives in its
 * top-left slot with its row and column spans, and the slots it covers hold null. TQKTableRows
 * builds, merges, inserts and deletes over that grid, adjusts the spans of cells that straddle an
 * edit, and calls Changed to invalidate the table's cached list of cells. TQKTableItemInfo
 * rebuilds that list on demand to number its cells as sub-documents, resolves colours and
 * alignment, and moves its cells' items with it between documents. QKFlattenTablesToParagraphs
 * replaces each table by its cells' items, in row-major cell order.
 */
#include "suite/model/QKTable.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "platform/Numbers.h"
#include "suite/model/QKDocDump.h"
#include "suite/model/QKErrors.h"
#include "suite/model/QKMarkerList.h"
#include "suite/model/QKNoteReference.h"
#include "suite/model/QKStyle.h"

namespace {

// Every bad row or column index raises the same EQuilletError.
[[noreturn]] void BadIndex() { throw EQuilletError("Invalid row or column index"); }

std::string ColorText(TColor c) {
  if (c == clNone) return "none";
  char buf[16];
  // Prints all 32 bits as eight hex digits, so system colours keep their high byte; clWindowText
  // prints as ff000008.
  std::snprintf(buf, sizeof buf, "%08x", static_cast<unsigned>(c));
  return buf;
}

std::string SidesText(const TQKBooleanRect& r) {
  std::string s;
  if (r.Left) s += 'L';
  if (r.Top) s += 'T';
  if (r.Right) s += 'R';
  if (r.Bottom) s += 'B';
  // Sides are listed in the order L, T, R, B, and a rectangle with no visible side prints "-".
  return s.empty() ? "-" : s;
}

std::string WidthText(TQKHTMLLength w) {
  // Negative widths are percentages, so -50 prints as "50%". The negation is done in 64 bits.
  if (w < 0) return std::to_string(-static_cast<int64_t>(w)) + "%";
  return std::to_string(w);
}

const char* VAlignName(TQKCellVAlign v) {
  switch (v) {
    case qkcTop:
      return "top";
    case qkcMiddle:
      return "middle";
    case qkcBottom:
      return "bottom";
    default:
      return "default";
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Cells

TQKTableCellData::TQKTableCellData(TQKStyle& style, TCustomQKData* holder) : TCustomQKData(style, holder) {
  // A new cell starts with one empty text item in text style 0 and paragraph style 0, so a fresh
  // cell holds one item.
  AddNL(u"", 0, 0);
}

// The items leave the lists of the documents above while those still exist.
TQKTableCellData::~TQKTableCellData() { Clear(); }

bool TQKTableCellData::HasData(bool checkStyles) const {
  const int n = GetItemCount();
  if (n > 1) return true;
  if (n == 0) return false;
  const TCustomQKItemInfo& item = GetItem(0);
  if (item.GetCheckpoint()) return true;
  if (checkStyles) return !(item.IsText() && item.ItemText.empty() && item.StyleNo == 0 && item.ParaNo == 0);
  return !item.IsText() || !item.ItemText.empty();
}

void TQKTableCellData::AssignAttributesFrom(const TQKTableCellData& source, bool includeSize, int colDivisor,
                                            int rowDivisor) {
  Color = source.Color;
  Opacity = source.Opacity;
  BorderColor = source.BorderColor;
  BorderLightColor = source.BorderLightColor;
  VisibleBorders = source.VisibleBorders;
  VAlign = source.VAlign;
  BackgroundStyle = source.BackgroundStyle;
  BackgroundImageFileName = source.BackgroundImageFileName;
  Rotation = source.Rotation;
  Options = source.Options;
  Hint = source.Hint;
  Tag = source.Tag;
  if (includeSize) {
    // Example: a source 300 wide with colDivisor 3 gives 100, and a percentage of -60 gives -20.
    // Divisors below 1 count as 1. Content and spans are not copied.
    BestWidth = source.BestWidth / std::max(1, colDivisor);
    BestHeight = source.BestHeight / std::max(1, rowDivisor);
  }
}

void TQKTableCellData::ResetToEmpty(int32_t styleNo, int32_t paraNo, bool noBorders) {
  Clear();
  AddNL(u"", styleNo, paraNo);
  if (noBorders) VisibleBorders = {false, false, false, false};
}

void TQKTableCellData::DrainFrom(TCustomQKData& source) {
  if (&source == this) return;
  std::vector<std::unique_ptr<TCustomQKItemInfo>> items = source.ExtractAllItems();
  if (items.empty()) return;
  // When this cell holds only its placeholder item, it is cleared first, so the moved items
  // replace that item instead of following it.
  if (!HasData(false)) Clear();
  items.front()->ItemOptions.Exclude(qkioSameAsPrev).Exclude(qkioBR);
  InsertExtractedItems(GetItemCount(), std::move(items));
}

// ---------------------------------------------------------------------------------------
// Rows

void TQKTableRows::SetFromCells(int rows, int cols, std::vector<TQKTableGridCell> cells,
                                const std::function<std::unique_ptr<TQKTableCellData>()>& makeFiller) {
  // Counts are clamped to the table limits. Zero columns force zero rows, and rows are cut until
  // rows * cols fits kQKMaxTableSlots. The division only runs when that product exceeds the limit,
  // which needs cols > 0.
  rows = std::clamp(rows, 0, kQKMaxTableRows);
  cols = std::clamp(cols, 0, kQKMaxTableCols);
  if (cols == 0) rows = 0;
  if (rows > 0 && static_cast<int64_t>(rows) * cols > kQKMaxTableSlots)
    rows = static_cast<int>(kQKMaxTableSlots / cols);
  FRows.clear();
  Changed();
  if (rows == 0) return;
  // owner maps each slot to the cell covering it. It decides both where later cells may land and
  // which gaps need fillers.
  std::vector<TQKTableCellData*> owner(static_cast<size_t>(rows) * static_cast<size_t>(cols), nullptr);
  auto at = [&](int r, int c) -> TQKTableCellData*& {
    return owner[static_cast<size_t>(r) * static_cast<size_t>(cols) + static_cast<size_t>(c)];
  };
  std::vector<std::vector<std::unique_ptr<TQKTableCellData>>> slots(static_cast<size_t>(rows));
  for (auto& row : slots) row.resize(static_cast<size_t>(cols));
  // Cells are placed in the order given, so an earlier cell wins a contested slot; null cells are
  // skipped.
  for (TQKTableGridCell& g : cells) {
    if (!g.Cell) continue;
    // Coordinates outside the grid are clamped onto its edge rather than dropped.
    int r = std::clamp(g.Row, 0, rows - 1), c = std::clamp(g.Col, 0, cols - 1);
    if (TQKTableCellData* taken = at(r, c)) {
      // A cell landing on a taken slot gives its items to the cell already covering it. The
      // emptied object stays in `cells` and is freed when the function returns.
      if (g.Cell->HasData(false)) taken->DrainFrom(*g.Cell);
      continue;
    }
    int cs = 1, rs = 1;
    const int wantCs = std::max(1, g.ColSpan), wantRs = std::max(1, g.RowSpan);
    while (cs < wantCs && c + cs < cols && !at(r, c + cs)) ++cs;
    for (bool free = true; free && rs < wantRs && r + rs < rows;) {
      for (int k = 0; k < cs && free; ++k) free = !at(r + rs, c + k);
      if (free) ++rs;
    }
    TQKTableCellData* cell = g.Cell.get();
    cell->FColSpan = cs;
    cell->FRowSpan = rs;
    for (int i = 0; i < rs; ++i)
      for (int k = 0; k < cs; ++k) at(r + i, c + k) = cell;
    slots[static_cast<size_t>(r)][static_cast<size_t>(c)] = std::move(g.Cell);
  }
  // Each run of free slots in a row gets one filler cell spanning it. In a 4-column row where only
  // column 0 is covered, one filler at column 1 gets ColSpan 3. Fillers come from makeFiller when
  // it is given, otherwise from NewCell.
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols;) {
      if (at(r, c)) {
        ++c;
        continue;
      }
      int run = 1;
      while (c + run < cols && !at(r, c + run)) ++run;
      std::unique_ptr<TQKTableCellData> filler = makeFiller ? makeFiller() : NewCell();
      filler->FColSpan = run;
      for (int k = 0; k < run; ++k) at(r, c + k) = filler.get();
      slots[static_cast<size_t>(r)][static_cast<size_t>(c)] = std::move(filler);
      c += run;
    }
  // Covered slots remain null in the built rows.
  FRows.reserve(static_cast<size_t>(rows));
  for (auto& cellsOfRow : slots) {
    auto row = std::make_unique<TQKTableRow>();
    row->FCells = std::move(cellsOfRow);
    FRows.push_back(std::move(row));
  }
}

TQKTableRow& TQKTableRows::operator[](int r) const {
  if (r < 0 || r >= Count()) BadIndex();
  return *FRows[static_cast<size_t>(r)];
}

void TQKTableRows::CheckRC(int row, int col) const {
  if (row < 0 || row >= Count() || col < 0 || col >= ColCount()) BadIndex();
}

// New cells share the table's style sheet and holder; without a style sheet no cell can be
// created.
std::unique_ptr<TQKTableCellData> TQKTableRows::NewCell() const {
  if (!FTable.FStyle) throw EQuilletError("The table has no style sheet");
  return std::make_unique<TQKTableCellData>(*FTable.FStyle, FTable.FHolder);
}

// Only marks the cell list stale; the next lookup rebuilds it.
void TQKTableRows::Changed() { FTable.FCellIndexValid = false; }

void TQKTableRows::Reset(int rows, int cols) {
  rows = std::clamp(rows, 0, kQKMaxTableRows);
  cols = std::clamp(cols, 0, kQKMaxTableCols);
  // Uses the same limits as SetFromCells, and every slot of the new grid gets its own unmerged
  // cell.
  if (rows > 0 && static_cast<int64_t>(rows) * cols > kQKMaxTableSlots)
    rows = static_cast<int>(kQKMaxTableSlots / cols);
  FRows.clear();
  Changed();
  if (cols == 0) rows = 0;
  FRows.reserve(static_cast<size_t>(rows));
  for (int r = 0; r < rows; ++r) {
    auto row = std::make_unique<TQKTableRow>();
    row->FCells.reserve(static_cast<size_t>(cols));
    for (int c = 0; c < cols; ++c) row->FCells.push_back(NewCell());
    FRows.push_back(std::move(row));
  }
}

// Scans upward and leftward from the slot for the nearest cell whose spans reach it. Example: a
// cell at (1,1) with RowSpan 2 and ColSpan 2 is found for (2,2), because 1 + 2 > 2 in both
// directions. The found position comes back through mainRow and mainCol; with no covering cell,
// both become -1.
TQKTableCellData* TQKTableRows::GetMainCell(int row, int col, int& mainRow, int& mainCol) const {
  CheckRC(row, col);
  for (int r = row; r >= 0; --r) {
    const TQKTableRow& rw = *FRows[static_cast<size_t>(r)];
    for (int c = col; c >= 0; --c) {
      TQKTableCellData* cell = rw.Cell(c);
      if (!cell) continue;
      if (r == row && c == col) {
        mainRow = r;
        mainCol = c;
        return cell;
      }
      if (c + cell->ColSpan() > col && r + cell->RowSpan() > row) {
        mainRow = r;
        mainCol = c;
        return cell;
      }
    }
  }
  mainRow = mainCol = -1;
  return nullptr;
}

bool TQKTableRows::CanMergeCells(int topRow, int leftCol, int colSpan, int rowSpan, bool allowMergeRC) const {
  // Non-positive spans are refused here, but they make MergeCells throw.
  if (colSpan <= 0 || rowSpan <= 0) return false;
  CheckRC(topRow, leftCol);
  colSpan = std::min(colSpan, ColCount() - leftCol);
  rowSpan = std::min(rowSpan, Count() - topRow);
  const int bottom = topRow + rowSpan - 1, right = leftCol + colSpan - 1;
  int cells = 0;
  // Each slot's covering cell must lie wholly inside the rectangle, and cells counts the cells
  // that begin inside it.
  for (int r = topRow; r <= bottom; ++r)
    for (int c = leftCol; c <= right; ++c) {
      int mr = 0, mc = 0;
      TQKTableCellData* cell = GetMainCell(r, c, mr, mc);
      if (!cell || mr < topRow || mc < leftCol || mr + cell->RowSpan() - 1 > bottom || mc + cell->ColSpan() - 1 > right)
        return false;
      if (mr == r && mc == c) ++cells;
    }
  // A rectangle covered by one cell holds one beginning and cannot be merged again.
  if (cells < 2) return false;
  if (allowMergeRC) return true;
  // Every column after the first of the rectangle (row after the first) must still see
  // a cell begin somewhere outside the rectangle.
  for (int c = leftCol + 1; c <= right; ++c) {
    bool begins = false;
    for (int r = 0; r < Count() && !begins; ++r)
      if ((r < topRow || r > bottom) && FRows[static_cast<size_t>(r)]->Cell(c)) begins = true;
    if (!begins) return false;
  }
  for (int r = topRow + 1; r <= bottom; ++r) {
    bool begins = false;
    for (int c = 0; c < ColCount() && !begins; ++c)
      if ((c < leftCol || c > right) && FRows[static_cast<size_t>(r)]->Cell(c)) begins = true;
    if (!begins) return false;
  }
  return true;
}

bool TQKTableRows::MergeCells(int topRow, int leftCol, int colSpan, int rowSpan, bool allowMergeRC,
                              bool recalcBestWidth) {
  if (colSpan <= 0 || rowSpan <= 0) throw EQuilletError("Parameters for cell merging are not correct");
  CheckRC(topRow, leftCol);
  colSpan = std::min(colSpan, ColCount() - leftCol);
  rowSpan = std::min(rowSpan, Count() - topRow);
  // A 1 x 1 rectangle, whether given or left after clipping to the grid, needs no merge.
  if (colSpan == 1 && rowSpan == 1) return false;
  int mr = 0, mc = 0;
  TQKTableCellData* corner = GetMainCell(topRow, leftCol, mr, mc);
  // A corner cell whose spans already cover the rectangle leaves nothing to do.
  if (corner && corner->ColSpan() + mc >= leftCol + colSpan && corner->RowSpan() + mr >= topRow + rowSpan) return false;
  if (!CanMergeCells(topRow, leftCol, colSpan, rowSpan, allowMergeRC)) return false;
  // CanMergeCells found the cell covering the corner wholly inside the rectangle, so it begins
  // exactly at (topRow, leftCol) and owns that slot.
  corner = FRows[static_cast<size_t>(topRow)]->Cell(leftCol);
  // The merged width: per row the sum of lengths, or of percentages once one is met;
  // across rows a percentage wins, then the larger value.
  TQKHTMLLength best = 0;
  bool bestPercent = false;
  for (int r = topRow; r < topRow + rowSpan; ++r) {
    int64_t rowSum = 0;
    bool rowPercent = false;
    for (int c = leftCol; c < leftCol + colSpan; ++c) {
      std::unique_ptr<TQKTableCellData>& slot = FRows[static_cast<size_t>(r)]->FCells[static_cast<size_t>(c)];
      if (!slot) continue;
      TQKHTMLLength w = slot->BestWidth;
      if (w < 0) {
        // Example for one row: widths 100, -30 and 50 give 30 percent. The 100 is dropped when the
        // first percentage arrives, and the later length is ignored.
        if (!rowPercent) rowSum = 0;
        rowPercent = true;
        rowSum += -static_cast<int64_t>(w);
      } else if (!rowPercent) {
        rowSum += w;
      }
      // Widths are summed before any slot is freed. The corner keeps its slot, and the other
      // cells' items drain into it in row-major order before those slots are reset to null.
      if (slot.get() == corner) continue;
      if (slot->HasData(false)) {
        corner->DrainFrom(*slot);
      }
      slot.reset();
    }
    // Example: two cells of 70 percent in one row give 100 percent.
    rowSum = std::min<int64_t>(rowSum, rowPercent ? 100 : INT32_MAX);
    if (rowPercent && (!bestPercent || rowSum > -static_cast<int64_t>(best))) {
      best = static_cast<TQKHTMLLength>(-rowSum);
      bestPercent = true;
    } else if (!rowPercent && !bestPercent && rowSum > best) {
      best = static_cast<TQKHTMLLength>(rowSum);
    }
  }
  corner->FColSpan = colSpan;
  corner->FRowSpan = rowSpan;
  // Without recalcBestWidth the corner keeps its own width.
  if (recalcBestWidth) corner->BestWidth = best;
  Changed();
  return true;
}

void TQKTableRows::InsertRows(int index, int count, int copyIndex) {
  // index may equal Count() to append, and a copyIndex of -1 copies no attributes.
  if (index < 0 || index > Count() || copyIndex < -1 || copyIndex >= Count() || count < 0) BadIndex();
  const int cols = ColCount();
  if (count == 0 || cols == 0) return;
  if (static_cast<int64_t>(Count()) + count > kQKMaxTableRows ||
      (static_cast<int64_t>(Count()) + count) * cols > kQKMaxTableSlots)
    BadIndex();
  // Cells that span across the insertion point grow; their new slots stay covered.
  std::vector<bool> covered(static_cast<size_t>(cols), false);
  // Only an insertion strictly inside the table can split a cell. A cell covering row index from
  // above grows by count once, tracked in grown so that a wide cell is not grown once per column.
  // The new slots under it stay null.
  if (index > 0 && index < Count()) {
    std::set<TQKTableCellData*> grown;
    for (int c = 0; c < cols; ++c) {
      int mr = 0, mc = 0;
      TQKTableCellData* cell = GetMainCell(index, c, mr, mc);
      if (cell && mr < index) {
        covered[static_cast<size_t>(c)] = true;
        if (grown.insert(cell).second) cell->FRowSpan += count;
      }
    }
  }
  std::vector<std::unique_ptr<TQKTableRow>> rows;
  for (int k = 0; k < count; ++k) {
    auto row = std::make_unique<TQKTableRow>();
    for (int c = 0; c < cols; ++c) {
      if (covered[static_cast<size_t>(c)]) {
        row->FCells.push_back(nullptr);
        continue;
      }
      std::unique_ptr<TQKTableCellData> cell = NewCell();
      if (copyIndex >= 0) {
        int mr = 0, mc = 0;
        // Attributes come from the cell covering (copyIndex, c), with its size split by its spans.
        // A source spanning 2 columns with width 200 gives each new cell width 100.
        if (TQKTableCellData* src = GetMainCell(copyIndex, c, mr, mc))
          cell->AssignAttributesFrom(*src, true, src->ColSpan(), src->RowSpan());
      }
      row->FCells.push_back(std::move(cell));
    }
    rows.push_back(std::move(row));
  }
  FRows.insert(FRows.begin() + index, std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
  Changed();
}

void TQKTableRows::InsertCols(int index, int count, int copyIndex) {
  if (index < 0 || index > ColCount() || copyIndex < -1 || copyIndex >= ColCount() || count < 0) BadIndex();
  const int rows = Count();
  if (count == 0 || rows == 0) return;
  if (static_cast<int64_t>(ColCount()) + count > kQKMaxTableCols ||
      static_cast<int64_t>(rows) * (ColCount() + count) > kQKMaxTableSlots)
    BadIndex();
  std::vector<std::vector<std::unique_ptr<TQKTableCellData>>> fresh(static_cast<size_t>(rows));
  std::set<TQKTableCellData*> grown;
  for (int r = 0; r < rows; ++r) {
    bool covered = false;
    // Mirrors InsertRows: a cell covering column index from its left grows by count, once per
    // cell, and the new slots in its rows stay null.
    if (index > 0 && index < ColCount()) {
      int mr = 0, mc = 0;
      TQKTableCellData* cell = GetMainCell(r, index, mr, mc);
      if (cell && mc < index) {
        covered = true;
        if (grown.insert(cell).second) cell->FColSpan += count;
      }
    }
    for (int k = 0; k < count; ++k) {
      if (covered) {
        fresh[static_cast<size_t>(r)].push_back(nullptr);
        continue;
      }
      std::unique_ptr<TQKTableCellData> cell = NewCell();
      if (copyIndex >= 0) {
        int mr = 0, mc = 0;
        if (TQKTableCellData* src = GetMainCell(r, copyIndex, mr, mc))
          cell->AssignAttributesFrom(*src, true, src->ColSpan(), src->RowSpan());
      }
      fresh[static_cast<size_t>(r)].push_back(std::move(cell));
    }
  }
  for (int r = 0; r < rows; ++r) {
    auto& cells = FRows[static_cast<size_t>(r)]->FCells;
    auto& add = fresh[static_cast<size_t>(r)];
    cells.insert(cells.begin() + index, std::make_move_iterator(add.begin()), std::make_move_iterator(add.end()));
  }
  Changed();
}

void TQKTableRows::DeleteRows(int index, int count) {
  if (index < 0 || index >= Count() || count <= 0) BadIndex();
  // count is clipped to the rows that exist.
  count = std::min(count, Count() - index);
  const int end = index + count, cols = ColCount();
  for (int c = 0; c < cols; ++c) {
    // Cells from above that reach into the range shrink.
    if (index > 0) {
      int mr = 0, mc = 0;
      TQKTableCellData* cell = GetMainCell(index, c, mr, mc);
      // Checking only the column where the cell begins (mc == c) shrinks each cell once. Example:
      // a cell at row 1 with RowSpan 4, with rows 3 and 4 deleted, loses min(2, 1 + 4 - 3) = 2
      // rows.
      if (cell && mr < index && mc == c) cell->FRowSpan -= std::min(count, mr + cell->RowSpan() - index);
    }
    // Cells that begin inside the range and reach below it move to the first row after.
    for (int r = index; r < end; ++r) {
      std::unique_ptr<TQKTableCellData>& slot = FRows[static_cast<size_t>(r)]->FCells[static_cast<size_t>(c)];
      // A cell that begins inside the range and reaches below it moves to row end, keeping only
      // the rows left below. Example: beginning at row 3 with RowSpan 4, deleting rows 3 and 4
      // (end 5) leaves RowSpan 2 at row 5. That target slot was covered by the cell and therefore
      // null.
      if (slot && r + slot->RowSpan() > end) {
        slot->FRowSpan = r + slot->RowSpan() - end;
        FRows[static_cast<size_t>(end)]->FCells[static_cast<size_t>(c)] = std::move(slot);
      }
    }
  }
  // Erasing the rows frees the cells they still own.
  FRows.erase(FRows.begin() + index, FRows.begin() + end);
  Changed();
}

void TQKTableRows::DeleteCols(int index, int count) {
  if (index < 0 || index >= ColCount() || count <= 0) BadIndex();
  count = std::min(count, ColCount() - index);
  const int end = index + count;
  for (int r = 0; r < Count(); ++r) {
    auto& cells = FRows[static_cast<size_t>(r)]->FCells;
    if (index > 0) {
      int mr = 0, mc = 0;
      TQKTableCellData* cell = GetMainCell(r, index, mr, mc);
      // Mirrors DeleteRows: mr == r shrinks each cell once, at its top row, and cells beginning
      // inside the range move to column end.
      if (cell && mc < index && mr == r) cell->FColSpan -= std::min(count, mc + cell->ColSpan() - index);
    }
    for (int c = index; c < end; ++c) {
      std::unique_ptr<TQKTableCellData>& slot = cells[static_cast<size_t>(c)];
      if (slot && c + slot->ColSpan() > end) {
        slot->FColSpan = c + slot->ColSpan() - end;
        cells[static_cast<size_t>(end)] = std::move(slot);
      }
    }
    cells.erase(cells.begin() + index, cells.begin() + end);
  }
  Changed();
}

void TQKTableRows::DeleteEmptyRows() {
  // Rows are checked from the bottom so that erasing keeps lower indices valid. A row where no
  // cell begins is covered only by cells from rows above. Each of those cells loses one row once,
  // and no span drops below 1.
  for (int r = Count() - 1; r >= 0; --r) {
    const TQKTableRow& row = *FRows[static_cast<size_t>(r)];
    bool begins = false;
    for (int c = 0; c < row.Count() && !begins; ++c) begins = row.Cell(c) != nullptr;
    if (begins) continue;
    std::set<TQKTableCellData*> shrunk;
    for (int c = 0; c < row.Count(); ++c) {
      int mr = 0, mc = 0;
      TQKTableCellData* cell = GetMainCell(r, c, mr, mc);
      if (cell && shrunk.insert(cell).second) cell->FRowSpan = std::max(1, cell->FRowSpan - 1);
    }
    FRows.erase(FRows.begin() + r);
  }
  Changed();
}

void TQKTableRows::DeleteEmptyCols() {
  // Does the same for columns, checking from the right.
  for (int c = ColCount() - 1; c >= 0; --c) {
    bool begins = false;
    for (int r = 0; r < Count() && !begins; ++r) begins = FRows[static_cast<size_t>(r)]->Cell(c) != nullptr;
    if (begins) continue;
    std::set<TQKTableCellData*> shrunk;
    for (int r = 0; r < Count(); ++r) {
      int mr = 0, mc = 0;
      TQKTableCellData* cell = GetMainCell(r, c, mr, mc);
      if (cell && shrunk.insert(cell).second) cell->FColSpan = std::max(1, cell->FColSpan - 1);
    }
    for (auto& row : FRows) row->FCells.erase(row->FCells.begin() + c);
  }
  Changed();
}

// ---------------------------------------------------------------------------------------
// The table

TColor TQKTableItemInfo::DefaultColor(TQKTableColorProperty p) {
  switch (p) {
    case qktcColor:
      return clWindow;
    case qktcBorderColor:
    case qktcCellBorderColor:
    case qktcVRuleColor:
    case qktcHRuleColor:
      return clWindowText;
    case qktcBorderLightColor:
    case qktcCellBorderLightColor:
      return clBtnHighlight;
    default:
      return clNone;
  }
}

TQKTableItemInfo::TQKTableItemInfo() : TQKTableItemInfo(nullptr, nullptr) {}

TQKTableItemInfo::TQKTableItemInfo(TQKStyle& style, TCustomQKData* holder) : TQKTableItemInfo(&style, holder) {}

TQKTableItemInfo::TQKTableItemInfo(TQKStyle* style, TCustomQKData* holder)
    : FStyle(style), FHolder(holder), FRows(*this) {
  StyleNo = qksTable;
  for (int i = 0; i < kQKTableColorCount; ++i)
    Colors[static_cast<size_t>(i)] = DefaultColor(static_cast<TQKTableColorProperty>(i));
}

std::unique_ptr<TQKTableItemInfo> TQKTableItemInfo::CreateEx(int rows, int cols, TQKStyle& style,
                                                             TCustomQKData* holder) {
  auto table = std::make_unique<TQKTableItemInfo>(style, holder);
  // The style sheet is set by the constructor before Reset runs, because NewCell throws without
  // one.
  table->FRows.Reset(rows, cols);
  return table;
}

TQKTableItemInfo::~TQKTableItemInfo() = default;

TQKTableCellData* TQKTableItemInfo::Cells(int row, int col) const {
  FRows.CheckRC(row, col);
  // Returns the slot's own cell, which is null for covered slots; GetMainCell gives the covering
  // cell.
  return FRows[row].Cell(col);
}

TQKStyleLength TQKTableItemInfo::GetCellPadding() const {
  // Example: paddings of 4 and 10 give 7.
  return static_cast<TQKStyleLength>(plat::Round((static_cast<double>(CellHPadding) + CellVPadding) / 2));
}

TColor TQKTableItemInfo::GetCellColor(int row, int col, bool useTableColor, bool useParentBackground) const {
  FRows.CheckRC(row, col);
  int mr = 0, mc = 0;
  const TQKTableCellData* cell = FRows.GetMainCell(row, col, mr, mc);
  auto c = [&](TQKTableColorProperty p) { return GetColor(p); };
  // Picks the first colour that is set, in this order: the override, the cell's own, heading rows,
  // last row, first and last column, column bands, row bands, then the table colour. If asked, it
  // then tries the paragraph background and the sheet colour. A heading-row colour that is set
  // covers row 0 even when HeadingRowCount is 0.
  if (c(qktcCellOverrideColor) != clNone) return c(qktcCellOverrideColor);
  if (cell && cell->Color != clNone) return cell->Color;
  if (c(qktcHeadingRowColor) != clNone && row < std::max(HeadingRowCount, 1)) return c(qktcHeadingRowColor);
  if (c(qktcLastRowColor) != clNone && row == RowCount() - 1) return c(qktcLastRowColor);
  if (c(qktcFirstColumnColor) != clNone && col == 0) return c(qktcFirstColumnColor);
  if (c(qktcLastColumnColor) != clNone && col == ColCount() - 1) return c(qktcLastColumnColor);
  if ((c(qktcOddColumnsColor) != clNone || c(qktcEvenColumnsColor) != clNone) && ColBandSize > 0) {
    // With a first-column colour set, banding starts at column 1: ColBandSize 2 gives columns 1
    // and 2 the odd colour and columns 3 and 4 the even one. The double modulo keeps a negative k
    // in range.
    int64_t k = col - (c(qktcFirstColumnColor) != clNone ? 1 : 0);
    int64_t band = 2 * static_cast<int64_t>(ColBandSize);
    int64_t m = ((k % band) + band) % band;
    TColor pick = m < ColBandSize ? c(qktcOddColumnsColor) : c(qktcEvenColumnsColor);
    // A band colour of clNone falls through to the next rule.
    if (pick != clNone) return pick;
  }
  if ((c(qktcOddRowsColor) != clNone || c(qktcEvenRowsColor) != clNone) && RowBandSize > 0) {
    int64_t h = HeadingRowCount;
    if (c(qktcHeadingRowColor) != clNone && h == 0) h = 1;
    int64_t k = row - h;
    int64_t band = 2 * static_cast<int64_t>(RowBandSize);
    // Rows above the start of banding get a negative k. With HeadingRowCount 1 and RowBandSize 1,
    // row 0 gives k = -1 and m = 1, which picks the even colour when no heading colour caught that
    // row first.
    int64_t m = ((k % band) + band) % band;
    TColor pick = m < RowBandSize ? c(qktcOddRowsColor) : c(qktcEvenRowsColor);
    if (pick != clNone) return pick;
  }
  TColor result = useTableColor ? c(qktcColor) : clNone;
  // The paragraph background and the sheet colour are consulted only when the table has a style
  // sheet.
  if (useParentBackground && result == clNone && FStyle) {
    result = FStyle->ParaStyles.GetItem(ParaNo).Background.Color;
    if (result == clNone) result = FStyle->Color;
  }
  return result;
}

TQKCellVAlign TQKTableItemInfo::GetRealVAlign(int row, int col) const {
  int mr = 0, mc = 0;
  const TQKTableCellData* cell = FRows.GetMainCell(row, col, mr, mc);
  if (cell && cell->VAlign != qkcVDefault) return cell->VAlign;
  // Without a covering cell, mr is -1 and the slot's own row is used; a row left at its default
  // resolves to middle.
  TQKCellVAlign v = FRows[mr >= 0 ? mr : row].VAlign;
  return v == qkcVDefault ? qkcMiddle : v;
}

int TQKTableItemInfo::GetRealHeadingRowCount() const {
  // Example: HeadingRowCount 2 with a cell at (1,0) spanning 2 rows gives 0. Any cell in the last
  // heading row that reaches below it cancels all heading rows.
  int h = std::min(std::max(HeadingRowCount, 0), RowCount());
  if (h == 0) return 0;
  for (int c = 0; c < ColCount(); ++c) {
    int mr = 0, mc = 0;
    const TQKTableCellData* cell = FRows.GetMainCell(h - 1, c, mr, mc);
    if (cell && mr + cell->RowSpan() > h) return 0;
  }
  return h;
}

namespace {

std::array<TColor, 4> SideColors(TQKTableBorderStyle style, TColor dark, TColor light) {
  // Left, top, right, bottom.
  switch (style) {
    case qktbColor:
      return {dark, dark, dark, dark};
    case qktbRaisedColor:
      return {light, light, dark, dark};
    case qktbLoweredColor:
      return {dark, dark, light, light};
    case qktbRaised:
      return {clBtnHighlight, clBtnHighlight, clBtnShadow, clBtnShadow};
    // Every other style, lowered included, uses the system shadow on the left and top.
    default:
      return {clBtnShadow, clBtnShadow, clBtnHighlight, clBtnHighlight};
  }
}

}  // namespace

std::array<TColor, 4> TQKTableItemInfo::GetCellBorderColors(int row, int col) const {
  int mr = 0, mc = 0;
  const TQKTableCellData* cell = FRows.GetMainCell(row, col, mr, mc);
  // A cell's own border colours win whenever they are not clNone.
  TColor dark = cell && cell->BorderColor != clNone ? cell->BorderColor : GetColor(qktcCellBorderColor);
  TColor light = cell && cell->BorderLightColor != clNone ? cell->BorderLightColor : GetColor(qktcCellBorderLightColor);
  return SideColors(CellBorderStyle, dark, light);
}

std::array<TColor, 4> TQKTableItemInfo::GetTableBorderColors() const {
  return SideColors(BorderStyle, GetColor(qktcBorderColor), GetColor(qktcBorderLightColor));
}

void TQKTableItemInfo::RebuildCellIndex() const {
  // Lists, in row-major order, the cells that begin in their slot; a sub-data number is a position
  // in this list. The cache is filled from const methods and stays valid until Changed is called.
  FCellIndex.clear();
  for (int r = 0; r < FRows.Count(); ++r) {
    const TQKTableRow& row = FRows[r];
    for (int c = 0; c < row.Count(); ++c)
      if (TQKTableCellData* cell = row.Cell(c)) FCellIndex.push_back({cell, r, c});
  }
  FCellIndexValid = true;
}

int TQKTableItemInfo::SubDataCount() const {
  if (!FCellIndexValid) RebuildCellIndex();
  return static_cast<int>(FCellIndex.size());
}

TCustomQKData* TQKTableItemInfo::GetSubData(int i) const {
  if (!FCellIndexValid) RebuildCellIndex();
  if (i < 0 || i >= static_cast<int>(FCellIndex.size())) return nullptr;
  return FCellIndex[static_cast<size_t>(i)].Cell;
}

bool TQKTableItemInfo::CellPosition(int k, int& row, int& col) const {
  if (!FCellIndexValid) RebuildCellIndex();
  if (k < 0 || k >= static_cast<int>(FCellIndex.size())) return false;
  row = FCellIndex[static_cast<size_t>(k)].Row;
  col = FCellIndex[static_cast<size_t>(k)].Col;
  return true;
}

std::string TQKTableItemInfo::SubDataLabel(int i) const {
  int r = 0, c = 0;
  // Example output for a cell 2 rows tall is "cell 0,1 span=2x1 borders=LTRB"; spans print rows
  // first.
  if (!CellPosition(i, r, c)) return "cell ?";
  const TQKTableCellData& cell = *FCellIndex[static_cast<size_t>(i)].Cell;
  std::string s = "cell " + std::to_string(r) + "," + std::to_string(c);
  if (cell.ColSpan() > 1 || cell.RowSpan() > 1)
    s += " span=" + std::to_string(cell.RowSpan()) + "x" + std::to_string(cell.ColSpan());
  if (cell.BestWidth != 0) s += " width=" + WidthText(cell.BestWidth);
  if (cell.BestHeight != 0) s += " height=" + std::to_string(cell.BestHeight);
  if (cell.Color != clNone) s += " color=" + ColorText(cell.Color);
  s += " borders=" + SidesText(cell.VisibleBorders);
  if (cell.BorderColor != clNone || cell.BorderLightColor != clNone)
    s += " bordercolors=" + ColorText(cell.BorderColor) + "/" + ColorText(cell.BorderLightColor);
  if (cell.VAlign != qkcVDefault) s += std::string(" valign=") + VAlignName(cell.VAlign);
  if (cell.Rotation != qkrotNone) s += " rotation=" + std::to_string(cell.Rotation);
  return s;
}

std::string TQKTableItemInfo::DumpDetails() const {
  std::string s = "rows=" + std::to_string(RowCount()) + " cols=" + std::to_string(ColCount());
  if (BestWidth != 0) s += " width=" + WidthText(BestWidth);
  if (HeadingRowCount != 0) s += " headingrows=" + std::to_string(HeadingRowCount);
  s += " border=" + std::to_string(BorderWidth) + "/" + std::to_string(BorderStyle) + "/" + SidesText(VisibleBorders);
  s += " cellborder=" + std::to_string(CellBorderWidth) + "/" + std::to_string(CellBorderStyle);
  s += " spacing=" + std::to_string(CellHSpacing) + "," + std::to_string(CellVSpacing) +
       " borderspacing=" + std::to_string(BorderHSpacing) + "," + std::to_string(BorderVSpacing);
  s += " padding=" + std::to_string(CellHPadding) + "," + std::to_string(CellVPadding);
  for (int i = 0; i < kQKTableColorCount; ++i) {
    auto p = static_cast<TQKTableColorProperty>(i);
    // Colours print by their index in the colour list, and only when they differ from
    // DefaultColor.
    if (GetColor(p) != DefaultColor(p)) s += " color" + std::to_string(i) + "=" + ColorText(GetColor(p));
  }
  if (Options.Has(qktoHideGridLines)) s += " hidegrid";
  if (Hidden) s += " hidden";
  std::string flags;
  for (int r = 0; r < RowCount(); ++r) {
    const TQKTableRow& row = FRows[r];
    std::string f;
    if (row.KeepTogether) f += "keep";
    if (row.PageBreakBefore) f += f.empty() ? "pagebreak" : "+pagebreak";
    // Rows whose VAlign is not qkcTop print its name, so a row left at qkcVDefault prints
    // "default".
    if (row.VAlign != qkcTop) f += std::string(f.empty() ? "" : "+") + VAlignName(row.VAlign);
    if (!f.empty()) flags += " " + std::to_string(r) + ":" + f;
  }
  // Flags join as, for example, "0:keep+pagebreak 2:middle", and substr drops the leading space.
  if (!flags.empty()) s += " rowflags=[" + flags.substr(1) + "]";
  return s;
}

bool TQKTableItemInfo::GetBoolValue(TQKItemBoolProperty prop) const {
  // A table always reports sub-documents; every other property goes to the full-line base.
  if (prop == qkbpHasSubQKData) return true;
  return TQKFullLineItemInfo::GetBoolValue(prop);
}

// The cells follow the table into `doc`, and their items join the lists there in order.
void TQKTableItemInfo::Inserted(TCustomQKData& doc, int index) {
  TQKFullLineItemInfo::Inserted(doc, index);
  // The table adopts doc as its holder, and doc's style sheet when it has none. Each item first
  // leaves its lists through Removing, then rejoins at its index through Inserted and
  // QKDoOnAddSpecialItem, so the cell order sets the order in the new lists.
  FHolder = &doc;
  if (!FStyle) FStyle = &doc.GetQKStyle();
  const int n = SubDataCount();
  for (int k = 0; k < n; ++k) {
    TCustomQKData* cell = GetSubData(k);
    cell->SetParentData(&doc);
    for (int i = 0; i < cell->GetItemCount(); ++i) {
      TCustomQKItemInfo& item = cell->GetItem(i);
      item.Removing(*cell, false);
      item.Inserted(*cell, i);
      QKDoOnAddSpecialItem(*cell, i);
      // A note numbered anew shows its new number in its own document too.
      if (item.GetBoolValue(qkbpIsNote))
        for (int k2 = 0; k2 < item.SubDataCount(); ++k2)
          if (TCustomQKData* noteDoc = item.GetSubData(k2))
            for (int j = 0; j < noteDoc->GetItemCount(); ++j)
              if (auto* ref = dynamic_cast<TQKNoteReferenceItemInfo*>(&noteDoc->GetItem(j))) ref->UpdateFromNote();
    }
  }
}

void TQKTableItemInfo::Removing(TCustomQKData& doc, bool clearing) {
  const int n = SubDataCount();
  for (int k = 0; k < n; ++k) {
    TCustomQKData* cell = GetSubData(k);
    // The cells' items leave first, then the table itself, the reverse of the order in Inserted.
    for (int i = 0; i < cell->GetItemCount(); ++i) cell->GetItem(i).Removing(*cell, clearing);
  }
  TQKFullLineItemInfo::Removing(doc, clearing);
}

void TQKTableItemInfo::ConvertToDifferentUnits(const TQKStyleLengths& sheet, TQKStyleUnits newUnits) {
  auto conv = [&](TQKStyleLength& v) { v = sheet.GetAsDifferentUnits(v, newUnits); };
  // A BestWidth of zero or below is not converted, since negative widths are percentages.
  // BestHeight is converted whatever its value.
  if (BestWidth > 0) conv(BestWidth);
  for (TQKStyleLength* v : {&BorderWidth, &BorderVSpacing, &BorderHSpacing, &CellHPadding, &CellVPadding,
                            &CellBorderWidth, &CellVSpacing, &CellHSpacing, &VRuleWidth, &HRuleWidth})
    conv(*v);
  const int n = SubDataCount();
  for (int k = 0; k < n; ++k) {
    // Every sub-document comes from the cell list, so each one is a TQKTableCellData.
    auto* cell = static_cast<TQKTableCellData*>(GetSubData(k));
    if (cell->BestWidth > 0) conv(cell->BestWidth);
    conv(cell->BestHeight);
  }
}

// ---------------------------------------------------------------------------------------
// Flattening

namespace {

std::unique_ptr<TCustomQKItemInfo> EmptyText(const TQKStyle& style, int32_t paraNo) {
  auto item = std::make_unique<TQKTextItemInfo>(0);
  item->ParaNo = paraNo;
  // An empty text item in text style 0, marked Unicode when that style is.
  if (style.TextStyles.GetItem(0).Unicode) item->ItemOptions.Include(qkioUnicode);
  return item;
}

void AppendFlattened(const TQKStyle& style, std::vector<std::unique_ptr<TCustomQKItemInfo>>& items,
                     std::vector<std::unique_ptr<TCustomQKItemInfo>>& out) {
  // Items are moved into out. Nested tables in cells are flattened through the recursive call, and
  // the documents of other items through QKFlattenTablesToParagraphs.
  for (std::unique_ptr<TCustomQKItemInfo>& item : items) {
    auto* table = dynamic_cast<TQKTableItemInfo*>(item.get());
    if (!table) {
      // Notes and text boxes hold documents of their own.
      for (int k = 0; k < item->SubDataCount(); ++k)
        if (TCustomQKData* sub = item->GetSubData(k)) QKFlattenTablesToParagraphs(*sub);
      out.push_back(std::move(item));
      continue;
    }
    const size_t first = out.size();
    const int n = table->SubDataCount();
    for (int k = 0; k < n; ++k) {
      auto* cell = static_cast<TQKTableCellData*>(table->GetSubData(k));
      // A hidden table shows only what its cells really hold.
      const bool skip = table->Hidden && !cell->HasData(false);
      // Items are extracted even from skipped cells, so they are freed with cellItems and the cell
      // ends up empty.
      std::vector<std::unique_ptr<TCustomQKItemInfo>> cellItems = cell->ExtractAllItems();
      if (skip) continue;
      const size_t cellFirst = out.size();
      AppendFlattened(style, cellItems, out);
      // The first item taken from each cell loses qkioSameAsPrev and qkioBR.
      if (out.size() > cellFirst) out[cellFirst]->ItemOptions.Exclude(qkioSameAsPrev).Exclude(qkioBR);
    }
    if (out.size() == first) {
      // A table that yields nothing disappears unless it carries a checkpoint or a page break.
      // Those then need an empty text item in the table's paragraph style.
      if (!table->GetCheckpoint() && !table->PageBreakBefore()) continue;
      out.push_back(EmptyText(style, table->ParaNo));
    }
    if (table->GetCheckpoint()) {
      // The first item holds one checkpoint. When it already has its own, an empty item is
      // inserted before it to take the table's.
      if (out[first]->GetCheckpoint()) {
        int32_t paraNo = out[first]->ParaNo;
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(first), EmptyText(style, paraNo));
      }
      out[first]->SetCheckpoint(table->TakeCheckpoint());
    }
    if (table->PageBreakBefore()) out[first]->ItemOptions.Include(qkioPageBreakBefore);
  }
}

}  // namespace

void QKFlattenTablesToParagraphs(TCustomQKData& doc) {
  // The first pass flattens the documents of non-table items and looks for tables; only when it
  // finds one is the document rebuilt. During that rebuild AppendFlattened visits those documents
  // again, finds no table and returns early.
  bool any = false;
  for (int i = 0; i < doc.GetItemCount(); ++i) {
    TCustomQKItemInfo& item = doc.GetItem(i);
    if (dynamic_cast<TQKTableItemInfo*>(&item)) {
      any = true;
      continue;
    }
    for (int k = 0; k < item.SubDataCount(); ++k)
      if (TCustomQKData* sub = item.GetSubData(k)) QKFlattenTablesToParagraphs(*sub);
  }
  if (!any) return;
  std::vector<std::unique_ptr<TCustomQKItemInfo>> items = doc.ExtractAllItems();
  std::vector<std::unique_ptr<TCustomQKItemInfo>> out;
  out.reserve(items.size());
  AppendFlattened(doc.GetQKStyle(), items, out);
  // The table items, which were never moved into out, are freed together with items.
  doc.InsertExtractedItems(0, std::move(out));
}
