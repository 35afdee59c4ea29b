// Table layout: column widths, row heights and the box of every cell.
//
// The layout works in device pixels of the format canvas. It reads the table's
// lengths (paddings, spacings, borders, best widths and heights) and asks the cells
// for what only a formatted document knows: the narrowest width its content can take
// and its height once formatted at a width. The print layer answers with printable
// cell documents; tests answer with plain numbers.
//
// Names used below (device pixels): n columns, m rows, h / v the cell padding, s / t the
// cell spacing, c the cell border width, b the outer border width, bh / bv the space
// between the outer border and the cells.
#pragma once

#include <cstdint>
#include <vector>

#include "suite/model/QKTable.h"

class TQKStyle;

// The lengths of a table converted to device pixels.
struct TQKTableMetrics {
  int32_t H = 0, V = 0;    // cell padding
  int32_t S = 0, T = 0;    // cell spacing (negative: borders overlap)
  int32_t CX = 0, CY = 0;  // cell border width
  int32_t BX = 0, BY = 0;  // outer border width
  int32_t BH = 0, BV = 0;  // room between the outer border and the cells
};
TQKTableMetrics QKGetTableMetrics(const TQKTableItemInfo& table, const TQKStyle& style, const TQKScreenAndDevice& sad);

// The result of one layout.
struct TQKTableItemFormattingInfo {
  std::vector<int32_t> ColWidths;   // content width of each column (padding excluded)
  std::vector<int32_t> ColStarts;   // left edge of each column's cell boxes, from the table's left
  std::vector<int32_t> RowHeights;  // content height of each row (padding excluded)
  std::vector<int32_t> RowStarts;   // top edge of each row's cell boxes, from the table's top
  int32_t FWidth = 0, FHeight = 0;  // the whole table with its outer border
};

// What the layout asks of the cells.
class IQKTableCellFormatter {
 public:
  virtual ~IQKTableCellFormatter() = default;
  // The narrowest width the content of the cell at (row, col) can take.
  virtual int32_t CellMinWidth(int row, int col) = 0;
  // Formats that cell's content at `width` and answers its height.
  virtual int32_t FormatCell(int row, int col, int32_t width) = 0;
};

// Lays out `table` for an available width: fills `fmt` and every cell's Left, Top,
// Width and Height (its box, padding included). Work is linear in the number of slots
// (each cell is measured and formatted once); every division is guarded, so empty
// tables, zero-width columns and percentages summing to nothing give a layout too.
void QKLayoutTable(TQKTableItemInfo& table, const TQKStyle& style, const TQKScreenAndDevice& sad,
                   int32_t availableWidth, IQKTableCellFormatter& cells, TQKTableItemFormattingInfo& fmt);

// The offset of a cell's content below the top of its content box for its real vertical
// alignment: box height and content height exclude the padding; never negative.
int32_t QKCellContentOffset(TQKCellVAlign align, int32_t boxContentHeight, int32_t contentHeight);
