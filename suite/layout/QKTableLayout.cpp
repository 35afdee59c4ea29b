/*
 * Lays out a table in device pixels: one TMainCell is collected for each non-null slot (spans
 * clamped into the grid, content minimum, pixel best width or percentage), and TColumnSolver turns
 * these into column widths. Run works in stages that share FW (widths), FMark (why a column was
 * widened) and FFree (room left, negative when over-committed): merged minimums, percentages,
 * fixed widths and merged best widths, each followed by Shrink, then the leftover is shared.
 * QKLayoutTable then places columns, formats every cell at its width to get row heights, stretches
 * rows under row-spanning cells, places rows and writes each cell's box.
 */
#include "suite/layout/QKTableLayout.h"

#include <algorithm>
#include <climits>

#include "suite/model/QKStyle.h"

namespace {

// A row whose cells all have no height still shows.
constexpr int32_t kEmptyRowHeight = 10;
// Shrinking gives up after this many rounds (each round takes a share of every column
// that can still give; rounding can leave a pixel or two).
constexpr int kMaxShrinkRounds = 30;
// Sizes stay far from the 32-bit limits so that sums of a few of them never wrap.
constexpr int64_t kMaxSize = INT32_MAX / 4;

// Saturates to ±kMaxSize (INT32_MAX / 4 = 536870911), so any huge intermediate result becomes that
// bound instead of wrapping.
int32_t Clamp(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -kMaxSize, kMaxSize)); }

// a * b / c rounded to nearest, 0 for a zero divisor.
int64_t Share(int64_t a, int64_t b, int64_t c) {
  if (c == 0) return 0;
  // The product is taken in 128 bits so a * b cannot overflow before the division. Half the
  // divisor is added away from zero, so halves round outward: Share(7, 1, 2) = 8 / 2 = 4 and
  // Share(-7, 1, 2) = -8 / 2 = -4.
  const __int128 p = static_cast<__int128>(a) * b;
  const __int128 half = (c > 0 ? c : -c) / 2;
  const __int128 q = (p >= 0 ? p + half : p - half) / c;
  return static_cast<int64_t>(std::clamp<__int128>(q, -kMaxSize, kMaxSize));
}

// The order matters: SpreadProportionally compares marks with <= and raises a level until some
// column qualifies, so lower marks are widened first. ShareRemainder reads the marks to decide
// which columns take the leftover.
enum TColMark : int32_t { cmFree, cmFixedByMerged, cmFixed, cmPctByMerged, cmPct };

// Describes the slot where a cell begins. RowSpan and ColSpan are already clamped, so Col +
// ColSpan never exceeds the column count.
struct TMainCell {
  int Row = 0, Col = 0, RowSpan = 1, ColSpan = 1;
  TQKTableCellData* Cell = nullptr;
  int32_t MinWidth = 0;
  int32_t BestPx = 0;   // a positive best width in pixels
  int32_t Percent = 0;  // a best width in percent (0: none)
};

class TColumnSolver {
 public:
  // The table, metrics and cell list are held by reference and must outlive Run. Only
  // single-column cells feed the per-column maxima. Any column holding a percentage cell drops its
  // fixed width. FOverhead covers both outer borders and border spacings, n - 1 cell spacings and
  // two cell borders per column; for example, BX 1, BH 2, S 3, CX 1 and n 3 give 2 + 4 + 6 + 6 =
  // 18.
  TColumnSolver(const TQKTableItemInfo& table, const TQKTableMetrics& m, const std::vector<TMainCell>& cells, int n,
                int32_t tableBestPx)
      : FTable(table), FM(m), FCells(cells), FN(n), FTableBestPx(tableBestPx) {
    FMin.assign(static_cast<size_t>(n), 0);
    FFixed.assign(static_cast<size_t>(n), 0);
    FPct.assign(static_cast<size_t>(n), 0);
    FMark.assign(static_cast<size_t>(n), cmFree);
    std::vector<bool> pctSingle(static_cast<size_t>(n), false);
    const bool ignoreContent = table.Options.Has(qktoIgnoreContentWidth);
    for (const TMainCell& c : cells) {
      if (c.ColSpan != 1) continue;
      const size_t k = static_cast<size_t>(c.Col);
      if (!ignoreContent) FMin[k] = std::max<int64_t>(FMin[k], c.MinWidth);
      FFixed[k] = std::max<int64_t>(FFixed[k], c.BestPx);
      if (c.Percent > 0) {
        pctSingle[k] = true;
        FPct[k] = std::max(FPct[k], c.Percent);
      }
    }
    for (size_t k = 0; k < FFixed.size(); ++k)
      if (pctSingle[k]) FFixed[k] = 0;
    FOverhead = 2 * int64_t{m.BX} + 2 * int64_t{m.BH} + int64_t{m.S} * (n - 1) + 2 * int64_t{m.CX} * n;
  }

