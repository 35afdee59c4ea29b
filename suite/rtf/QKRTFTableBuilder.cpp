/*
 * Collects the cells of RTF table rows while they are read, then turns the finished rows into
 * table items. Content goes into a collector of cell documents, one per column that NextCell
 * reaches; EndRow moves the used cells, with the row's properties, into the row list and starts a
 * fresh collector, and the collector can be handed out and taken back while a row is unfinished.
 * Build cuts the rows into groups of at most kQKMaxTableSlots / kQKMaxTableCols, and for each
 * group a TGridBuilder derives one column grid from every row's boundaries, places the cells on it
 * with horizontal and vertical merges, and sums row and cell statistics into the table's spacings,
 * paddings, border widths and width. Build empties the row list.
 */
#include "suite/rtf/QKRTFTableBuilder.h"

#include <algorithm>
#include <cstdlib>

#include "platform/Numbers.h"
#include "suite/model/CQKData.h"
#include "suite/model/QKStyle.h"

namespace {

// Boundaries beyond this many twips (about 74 metres) are cut back; sums of a row's
// widths then stay far inside 32 bits.
constexpr int32_t kMaxTw = 1 << 22;
// The width given to a cell that has content but no boundary of its own.
constexpr int32_t kDefaultCellTw = 1440;
// The width given to a cell whose boundary does not lie right of the one before.
constexpr int32_t kMinCellTw = 20;

// Clamped before narrowing to 32 bits: 10^10 becomes 4194304 and -10^10 becomes -4194304.
int32_t ClampTw(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -kMaxTw, kMaxTw)); }

// A side that is absent or of type none counts as no border.
bool HasType(const TQKRTFParaBorder& b, TQKRTFSide side) {
  const TQKRTFBorderSide* s = b.FindSide(side);
  return s && s->FBorderType != rtf_brdr_None;
}

// Returns the side only when it has a border type, so callers read width and color from real
// borders alone.
const TQKRTFBorderSide* TypedSide(const TQKRTFParaBorder& b, TQKRTFSide side) {
  const TQKRTFBorderSide* s = b.FindSide(side);
  return s && s->FBorderType != rtf_brdr_None ? s : nullptr;
}

// A percentage in fiftieths (negative) as the model's negative percent, 0 ... -100.
int32_t PercentWidth(int32_t fiftieths) { return std::max(-100, fiftieths / 50); }

// A zero divisor gives 0, so an average over no samples is 0; otherwise the quotient is computed
// in double, rounded and saturated, e.g. 300 / 4 gives 75.
int32_t RoundDiv(int64_t a, int64_t b) {
  if (b == 0) return 0;
  return static_cast<int32_t>(
      std::clamp<int64_t>(plat::Round(static_cast<double>(a) / static_cast<double>(b)), INT32_MIN, INT32_MAX));
}

// The statistics of the rows and cells of a table that decide its spacings, paddings,
// border widths and width.
struct TStats {
  // Sums in twips over the rows: VSpacingTw adds each later row's top spacing plus the previous
  // row's bottom spacing, VBorderSpacing1Tw is the first row's top spacing, VBorderSpacing2Tw the
  // latest bottom spacing, and HSpacingTw the left and right spacing or gap of each row.
  int64_t VSpacingTw = 0, VBorderSpacing1Tw = 0, VBorderSpacing2Tw = 0, HSpacingTw = 0;
  int64_t CellHPaddingTw = 0, CellVPaddingTw = 0, CellHPaddingCount = 0, CellVPaddingCount = 0;
  int64_t BorderWidthTw = 0, CellBorderWidthTw = 0;
  int64_t BorderCount = 0, CellBorderCount = 0, CellCount = 0;
  // Positive means twips, negative means fiftieths of a percent, 0 means no width given.
  int32_t BestWidth = 0;
  bool UseHSpacing = false, UseCellVSpacing = false, UseBorderVSpacing = false, UsePrevBottomSpacing = false;
  // Word2000 becomes true for the rest of the table once any cell has its own best width;
  // CellFlatBorder is cleared when any cell's two border colors differ.
  bool Word2000 = false, CellFlatBorder = true, QuilletSpecial = false;
  TQKRTFAlignment Alignment = rtf_al_Left;
  bool AlignmentDefined = false, AlignmentEqual = true;
};

}  // namespace

