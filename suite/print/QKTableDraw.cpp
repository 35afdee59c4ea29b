// Drawing a table or one of its parts: background, rules between cells, outer border,
// then every cell (background, content, border).
#include <algorithm>
#include <climits>

#include "platform/Canvas.h"
#include "suite/layout/QKColorMode.h"
#include "suite/model/QKStyle.h"
#include "suite/print/QKPageDraw.h"
#include "suite/print/QKTablePrint.h"

namespace {

// Every coordinate handed to drawing is clamped to a quarter of the int32 range, so a sum of up to
// four such values still fits in int32_t.
constexpr int64_t kMaxCoord = INT32_MAX / 4;
// Lines include their last pixel.
constexpr int32_t kLineEnd = 1;

// The value is computed in int64_t by the caller and clamped here; for example,
// Sat(int64_t{INT32_MAX} + 10) gives INT32_MAX / 4 rather than wrapping.
int32_t Sat(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -kMaxCoord, kMaxCoord)); }

// Every border style but the flat colour one counts as raised or sunken; only DrawBorder's
// highlight-to-face swap asks.
bool Is3D(TQKTableBorderStyle s) { return s != qktbColor; }

// One drawer is built per QKDrawTable call and used once: Run fills FBodyBottom and the row list
// first, then DrawRules, DrawBorder and DrawCell read the formatting, metrics and that bottom. All
// references are borrowed and must outlive the drawer.
class TTableDrawer {
 public:
  // (x, y) is the table's top-left corner on the page canvas; every row Top and column start is
  // added to it.
  TTableDrawer(TQKTablePrintInfo& info, plat::TCanvas& canvas, const TQKPageDrawContext& ctx, TQKGraphicInterface& gi,
               const TQKStyle& style, int32_t x, int32_t y, int globalPageNo)
      : FInfo(info),
        FTable(info.Table()),
        FFmt(info.Fmt()),
        FM(info.Metrics()),
        FCanvas(canvas),
        FCtx(ctx),
        FGI(gi),
        FStyle(style),
        FX(x),
        FY(y),
        FPageNo(globalPageNo) {}

  void Run(const TQKTablePrintPart* part);

 private:
  // clNone stays clNone, so an unset colour fills nothing even with the white-background option;
  // any other colour is first replaced by white under that option, then mapped through the page's
  // colour mode.
  TColor BackColor(TColor c) const {
    if (c == clNone) return clNone;
    if (FTable.PrintOptions.Has(qktoWhiteBackground)) c = clWhite;
    return QKMapPageColor(c, FCtx.ColorMode);
  }
  // The pen is cleared for the fill so no outline is drawn around the rectangle, and the caller's
  // pen is put back afterwards. An empty rectangle or clNone draws nothing.
  void Fill(const TRect& r, TColor c) {
    if (c == clNone || r.IsEmpty()) return;
    plat::TPen old = FCanvas.Pen();
    FCanvas.Pen().Style = plat::TPenStyle::psClear;
    FGI.FillColorRect(FCanvas, r, c);
    FCanvas.Pen() = old;
  }
  // Every line is drawn with a one-pixel pen; wider rules and borders are drawn as several
  // parallel lines.
  void Pen(TColor c) {
    FCanvas.Pen().Color = c;
    FCanvas.Pen().Width = 1;
    FCanvas.Pen().Style = plat::TPenStyle::psSolid;
  }
  void DrawRules(int32_t height, const std::vector<TQKTablePartRow>& rows);
  // A border of `width` device pixels inside (left, top, right, bottom), right and
  // bottom exclusive; sides in the order left, top, right, bottom.
  void DrawBorder(TRect r, TQKTableBorderStyle style, std::array<TColor, 4> colors, int32_t width,
                  const TQKBooleanRect& visible);
  void DrawCell(const TQKTablePartRow& row, int col, int32_t boxHeight);

  TQKTablePrintInfo& FInfo;
  TQKTableItemInfo& FTable;
  const TQKTableItemFormattingInfo& FFmt;
  const TQKTableMetrics& FM;
  plat::TCanvas& FCanvas;
  const TQKPageDrawContext& FCtx;
  TQKGraphicInterface& FGI;
  const TQKStyle& FStyle;
  int32_t FX, FY;
  int FPageNo;
  int32_t FBodyBottom = 0;  // the bottom of the last row's boxes in the part
};