  // The narrowest the table can be, with or without the best widths of its cells.
  int64_t MinTableWidth(bool withBest) const {
    // Starts from the content minimums. When the table has no best width of its own and withBest
    // is set, each column is also raised to its fixed width. Merged cells spread what they need
    // equally over their columns. Padding (2H per column) and the overhead are added, and a pixel
    // table best width is a floor when withBest is set.
    std::vector<int64_t> mins(FMin.begin(), FMin.end());
    const bool cellBest = withBest && FTable.BestWidth == 0;
    if (cellBest)
      for (size_t k = 0; k < mins.size(); ++k) mins[k] = std::max<int64_t>(mins[k], FFixed[k]);
    const bool ignoreContent = FTable.Options.Has(qktoIgnoreContentWidth);
    for (const TMainCell& c : FCells) {
      if (c.ColSpan <= 1) continue;
      int64_t need = ignoreContent ? 0 : c.MinWidth;
      if (cellBest) need = std::max<int64_t>(need, c.BestPx);
      SpreadEqually(mins, c.Col, c.ColSpan, need);
    }
    int64_t sum = FOverhead + 2 * int64_t{FM.H} * FN;
    for (int64_t w : mins) sum += w;
    if (withBest && FTable.BestWidth > 0) sum = std::max<int64_t>(sum, FTableBestPx);
    return std::min(sum, kMaxSize);
  }

  // Solves the widths for the available width; answers the table width.
  int32_t Run(int32_t available, std::vector<int32_t>& widths) {
    // Picks the target width. A positive BestWidth is pixels. A negative one is a percentage of
    // the available width capped at 100, so -50 with 800 available gives 400. Otherwise the target
    // is the available width, but at least the minimum with best widths. In fixed mode w stays 0
    // until the columns are summed.
    const bool fixedMode = FTable.BestWidth == 0 && FixedModeApplies();
    int64_t w = 0;
    if (FTable.BestWidth > 0)
      w = FTableBestPx;
    else if (FTable.BestWidth < 0)
      w = Share(available, std::min(-int64_t{FTable.BestWidth}, int64_t{100}), 100);
    else if (!fixedMode)
      w = std::max<int64_t>(available, MinTableWidth(true));
    FW.assign(FMin.begin(), FMin.end());
    // Merged cells' minimums raise their columns first: nothing may go below them.
    if (!FTable.Options.Has(qktoIgnoreContentWidth))
      for (const TMainCell& c : FCells)
        if (c.ColSpan > 1) SpreadEqually(FW, c.Col, c.ColSpan, c.MinWidth);
    // FLower holds the widths after content and merged minimums; Shrink never takes a column below
    // it.
    FLower = FW;
    FFixedMode = fixedMode;
    if (!fixedMode) {
      // The width never drops below the pure minimum. FCellSpace is what the cells may use, and
      // FFree is that minus padding and the current widths; FFree goes negative when the stages
      // ask for more than there is.
      w = std::max(w, MinTableWidth(false));
      FCellSpace = w - FOverhead;
      FFree = FCellSpace - 2 * int64_t{FM.H} * FN - Sum(FW);
      ApplyPercentages();
      Shrink();
    }
    ApplyFixedWidths();
    Shrink();
    ApplyMergedBestWidths();
    Shrink();
    // In fixed mode the table is exactly as wide as its columns. Otherwise any room still left
    // goes to the columns chosen by ShareRemainder.
    if (fixedMode)
      w = FOverhead + 2 * int64_t{FM.H} * FN + Sum(FW);
    else
      ShareRemainder();
    widths.resize(FW.size());
    // Negative widths are reported as 0.
    for (size_t k = 0; k < FW.size(); ++k) widths[k] = Clamp(std::max<int64_t>(FW[k], 0));
    return Clamp(w);
  }