// ---------------------------------------------------------------------------------------

TQKRTFTableBuild::TQKRTFTableBuild(TQKStyle& sheet, TCustomQKData* holder) : FSheet(sheet), FHolder(holder) {
  // Starts with a collector of one empty cell at column 0, so there is always a cell to write
  // into.
  ResetCollector();
}

// Inner documents go before the ones holding them, so every cell leaves its lists
// while the documents above it still exist.
TQKRTFTableBuild::~TQKRTFTableBuild() {
  while (!FCollector.empty()) FCollector.pop_back();
  while (!FRows.empty()) {
    while (!FRows.back().Cells.empty()) FRows.back().Cells.pop_back();
    FRows.pop_back();
  }
}

// Every cell belongs to the builder's sheet and holder and starts empty.
std::unique_ptr<TQKTableCellData> TQKRTFTableBuild::NewCell() const {
  auto cell = std::make_unique<TQKTableCellData>(FSheet, FHolder);
  cell->Clear();
  return cell;
}

// Keeps the rule that the collector holds at least one cell and column 0 is current.
void TQKRTFTableBuild::ResetCollector() {
  FCollector.clear();
  FCollector.push_back(NewCell());
  FCurrentCol = 0;
}

// A linear scan comparing document pointers.
bool TQKRTFTableBuild::IsCollectorCell(const TCustomQKData* doc) const {
  for (const auto& c : FCollector)
    if (c.get() == doc) return true;
  return false;
}

// Covers both the cells still being collected and the cells of finished rows.
bool TQKRTFTableBuild::Owns(const TCustomQKData* doc) const {
  if (IsCollectorCell(doc)) return true;
  for (const TRow& row : FRows)
    for (const auto& c : row.Cells)
      if (c.get() == doc) return true;
  return false;
}

// At column kQKMaxTableCols - 1 the column no longer moves, so further content lands in the last
// cell; cells already present after TakeCollector are reused rather than added.
TQKTableCellData& TQKRTFTableBuild::NextCell() {
  if (FCurrentCol + 1 < kQKMaxTableCols) {
    ++FCurrentCol;
    if (FCurrentCol >= static_cast<int>(FCollector.size())) FCollector.push_back(NewCell());
  }
  return CurrentCell();
}

// Reports the current column so that TakeCollector can restore it; the builder goes on with a
// fresh one-cell collector.
std::vector<std::unique_ptr<TQKTableCellData>> TQKRTFTableBuild::ReleaseCollector(int& currentCol) {
  currentCol = FCurrentCol;
  std::vector<std::unique_ptr<TQKTableCellData>> out = std::move(FCollector);
  ResetCollector();
  return out;
}

// An empty list is ignored so the collector never becomes empty; the column is clamped into the
// list, e.g. 5 with three cells becomes 2.
void TQKRTFTableBuild::TakeCollector(std::vector<std::unique_ptr<TQKTableCellData>> cells, int currentCol) {
  if (cells.empty()) return;
  FCollector = std::move(cells);
  FCurrentCol = std::clamp(currentCol, 0, static_cast<int>(FCollector.size()) - 1);
}

// Like ReleaseCollector, but the current column is not reported.
std::vector<std::unique_ptr<TQKTableCellData>> TQKRTFTableBuild::TakeUnfinishedCells() {
  std::vector<std::unique_ptr<TQKTableCellData>> out = std::move(FCollector);
  ResetCollector();
  return out;
}

void TQKRTFTableBuild::EndRow(const TQKRTFRowProperties* props) {
  // The cells ended by \cell, and the current one when something went into it.
  int count = FCurrentCol + (CurrentCell().GetItemCount() > 0 ? 1 : 0);
  if (count > 0) {
    TRow row;
    if (props) row.Props = *props;
    row.PageBreakBefore = RowPageBreakBefore;
    // Drops collector cells beyond the count, which received no content in this row.
    FCollector.resize(static_cast<size_t>(count));
    row.Cells = std::move(FCollector);
    FRows.push_back(std::move(row));
  }
  RowFinished = true;
  // Null properties make IsLastRow false.
  IsLastRow = props && props->FLastRow;
  RowPageBreakBefore = false;
  ResetCollector();
}

