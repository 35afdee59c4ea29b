// Tables: one full-width item (TQKTableItemInfo, StyleNo -60) owning a grid of cells.
// Every cell is a document of its own (TQKTableCellData) holding paragraphs, pictures
// and nested tables like any document. Cells can be merged into rectangles; the table
// carries its borders, spacings, paddings, colours and banding, the rows their vertical
// alignment and page-break flags.
//
// Lengths are in the style sheet's units. A TQKHTMLLength is a wanted width: positive a
// length, negative a percentage of the available width (-50 = 50 %), 0 automatic.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "suite/model/CQKData.h"
#include "suite/model/QKNonTextItems.h"
#include "suite/model/QKStyleTypes.h"

using TQKHTMLLength = int32_t;

inline constexpr TColor clBtnHighlight = static_cast<TColor>(0xFF000014u);

// Bounds of a table's grid: counts beyond them are refused by the grid operations.
inline constexpr int kQKMaxTableRows = 1 << 20;
inline constexpr int kQKMaxTableCols = 1000;
inline constexpr int64_t kQKMaxTableSlots = int64_t{1} << 22;

enum TQKCellVAlign : int32_t { qkcTop, qkcMiddle, qkcBottom, qkcVDefault };
enum TQKTableBorderStyle : int32_t { qktbRaised, qktbLowered, qktbColor, qktbRaisedColor, qktbLoweredColor };
enum TQKDocRotation : int32_t { qkrotNone, qkrot90, qkrot180, qkrot270 };
enum TQKItemBackgroundStyle : int32_t { qkbsColor, qkbsStretched, qkbsTiled, qkbsCentered };

enum TQKTableColorProperty : int32_t {
  qktcColor,
  qktcBorderColor,
  qktcBorderLightColor,
  qktcCellBorderColor,
  qktcCellBorderLightColor,
  qktcHeadingRowColor,
  qktcLastRowColor,
  qktcOddRowsColor,
  qktcEvenRowsColor,
  qktcFirstColumnColor,
  qktcLastColumnColor,
  qktcOddColumnsColor,
  qktcEvenColumnsColor,
  qktcVRuleColor,
  qktcHRuleColor,
  qktcCellOverrideColor,
};
inline constexpr int kQKTableColorCount = 16;

enum TQKTableOption : int32_t {
  qktoEditing,
  qktoRowSizing,
  qktoColSizing,
  qktoRowSelect,
  qktoColSelect,
  qktoNoCellSelect,
  qktoRTFSaveCellPixelBestWidth,
  qktoRTFAllowAutofit,
  qktoHideGridLines,
  qktoOverlappingCorners,
  qktoCellBelowBorders,
  qktoIgnoreContentWidth,
  qktoIgnoreContentHeight,
};
using TQKTableOptions = TQKSet<TQKTableOption, 13>;

enum TQKTablePrintOption : int32_t { qktoHalftoneBorders, qktoRowsSplit, qktoWhiteBackground, qktoContinue };
using TQKTablePrintOptions = TQKSet<TQKTablePrintOption, 4>;

enum TQKTableCellOption : int32_t { qktcoReverseLineOrder, qktcoUseVerticalFonts };
using TQKTableCellOptions = TQKSet<TQKTableCellOption, 2>;

class TQKTableItemInfo;

// One cell: a document (its parent is the document that holds the table) with the
// cell's own look. A new cell holds one empty text item of text style 0, paragraph 0.
class TQKTableCellData : public TCustomQKData {
 public:
  TQKTableCellData(TQKStyle& style, TCustomQKData* holder);
  ~TQKTableCellData() override;

  TColor Color = clNone;
  TQKOpacity Opacity = 100000;
  TColor BorderColor = clNone;  // clNone: the table's cell border colours
  TColor BorderLightColor = clNone;
  TQKHTMLLength BestWidth = 0;
  TQKStyleLength BestHeight = 0;  // a minimum height
  TQKBooleanRect VisibleBorders;
  TQKCellVAlign VAlign = qkcVDefault;
  TQKItemBackgroundStyle BackgroundStyle = qkbsColor;
  std::u16string BackgroundImageFileName;
  std::u16string Hint;
  TQKDocRotation Rotation = qkrotNone;
  std::u16string Tag;
  TQKTableCellOptions Options;
  // Layout results in device pixels.
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;

  int ColSpan() const { return FColSpan; }
  int RowSpan() const { return FRowSpan; }