 private:
  static int64_t Sum(const std::vector<int64_t>& v) {
    int64_t s = 0;
    for (int64_t x : v) s += x;
    return s;
  }
  // Inner is what each column after the first adds to a merged cell's room: its padding on both
  // sides, one spacing and two cell borders.
  int64_t Inner() const { return 2 * int64_t{FM.H} + FM.S + 2 * int64_t{FM.CX}; }

  // Every column has a cell beginning in it and is the last column of a cell with a
  // fixed width, and no cell has a percentage: the table is as wide as its cells ask.
  bool FixedModeApplies() const {
    std::vector<bool> starts(static_cast<size_t>(FN), false), fixedEnd(static_cast<size_t>(FN), false);
    for (const TMainCell& c : FCells) {
      if (c.Percent > 0) return false;
      starts[static_cast<size_t>(c.Col)] = true;
      if (c.BestPx > 0) fixedEnd[static_cast<size_t>(c.Col + c.ColSpan - 1)] = true;
    }
    for (int k = 0; k < FN; ++k)
      if (!starts[static_cast<size_t>(k)] || !fixedEnd[static_cast<size_t>(k)]) return false;
    return FN > 0;
  }

  // Raises the columns col ... col + span - 1 of `v` so that they offer `need`: the
  // shortfall is shared equally, the first columns taking the remainder.
  void SpreadEqually(std::vector<int64_t>& v, int col, int span, int64_t need) const {
    // offer is the spanned widths plus Inner for each of the span - 1 inner boundaries, less 2H.
    // Each column takes gap divided by the number of columns left, so a gap of 10 over 3 columns
    // adds 3, 3 and then 4.
    int64_t offer = Inner() * (span - 1) - 2 * int64_t{FM.H};
    for (int k = col; k < col + span; ++k) offer += v[static_cast<size_t>(k)];
    int64_t gap = std::min(need - offer, kMaxSize);
    for (int k = col; gap > 0 && k < col + span; ++k) {
      const int64_t part = gap / (col + span - k);
      v[static_cast<size_t>(k)] += part;
      gap -= part;
    }
  }

  // Widens col ... col + span - 1 to offer `need`, in proportion to their widths; only
  // columns marked no higher than the lowest mark present among them take part.
  void SpreadProportionally(int col, int span, int64_t need, TColMark highest) {
    // Unlike SpreadEqually, this writes FW and charges the whole gap to FFree up front.
    int64_t offer = Inner() * (span - 1) - 2 * int64_t{FM.H};
    for (int k = col; k < col + span; ++k) offer += FW[static_cast<size_t>(k)];
    int64_t gap = std::min(need - offer, kMaxSize);
    if (gap <= 0) return;
    TColMark level = cmFree;
    auto eligible = [&](int k) { return FMark[static_cast<size_t>(k)] <= level; };
    // The eligible level climbs from cmFree until some spanned column qualifies or `highest` is
    // reached. If none qualifies even then, weights stay 0 and nothing changes.
    for (;;) {
      bool any = false;
      for (int k = col; k < col + span; ++k) any = any || eligible(k);
      if (any || level >= highest) break;
      level = static_cast<TColMark>(level + 1);
    }
    int64_t weights = 0;
    for (int k = col; k < col + span; ++k)
      if (eligible(k)) weights += std::max<int64_t>(FW[static_cast<size_t>(k)] + 2 * int64_t{FM.H}, 1);
    if (weights == 0) return;
    if (!FFixedMode) FFree -= gap;
    // Each eligible column takes its weight (width plus 2H, at least 1) as a share of what is
    // left, and its weight then leaves the pool, so the last eligible column takes the whole
    // remainder. For example, a gap of 30 with weights 10 and 20 gives 10, then Share(20, 20, 20)
    // = 20.
    for (int k = col; k < col + span && gap > 0; ++k) {
      if (!eligible(k)) continue;
      const int64_t weight = std::max<int64_t>(FW[static_cast<size_t>(k)] + 2 * int64_t{FM.H}, 1);
      const int64_t part = std::min(gap, Share(gap, weight, weights));
      FW[static_cast<size_t>(k)] += part;
      gap -= part;
      weights -= weight;
    }
  }

