/*
 * Lays out a table for printing and cuts it into parts, one per page. The constructor creates one
 * printable document per cell slot and precomputes, for each row, the last row of the merged-cell
 * group it begins. Format runs the table layout through TCellFormatter, which formats each cell
 * document at its column width and cuts it as one whole piece. Splitting starts with InitSplit
 * pushing a placeholder part; each SplitAt replaces the placeholder with a real part and pushes a
 * new one while rows remain. State carried between SplitAt calls is FNextRow, FContinuing and
 * FCutCells, and ResetPages returns everything to whole, unsplit cells.
 */
#include "suite/print/QKTablePrint.h"

#include <algorithm>
#include <climits>

#include "suite/layout/QKColorMode.h"
#include "suite/model/QKFieldItems.h"
#include "suite/model/QKStyle.h"
#include "suite/print/QKPageDraw.h"

namespace {

// Sizes are clamped to a quarter of the int32 range, so adding a few of them never overflows.
constexpr int64_t kMaxSize = INT32_MAX / 4;
// A cell printed whole is cut as one piece of (practically) unlimited height.
constexpr int32_t kWholePiece = INT32_MAX / 8;

int32_t Clamp(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -kMaxSize, kMaxSize)); }

// A cell counts as whole when cutting has started and is done in exactly one piece; CutWhole then
// skips recutting it.
bool IsWholeCut(const TCellPtblQKData& doc) { return doc.Started() && doc.Done() && doc.Pages.Count() == 1; }

// The cell is reset and cut once with a room no content reaches, leaving a single piece numbered
// 1; the height CutPiece reports is not needed here.
void CutWhole(TCellPtblQKData& doc) {
  if (IsWholeCut(doc)) return;
  doc.ResetPieces();
  int32_t height = 0;
  doc.CutPiece(kWholePiece, 0, height);
}

}  // namespace

// This does nothing unless formatting found page fields and the document's params carry an
// interface and a canvas to measure with. For each draw item of a non-text print field that is a
// label, the draw item's width becomes the width of the text it prints for this page count and
// page number.
void TCellPtblQKData::FitPageFields(int32_t pageCount, int32_t pageNo) {
  if (!HasPageFields || !Params.GI || !Params.Canvas) return;
  for (int d = 0; d < DrawItems.Count(); ++d) {
    TCustomQKItemInfo& item = GetItem(DrawItems.Get(d).ItemNo);
    if (item.IsText() || !item.GetBoolValue(qkbpIsPrintField)) continue;
    if (auto* label = dynamic_cast<TQKLabelItemInfo*>(&item))
      ChangeDItemWidth(d, label->GetFinalPrintingWidth(*Params.GI, *Params.Canvas, pageCount, pageNo));
  }
}

// Pieces are numbered from 1. An out-of-range number answers 0, and a negative document height is
// reported as 0.
int32_t TCellPtblQKData::PieceHeight(int pieceNo) const {
  if (pieceNo < 1 || pieceNo > Pages.Count()) return 0;
  return std::max(Pages.Items(pieceNo - 1).DocumentHeight, 0);
}