  // True when the cell holds something: more than one item, or one item with a
  // checkpoint, not text, or non-empty text. With `checkStyles` a lone item counts as
  // data unless it is empty text of text style 0 in paragraph style 0.
  bool HasData(bool checkStyles) const;
  // Copies the look (colours, borders, alignment, background, rotation, options, hint,
  // tag); with `includeSize` the best width and height divided by the divisors.
  void AssignAttributesFrom(const TQKTableCellData& source, bool includeSize, int colDivisor, int rowDivisor);
  // Empties the cell down to one empty paragraph of text style `styleNo` and paragraph
  // style `paraNo`, with no visible border when `noBorders`.
  void ResetToEmpty(int32_t styleNo, int32_t paraNo, bool noBorders);
  // Appends the items of `source` (which is left empty); a cell without data first
  // drops its empty paragraph.
  void DrainFrom(TCustomQKData& source);

 private:
  friend class TQKTableRows;
  int FColSpan = 1, FRowSpan = 1;
};

// One row: ColCount slots, each a cell or empty where a merged cell covers it.
class TQKTableRow {
 public:
  TQKCellVAlign VAlign = qkcTop;
  bool PageBreakBefore = false;
  bool KeepTogether = false;

  int Count() const { return static_cast<int>(FCells.size()); }
  TQKTableCellData* Cell(int col) const { return FCells[static_cast<size_t>(col)].get(); }

 private:
  friend class TQKTableRows;
  std::vector<std::unique_ptr<TQKTableCellData>> FCells;
};

// A cell placed on a grid being built: its corner and spans.
struct TQKTableGridCell {
  int Row = 0, Col = 0, RowSpan = 1, ColSpan = 1;
  std::unique_ptr<TQKTableCellData> Cell;
};

// The rows of a table. Index errors raise EQuilletError ("Invalid row or column index").
class TQKTableRows {
 public:
  explicit TQKTableRows(TQKTableItemInfo& table) : FTable(table) {}

  int Count() const { return static_cast<int>(FRows.size()); }
  TQKTableRow& operator[](int r) const;
  int ColCount() const { return FRows.empty() ? 0 : FRows.front()->Count(); }

  // Replaces every row by `rows` x `cols` new cells (both clamped to the grid bounds).
  void Reset(int rows, int cols);
  // Replaces the rows by a grid of `rows` x `cols` (clamped to the grid bounds) holding
  // `cells` in their order. A cell reaching outside the grid or over a cell placed
  // before it is cut back to its free part; one whose corner is taken gives its content
  // to the cell there. Every slot left free in a row is covered by a cell `makeFiller`
  // gives, one per run of free slots.
  void SetFromCells(int rows, int cols, std::vector<TQKTableGridCell> cells,
                    const std::function<std::unique_ptr<TQKTableCellData>()>& makeFiller);
  // The cell covering (row, col) and where it starts.
  TQKTableCellData* GetMainCell(int row, int col, int& mainRow, int& mainCol) const;
  bool CanMergeCells(int topRow, int leftCol, int colSpan, int rowSpan, bool allowMergeRC) const;
  // Merges the rectangle into its corner cell (the others' content follows the corner's);
  // false when refused. A span of 0 or less raises "Parameters for cell merging are not
  // correct". With `recalcBestWidth` the corner's best width covers the merged ones'.
  bool MergeCells(int topRow, int leftCol, int colSpan, int rowSpan, bool allowMergeRC, bool recalcBestWidth);
  void InsertRows(int index, int count, int copyIndex);
  void InsertCols(int index, int count, int copyIndex);
  void DeleteRows(int index, int count);
  void DeleteCols(int index, int count);
  // Delete every row (column) in which no cell begins.
  void DeleteEmptyRows();
  void DeleteEmptyCols();

 private:
  friend class TQKTableItemInfo;
  void CheckRC(int row, int col) const;
  std::unique_ptr<TQKTableCellData> NewCell() const;
  void Changed();
  TQKTableItemInfo& FTable;
  std::vector<std::unique_ptr<TQKTableRow>> FRows;
};

class TQKTableItemInfo : public TQKFullLineItemInfo {
 public:
  // `holder` is the document the table will belong to (the cells' parent until the
  // table is inserted somewhere); `style` the sheet of its cells.
  TQKTableItemInfo(TQKStyle& style, TCustomQKData* holder);
  // A table made by the item registry: it takes the sheet of the document it is
  // inserted into (cells can be made only once it has one).
  TQKTableItemInfo();
  // A table of `rows` x `cols` new cells.
  static std::unique_ptr<TQKTableItemInfo> CreateEx(int rows, int cols, TQKStyle& style, TCustomQKData* holder);
  ~TQKTableItemInfo() override;