// ---------------------------------------------------------------------------------------
// Building

class TQKRTFTableBuild::TGridBuilder {
 public:
  // Works on the rows [First, Last) of the owner's row list; the cells it places are moved out of
  // those rows.
  TGridBuilder(TQKRTFTableBuild& owner, const TQKRTFTableOptions& options, size_t first, size_t last)
      : O(owner), Opt(options), First(first), Last(last), Sheet(owner.FSheet) {}

  TQKRTFBuiltTable Run() {
    // Boundaries and grid come first because cell placement and the grid-span widths read the
    // grid.
    MakeBoundaries();
    MakeGrid();
    TQKRTFBuiltTable out;
    out.Table = std::make_unique<TQKTableItemInfo>(Sheet, O.FHolder);
    // The table must exist before RowStatistics, which writes its visible borders and border
    // colors.
    Table = out.Table.get();
    // The look an RTF table starts with.
    Table->SetColor(qktcColor, clNone);
    Table->BorderStyle = qktbRaisedColor;
    Table->CellBorderStyle = qktbLoweredColor;
    for (auto p : {qktcCellBorderColor, qktcBorderColor, qktcBorderLightColor, qktcCellBorderLightColor})
      Table->SetColor(p, clWindowText);
    for (size_t r = First; r < Last; ++r) RowStatistics(r);
    std::vector<TQKTableGridCell> cells;
    for (size_t r = First; r < Last; ++r) PlaceRow(r, cells);
    const int rows = static_cast<int>(Last - First);
    const int cols = static_cast<int>(Grid.size()) - 1;
    // Grid slots that no placed cell covers are filled by cells the factory makes, each reset to
    // an empty paragraph.
    Table->Rows().SetFromCells(rows, cols, std::move(cells), [this] {
      auto filler = O.NewCell();
      filler->ResetToEmpty(Opt.DefaultTextStyle, Opt.EmptyPara, true);
      return filler;
    });
    for (int r = 0; r < Table->RowCount(); ++r) {
      // Table row r is taken from row First + r of the owner's list.
      const TRow& src = O.FRows[First + static_cast<size_t>(r)];
      Table->Rows()[r].KeepTogether = src.Props.FKeepTogether;
      Table->Rows()[r].PageBreakBefore = src.PageBreakBefore;
    }
    Table->HeadingRowCount = HeadingRows;
    Finalize();
    out.LeftTw = Grid.empty() ? 0 : Grid.front();
    out.Alignment = S.Alignment;
    out.AlignmentDefined = S.AlignmentDefined;
    return out;
  }

 private:
  // The boundaries of every row: the left edge, then each cell's right boundary, in
  // order and within bounds.
  void MakeBoundaries() {
    // A row gets n cells, the larger of its cell definitions and content cells, capped at
    // kQKMaxTableCols.
    RowBounds.resize(Last - First);
    for (size_t r = First; r < Last; ++r) {
      const TRow& row = O.FRows[r];
      const TQKRTFCellPropsList& defs = row.Props.FCellProps;
      const int n = std::min(kQKMaxTableCols, std::max(defs.Count(), static_cast<int>(row.Cells.size())));
      std::vector<int32_t>& b = RowBounds[r - First];
      b.reserve(static_cast<size_t>(n) + 1);
      int32_t left = ClampTw(row.Props.FLeftTw);
      if (defs.Count() > 0) {
        int32_t first = ClampTw(defs[0].FRightBoundaryTw);
        // A left edge at or beyond the first boundary is moved 10 twips left of it: left 400 with
        // first boundary 400 becomes 390.
        if (left > first - 1) left = first - 10;
      }
      b.push_back(left);
      for (int i = 0; i < n; ++i) {
        // Cells without a definition get 1440 twips: boundaries 1000 and 2000 with three content
        // cells give a third boundary at 3440.
        int32_t v = i < defs.Count() ? ClampTw(defs[i].FRightBoundaryTw) : b.back() + kDefaultCellTw;
        // A boundary not more than 1 twip right of the previous one becomes the previous plus 20,
        // e.g. 1000 then 900 gives 1020.
        if (v <= b.back() + 1) v = b.back() + kMinCellTw;
        b.push_back(v);
      }
    }
  }