// Formats printable cell documents for the layout.
class TQKTablePrintInfo::TCellFormatter : public IQKTableCellFormatter {
 public:
  // All margins and text-width limits are zeroed, so a cell's content occupies exactly the width
  // the layout gives it.
  TCellFormatter(TQKTablePrintInfo& info, const TQKFormatParams& params) : FInfo(info), FParams(params) {
    FParams.LeftMargin = FParams.RightMargin = FParams.TopMargin = FParams.BottomMargin = 0;
    FParams.MinTextWidth = FParams.MaxTextWidth = 0;
    // A cell's text follows the cell's width even where a word is wider.
    FParams.ClientTextWidth = true;
  }
  // The minimum width is measured with the document's params replaced by the formatter's and
  // AreaWidth set to 0. A missing or empty cell asks for no width, while a non-empty cell that
  // measures 0 or less still asks for 10.
  int32_t CellMinWidth(int row, int col) override {
    TCellPtblQKData* doc = FInfo.CellDoc(row, col);
    if (!doc || doc->GetItemCount() == 0) return 0;
    doc->Params = FParams;
    doc->Params.AreaWidth = 0;
    const int32_t w = doc->CalculateMinDocWidthPlus();
    return w > 0 ? w : 10;
  }
  // The cell is formatted at the column width given, scanned for page fields (stopping at the
  // first one), then cut whole. The answer is the height of that single piece, or, if there is
  // none, the document height floored at 0.
  int32_t FormatCell(int row, int col, int32_t width) override {
    TCellPtblQKData* doc = FInfo.CellDoc(row, col);
    if (!doc) return 0;
    TQKFormatParams p = FParams;
    p.AreaWidth = width;
    doc->FormatFor(p);
    doc->HasPageFields = false;
    for (int i = 0; i < doc->GetItemCount() && !doc->HasPageFields; ++i)
      doc->HasPageFields = !doc->GetItem(i).IsText() && doc->GetItem(i).GetBoolValue(qkbpIsPrintField);
    CutWhole(*doc);
    return doc->PieceHeight(1) > 0 ? doc->PieceHeight(1) : std::max(doc->DocumentHeight, 0);
  }

 private:
  TQKTablePrintInfo& FInfo;
  TQKFormatParams FParams;
};

// Covered slots keep a null document. A row's reach is the last row any cell starting in it spans,
// with RowSpan clamped to 1 .. rows - r; for example, with 4 rows, a cell at row 1 with RowSpan 2
// reaches row 2.
TQKTablePrintInfo::TQKTablePrintInfo(TQKTableItemInfo& table, int depth) : FTable(table), FNested(depth > 0) {
  const int rows = table.RowCount(), cols = table.ColCount();
  FCells.resize(static_cast<size_t>(rows) * static_cast<size_t>(cols));
  FGroupReach.assign(static_cast<size_t>(rows), 0);
  for (int r = 0; r < rows; ++r) {
    FGroupReach[static_cast<size_t>(r)] = r;
    const TQKTableRow& row = table.Rows()[r];
    for (int c = 0; c < cols; ++c) {
      TQKTableCellData* cell = table.Cells(r, c);
      if (!cell) continue;
      FCells[static_cast<size_t>(r) * static_cast<size_t>(cols) + static_cast<size_t>(c)] =
          std::make_unique<TCellPtblQKData>(*cell, row, depth + 1);
      const int reach = r + std::clamp(cell->RowSpan(), 1, rows - r) - 1;
      FGroupReach[static_cast<size_t>(r)] = std::max(FGroupReach[static_cast<size_t>(r)], reach);
    }
  }
  // The end of the group each row begins, from the last row up: a group takes in the
  // groups of the rows its cells reach, so each step jumps over whole groups.
  FGroupEnd.assign(static_cast<size_t>(rows), 0);
  // Going upwards, each row's group end already includes the groups of the rows below it. For
  // example, reaches [1, 2, 2] give ends of 2 for row 2, then 2 for row 1, then 2 for row 0 (row 0
  // reaches row 1, whose group ends at 2), so rows 0..2 form one group.
  for (int r = rows - 1; r >= 0; --r) {
    int end = FGroupReach[static_cast<size_t>(r)];
    for (int k = r + 1; k <= end && k < rows; k = FGroupEnd[static_cast<size_t>(k)] + 1)
      end = std::max(end, FGroupEnd[static_cast<size_t>(k)]);
    FGroupEnd[static_cast<size_t>(r)] = std::min(end, rows - 1);
  }
  FHeadingRowCount = table.GetRealHeadingRowCount();
}

TQKTablePrintInfo::~TQKTablePrintInfo() = default;