  // Single percentage columns are marked cmPct even when already wide enough. For example,
  // FCellSpace 1000 and H 5 give a total of 990, and 25% gives Share(990, 25, 100) = 248.
  void ApplyPercentages() {
    const int64_t total = FCellSpace - 2 * int64_t{FM.H};
    for (int k = 0; k < FN; ++k) {
      const size_t i = static_cast<size_t>(k);
      if (FPct[i] <= 0) continue;
      const int64_t p = std::max<int64_t>(0, Share(total, std::min(FPct[i], 100), 100));
      FMark[i] = cmPct;
      if (FW[i] < p) {
        FFree -= p - FW[i];
        FW[i] = p;
      }
    }
    // Merged percentage cells are skipped when they span every column. The others spread their
    // share of FCellSpace (less 2H) over columns marked up to cmPct, and free columns in the span
    // become cmPctByMerged.
    for (const TMainCell& c : FCells) {
      if (c.ColSpan <= 1 || c.Percent <= 0 || c.ColSpan >= FN) continue;
      SpreadProportionally(c.Col, c.ColSpan, Share(FCellSpace, std::min(c.Percent, 100), 100) - 2 * FM.H, cmPct);
      for (int k = c.Col; k < c.Col + c.ColSpan; ++k)
        if (FMark[static_cast<size_t>(k)] == cmFree) FMark[static_cast<size_t>(k)] = cmPctByMerged;
    }
  }

  // Without fixed mode and with no room left, the function returns before marking anything, so
  // such columns stay cmFree. Otherwise each free column with a fixed width is marked cmFixed even
  // if it is already wide enough. In fixed mode it is raised outright; otherwise the rise is
  // capped by FFree.
  void ApplyFixedWidths() {
    if (!FFixedMode && FFree <= 0) return;
    for (int k = 0; k < FN; ++k) {
      const size_t i = static_cast<size_t>(k);
      if (FMark[i] != cmFree || FFixed[i] <= 0) continue;
      FMark[i] = cmFixed;
      if (FW[i] >= FFixed[i]) continue;
      if (FFixedMode) {
        FW[i] = FFixed[i];
      } else {
        const int64_t add = std::min<int64_t>(FFixed[i] - FW[i], FFree);
        if (add <= 0) continue;
        FW[i] += add;
        FFree -= add;
      }
    }
  }

  // With highest set to cmFixed, percentage-marked columns are never widened here. Free columns in
  // the span become cmFixedByMerged afterwards.
  void ApplyMergedBestWidths() {
    if (!FFixedMode && FFree <= 0) return;
    for (const TMainCell& c : FCells) {
      if (c.ColSpan <= 1 || c.BestPx <= 0) continue;
      SpreadProportionally(c.Col, c.ColSpan, c.BestPx, cmFixed);
      for (int k = c.Col; k < c.Col + c.ColSpan; ++k)
        if (FMark[static_cast<size_t>(k)] == cmFree) FMark[static_cast<size_t>(k)] = cmFixedByMerged;
    }
  }

  // While the columns ask for more than the table has, those above their minimum give
  // in proportion to their widths, never below the minimum.
  void Shrink() {
    // Fixed mode has no FFree budget, so there is nothing to take back.
    if (FFixedMode) return;
    // In each round, every column above its floor gives its width's share of the deficit, at least
    // 1, capped by its excess and by what is still owed. For example, a deficit of 30 over widths
    // 100 and 200 takes 10 and 20. The loop stops when the deficit is gone, no column can give, a
    // round gains nothing, or after kMaxShrinkRounds rounds.
    for (int round = 0; FFree < 0 && round < kMaxShrinkRounds; ++round) {
      int64_t total = 0;
      for (size_t k = 0; k < FW.size(); ++k)
        if (FW[k] > FLower[k]) total += FW[k];
      if (total <= 0) return;
      const int64_t before = FFree;
      const int64_t want = -FFree;
      for (size_t k = 0; k < FW.size() && FFree < 0; ++k) {
        if (FW[k] <= FLower[k]) continue;
        const int64_t give = std::min({std::max<int64_t>(Share(FW[k], want, total), 1), FW[k] - FLower[k], -FFree});
        FW[k] -= give;
        FFree += give;
      }
      if (FFree == before) return;
    }
  }