  // One grid: every boundary of every row, those within 1 twip of each other as one,
  // thinned to the column bound when there are more.
  void MakeGrid() {
    // After sorting, a value within 1 twip of the last kept one is dropped: 100, 101, 102 gives
    // 100, 102, since 102 is compared with 100 and not with 101.
    std::vector<int32_t> all;
    for (const auto& b : RowBounds) all.insert(all.end(), b.begin(), b.end());
    std::sort(all.begin(), all.end());
    for (int32_t v : all)
      if (Grid.empty() || v > Grid.back() + 1) Grid.push_back(v);
    if (Grid.size() > static_cast<size_t>(kQKMaxTableCols) + 1) {
      std::vector<int32_t> thin;
      const size_t n = Grid.size() - 1;
      // Picks kQKMaxTableCols + 1 evenly spaced boundaries from the n + 1 present, always keeping
      // the first (i = 0) and the last (i = kQKMaxTableCols gives n).
      for (int i = 0; i <= kQKMaxTableCols; ++i)
        thin.push_back(Grid[static_cast<size_t>(static_cast<uint64_t>(i) * n / kQKMaxTableCols)]);
      Grid = std::move(thin);
    }
    // Falls back to one column 1440 twips wide when fewer than two distinct boundaries remain.
    if (Grid.size() < 2) Grid = {0, kDefaultCellTw};
  }

  // The grid index nearest to a boundary.
  int Index(int32_t v) const {
    // Takes the first grid boundary at or after v - 1, then the one before it when that is
    // strictly nearer; beyond the last boundary gives the last index. Grid {0, 1000, 2000} with v
    // = 1400 finds 2000, then 1000 is 400 away against 600, so index 1.
    auto it = std::lower_bound(Grid.begin(), Grid.end(), v - 1);
    size_t j = static_cast<size_t>(it - Grid.begin());
    if (j >= Grid.size()) return static_cast<int>(Grid.size()) - 1;
    if (j > 0 && std::llabs(static_cast<int64_t>(Grid[j - 1]) - v) < std::llabs(static_cast<int64_t>(Grid[j]) - v)) --j;
    return static_cast<int>(j);
  }

