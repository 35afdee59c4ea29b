// A table on pages: its print draw item (laid out with QKTableLayout, cut into parts
// for successive pages) and the drawing of a part.
//
// Every cell's content is a printable document of its own (TCellPtblQKData) that shows
// the cell's items without copying them. A cell that prints whole is cut as one piece;
// a cell of a row split across pages is cut into pieces, one per part.
//
// Splitting happens at row groups: a group is a run of rows that no merged cell
// crosses. A group that fits goes whole; a single-row group that does not fit is cut
// inside its cells when the table allows rows to split (the part then fills its page
// and the next part continues only the cells that did not finish); a group of several
// rows taller than a page is cut between its rows. The heading rows are drawn again at
// the top of every part after the first. Each SplitAt call looks only at the rows it
// places, so cutting a table is linear in its rows.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "suite/layout/QKTableLayout.h"
#include "suite/print/QKMultiDrawItem.h"
#include "suite/print/QKPlacedData.h"

struct TQKPageDrawContext;
namespace plat {
class TCanvas;
}

// The printable document of one cell.
// Tables nested deeper than this are left out of the page (a hostile file could
// otherwise nest until the stack runs out).
inline constexpr int kQKMaxTableNesting = 8;

class TCellPtblQKData : public TQKPlacedPtblQKData {
 public:
  TCellPtblQKData(TQKTableCellData& cell, const TQKTableRow& row, int nestDepth)
      : TQKPlacedPtblQKData(cell), NestDepth(nestDepth), FRow(row) {}
  // How many tables hold this cell (1: a cell of a table in the main text).
  const int NestDepth;
  bool KeepTogether() const override { return FRow.KeepTogether; }
  // Where drawing puts the left edge of the content (device pixels of the page).
  int32_t DrawLeft = 0;
  int32_t GetPrintableAreaLeft(int pageNo) const override {
    (void)pageNo;
    return DrawLeft;
  }
  // The height of piece pieceNo (the whole content for a cell cut as one piece).
  int32_t PieceHeight(int pieceNo) const;
  // True when the cell shows page-number or page-count fields (found when it is formatted).
  bool HasPageFields = false;
  // Page fields get the width of the text they print on the page being drawn.
  void FitPageFields(int32_t pageCount, int32_t pageNo);

 private:
  const TQKTableRow& FRow;
};

// One row of a part: the table row, its top in the part, the height of its cell boxes
// (padding included) and, for a row cut inside its cells, the piece each column shows
// (0: that cell already finished; its box is drawn empty).
struct TQKTablePartRow {
  int Row = 0;
  int32_t Top = 0;
  int32_t Height = 0;
  std::vector<int> Pieces;  // empty: the cells print whole
};

// One part of a table on a page.
class TQKTablePrintPart : public TQKMultiDrawItemPart {
 public:
  using TQKMultiDrawItemPart::TQKMultiDrawItemPart;
  std::vector<TQKTablePartRow> Rows;  // body rows (heading rows are drawn in front)
  int32_t FHeadingHeight = 0;
  bool FHeadingRepeated = true;  // false: heading rows too tall to repeat are left out
  bool FRowFinished = true;      // false: the last row continues on the next part
};

class TQKTablePrintInfo : public TQKMultiDrawItemInfo {
 public:
  // `depth`: 0 for a table of the main text (or a note, a header), 1 and more for a table
  // in a cell of another table (such tables never split).
  TQKTablePrintInfo(TQKTableItemInfo& table, int depth);
  ~TQKTablePrintInfo() override;

  TQKTableItemInfo& Table() const { return FTable; }
  // The document the table is printed in (its footnotes take room on its pages).
  TCustomMultiPagePtblQKData* Holder = nullptr;
  const TQKTableItemFormattingInfo& Fmt() const { return FFmt; }
  const TQKTableMetrics& Metrics() const { return FMetrics; }
  int HeadingRowCount() const { return FHeadingRowCount; }
  // The printable document of the cell beginning at (row, col); none for covered slots.
  TCellPtblQKData* CellDoc(int row, int col) const;
  const TQKTablePrintPart* Part(int index) const;
  // The height below the boxes of the last row (its cell border, the border spacing and
  // the outer border).
  int32_t BottomOverhead() const;