// Any index outside the table, or a covered slot, answers null.
TCellPtblQKData* TQKTablePrintInfo::CellDoc(int row, int col) const {
  const int rows = FTable.RowCount(), cols = FTable.ColCount();
  if (row < 0 || col < 0 || row >= rows || col >= cols) return nullptr;
  const size_t i = static_cast<size_t>(row) * static_cast<size_t>(cols) + static_cast<size_t>(col);
  return i < FCells.size() ? FCells[i].get() : nullptr;
}

// A part that is not a table part (the cast fails) answers null, as does an index out of range.
const TQKTablePrintPart* TQKTablePrintInfo::Part(int index) const {
  if (index < 0 || index >= PartCount()) return nullptr;
  return dynamic_cast<const TQKTablePrintPart*>(FPartsList[static_cast<size_t>(index)].get());
}

// Earlier parts and cut state are dropped, and the next row to place becomes the first body row.
// Metrics come first because both the layout and the splitting code read them.
TQKItemSize TQKTablePrintInfo::Format(const TQKFormatParams& params, const TQKStyle& style, int32_t availableWidth) {
  FPartsList.clear();
  FCutCells.clear();
  FContinuing.clear();
  FNextRow = FHeadingRowCount;
  TCellFormatter formatter(*this, params);
  FMetrics = QKGetTableMetrics(FTable, style, params.Sad);
  QKLayoutTable(FTable, style, params.Sad, availableWidth, formatter, FFmt);
  TQKItemSize size;
  size.Width = std::max(FFmt.FWidth, 0);
  size.Height = std::max(FFmt.FHeight, 0);
  return size;
}

// ---- splitting ----

int32_t TQKTablePrintInfo::BottomOverhead() const {
  // This is the table height minus the bottom of the last row's box, floored at 0; a table without
  // rows answers its whole height. For example, FHeight 500, last start 420, row height 60 and V =
  // 5 give a row end of 490 and an overhead of 10.
  const int rows = FTable.RowCount();
  if (rows == 0) return FFmt.FHeight;
  const int64_t lastEnd = int64_t{FFmt.RowStarts.back()} + FFmt.RowHeights.back() + 2 * int64_t{FMetrics.V};
  return Clamp(std::max<int64_t>(int64_t{FFmt.FHeight} - lastEnd, 0));
}

// This is the top of the first row after the heading. When every row is a heading row, the min
// picks the last row's start instead of reading past the end.
int32_t TQKTablePrintInfo::BodyTop() const {
  if (FTable.RowCount() == 0) return 0;
  return FFmt.RowStarts[static_cast<size_t>(std::min(FHeadingRowCount, FTable.RowCount() - 1))];
}

int TQKTablePrintInfo::GroupEnd(int row) const { return FGroupEnd[static_cast<size_t>(row)]; }

// The height runs from the top of the first row's box to the bottom of the last row's box, so the
// spacing between the rows is included.
int32_t TQKTablePrintInfo::GroupHeight(int first, int last) const {
  return Clamp(int64_t{FFmt.RowStarts[static_cast<size_t>(last)]} + FFmt.RowHeights[static_cast<size_t>(last)] +
               2 * int64_t{FMetrics.V} - FFmt.RowStarts[static_cast<size_t>(first)]);
}

// A row is cut inside its cells only in a top-level table that allows row splitting, only when it
// forms a group on its own, and only when it is not marked keep-together.
bool TQKTablePrintInfo::RowCanSplit(int row) const {
  return !FNested && FTable.PrintOptions.Has(qktoRowsSplit) && GroupEnd(row) == row && !FTable.Rows()[row].KeepTogether;
}

// Each cell is reset, its next line height measured, and then cut whole again, so this probe
// leaves every cell cut as a single piece.
int32_t TQKTablePrintInfo::FirstLinesHeight(int row) const {
  int32_t h = 0;
  for (int c = 0; c < FTable.ColCount(); ++c)
    if (TCellPtblQKData* doc = CellDoc(row, c)) {
      doc->ResetPieces();
      h = std::max(h, doc->NextLineHeight());
      CutWhole(*doc);
    }
  return Clamp(int64_t{h} + 2 * int64_t{FMetrics.V});
}