// Run builds the rows to draw, then paints in a fixed order: table background, rules, outer
// border, and the cells last, so cell backgrounds and borders cover the rules beneath them. For
// the whole table every row is listed at its layout start. For a part, the repeated heading rows
// come first, then the part's own rows with the Tops SplitAt gave them.
void TTableDrawer::Run(const TQKTablePrintPart* part) {
  const int rows = FTable.RowCount(), cols = FTable.ColCount();
  std::vector<TQKTablePartRow> list;
  const int32_t height = part ? part->Height : FFmt.FHeight;
  auto wholeRow = [&](int r, int32_t top) {
    TQKTablePartRow pr;
    pr.Row = r;
    pr.Top = top;
    // A box is the row's layout height plus the vertical padding on both sides; for example, a row
    // height of 40 with V = 3 gives a 46-pixel box.
    pr.Height = Sat(int64_t{FFmt.RowHeights[static_cast<size_t>(r)]} + 2 * int64_t{FM.V});
    list.push_back(std::move(pr));
  };
  if (cols > 0 && rows > 0) {
    if (!part) {
      for (int r = 0; r < rows; ++r) wholeRow(r, FFmt.RowStarts[static_cast<size_t>(r)]);
    } else {
      // A part with no rows takes `rows` here, so all heading rows can be repeated. Otherwise the
      // heading is capped at the part's first row; for example, 2 heading rows and a part
      // beginning at row 1 repeats only row 0.
      const int first = part->Rows.empty() ? rows : part->Rows.front().Row;
      const int heading = part->FHeadingRepeated ? std::min(FInfo.HeadingRowCount(), first) : 0;
      for (int r = 0; r < heading; ++r) wholeRow(r, FFmt.RowStarts[static_cast<size_t>(r)]);
      list.insert(list.end(), part->Rows.begin(), part->Rows.end());
    }
  }
  // For a part, this is the part height minus what lies below the last row's boxes. DrawCell caps
  // cells spanning rows at this bottom so they do not run into the outer border.
  FBodyBottom = part ? Sat(int64_t{height} - FInfo.BottomOverhead()) : FFmt.FHeight;
  const TRect box = Bounds(FX, FY, FFmt.FWidth, height);
  Fill(box, BackColor(FTable.GetColor(qktcColor)));
  DrawRules(height, list);
  // The outer border is FM.BY pixels wide on every visible side; its colours come in the order
  // left, top, right, bottom, as DrawBorder expects.
  DrawBorder(box, FTable.BorderStyle, FTable.GetTableBorderColors(), FM.BY, FTable.VisibleBorders);
  // Every column is visited for every row; DrawCell skips slots covered by a merged cell, which
  // have no cell data or document.
  for (const TQKTablePartRow& row : list)
    for (int c = 0; c < cols; ++c) DrawCell(row, c, row.Height);
}

// Vertical rules are centred in the gaps between columns, and horizontal rules in the gaps between
// consecutive listed rows, so a part also gets a rule between its repeated heading and its first
// row. A rule w pixels wide is drawn as w one-pixel lines.
void TTableDrawer::DrawRules(int32_t height, const std::vector<TQKTablePartRow>& rows) {
  const int cols = FTable.ColCount();
  const TColor vColor = FTable.GetColor(qktcVRuleColor), hColor = FTable.GetColor(qktcHRuleColor);
  const int32_t vw = FTable.VRuleWidth > 0 ? FStyle.GetAsDevicePixelsX(FTable.VRuleWidth, nullptr) : 0;
  const int32_t hw = FTable.HRuleWidth > 0 ? FStyle.GetAsDevicePixelsY(FTable.HRuleWidth, nullptr) : 0;
  const bool vRules = vw > 0 && vColor != clNone, hRules = hw > 0 && hColor != clNone;
  if (vRules) {
    Pen(vColor);
    // o is half the space between two columns' boxes, rounded up; for example, S = 4 and CX = 1
    // give o = (4 + 2 + 1) / 2 = 3, so the rule sits 3 pixels left of the column start.
    const int32_t o = (FM.S + 2 * FM.CX + 1) / 2;
    // When outermost horizontal rules are drawn, the vertical rules stop at them (the middle of
    // the outer border band) instead of running to the table's edges.
    const int32_t d = hRules && FTable.HOutermostRule ? FM.BY + FM.BV / 2 : 0;
    auto rule = [&](int64_t x) {
      // The k-th line sits at x - vw/2 + k: vw = 3 gives x-1, x and x+1, while vw = 2 gives x-1
      // and x.
      for (int32_t k = 0; k < vw; ++k)
        FGI.Line(FCanvas, Sat(x - vw / 2 + k), Sat(int64_t{FY} + d), Sat(x - vw / 2 + k),
                 Sat(int64_t{FY} + height - d));
    };
    for (int j = 1; j < cols; ++j) rule(int64_t{FX} + FFmt.ColStarts[static_cast<size_t>(j)] - o);
    if (FTable.VOutermostRule) {
      rule(int64_t{FX} + FM.BX + FM.BH / 2);
      // Subtracting vw % 2 makes the right band the mirror image of the left one. With vw = 1 and
      // BX + BH/2 = 5, the left rule is pixel column 5 and the right one is FWidth - 6, the sixth
      // column counted from the right edge.
      rule(int64_t{FX} + FFmt.FWidth - FM.BX - FM.BH / 2 - (vw % 2));
    }
  }
  if (hRules) {
    Pen(hColor);
    // This is the same centring as for columns, using the row spacing T and the cell border CY;
    // the row's Top plays the part of the column start.
    const int32_t o = (FM.T + 2 * FM.CY + 1) / 2;
    const int32_t d = vRules && FTable.VOutermostRule ? FM.BX + FM.BH / 2 : 0;
    auto rule = [&](int64_t y) {
      for (int32_t k = 0; k < hw; ++k)
        FGI.Line(FCanvas, Sat(int64_t{FX} + d), Sat(y - hw / 2 + k), Sat(int64_t{FX} + FFmt.FWidth - d),
                 Sat(y - hw / 2 + k));
    };
    // Rules are drawn only between listed rows; the first row has no rule above it unless the
    // outermost rules are drawn.
    for (size_t i = 1; i < rows.size(); ++i) rule(int64_t{FY} + rows[i].Top - o);
    if (FTable.HOutermostRule) {
      rule(int64_t{FY} + FM.BY + FM.BV / 2);
      // As for the right rule, hw % 2 mirrors the bottom band onto the top one.
      rule(int64_t{FY} + height - FM.BY - FM.BV / 2 - (hw % 2));
    }
  }
}