  const char* ClassName() const override { return "TQKTableItemInfo"; }
  const char* KindName() const override { return "table"; }

  TQKTableRows& Rows() { return FRows; }
  const TQKTableRows& Rows() const { return FRows; }
  int RowCount() const { return FRows.Count(); }
  int ColCount() const { return FRows.ColCount(); }
  TQKTableCellData* Cells(int row, int col) const;
  TQKStyle* GetQKStyle() const { return FStyle; }
  TCustomQKData* Holder() const { return FHolder; }

  // ---- published properties ----
  std::array<TColor, kQKTableColorCount> Colors;
  int32_t RowBandSize = 1, ColBandSize = 1, HeadingRowCount = 0;
  TQKOpacity Opacity = 100000;
  TQKItemBackgroundStyle BackgroundStyle = qkbsColor;
  TQKTableOptions Options{qktoEditing, qktoRowSizing, qktoColSizing, qktoRowSelect, qktoColSelect};
  TQKTablePrintOptions PrintOptions{qktoHalftoneBorders, qktoRowsSplit};
  TQKHTMLLength BestWidth = 0;
  std::u16string TextRowSeparator = u"\r\n", TextColSeparator = u"\r\n";
  TQKStyleLength BorderWidth = 0;
  TQKTableBorderStyle BorderStyle = qktbRaised;
  TQKStyleLength BorderVSpacing = 2, BorderHSpacing = 2;
  TQKBooleanRect VisibleBorders;
  TQKStyleLength CellHPadding = 1, CellVPadding = 1;
  TQKTableBorderStyle CellBorderStyle = qktbLowered;
  TQKStyleLength CellBorderWidth = 0;
  TQKStyleLength CellVSpacing = 2, CellHSpacing = 2;
  TQKStyleLength VRuleWidth = 0, HRuleWidth = 0;
  bool VOutermostRule = false, HOutermostRule = false;

  TColor GetColor(TQKTableColorProperty p) const { return Colors[static_cast<size_t>(p)]; }
  void SetColor(TQKTableColorProperty p, TColor c) { Colors[static_cast<size_t>(p)] = c; }
  static TColor DefaultColor(TQKTableColorProperty p);
  // Round((CellHPadding + CellVPadding) / 2); setting it sets both.
  TQKStyleLength GetCellPadding() const;
  void SetCellPadding(TQKStyleLength v) { CellHPadding = CellVPadding = v; }

  // ---- rules ----
  // The colour a cell shows (see the .cpp for the order of the rules).
  TColor GetCellColor(int row, int col, bool useTableColor, bool useParentBackground) const;
  // The cell's alignment, else its row's (a row's "default" is the middle).
  TQKCellVAlign GetRealVAlign(int row, int col) const;
  // min(HeadingRowCount, RowCount), or 0 when a cell crosses from the heading into the body.
  int GetRealHeadingRowCount() const;
  // The colours of the four sides of a cell's border (left, top, right, bottom).
  std::array<TColor, 4> GetCellBorderColors(int row, int col) const;
  std::array<TColor, 4> GetTableBorderColors() const;

  // ---- item behaviour ----
  int SubDataCount() const override;
  TCustomQKData* GetSubData(int i) const override;
  std::string SubDataLabel(int i) const override;
  bool SubDataAreCells() const override { return true; }
  bool GetBoolValue(TQKItemBoolProperty prop) const override;
  void Inserted(TCustomQKData& doc, int index) override;
  void Removing(TCustomQKData& doc, bool clearing) override;
  void ConvertToDifferentUnits(const TQKStyleLengths& sheet, TQKStyleUnits newUnits) override;
  std::string DumpDetails() const override;

  // Where the k-th cell (row-major reading order) sits.
  bool CellPosition(int k, int& row, int& col) const;

 private:
  friend class TQKTableRows;
  TQKTableItemInfo(TQKStyle* style, TCustomQKData* holder);
  void RebuildCellIndex() const;
  TQKStyle* FStyle;
  TCustomQKData* FHolder;
  TQKTableRows FRows;
  struct TCellRef {
    TQKTableCellData* Cell;
    int Row, Col;
  };
  mutable std::vector<TCellRef> FCellIndex;
  mutable bool FCellIndexValid = false;
};

// Replaces every table of `doc` (and of its cells, nested tables first) by the
// paragraphs of its cells, cell after cell in reading order: the document then holds
// no table item. The table's checkpoint and page break go to its first paragraph. Of a
// hidden table only the cells that hold something are kept.
void QKFlattenTablesToParagraphs(TCustomQKData& doc);