// Earlier parts and cut cells are cleared first. No split happens for a nested or empty table, or
// when every row is a heading row. Page breaks are looked for only from the second body row,
// because a break before the first body row would leave an empty part.
bool TQKTablePrintInfo::InitSplit(const TQKScreenAndDevice& sad, bool ignorePageBreaks) {
  (void)sad;
  int32_t released = 0;
  ResetPages(nullptr, released, false);
  const int rows = FTable.RowCount();
  if (FNested || rows == 0 || FTable.ColCount() == 0 || FHeadingRowCount >= rows) return false;
  bool breaks = false;
  for (int r = FHeadingRowCount + 1; r < rows && !ignorePageBreaks && !breaks; ++r)
    breaks = FTable.Rows()[r].PageBreakBefore;
  // Without row splitting a table is cut only at its page-break rows.
  if (!FTable.PrintOptions.Has(qktoRowsSplit) && !breaks) return false;
  // This placeholder part is popped again by the first SplitAt.
  FPartsList.push_back(std::make_unique<TQKTablePrintPart>(this, 0));
  return true;
}

// `y` is the height available from the table's top; the room for body rows excludes the heading
// above them and the overhead below. On an empty page the table may always start. Elsewhere it
// starts when its first group fits, or when the first row can be cut and its first lines fit.
bool TQKTablePrintInfo::CanSplitFirst(int32_t y, const TQKScreenAndDevice& sad, bool firstOnPage, bool pageHasFootnotes,
                                      bool footnotesChangeHeight, bool ignorePageBreaks) {
  (void)sad, (void)pageHasFootnotes, (void)footnotesChangeHeight, (void)ignorePageBreaks;
  if (FPartsList.empty()) return false;
  if (firstOnPage) return true;
  const int first = FHeadingRowCount;
  const int64_t room = int64_t{y} - BodyTop() - BottomOverhead();
  const int last = GroupEnd(first);
  if (GroupHeight(first, last) <= room) return true;
  return RowCanSplit(first) && FirstLinesHeight(first) <= room;
}

// A fresh cut (continuing null) resets each cell and records it in FCutCells so ResetPages can
// make it whole again. A continuing cut touches only the columns flagged 1. The content room is at
// least 1 pixel. A finished row is as tall as its tallest piece plus padding; an unfinished one
// takes all the room, filling the page.
bool TQKTablePrintInfo::CutRow(int row, int32_t room, int32_t top, const std::vector<int>* continuing,
                               TQKTablePartRow& out) {
  const int cols = FTable.ColCount();
  out.Row = row;
  out.Top = top;
  out.Pieces.assign(static_cast<size_t>(cols), 0);
  const int32_t contentRoom = std::max<int32_t>(Clamp(int64_t{room} - 2 * int64_t{FMetrics.V}), 1);
  int64_t tallest = 0;
  bool finished = true;
  for (int c = 0; c < cols; ++c) {
    TCellPtblQKData* doc = CellDoc(row, c);
    if (!doc) continue;
    if (continuing) {
      if ((*continuing)[static_cast<size_t>(c)] == 0) continue;  // finished on an earlier part
    } else {
      doc->ResetPieces();
      FCutCells.push_back(doc);
    }
    // A cell already done contributes no piece here, so its column keeps Pieces = 0.
    if (doc->Done() && doc->Started()) continue;
    int32_t height = 0;
    const int piece = doc->CutPiece(contentRoom, 0, height);
    out.Pieces[static_cast<size_t>(c)] = piece;
    tallest = std::max<int64_t>(tallest, height);
    if (!doc->Done()) finished = false;
  }
  out.Height = finished ? Clamp(tallest + 2 * int64_t{FMetrics.V}) : std::max(room, 0);
  return finished;
}