// The border is drawn as up to `width` one-pixel rectangles, each one pixel inside the last. The
// loop stops early once a rectangle collapses, so a border wider than half the box simply fills
// it.
void TTableDrawer::DrawBorder(TRect r, TQKTableBorderStyle style, std::array<TColor, 4> colors, int32_t width,
                              const TQKBooleanRect& visible) {
  if (width <= 0) return;
  // A raised edge on a page of the highlight colour would not show: it takes the face colour.
  if (Is3D(style) && FStyle.Color != clNone && plat::ColorToRGB(FStyle.Color) == plat::ColorToRGB(clBtnHighlight))
    for (TColor& c : colors)
      if (c == clBtnHighlight) c = clBtnFace;
  // Colours are mapped only after the highlight swap, so that swap compares the unmapped system
  // colours.
  for (TColor& c : colors) c = QKMapColor(c, FCtx.ColorMode);
  // The caller's brush style is saved here and restored after the bands are drawn.
  const plat::TBrushStyle oldBrush = FCanvas.Brush().Style;
  FCanvas.Brush().Style = plat::TBrushStyle::bsClear;
  // Right and bottom become inclusive pixel positions; for example, a rect (10, 10, 20, 20) with
  // width 2 draws bands over 10..19, then 11..18.
  int64_t left = r.Left, top = r.Top, right = int64_t{r.Right} - 1, bottom = int64_t{r.Bottom} - 1;
  // The bands nest inwards one pixel per step.
  for (int32_t k = 0; k < width && left <= right && top <= bottom; ++k, ++left, ++top, --right, --bottom) {
    if (visible.Top && colors[1] != clNone) {
      Pen(colors[1]);
      // Colour index 1 is the top side, 0 the left, 2 the right and 3 the bottom. Sides are drawn
      // top, left, bottom, right, so a later side paints over the corner pixel it shares with an
      // earlier one: the right side owns both right corners and the bottom side owns the
      // bottom-left corner.
      FGI.Line(FCanvas, Sat(left), Sat(top), Sat(right + kLineEnd), Sat(top));
    }
    if (visible.Left && colors[0] != clNone) {
      Pen(colors[0]);
      FGI.Line(FCanvas, Sat(left), Sat(bottom + kLineEnd), Sat(left), Sat(top));
    }
    if (visible.Bottom && colors[3] != clNone) {
      Pen(colors[3]);
      FGI.Line(FCanvas, Sat(left), Sat(bottom), Sat(right + kLineEnd), Sat(bottom));
    }
    if (visible.Right && colors[2] != clNone) {
      Pen(colors[2]);
      FGI.Line(FCanvas, Sat(right), Sat(bottom + kLineEnd), Sat(right), Sat(top));
    }
  }
  FCanvas.Brush().Style = oldBrush;
}