  // Free columns split the room equally, with the later ones taking the remainder: 10 over 3 gives
  // 3, 3 and 4.
  void ShareRemainder() {
    if (FFree <= 0) return;
    int freeCount = 0;
    bool anyFixed = false;
    for (TColMark mark : FMark) {
      if (mark == cmFree) ++freeCount;
      if (mark == cmFixed || mark == cmFixedByMerged) anyFixed = true;
    }
    if (freeCount > 0) {
      for (size_t k = 0; k < FW.size() && freeCount > 0; ++k) {
        if (FMark[k] != cmFree) continue;
        const int64_t part = FFree / freeCount--;
        FW[k] += part;
        FFree -= part;
      }
      return;
    }
    // Every column is marked: percentage columns take the rest when no column is fixed,
    // otherwise the columns without a percentage do.
    std::vector<int64_t> weight(FW.size(), 0);
    int64_t weights = 0;
    for (size_t k = 0; k < FW.size(); ++k) {
      const bool pct = FMark[k] == cmPct || FMark[k] == cmPctByMerged;
      if (anyFixed ? pct : !pct) continue;
      weight[k] = std::max<int64_t>(anyFixed ? FFixed[k] : FPct[k], 1);
      weights += weight[k];
    }
    for (size_t k = 0; k < FW.size() && FFree > 0 && weights > 0; ++k) {
      if (weight[k] == 0) continue;
      const int64_t part = std::min(FFree, Share(FFree, weight[k], weights));
      FW[k] += part;
      FFree -= part;
      weights -= weight[k];
    }
  }

  const TQKTableItemInfo& FTable;
  const TQKTableMetrics& FM;
  const std::vector<TMainCell>& FCells;
  const int FN;
  const int32_t FTableBestPx;
  std::vector<int64_t> FMin, FFixed;
  std::vector<int32_t> FPct;
  std::vector<TColMark> FMark;
  std::vector<int64_t> FW, FLower;
  int64_t FOverhead = 0, FCellSpace = 0, FFree = 0;
  bool FFixedMode = false;
};

// Visits every slot in row-major order and skips null ones. Spans are clamped into the grid, so a
// RowSpan of 5 at row 3 of 4 becomes 1. A negative BestWidth is read as a percentage capped at
// 100.
std::vector<TMainCell> CollectCells(TQKTableItemInfo& table, const TQKStyle& style, const TQKScreenAndDevice& sad,
                                    IQKTableCellFormatter& cells) {
  std::vector<TMainCell> out;
  const int rows = table.RowCount(), cols = table.ColCount();
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      TQKTableCellData* cell = table.Cells(r, c);
      if (!cell) continue;
      TMainCell m;
      m.Row = r;
      m.Col = c;
      m.Cell = cell;
      m.RowSpan = std::clamp(cell->RowSpan(), 1, rows - r);
      m.ColSpan = std::clamp(cell->ColSpan(), 1, cols - c);
      m.MinWidth = std::max(cells.CellMinWidth(r, c), 0);
      if (cell->BestWidth > 0) m.BestPx = std::max(style.GetAsDevicePixelsX(cell->BestWidth, &sad), 0);
      if (cell->BestWidth < 0) m.Percent = static_cast<int32_t>(std::min<int64_t>(-int64_t{cell->BestWidth}, 100));
      out.push_back(m);
    }
  }
  return out;
}

// The per-column spacing S + 2H + 2CX is handed out whole to every column, with any remainder
// going to the later ones. Each start is the previous start plus that share plus the previous
// column's width; the first start sits inside the outer border, the border spacing and one cell
// border.
void PlaceColumns(const TQKTableMetrics& m, TQKTableItemFormattingInfo& fmt) {
  const int n = static_cast<int>(fmt.ColWidths.size());
  fmt.ColStarts.resize(static_cast<size_t>(n));
  int64_t spacing = int64_t{n} * (int64_t{m.S} + 2 * int64_t{m.H} + 2 * int64_t{m.CX});
  int64_t x = int64_t{m.BX} + m.BH + m.CX;
  for (int k = 0; k < n; ++k) {
    fmt.ColStarts[static_cast<size_t>(k)] = Clamp(x);
    const int64_t part = spacing / (n - k);
    spacing -= part;
    x += part + fmt.ColWidths[static_cast<size_t>(k)];
  }
}