  // Lays the table out for `params` (the holder's canvas, interface and resolution) in
  // `availableWidth` device pixels and answers its size.
  TQKItemSize Format(const TQKFormatParams& params, const TQKStyle& style, int32_t availableWidth);

  bool InitSplit(const TQKScreenAndDevice& sad, bool ignorePageBreaks) override;
  bool CanSplitFirst(int32_t y, const TQKScreenAndDevice& sad, bool firstOnPage, bool pageHasFootnotes,
                     bool footnotesChangeHeight, bool ignorePageBreaks) override;
  bool SplitAt(int32_t y, const TQKScreenAndDevice& sad, bool firstOnPage, TQKFootnoteRefList* footnotes,
               int32_t& maxHeight, bool footnotesChangeHeight, bool ignorePageBreaks) override;
  void ResetPages(TQKFootnoteRefList* footnotes, int32_t& releasedHeight, bool footnotesChangeHeight) override;
  void AddAllFootnotes(TQKFootnoteRefList& footnotes, int32_t& maxHeight, bool footnotesChangeHeight) override;
  void RemoveAllFootnotes(TQKFootnoteRefList& footnotes, int32_t& maxHeight, bool footnotesChangeHeight) override;

 private:
  class TCellFormatter;
  int32_t BodyTop() const;
  int GroupEnd(int row) const;
  int32_t GroupHeight(int first, int last) const;
  bool RowCanSplit(int row) const;
  // The height of the first line of every cell of `row` (padding included).
  int32_t FirstLinesHeight(int row) const;
  // Cuts the cells of `row` (or those continuing) for `room`; fills the part row.
  // True when every cell finished.
  bool CutRow(int row, int32_t room, int32_t top, const std::vector<int>* continuing, TQKTablePartRow& out);
  void WholeCells();
  // FContinuing after `row` was cut: 1 for each column whose cell has pieces left.
  void MarkUnfinishedCells(int row);
  // Puts the group of rows first ... last on `part` at `top` (when it is taller than
  // what is left down to `bottom` on a first part, only the rows that fit); returns the
  // bottom of the rows placed.
  int64_t PlaceGroup(TQKTablePrintPart& part, int first, int last, int64_t top, int64_t bottom, bool firstOnPage);
  // The footnotes of what `part` shows; with `room`, their room comes off it.
  void AddPartFootnotes(const TQKTablePrintPart& part, TQKFootnoteRefList& footnotes, int32_t* room) const;
  // Adds the footnotes referenced from draw items firstDItem ... lastDItem of doc; with
  // maxHeight, their room (and the separator's) comes off it.
  void AddFootnotesOf(TCustomPrintableQKData& doc, int firstDItem, int lastDItem, TQKFootnoteRefList& list,
                      int32_t* maxHeight) const;

  TQKTableItemInfo& FTable;
  bool FNested;
  TQKTableItemFormattingInfo FFmt;
  TQKTableMetrics FMetrics;
  int FHeadingRowCount = 0;
  std::vector<std::unique_ptr<TCellPtblQKData>> FCells;  // one per slot, row-major
  std::vector<int> FGroupReach;                          // per row: the last row its cells reach
  std::vector<int> FGroupEnd;                            // per row: the last row of the group it begins
  // Splitting state.
  int FNextRow = 0;
  std::vector<int> FContinuing;             // per column: the next piece of a cut row's cell (0: done)
  std::vector<TCellPtblQKData*> FCutCells;  // cells cut into several pieces
};

// Draws part `part` of the table (-1: the whole table) with its top-left corner at
// (x, y) of the page canvas. Cell contents are drawn by page drawing, clipped to their
// boxes; globalPageNo is the output page.
void QKDrawTable(TQKTablePrintInfo& info, plat::TCanvas& canvas, const TQKPageDrawContext& ctx, TQKGraphicInterface& gi,
                 const TQKStyle& style, int32_t x, int32_t y, int part, int globalPageNo);