  void RowStatistics(size_t r) {
    const TRow& row = O.FRows[r];
    const TQKRTFRowProperties& R = row.Props;
    const bool firstRow = r == First;
    // Rows up to the last row marked as heading count as heading rows.
    if (R.FHeading) HeadingRows = static_cast<int>(r - First) + 1;
    if (firstRow) {
      S.Alignment = R.FAlignment;
      S.AlignmentDefined = R.FAlignmentDefined;
    } else {
      S.AlignmentEqual = S.AlignmentEqual && R.FAlignmentDefined && R.FAlignment == S.Alignment;
    }
    // A side's spacing counts only when it is enabled and not negative.
    auto use = [&](TQKRTFSide side) { return R.GetUseSpacing(side) && R.GetSpacingTw(side) >= 0; };
    if (use(rtf_side_Top)) {
      if (firstRow) {
        S.VBorderSpacing1Tw = R.GetSpacingTw(rtf_side_Top);
        S.UseBorderVSpacing = true;
        // Top, left and right visibility come from the first row only when it uses top spacing;
        // the bottom is set by every row, so the last row's value stays.
        Table->VisibleBorders.Top = HasType(R.FBorder, rtf_side_Top);
        Table->VisibleBorders.Left = HasType(R.FBorder, rtf_side_Left);
        Table->VisibleBorders.Right = HasType(R.FBorder, rtf_side_Right);
      } else {
        S.VSpacingTw += R.GetSpacingTw(rtf_side_Top);
      }
    }
    Table->VisibleBorders.Bottom = HasType(R.FBorder, rtf_side_Bottom);
    // The previous row's bottom spacing is added before this row's bottom spacing replaces it; for
    // the first row it is 0.
    S.VSpacingTw += S.VBorderSpacing2Tw;
    if (use(rtf_side_Left) || use(rtf_side_Right)) S.UseHSpacing = true;
    // Vertical cell spacing is used from the second row on when a row has top spacing or the row
    // before had bottom spacing.
    if (!firstRow && (use(rtf_side_Top) || S.UsePrevBottomSpacing)) S.UseCellVSpacing = true;
    S.UsePrevBottomSpacing = use(rtf_side_Bottom);
    if (use(rtf_side_Bottom)) S.VBorderSpacing2Tw = R.GetSpacingTw(rtf_side_Bottom);
    for (TQKRTFSide side : {rtf_side_Left, rtf_side_Right}) {
      if (use(side))
        S.HSpacingTw += R.GetSpacingTw(side);
      else
        S.HSpacingTw += R.GetUsePadding(side) ? int64_t{R.FGapHTw} - R.GetPaddingTw(side) : int64_t{R.FGapHTw};
    }
    for (TQKRTFSide side : {rtf_side_Left, rtf_side_Top, rtf_side_Right, rtf_side_Bottom})
      if (const TQKRTFBorderSide* s = TypedSide(R.FBorder, side)) {
        S.BorderWidthTw += s->FWidthTw;
        ++S.BorderCount;
      }
    if (R.GetUsePadding(rtf_side_Top)) S.CellVPaddingTw += R.GetPaddingTw(rtf_side_Top);
    if (R.GetUsePadding(rtf_side_Bottom)) S.CellVPaddingTw += R.GetPaddingTw(rtf_side_Bottom);
    if (R.GetUsePadding(rtf_side_Left)) S.CellHPaddingTw += R.GetPaddingTw(rtf_side_Left);
    if (R.GetUsePadding(rtf_side_Right)) S.CellHPaddingTw += R.GetPaddingTw(rtf_side_Right);
    // The counts grow by 2 per row whether or not padding was given, so rows without padding
    // average in as 0: one row with left and right 100 among two rows gives 200 / 4 = 50.
    S.CellVPaddingCount += 2;
    S.CellHPaddingCount += 2;
    // A special row overwrites the width; otherwise the first sign seen wins: positive widths keep
    // the largest while the width is not negative, percentages keep the most negative while it is
    // not positive.
    if (R.QuilletSpecial) {
      S.BestWidth = R.FBestWidth;
      S.QuilletSpecial = true;
    } else {
      int32_t w = R.FBestWidth;
      if (w >= 0 && S.BestWidth >= 0 && w > S.BestWidth)
        S.BestWidth = w;
      else if (w < 0 && S.BestWidth <= 0 && w < S.BestWidth)
        S.BestWidth = w;
    }
    // The light color comes from the left side or else the top, the dark from the right or else
    // the bottom; later rows overwrite earlier ones.
    const TQKRTFBorderSide* light = TypedSide(R.FBorder, rtf_side_Left);
    if (!light) light = TypedSide(R.FBorder, rtf_side_Top);
    if (light) Table->SetColor(qktcBorderLightColor, light->FColor);
    const TQKRTFBorderSide* dark = TypedSide(R.FBorder, rtf_side_Right);
    if (!dark) dark = TypedSide(R.FBorder, rtf_side_Bottom);
    if (dark) Table->SetColor(qktcBorderColor, dark->FColor);
  }