// Mirrors PlaceColumns vertically, using T, V and CY. The first row starts after one cell border,
// the outer border and the border spacing.
void PlaceRows(const TQKTableMetrics& m, TQKTableItemFormattingInfo& fmt) {
  const int rows = static_cast<int>(fmt.RowHeights.size());
  fmt.RowStarts.resize(static_cast<size_t>(rows));
  int64_t spacing = int64_t{rows} * (int64_t{m.T} + 2 * int64_t{m.V} + 2 * int64_t{m.CY});
  int64_t y = int64_t{m.CY} + m.BY + m.BV;
  for (int r = 0; r < rows; ++r) {
    fmt.RowStarts[static_cast<size_t>(r)] = Clamp(y);
    const int64_t part = spacing / (rows - r);
    spacing -= part;
    y += part + fmt.RowHeights[static_cast<size_t>(r)];
  }
}

// A cell spanning rows that is taller than its rows makes them taller, in proportion
// to their heights.
void FitRowSpan(const TQKTableMetrics& m, const TMainCell& c, int64_t need, TQKTableItemFormattingInfo& fmt) {
  // offer is the spanned heights plus 2V, 2CY and T per row, less one T and 2CY, which is the
  // height the rows give a spanning cell including its padding. The shortfall goes to the rows in
  // proportion to their heights (each at least 1), and the last row absorbs any remainder.
  int64_t offer = -int64_t{m.T} - 2 * int64_t{m.CY};
  int64_t weights = 0;
  for (int r = c.Row; r < c.Row + c.RowSpan; ++r) {
    offer += fmt.RowHeights[static_cast<size_t>(r)] + 2 * int64_t{m.V} + 2 * int64_t{m.CY} + m.T;
    weights += std::max<int64_t>(fmt.RowHeights[static_cast<size_t>(r)], 1);
  }
  int64_t gap = std::min(need - offer, kMaxSize);
  for (int r = c.Row; r < c.Row + c.RowSpan && gap > 0 && weights > 0; ++r) {
    const int64_t weight = std::max<int64_t>(fmt.RowHeights[static_cast<size_t>(r)], 1);
    const int64_t part = std::min(gap, Share(gap, weight, weights));
    fmt.RowHeights[static_cast<size_t>(r)] = Clamp(fmt.RowHeights[static_cast<size_t>(r)] + part);
    gap -= part;
    weights -= weight;
  }
}

}  // namespace

// Paddings and borders are floored at 0; the cell spacings S and T keep their sign.
TQKTableMetrics QKGetTableMetrics(const TQKTableItemInfo& table, const TQKStyle& style, const TQKScreenAndDevice& sad) {
  auto dx = [&](TQKStyleLength v) { return Clamp(style.GetAsDevicePixelsX(v, &sad)); };
  auto dy = [&](TQKStyleLength v) { return Clamp(style.GetAsDevicePixelsY(v, &sad)); };
  TQKTableMetrics m;
  m.H = std::max(dx(table.CellHPadding), 0);
  m.V = std::max(dy(table.CellVPadding), 0);
  m.S = dx(table.CellHSpacing);
  m.T = dy(table.CellVSpacing);
  m.CX = std::max(dx(table.CellBorderWidth), 0);
  m.CY = std::max(dy(table.CellBorderWidth), 0);
  m.BX = std::max(dx(table.BorderWidth), 0);
  m.BY = std::max(dy(table.BorderWidth), 0);
  m.BH = std::max(dx(table.BorderHSpacing), 0);
  m.BV = std::max(dy(table.BorderVSpacing), 0);
  return m;
}