// Every cell cut into pieces becomes one whole piece again, so drawing the whole table or
// formatting again sees complete content.
void TQKTablePrintInfo::WholeCells() {
  for (TCellPtblQKData* doc : FCutCells) CutWhole(*doc);
  FCutCells.clear();
}

// The placeholder is replaced by a part filled from FNextRow down to `bottom`, with rows separated
// by the row spacing plus the cell borders on both sides. The return value is true when rows
// remain, in which case a new placeholder follows the part.
bool TQKTablePrintInfo::SplitAt(int32_t y, const TQKScreenAndDevice& sad, bool firstOnPage,
                                TQKFootnoteRefList* footnotes, int32_t& maxHeight, bool footnotesChangeHeight,
                                bool ignorePageBreaks) {
  (void)sad;
  const int rows = FTable.RowCount();
  if (!FPartsList.empty()) FPartsList.pop_back();  // the placeholder
  auto part = std::make_unique<TQKTablePrintPart>(this, 0);
  const int32_t gap = Clamp(int64_t{FMetrics.T} + 2 * int64_t{FMetrics.CY});
  const int64_t bottom = int64_t{y} - BottomOverhead();
  int64_t top = BodyTop();
  // Heading rows that would take more than half of a page are not repeated: each page
  // would hold little else.
  const int64_t tableTop = rows > 0 ? FFmt.RowStarts[0] : 0;
  // Once the placeholder is popped, a non-empty list means earlier parts exist, so only later
  // parts drop the heading. For example, with y = 1000 and a heading 600 pixels tall, rows start
  // at the table's top instead.
  if (!FPartsList.empty() && top - tableTop > int64_t{y} / 2) {
    top = tableTop;
    part->FHeadingRepeated = false;
  }
  // The heading height is 0 when the heading is not repeated, since top was reset to the table's
  // top.
  part->FHeadingHeight = Clamp(top - tableTop);
  bool more = false;
  auto placeRow = [&](TQKTablePartRow&& r) {
    // The next row starts below this one plus the gap; this is also how the part's end is found
    // later.
    top = int64_t{r.Top} + r.Height + gap;
    part->Rows.push_back(std::move(r));
  };
  // A row cut on the previous part goes on first.
  if (!FContinuing.empty()) {
    TQKTablePartRow r;
    const int32_t room = Clamp(std::max<int64_t>(bottom - top, 0));
    // Only the columns still flagged in FContinuing are cut, and the flags are then recomputed
    // from what this cut left unfinished.
    const bool done = CutRow(FNextRow, room, Clamp(top), &FContinuing, r);
    MarkUnfinishedCells(FNextRow);
    placeRow(std::move(r));
    if (done) {
      FContinuing.clear();
      ++FNextRow;
    } else {
      part->FRowFinished = false;
      more = true;
    }
  }
  while (!more && FNextRow < rows) {
    const int first = FNextRow;
    const bool partEmpty = part->Rows.empty();
    // A page-break row ends the part unless the part is still empty, so a break never produces an
    // empty part.
    if (!partEmpty && !ignorePageBreaks && FTable.Rows()[first].PageBreakBefore) {
      more = true;
      break;
    }
    const int last = GroupEnd(first);
    const int64_t height = GroupHeight(first, last);
    // A row kept together that does not fit on a page of its own cannot be kept: it is
    // cut like any other.
    const bool cuttable = RowCanSplit(first) || (partEmpty && firstOnPage && last == first && !FNested &&
                                                 FTable.PrintOptions.Has(qktoRowsSplit));
    // For example, with top 100, a group of height 300 and bottom 450, the group fits and goes
    // whole. A group that cannot be cut is still placed whole on an empty part, and PlaceGroup may
    // then cut it between its rows on a first page.
    if (top + height <= bottom || (partEmpty && !cuttable)) {
      // The group fits, or it is first on its part and cannot be cut: it goes whole.
      top = PlaceGroup(*part, first, last, top, bottom, firstOnPage) + gap;
      continue;
    }
    // The group does not fit: a single row is cut inside its cells when its first lines
    // fit in what is left (always on an empty part); otherwise the part ends here.
    const int64_t room = bottom - top;
    // On an empty part the first-lines test is skipped, so a cuttable row always makes progress
    // there.
    if (!cuttable || (!partEmpty && FirstLinesHeight(first) > room)) {
      more = true;
      break;
    }
    TQKTablePartRow r;
    // When every cell finishes the row is done and the loop goes on; otherwise the unfinished
    // columns are remembered and the part ends.
    const bool done = CutRow(first, Clamp(std::max<int64_t>(room, 0)), Clamp(top), nullptr, r);
    placeRow(std::move(r));
    if (done) {
      ++FNextRow;
      continue;
    }
    MarkUnfinishedCells(first);
    part->FRowFinished = false;
    more = true;
  }
  // When every row is placed and no cell continues, no further part is needed.
  if (FNextRow >= rows && FContinuing.empty()) more = false;
  // The trailing gap added after the last row is taken off again; an empty part ends at its top.
  const int64_t end = part->Rows.empty() ? top : top - gap;
  // The part height includes what lies below the last row, matching what Run subtracts again as
  // the body bottom.
  part->Height = Clamp(end + BottomOverhead());
  // The part's notes take their room from what the page holds after the table.
  if (footnotes) AddPartFootnotes(*part, *footnotes, footnotesChangeHeight ? &maxHeight : nullptr);
  FPartsList.push_back(std::move(part));
  // This placeholder is what the next SplitAt pops.
  if (more) FPartsList.push_back(std::make_unique<TQKTablePrintPart>(this, 0));
  return more;
}

