// The table stream: a table's properties, its grid and every cell's look and document
// in the component-streaming format, stored as the last data line of a table record.
//
//   "TPF0", class "TQKTableSW", an empty name, then properties:
//   T.<table property> ...      the table's properties that differ from a new table's
//   C   rows, columns, then a list with one entry per cell in row-major order:
//       column span, row span, the cell's properties (c.<property>, c.Data = the
//       cell's document as a QKF file) ended by a zero byte; then the list's end
//   RowVAlign, RowPageBreakBefore, RowKeepTogether   lists of one value per row,
//       present only when some row differs from the default
//   a zero byte (end of properties) and a zero byte (no children)
#pragma once

#include <functional>
#include <string>
#include <string_view>

class TCustomQKData;
class TQKTableItemInfo;

using TQKFSaveDocument = std::function<std::string(const TCustomQKData&)>;
// Reads a cell's document; false with `error` to stop the load.
using TQKFLoadDocument = std::function<bool(TCustomQKData&, std::string_view, std::string&)>;

std::string QKFWriteTableStream(const TQKTableItemInfo& table, const TQKFSaveDocument& saveCell);
// Rebuilds the table from a stream; false with `error` for a damaged stream ("Wrong
// end of cells list" for a cell list that ends early or late).
bool QKFReadTableStream(TQKTableItemInfo& table, std::string_view data, const TQKFLoadDocument& loadCell,
                        std::string& error);