  // s and e are the grid indices of the cell's left and right boundaries.
  void ApplyCellProps(TQKTableCellData& cell, const TQKRTFCellProperties& C, const TQKRTFRowProperties& R, int s,
                      int e) {
    ++S.CellCount;
    cell.Color = C.FColor;
    // A special row uses the cell's own best height; otherwise the row height is used only when
    // positive.
    if (R.QuilletSpecial)
      cell.BestHeight = Sheet.TwipsToUnits(ClampTw(C.BestHeightTw));
    else if (R.FHeightTw > 0)
      cell.BestHeight = Sheet.TwipsToUnits(ClampTw(R.FHeightTw));
    TQKBooleanRect visible{false, false, false, false};
    for (TQKRTFSide side : {rtf_side_Left, rtf_side_Top, rtf_side_Right, rtf_side_Bottom})
      if (const TQKRTFBorderSide* b = TypedSide(C.FBorder, side)) {
        ++S.CellBorderCount;
        S.CellBorderWidthTw += b->FWidthTw;
        (side == rtf_side_Left    ? visible.Left
         : side == rtf_side_Top   ? visible.Top
         : side == rtf_side_Right ? visible.Right
                                  : visible.Bottom) = true;
      }
    cell.VisibleBorders = visible;
    const TQKRTFBorderSide* a = TypedSide(C.FBorder, rtf_side_Left);
    if (!a) a = TypedSide(C.FBorder, rtf_side_Top);
    const TQKRTFBorderSide* b = TypedSide(C.FBorder, rtf_side_Right);
    if (!b) b = TypedSide(C.FBorder, rtf_side_Bottom);
    // The cell's BorderColor is taken from its left or top side and BorderLightColor from its
    // right or bottom side; a missing side gives clNone.
    cell.BorderColor = a ? a->FColor : clNone;
    cell.BorderLightColor = b ? b->FColor : clNone;
    // The table keeps flat cell borders only while every cell with two colors has equal ones.
    if (cell.BorderColor != cell.BorderLightColor && cell.BorderColor != clNone && cell.BorderLightColor != clNone)
      S.CellFlatBorder = false;
    // Once set, every following cell of the table takes its own width or percentage instead of its
    // grid span.
    if (C.FBestWidth != 0) S.Word2000 = true;
    if (R.QuilletSpecial)
      cell.BestWidth = C.FBestWidth > 0 ? Sheet.TwipsToUnits(ClampTw(C.FBestWidth)) : PercentWidth(C.FBestWidth);
    else if (S.Word2000)
      cell.BestWidth = C.FBestWidth > 0 ? Sheet.TwipsToUnits(ClampTw(C.FBestWidth)) : PercentWidth(C.FBestWidth);
    else
      cell.BestWidth =
          Sheet.TwipsToUnits(ClampTw(int64_t{Grid[static_cast<size_t>(e)]} - Grid[static_cast<size_t>(s)]));
    if (C.FTextFlow == rtf_ctf_TopDown) cell.Rotation = qkrot90;
    if (C.FTextFlow == rtf_ctf_BottomUp) cell.Rotation = qkrot270;
    // Anything other than bottom or center aligns to the top.
    cell.VAlign = C.FVAlign == rtf_val_Bottom ? qkcBottom : C.FVAlign == rtf_val_Center ? qkcMiddle : qkcTop;
  }

  // `here` records which placed cell covers each column of this row and becomes `Above` for the
  // next row.
  void PlaceRow(size_t r, std::vector<TQKTableGridCell>& cells) {
    TRow& row = O.FRows[r];
    const int rowIndex = static_cast<int>(r - First);
    const std::vector<int32_t>& b = RowBounds[r - First];
    const TQKRTFCellPropsList& defs = row.Props.FCellProps;
    const int cols = static_cast<int>(Grid.size()) - 1;
    // Which placed cell covers each column of this row, and of the row before.
    std::vector<int> here(static_cast<size_t>(cols), -1);
    int lastPlaced = -1;
    const TQKRTFCellProperties plain;
    for (size_t i = 0; i + 1 < b.size(); ++i) {
      const TQKRTFCellProperties& C = i < static_cast<size_t>(defs.Count()) ? defs[static_cast<int>(i)] : plain;
      std::unique_ptr<TQKTableCellData> content;
      if (i < row.Cells.size()) content = std::move(row.Cells[i]);
      // A span of no width is widened to one column, or moved one column left at the grid's right
      // end: with 3 columns and s = e = 3, e stays 3 and s becomes 2.
      int s = Index(b[i]), e = Index(b[i + 1]);
      if (e <= s) e = std::min(s + 1, cols);
      if (e <= s) s = e - 1;
      // A cell merged into the one on its left.
      if (C.FHMerge == rtf_cm_Merged && lastPlaced >= 0) {
        TQKTableGridCell& left = cells[static_cast<size_t>(lastPlaced)];
        // The merge only happens when the left cell lies in this row, spans one row and ends
        // exactly at s; otherwise the cell is placed on its own.
        if (left.Row == rowIndex && left.RowSpan == 1 && left.Col + left.ColSpan == s) {
          left.ColSpan = e - left.Col;
          for (int c = s; c < e; ++c) here[static_cast<size_t>(c)] = lastPlaced;
          if (content && content->HasData(false)) left.Cell->DrainFrom(*content);
          continue;
        }
      }
      // A cell merged into the one above it.
      if (C.FVMerge == rtf_cm_Merged && rowIndex > 0) {
        // Columns beyond the previous row's record count as not covered.
        int above = static_cast<size_t>(s) < Above.size() ? Above[static_cast<size_t>(s)] : -1;
        if (above >= 0) {
          TQKTableGridCell& up = cells[static_cast<size_t>(above)];
          // The cell above must start at this column and end at the row before; its
          // content-bearing merged cells are drained into it.
          if (up.Col == s && up.Row + up.RowSpan == rowIndex) {
            ++up.RowSpan;
            for (int c = s; c < std::min(cols, up.Col + up.ColSpan); ++c) here[static_cast<size_t>(c)] = above;
            if (content && content->HasData(false)) up.Cell->DrainFrom(*content);
            lastPlaced = above;
            continue;
          }
        }
      }
      TQKTableGridCell g;
      g.Row = rowIndex;
      g.Col = s;
      g.ColSpan = e - s;
      g.Cell = content ? std::move(content) : O.NewCell();
      // A cell with no items gets the default empty paragraph.
      if (g.Cell->GetItemCount() == 0) g.Cell->ResetToEmpty(Opt.DefaultTextStyle, Opt.EmptyPara, false);
      ApplyCellProps(*g.Cell, C, row.Props, s, e);
      cells.push_back(std::move(g));
      lastPlaced = static_cast<int>(cells.size()) - 1;
      for (int c = s; c < e; ++c) here[static_cast<size_t>(c)] = lastPlaced;
    }
    // Content beyond the row's cells (none is expected) joins the last cell.
    for (size_t i = b.size() - 1; i < row.Cells.size(); ++i)
      if (row.Cells[i] && row.Cells[i]->HasData(false) && lastPlaced >= 0)
        cells[static_cast<size_t>(lastPlaced)].Cell->DrainFrom(*row.Cells[i]);
    // Columns that no cell covers stay -1.
    Above = std::move(here);
  }