// Each column gets 1 when its cell in `row` still has content to print and 0 otherwise, including
// covered slots.
void TQKTablePrintInfo::MarkUnfinishedCells(int row) {
  FContinuing.assign(static_cast<size_t>(FTable.ColCount()), 0);
  for (int c = 0; c < FTable.ColCount(); ++c) {
    TCellPtblQKData* doc = CellDoc(row, c);
    FContinuing[static_cast<size_t>(c)] = doc && !doc->Done() ? 1 : 0;
  }
}

// Rows keep the same offsets from one another as in the layout, shifted to start at `top`. When
// the group is too tall, several rows long, on a first page and in a top-level table, the leading
// rows that fit are kept (at least the first one). FNextRow then points after them, so the rest of
// the group starts the next part.
int64_t TQKTablePrintInfo::PlaceGroup(TQKTablePrintPart& part, int first, int last, int64_t top, int64_t bottom,
                                      bool firstOnPage) {
  // A group of rows taller than a page of its own is cut between its rows (the cells
  // spanning them are drawn on the first part only, clipped to it).
  int end = last;
  if (top + GroupHeight(first, last) > bottom && last > first && firstOnPage && !FNested) {
    end = first;
    while (end < last && int64_t{GroupHeight(first, end + 1)} + top <= bottom) ++end;
  }
  for (int r = first; r <= end; ++r) {
    TQKTablePartRow pr;
    pr.Row = r;
    pr.Top = Clamp(top + FFmt.RowStarts[static_cast<size_t>(r)] - FFmt.RowStarts[static_cast<size_t>(first)]);
    pr.Height = Clamp(int64_t{FFmt.RowHeights[static_cast<size_t>(r)]} + 2 * int64_t{FMetrics.V});
    part.Rows.push_back(std::move(pr));
  }
  FNextRow = end + 1;
  return top + GroupHeight(first, end);
}