// The box starts at the column's start and the row's Top and takes the cell's width. In a cut row
// it is the row box. Otherwise it is the cell's own height (which covers its spanned rows), capped
// at the body bottom but never smaller than the row box. For example, with Height 200, Top 50,
// body bottom 180 and a row box of 46, the box is min(200, max(130, 46)) = 130.
void TTableDrawer::DrawCell(const TQKTablePartRow& row, int col, int32_t rowBoxHeight) {
  TQKTableCellData* cell = FTable.Cells(row.Row, col);
  TCellPtblQKData* doc = FInfo.CellDoc(row.Row, col);
  if (!cell || !doc) return;
  const bool cut = !row.Pieces.empty();
  // A cell spanning rows that continue on the next part ends with this one.
  const int32_t boxHeight =
      cut ? rowBoxHeight : std::min(cell->Height, std::max(Sat(int64_t{FBodyBottom} - row.Top), rowBoxHeight));
  const TRect box = Bounds(Sat(int64_t{FX} + FFmt.ColStarts[static_cast<size_t>(col)]), Sat(int64_t{FY} + row.Top),
                           cell->Width, boxHeight);
  // Background.
  TRect back = box;
  // With this option the background also fills the CX/CY band around the box, where the cell
  // border is drawn afterwards.
  if (FTable.Options.Has(qktoCellBelowBorders))
    back = TRect{Sat(int64_t{box.Left} - FM.CX), Sat(int64_t{box.Top} - FM.CY), Sat(int64_t{box.Right} + FM.CX),
                 Sat(int64_t{box.Bottom} + FM.CY)};
  Fill(back, BackColor(FTable.GetCellColor(row.Row, col, false, false)));
  // Content, clipped to the box.
  const int piece = cut ? row.Pieces[static_cast<size_t>(col)] : 1;
  if (piece > 0 && doc->GetItemCount() > 0) {
    // The content height excludes the vertical padding above and below the box.
    const int32_t contentBox = Sat(int64_t{boxHeight} - 2 * int64_t{FM.V});
    // Vertical alignment applies only to whole cells; a piece of a cut cell always starts at the
    // top of its box.
    const int32_t offset =
        cut ? 0 : QKCellContentOffset(FTable.GetRealVAlign(row.Row, col), contentBox, doc->PieceHeight(piece));
    // Page fields (a heading row repeated, a table in a header) print this page's numbers.
    doc->FitPageFields(FCtx.PageCount > 0 ? FCtx.PageCount : 1, FCtx.DispPageNo > 0 ? FCtx.DispPageNo : FPageNo);
    // DrawLeft is what the cell document answers as its printable left edge, so the content starts
    // H pixels inside the box.
    doc->DrawLeft = Sat(int64_t{box.Left} + FM.H);
    doc->SetPieceTop(piece, Sat(int64_t{box.Top} + FM.V + offset));
    TQKClipRgn rgn;
    bool rgnValid = false;
    // The clip is narrowed to the box while the piece is drawn, then the previous clip region is
    // restored, so content never spills into neighbouring cells.
    FGI.IntersectClipRectEx(FCanvas, box.Left, box.Top, box.Right, box.Bottom, rgn, rgnValid);
    QKDrawPage(*doc, piece, FPageNo, FCanvas, FCtx);
    FGI.RestoreClipRgn(FCanvas, rgn, rgnValid);
  }
  // Border around the box and its border width.
  const TRect outer{Sat(int64_t{box.Left} - FM.CX), Sat(int64_t{box.Top} - FM.CY), Sat(int64_t{box.Right} + FM.CX),
                    Sat(int64_t{box.Bottom} + FM.CY)};
  DrawBorder(outer, FTable.CellBorderStyle, FTable.GetCellBorderColors(row.Row, col), FM.CY, cell->VisibleBorders);
}

}  // namespace

// A negative part index means part 0 when the table has parts. With no parts, or an index past the
// last one (Part answers null), p stays null and the whole table is drawn.
void QKDrawTable(TQKTablePrintInfo& info, plat::TCanvas& canvas, const TQKPageDrawContext& ctx, TQKGraphicInterface& gi,
                 const TQKStyle& style, int32_t x, int32_t y, int part, int globalPageNo) {
  const TQKTablePrintPart* p = nullptr;
  if (info.PartCount() > 0) p = info.Part(part < 0 ? 0 : part);
  // What the holder paints after its text (its footnotes) is not the cells' to paint.
  TQKPageDrawContext cellCtx = ctx;
  cellCtx.OnAfterText = nullptr;
  // A temporary drawer does the work; it holds references to this call's arguments and to the
  // local cellCtx, so it must not outlive the call.
  TTableDrawer(info, canvas, cellCtx, gi, style, x, y, globalPageNo).Run(p);
}