  void Finalize() {
    TQKTableItemInfo& t = *Table;
    if (S.CellFlatBorder) t.CellBorderStyle = qktbColor;
    if (t.GetColor(qktcBorderColor) == t.GetColor(qktcBorderLightColor)) t.BorderStyle = qktbColor;
    // One padding averages all sides: horizontal 400 over 4 and vertical 0 over 4 gives 400 / 8 =
    // 50.
    if (Opt.UseSingleCellPadding) {
      t.SetCellPadding(Sheet.TwipsToUnits(
          ClampTw(RoundDiv(S.CellHPaddingTw + S.CellVPaddingTw, S.CellHPaddingCount + S.CellVPaddingCount))));
    } else {
      t.CellHPadding = Sheet.TwipsToUnits(ClampTw(RoundDiv(S.CellHPaddingTw, S.CellHPaddingCount)));
      t.CellVPadding = Sheet.TwipsToUnits(ClampTw(RoundDiv(S.CellVPaddingTw, S.CellVPaddingCount)));
    }
    for (int k = 0; k < t.SubDataCount(); ++k) {
      auto* cell = static_cast<TQKTableCellData*>(t.GetSubData(k));
      // Widths larger than both horizontal paddings lose them; percentages are negative and stay
      // as they are.
      if (!S.QuilletSpecial && cell->BestWidth > 2 * t.CellHPadding) cell->BestWidth -= 2 * t.CellHPadding;
      // A cell still without items gets one empty paragraph.
      if (cell->GetItemCount() == 0) cell->AddNLR({}, Opt.DefaultTextStyle, Opt.EmptyPara);
    }
    if (S.QuilletSpecial) {
      t.BestWidth = S.BestWidth > 0 ? Sheet.TwipsToUnits(ClampTw(S.BestWidth)) : PercentWidth(S.BestWidth);
    } else if (S.BestWidth > 0) {
      int64_t w = S.BestWidth;
      // A positive width loses the average width of the rows' typed borders.
      if (S.BorderCount > 0) w -= RoundDiv(S.BorderWidthTw, S.BorderCount);
      t.BestWidth = Sheet.TwipsToUnits(ClampTw(std::max<int64_t>(w, 0)));
    } else if (S.BestWidth < 0) {
      t.BestWidth = PercentWidth(S.BestWidth);
    } else if (Opt.ExplicitTableWidth) {
      // With no width from the rows, the grid's full span is used when an explicit width is asked
      // for.
      t.BestWidth = Sheet.TwipsToUnits(ClampTw(int64_t{Grid.back()} - Grid.front()));
    }
    auto average = [&](int64_t sum, int64_t count) {
      int32_t tw = RoundDiv(sum, count);
      TQKStyleLength v = Sheet.TwipsToUnits(ClampTw(tw));
      // In pixels an average above 4 twips that rounds to 0 units becomes 1.
      if (v == 0 && Sheet.Units == qkstuPixels && count > 0 && sum > 4 * count) v = 1;
      return v;
    };
    if (S.CellBorderCount > 0) t.CellBorderWidth = average(S.CellBorderWidthTw, S.CellBorderCount);
    if (S.BorderCount > 0) t.BorderWidth = average(S.BorderWidthTw, S.BorderCount);
    // UsePrevBottomSpacing holds whether the last row had bottom spacing.
    S.UseBorderVSpacing = S.UseBorderVSpacing || S.UsePrevBottomSpacing;
    const int rows = t.RowCount();
    // Inner vertical spacing is averaged over the rows - 1 gaps; without it the spacing is minus
    // the cell border width.
    if (S.UseCellVSpacing && rows > 1)
      t.CellVSpacing = Sheet.TwipsToUnits(ClampTw(RoundDiv(S.VSpacingTw, rows - 1)));
    else
      t.CellVSpacing = -t.CellBorderWidth;
    if (S.UseBorderVSpacing)
      t.BorderVSpacing = Sheet.TwipsToUnits(ClampTw(S.VBorderSpacing1Tw + S.VBorderSpacing2Tw));
    else
      t.BorderVSpacing = -std::min(t.CellBorderWidth, t.BorderWidth);
    if (S.UseHSpacing) {
      // Horizontal spacing is averaged over the rows; rows is at least 1 in the divisor.
      t.CellHSpacing = Sheet.TwipsToUnits(ClampTw(RoundDiv(S.HSpacingTw, std::max(rows, 1))));
      t.BorderHSpacing = t.CellHSpacing;
    } else {
      t.CellHSpacing = -t.CellBorderWidth;
      t.BorderHSpacing = -std::min(t.CellBorderWidth, t.BorderWidth);
    }
    // With no spacing anywhere and equal border widths, the outer border and its spacings are set
    // to 0.
    if (!S.UseCellVSpacing && !S.UseBorderVSpacing && !S.UseHSpacing && t.BorderWidth == t.CellBorderWidth) {
      t.BorderWidth = 0;
      t.BorderHSpacing = 0;
      t.BorderVSpacing = 0;
    }
    if (Opt.AutoHideTableGridLines) t.Options.Include(qktoHideGridLines);
  }