// A whole row contributes the notes of all its draw items. A cut row contributes only those of the
// piece each column shows, and a finished column (piece 0) contributes none.
void TQKTablePrintInfo::AddPartFootnotes(const TQKTablePrintPart& part, TQKFootnoteRefList& footnotes,
                                         int32_t* room) const {
  for (const TQKTablePartRow& r : part.Rows) {
    for (int c = 0; c < FTable.ColCount(); ++c) {
      TCellPtblQKData* doc = CellDoc(r.Row, c);
      if (!doc) continue;
      if (r.Pieces.empty()) {
        AddFootnotesOf(*doc, 0, doc->DrawItems.Count() - 1, footnotes, room);
      } else if (const int piece = r.Pieces[static_cast<size_t>(c)]; piece > 0) {
        int startNo = 0, partNo = 0, endNo = -1;
        doc->GetDrawItemsRange(piece, startNo, partNo, endNo);
        AddFootnotesOf(*doc, startNo, endNo, footnotes, room);
      }
    }
  }
}

// Only multi-page documents carry a footnote index, and it is rebuilt when its length no longer
// matches the draw items. A note already in the list is skipped, so it reserves room only once.
// The reduced height is floored at INT32_MIN / 2.
void TQKTablePrintInfo::AddFootnotesOf(TCustomPrintableQKData& doc, int firstDItem, int lastDItem,
                                       TQKFootnoteRefList& list, int32_t* maxHeight) const {
  auto* paged = dynamic_cast<TCustomMultiPagePtblQKData*>(&doc);
  if (!paged) return;
  if (paged->Index().Count() != paged->DrawItems.Count()) paged->RebuildIndex();
  const int last = std::min(lastDItem, paged->Index().Count() - 1);
  for (int k = std::max(firstDItem, 0); k <= last; ++k) {
    TCustomQKData* note = paged->Index().Footnote(k);
    if (!note || std::find(list.begin(), list.end(), note) != list.end()) continue;
    // The note's room comes off the page, the separator's with the page's first note.
    if (maxHeight && Holder) {
      int64_t reserve = std::max(Holder->FootnoteReserve(*note), 0);
      if (reserve > 0 && list.empty()) reserve += std::max(Holder->NoteSeparatorReserve(), 0);
      *maxHeight = static_cast<int32_t>(std::max<int64_t>(int64_t{*maxHeight} - reserve, INT32_MIN / 2));
    }
    list.push_back(note);
  }
}

// With a list given, this table's notes are removed from it first; then the parts, the next row
// and the continuing flags are cleared, and every cut cell becomes whole again.
void TQKTablePrintInfo::ResetPages(TQKFootnoteRefList* footnotes, int32_t& releasedHeight, bool footnotesChangeHeight) {
  (void)releasedHeight, (void)footnotesChangeHeight;
  if (footnotes) RemoveAllFootnotes(*footnotes, releasedHeight, footnotesChangeHeight);
  FPartsList.clear();
  FNextRow = FHeadingRowCount;
  FContinuing.clear();
  WholeCells();
}

// The notes of every cell's whole content are added, each one reserving room when
// footnotesChangeHeight is set.
void TQKTablePrintInfo::AddAllFootnotes(TQKFootnoteRefList& footnotes, int32_t& maxHeight, bool footnotesChangeHeight) {
  for (const auto& doc : FCells)
    if (doc)
      AddFootnotesOf(*doc, 0, doc->DrawItems.Count() - 1, footnotes, footnotesChangeHeight ? &maxHeight : nullptr);
}

// The table's notes are gathered without reserving any room and then erased from the list;
// maxHeight is left unchanged.
void TQKTablePrintInfo::RemoveAllFootnotes(TQKFootnoteRefList& footnotes, int32_t& maxHeight,
                                           bool footnotesChangeHeight) {
  (void)maxHeight, (void)footnotesChangeHeight;
  TQKFootnoteRefList mine;
  for (const auto& doc : FCells)
    if (doc) AddFootnotesOf(*doc, 0, doc->DrawItems.Count() - 1, mine, nullptr);
  if (mine.empty()) return;
  std::erase_if(footnotes, [&](TCustomQKData* n) { return std::find(mine.begin(), mine.end(), n) != mine.end(); });
}