void QKLayoutTable(TQKTableItemInfo& table, const TQKStyle& style, const TQKScreenAndDevice& sad,
                   int32_t availableWidth, IQKTableCellFormatter& cells, TQKTableItemFormattingInfo& fmt) {
  const TQKTableMetrics m = QKGetTableMetrics(table, style, sad);
  fmt = {};
  const int rows = table.RowCount(), cols = table.ColCount();
  // A table with no rows or columns is just its border frame, with a height of at least 1.
  if (rows == 0 || cols == 0) {
    fmt.FWidth = Clamp(2 * int64_t{m.BX} + 2 * int64_t{m.BH});
    fmt.FHeight = Clamp(std::max<int64_t>(2 * int64_t{m.BV} + 2 * int64_t{m.BY}, 1));
    return;
  }
  const std::vector<TMainCell> main = CollectCells(table, style, sad, cells);
  const int32_t tableBest = table.BestWidth > 0 ? std::max(style.GetAsDevicePixelsX(table.BestWidth, &sad), 0) : 0;
  TColumnSolver solver(table, m, main, cols, tableBest);
  // A negative available width is treated as 0.
  fmt.FWidth = solver.Run(std::max(availableWidth, 0), fmt.ColWidths);
  PlaceColumns(m, fmt);
  const int64_t spacing = int64_t{cols} * (int64_t{m.S} + 2 * int64_t{m.H} + 2 * int64_t{m.CX});

  // Every cell is formatted at its width; single-row cells decide their row's height.
  fmt.RowHeights.assign(static_cast<size_t>(rows), 0);
  std::vector<int64_t> needs(main.size(), 0);
  const bool ignoreHeight = table.Options.Has(qktoIgnoreContentHeight);
  for (size_t i = 0; i < main.size(); ++i) {
    const TMainCell& c = main[i];
    // The box width is the padding plus the spanned widths plus (span - 1) per-column spacings.
    // Share gives exactly (span - 1) * (S + 2H + 2CX) here, because spacing is a multiple of cols.
    // Content is formatted at that width less the padding.
    int64_t width = 2 * int64_t{m.H} + Share(spacing, c.ColSpan - 1, cols);
    for (int k = c.Col; k < c.Col + c.ColSpan; ++k) width += fmt.ColWidths[static_cast<size_t>(k)];
    c.Cell->Left = fmt.ColStarts[static_cast<size_t>(c.Col)];
    c.Cell->Width = Clamp(std::max<int64_t>(width, 0));
    const int32_t content = cells.FormatCell(c.Row, c.Col, Clamp(std::max<int64_t>(width - 2 * int64_t{m.H}, 0)));
    const int32_t best = std::max(style.GetAsDevicePixelsY(c.Cell->BestHeight, &sad), 0);
    // When content height is ignored and the cell has a best height, the best height alone is
    // used. Otherwise the larger of the best height and the formatted height is used.
    needs[i] = (ignoreHeight && best > 0) ? best : std::max(best, std::max(content, 0));
    if (c.RowSpan == 1) {
      int32_t& h = fmt.RowHeights[static_cast<size_t>(c.Row)];
      h = std::max(h, Clamp(needs[i]));
    }
  }
  // Rows that got no height from a single-row cell take kEmptyRowHeight.
  for (int32_t& h : fmt.RowHeights)
    if (h <= 0) h = kEmptyRowHeight;
  // Spanning cells run only after every single-row height is known, and in row-major order, so a
  // later span sees rows an earlier span has already stretched. Their need includes the padding
  // because FitRowSpan's offer does.
  for (size_t i = 0; i < main.size(); ++i)
    if (main[i].RowSpan > 1) FitRowSpan(m, main[i], needs[i] + 2 * int64_t{m.V}, fmt);
  // The total height is every row's padding and two cell borders, both outer borders and border
  // spacings, the rows - 1 spacings and the row heights, with a minimum of 1.
  int64_t height = 2 * int64_t{rows} * m.V + 2 * int64_t{m.BY} + 2 * int64_t{m.BV} + int64_t{rows - 1} * m.T +
                   2 * int64_t{rows} * m.CY;
  for (int32_t h : fmt.RowHeights) height += h;
  fmt.FHeight = Clamp(std::max<int64_t>(height, 1));
  PlaceRows(m, fmt);
  const int64_t vspacing = int64_t{rows} * (int64_t{m.T} + 2 * int64_t{m.V} + 2 * int64_t{m.CY});
  for (const TMainCell& c : main) {
    int64_t h = 2 * int64_t{m.V} + Share(vspacing, c.RowSpan - 1, rows);
    for (int r = c.Row; r < c.Row + c.RowSpan; ++r) h += fmt.RowHeights[static_cast<size_t>(r)];
    c.Cell->Top = fmt.RowStarts[static_cast<size_t>(c.Row)];
    c.Cell->Height = Clamp(std::max<int64_t>(h, 0));
  }
}

int32_t QKCellContentOffset(TQKCellVAlign align, int32_t boxContentHeight, int32_t contentHeight) {
  // The offset is 0 when the content fills or overflows the box. Middle rounds down: box 50 and
  // content 21 give room 29 and offset 14.
  const int64_t room = int64_t{boxContentHeight} - contentHeight;
  if (room <= 0) return 0;
  switch (align) {
    case qkcMiddle:
      return static_cast<int32_t>(room / 2);
    case qkcBottom:
      return static_cast<int32_t>(room);
    default:
      return 0;
  }
}