  TQKRTFTableBuild& O;
  const TQKRTFTableOptions& Opt;
  size_t First, Last;
  TQKStyle& Sheet;
  TQKTableItemInfo* Table = nullptr;
  std::vector<std::vector<int32_t>> RowBounds;
  std::vector<int32_t> Grid;
  std::vector<int> Above;
  TStats S;
  int HeadingRows = 0;
};

std::vector<TQKRTFBuiltTable> TQKRTFTableBuild::Build(const TQKRTFTableOptions& options) {
  std::vector<TQKRTFBuiltTable> out;
  // At most this many rows share one grid, so rows x columns stays within the bound.
  const size_t rowsPerTable = static_cast<size_t>(kQKMaxTableSlots / kQKMaxTableCols);
  for (size_t first = 0; first < FRows.size(); first += rowsPerTable) {
    size_t last = std::min(FRows.size(), first + rowsPerTable);
    TGridBuilder grid(*this, options, first, last);
    TQKRTFBuiltTable built = grid.Run();
    if (built.Table->RowCount() > 0 && built.Table->ColCount() > 0) {
      built.Table->Rows().DeleteEmptyRows();
      built.Table->Hidden = Hidden;
      out.push_back(std::move(built));
    }
  }
  FRows.clear();
  return out;
}
