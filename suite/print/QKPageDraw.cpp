/*
 * Draws one page of a printable document onto a canvas. QKDrawPage builds a TQKPageDrawer, and its
 * Run finds the page's range of draw items and fills the page background. It then makes two
 * passes: the first draws paragraph backgrounds, borders and text backgrounds once per section,
 * and the second draws each draw item as a text run or a non-text item. When composing, items that
 * print to bitmaps, and semi-transparent paragraph backgrounds, are painted over a bitmap copy of
 * the background that DrawBackToBitmap rebuilds from FDrawItem or FParaStyle. Those two fields are
 * set while drawing and are cleared by a guard when the page ends.
 */
#include "suite/print/QKPageDraw.h"

#include <algorithm>
#include <memory>

#include "platform/CodePages.h"
#include "suite/layout/QKFontInfoCache.h"
#include "suite/layout/QKUniscribeGrIn.h"
#include "suite/model/QKGraphic.h"
#include "suite/model/QKRectItems.h"
#include "suite/print/QKBitmapCompose.h"
#include "suite/print/QKBorderRender.h"
#include "suite/print/QKPageSections.h"
#include "suite/print/QKPrintable.h"
#include "suite/print/QKReportData.h"
#include "suite/print/QKTablePrint.h"
#include "suite/print/QKTextRender.h"

namespace {

// Clears the document's drawing state when the page is done, also when painting raises.
class TDrawStateGuard {
 public:
  explicit TDrawStateGuard(TCustomPrintableQKData& data) : FData(data) {}
  // Runs on normal exit and when painting throws, so no later call sees a draw item or paragraph
  // style left over from this page.
  ~TDrawStateGuard() {
    FData.FDrawItem = nullptr;
    FData.FParaStyle = nullptr;
    FData.FTextBoxItem = nullptr;
  }
  TDrawStateGuard(const TDrawStateGuard&) = delete;
  TDrawStateGuard& operator=(const TDrawStateGuard&) = delete;

 private:
  TCustomPrintableQKData& FData;
};

// Holds the state for drawing one page and lives for one QKDrawPage call.
class TQKPageDrawer {
 public:
  TQKPageDrawer(TCustomPrintableQKData& data, int pageNo, int globalPageNo, plat::TCanvas& canvas,
                const TQKPageDrawContext& ctx)
      : FData(data),
        FStyle(data.GetQKStyle()),
        FCanvas(canvas),
        FCtx(ctx),
        FPageNo(pageNo),
        FGlobalPageNo(globalPageNo),
        FSad(data.Params.Sad) {
    // The graphic interface comes from the context, then from the document's params, and only then
    // from a new one that FOwnGI keeps alive as long as the drawer.
    FGI = ctx.GI ? ctx.GI : data.Params.GI;
    if (!FGI) {
      FOwnGI = std::make_unique<TQKUniscribeGraphicInterface>();
      FGI = FOwnGI.get();
    }
    // A set shared through the context lets OnCheckpoint fire once across several pages; otherwise
    // each page gets a fresh set of its own.
    FChecks = ctx.DrawnCheckpoints ? ctx.DrawnCheckpoints : std::make_shared<TQKDrawnCheckpoints>();
    FMain = dynamic_cast<TCustomMainPtblQKData*>(&data);
    // Only main documents have an area offset; for the others the background and composed bitmaps
    // are placed from 0.
    FAreaTop = FMain ? FMain->GetTmpMForPage(pageNo).Top : 0;
    FEnv.GI = FGI;
    FEnv.Canvas = &canvas;
    FEnv.Data = &data;
    FEnv.Sad = FSad;
    FEnv.ColorMode = ctx.ColorMode;
    FEnv.Printing = ctx.Printing;
    FEnv.Preview = ctx.Preview;
    FEnv.Correction = ctx.Correction;
    FEnv.ForMetafile = ctx.ForMetafile;
    FEnv.DispPageNo = ctx.DispPageNo > 0 ? ctx.DispPageNo : globalPageNo;
    // A page count of zero is shown as 1.
    FEnv.PageCount = ctx.PageCount > 0 ? ctx.PageCount : std::max(1, data.GetPageCount());
    FEnv.ImageLists = ctx.ImageLists;
  }

  void Run();

 private:
  // When printing, or when transparency may not be drawn directly, semi-transparent backgrounds
  // and bitmap items are composed into bitmaps instead.
  bool Composing() const { return FCtx.Printing || !FCtx.AllowTransparentDrawing; }
  int32_t DocWidth() const { return FData.Params.AreaWidth > 0 ? FData.Params.AreaWidth : FData.DocumentWidth; }
  int32_t ContentHeight() const;
  TColor DocColor() const;
  // FMaxItem starts at -1, so no item counts as printable until Run sets the range.
  bool ItemPrintable(int itemNo) const { return itemNo >= FMinItem && itemNo <= FMaxItem; }
  // When the page begins with a part of a split item (Part >= 0), only that first draw item uses
  // FPageTop and all later ones use the second origin. For example, with Part 1 and StartNo 10,
  // item 10 uses FPageTop and item 11 uses FPageTop2.
  int32_t PageTopFor(int i) const { return (FSpan.Part >= 0 && i > FSpan.StartNo) ? FPageTop2 : FPageTop; }

  void DrawPageBackground();
  void DrawSection(int i);
  void DrawTextBacks(int i, int last);
  void DrawItem(int i);
  void DrawTextRun(int i, const TQKDrawLineInfo& d, int32_t y);
  void DrawNonText(int i, TCustomQKItemInfo& item, const TQKDrawLineInfo& d, int32_t y);
  bool ComposeItem(int i, TCustomQKItemInfo& item, const TQKDrawLineInfo& d);
  bool ComposeSemiTransparent(const TRect& r);
  // Draws a picture with pixels directly, at its own resolution; false when it is left
  // to composition.
  bool DrawPictureAsItIs(int i, const TCustomQKItemInfo& item, const TQKDrawLineInfo& d);
  void DrawBackToBitmap(int32_t left, int32_t top, plat::TBitmap& bmp) const;
  // Writes the outline comment of a heading paragraph that begins with draw item d.
  void MarkHeading(const TQKDrawLineInfo& d, int32_t top);

  TCustomPrintableQKData& FData;
  const TQKStyle& FStyle;
  plat::TCanvas& FCanvas;
  const TQKPageDrawContext& FCtx;
  int FPageNo, FGlobalPageNo;
  TQKScreenAndDevice FSad;
  TQKGraphicInterface* FGI = nullptr;
  std::unique_ptr<TQKGraphicInterface> FOwnGI;
  std::shared_ptr<TQKDrawnCheckpoints> FChecks;
  TCustomMainPtblQKData* FMain = nullptr;
  TQKItemPrintEnv FEnv;
  TQKPageSpan FSpan;
  int FMinItem = 0, FMaxItem = -1;
  int32_t FPageTop = 0, FPageTop2 = 0, FAreaLeft = 0, FAreaTop = 0;
};

// Falls through the sources in order and takes the first positive value: the context, a report's
// CurHeight, then the main document's height for this page, and finally the whole document height.
int32_t TQKPageDrawer::ContentHeight() const {
  if (FCtx.ContentHeight > 0) return FCtx.ContentHeight;
  if (auto* report = dynamic_cast<const TReportQKData*>(&FData); report && report->CurHeight > 0)
    return report->CurHeight;
  if (FMain && FMain->GetContentHeightForPage(FPageNo) > 0) return FMain->GetContentHeightForPage(FPageNo);
  return FData.DocumentHeight;
}

TColor TQKPageDrawer::DocColor() const {
  // A transparent main document yields clNone, which makes DrawPageBackground skip the fill;
  // otherwise clDefault means the style's colour.
  if (FMain && FMain->Transparent) return clNone;
  return FCtx.Color == clDefault ? FStyle.Color : FCtx.Color;
}

void TQKPageDrawer::Run() {
  const bool paginated = FData.GetPages() != nullptr;
  // A paginated document asked for page 0 or below draws nothing and does not call OnAfterText.
  if (paginated && FPageNo <= 0) return;
  FCanvas.Brush().Style = plat::TBrushStyle::bsClear;
  FData.GetDrawItemsRange(FPageNo, FSpan.StartNo, FSpan.Part, FSpan.EndNo);
  FMinItem = std::max(0, FData.MinItemNo);
  FMaxItem = FData.LastPrintedItemNo();
  // Clamping EndNo to the last draw item keeps both loops in range. The page is treated as empty
  // when StartNo is negative or lies past EndNo.
  FSpan.EndNo = std::min(FSpan.EndNo, FData.DrawItems.Count() - 1);
  const bool empty = FSpan.StartNo < 0 || FSpan.StartNo > FSpan.EndNo;
  // The background is drawn for an empty page, or when the page's first draw item belongs to a
  // printable item.
  if (empty || ItemPrintable(FData.DrawItems.Get(FSpan.StartNo).ItemNo)) DrawPageBackground();
  // Without pagination only page 1 exists.
  const bool exists = paginated ? FPageNo <= FData.GetPageCount() : FPageNo == 1;
  if (exists && !empty) {
    TDrawStateGuard guard(FData);
    FPageTop = FData.GetPageOriginY(FPageNo);
    FPageTop2 = FSpan.Part >= 0 ? FData.GetPageOriginY2(FPageNo) : FPageTop;
    FAreaLeft = FData.GetPrintableAreaLeft(FPageNo);
    // Pass 1: paragraph backgrounds, borders and text backgrounds.
    for (int i = FSpan.StartNo; i <= FSpan.EndNo; ++i) {
      const TCustomQKItemInfo& item = FData.GetItem(FData.DrawItems.Get(i).ItemNo);
      // A section starts at the page's first draw item, or at a draw item that opens a new item
      // which begins a paragraph. Break items get no section.
      const bool sectionStart =
          i == FSpan.StartNo ||
          (FData.DrawItems.Get(i - 1).ItemNo != FData.DrawItems.Get(i).ItemNo && item.IsParaStart());
      if (sectionStart && item.StyleNo != qksBreak) DrawSection(i);
    }
    // Pass 2: the draw items.
    for (int i = FSpan.StartNo; i <= FSpan.EndNo; ++i) {
      const int itemNo = FData.DrawItems.Get(i).ItemNo;
      if (itemNo < FMinItem) continue;
      // The loop stops at the first draw item past FMaxItem, so no draw item after it is drawn.
      if (itemNo > FMaxItem) break;
      // DrawBackToBitmap reads FDrawItem to find the paragraph under a composed item; in pass 1 it
      // is null and FParaStyle is used instead.
      FData.FDrawItem = &FData.DrawItems.Get(i);
      DrawItem(i);
      FData.FDrawItem = nullptr;
    }
  }
  // Called even for empty or nonexistent pages, as long as the page number passed the check above.
  if (FCtx.OnAfterText) FCtx.OnAfterText(FData, FCanvas, FGlobalPageNo);
}

void TQKPageDrawer::DrawPageBackground() {
  if (FData.ParentDrawsBack) return;
  const TColor color = QKMapPageColor(DocColor(), FCtx.ColorMode);
  if (color == clNone) return;
  // The fill covers the document width and content height from the printable area's left edge. The
  // pen is cleared so no outline is drawn, and then it is restored.
  const TRect r = Bounds(FData.GetPrintableAreaLeft(FPageNo), FAreaTop, DocWidth(), ContentHeight());
  if (r.IsEmpty()) return;
  plat::TPen old = FCanvas.Pen();
  FCanvas.Pen().Style = plat::TPenStyle::psClear;
  FGI->FillColorRect(FCanvas, r, color);
  FCanvas.Pen() = old;
}

void TQKPageDrawer::DrawSection(int i) {
  const TQKDrawLineInfo& d = FData.DrawItems.Get(i);
  if (!ItemPrintable(d.ItemNo)) return;
  const TParaInfo& p = FStyle.ParaStyles.GetItem(FData.GetItem(d.ItemNo).ParaNo);
  FData.FParaStyle = &p;
  const int last = QKSectionLast(FData, i, FSpan);
  // A paragraph gets a background pass when it has a border, or a coloured background with any
  // nonzero opacity.
  const bool paraBack = p.Border.Style != qkbNone || (p.Background.Color != clNone && p.Background.Opacity >= 1);
  if (paraBack) {
    TRect r = QKSectionRect(FData, i, last, FSpan);
    const int32_t top = PageTopFor(i);
    // The rectangle is shifted by the area's left edge and up by the page top, and its right and
    // bottom are pulled in by one. The sums use 64 bits and then saturate, so large coordinates
    // cannot wrap. For example, r={0,5000,400,5100} with top 5000 and area left 50 gives
    // {50,0,449,99}.
    TRect border{SaturateInt32(int64_t{r.Left} + FAreaLeft), SaturateInt32(int64_t{r.Top} - top),
                 SaturateInt32(int64_t{r.Right} + FAreaLeft - 1), SaturateInt32(int64_t{r.Bottom} - top - 1)};
    const TRect back = QKGrowByOffsets(FStyle, border, p.Background.BorderOffsets, FSad);
    // A semi-transparent colour fill is composed when possible. When it is not semi-transparent,
    // or composing fails, QKDrawParaBack paints it with false as its last argument, while the
    // non-composing path passes true.
    if (Composing()) {
      const bool semi =
          p.Background.Opacity != 100000 && p.Background.Color != clNone && !QKIsBlackAndWhiteMode(FCtx.ColorMode);
      if (!semi || !ComposeSemiTransparent(back))
        QKDrawParaBack(*FGI, FCanvas, p.Background, back, FCtx.ColorMode, false);
    } else {
      QKDrawParaBack(*FGI, FCanvas, p.Background, back, FCtx.ColorMode, true);
    }
    // The border is drawn after the background so it lies on top.
    QKDrawBorder(*FGI, FCanvas, FStyle, p.Border, border, FSad, FCtx.ColorMode);
  }
  if (FCtx.TextBackgroundKind != qktbkSimple) DrawTextBacks(i, last);
}

// Unlike the paragraph border, these rectangles keep their full right and bottom edges. Runs whose
// style has no back colour are skipped.
void TQKPageDrawer::DrawTextBacks(int i, int last) {
  for (const TQKTextBackRun& run : QKTextBackRuns(FData, i, last, FSpan, FCtx.TextBackgroundKind == qktbkLines)) {
    if (FStyle.TextStyles.GetItem(run.StyleNo).BackColor == clNone) continue;
    const int32_t top = PageTopFor(run.FirstDItem);
    const TRect r{SaturateInt32(int64_t{run.R.Left} + FAreaLeft), SaturateInt32(int64_t{run.R.Top} - top),
                  SaturateInt32(int64_t{run.R.Right} + FAreaLeft), SaturateInt32(int64_t{run.R.Bottom} - top)};
    QKDrawTextBack(*FGI, FCanvas, FStyle, run.StyleNo, r, FCtx.ColorMode);
  }
  // The brush is cleared again so that text drawn afterwards has no fill behind it.
  FCanvas.Brush().Style = plat::TBrushStyle::bsClear;
}

void TQKPageDrawer::DrawItem(int i) {
  const TQKDrawLineInfo& d = FData.DrawItems.Get(i);
  TCustomQKItemInfo& item = FData.GetItem(d.ItemNo);
  const int32_t pageTop = PageTopFor(i);
  const int32_t y = d.Top;
  if (item.GetBoolValueEx(qkbpJump, FStyle) && FCtx.OnHyperlink)
    FCtx.OnHyperlink(
        FData, d.ItemNo,
        Bounds(SaturateInt32(int64_t{d.Left} + FAreaLeft), SaturateInt32(int64_t{y} - pageTop), d.Width, d.Height));
  // True when the page begins with the second or a later part of a split item. The checkpoint and
  // heading mark belong only to the page where the item starts.
  const bool beginsInside = i == FSpan.StartNo && FSpan.Part >= 1;
  if (item.GetCheckpoint() && FData.IsDrawItemItemStart(i) && !beginsInside) {
    FData.FItemTop = SaturateInt32(int64_t{y} - pageTop);
    const int32_t x = SaturateInt32(int64_t{d.Left} + FAreaLeft);
    // FirstTime limits the OnCheckpoint event to one call per checkpoint in the shared set, while
    // the visible mark is drawn on every pass when ShowCheckpoints is set.
    if (FChecks->FirstTime(item.GetCheckpoint()) && FCtx.OnCheckpoint)
      FCtx.OnCheckpoint(FData, d.ItemNo, x, FData.FItemTop);
    if (FCtx.ShowCheckpoints)
      QKDrawCheckpointMark(*FGI, FCanvas, FStyle, x, FData.FItemTop, FAreaLeft, DocWidth(), d.ItemNo,
                           item.GetCheckpoint()->RaiseEvent);
  }
  if (FCtx.OutlineComments && FMain && item.IsParaStart() && FData.IsDrawItemItemStart(i) && !beginsInside)
    MarkHeading(d, SaturateInt32(int64_t{y} - pageTop));
  if (FData.GetItemStyle(d.ItemNo) < 0)
    DrawNonText(i, item, d, y - pageTop);
  else
    DrawTextRun(i, d, SaturateInt32(int64_t{y} - pageTop));
}

void TQKPageDrawer::MarkHeading(const TQKDrawLineInfo& d, int32_t top) {
  const int32_t level = FStyle.ParaStyles.GetItem(FData.GetItem(d.ItemNo).ParaNo).OutlineLevel;
  // Only outline levels 1 to 9 write a comment.
  if (level < 1 || level > 9) return;
  // The title is the text of the paragraph's text items.
  std::u16string title;
  // Whole item texts are appended, so the title can pass kQKMaxOutlineTitle; QKOutlineComment
  // trims it. Collection stops at the next paragraph start.
  for (int k = d.ItemNo; k < FData.GetItemCount() && title.size() < kQKMaxOutlineTitle; ++k) {
    if (k > d.ItemNo && FData.GetItem(k).IsParaStart()) break;
    if (FData.GetItemStyle(k) >= 0) title += FData.GetItemText(k);
  }
  const std::string comment = QKOutlineComment(level, title);
  // The current position is set to the line's left and top before the comment is written.
  FCanvas.MoveTo(TPoint{SaturateInt32(int64_t{d.Left} + FAreaLeft), top});
  FCanvas.GdiComment(plat::TBytes(reinterpret_cast<const uint8_t*>(comment.data()), comment.size()));
}

void TQKPageDrawer::DrawTextRun(int i, const TQKDrawLineInfo& d, int32_t y) {
  const TCustomQKItemInfo& item = FData.GetItem(d.ItemNo);
  const int32_t styleNo = FData.GetItemStyle(d.ItemNo);
  const TFontInfo& fi = FStyle.TextStyles.GetItem(styleNo);
  const TQKBiDiMode paraDir = FStyle.ParaStyles.GetItem(item.ParaNo).BiDiMode;
  // With per-run or per-line text backgrounds, those were painted in pass 1, so only the text
  // colour is set here and the brush is cleared.
  if (FCtx.TextBackgroundKind != qktbkSimple) {
    QKApplyStyleTextColor(FCanvas, FStyle, styleNo, FCtx.ColorMode);
    FCanvas.Brush().Style = plat::TBrushStyle::bsClear;
  } else {
    QKApplyStyleColor(FCanvas, FStyle, styleNo, FCtx.ColorMode);
  }
  QKApplyStyle(*FGI, FCanvas, FStyle, styleNo, paraDir, &FSad);
  // Only this run's characters are converted: a paragraph may span thousands of pages.
  const std::u16string chars = FData.GetFormattedItemTextRange(d.ItemNo, static_cast<size_t>(std::max(0, d.Offs - 1)),
                                                               static_cast<size_t>(std::max(0, d.Length)));
  const bool unicode = item.ItemOptions.Has(qkioUnicode);
  const std::u16string text =
      QKRunTextForOutput(chars, unicode, fi.Charset == SYMBOL_CHARSET, FData.IsDrawItemLastOnWrappedLine(i));
  TQKTextRun run;
  run.Text = text;
  run.StyleNo = styleNo;
  run.SpaceAtLeft = d.GetSpaceAtLeft();
  run.Left = SaturateInt32(int64_t{d.Left} + FAreaLeft);
  run.Top = y;
  run.Width = d.Width;
  run.Height = d.Height;
  // A run with spaces takes the draw item's text width; a run without spaces takes its full width.
  run.TextWidth = d.GetSpaceCount() != 0 ? d.GetTextWidth() : d.Width;
  run.SpaceCount = d.GetSpaceCount();
  // Indices of 0 or below become -1.
  run.LeftNoExpIndex = d.GetLeftNoExpandIndex() > 0 ? d.GetLeftNoExpandIndex() : -1;
  run.RightNoExpIndex = d.GetRightNoExpandIndex() > 0 ? d.GetRightNoExpandIndex() : -1;
  run.Unicode = unicode;
  TQKTextRunFlags flags;
  flags.PreviewCorrection = FCtx.Preview && FCtx.Correction;
  flags.ForMetafile = FCtx.ForMetafile;
  flags.ColorMode = FCtx.ColorMode;
  flags.DefBiDiMode = paraDir;
  QKDrawStyleText(*FGI, FCanvas, FStyle, run, flags);
}

void TQKPageDrawer::DrawNonText(int i, TCustomQKItemInfo& item, const TQKDrawLineInfo& d, int32_t y) {
  const int32_t pageTop = PageTopFor(i);
  // A floating object is placed at its own top, and other objects at the line's y.
  FData.FItemTop = d.IsFloating() ? SaturateInt32(int64_t{d.ObjectTop()} - pageTop) : y;
  const int32_t x = SaturateInt32(int64_t{d.ObjectLeft()} + FAreaLeft);
  // The cases are tried in order: composed bitmap items, then tables, then full-width items, then
  // other items with a frame. The first case that matches returns.
  if (Composing() && QKItemPrintsToBitmap(item, FStyle, FCtx.NoMetafiles)) {
    QKDrawRectItemFrame(FEnv, item, d, x, FData.FItemTop);
    if (!DrawPictureAsItIs(i, item, d)) ComposeItem(i, item, d);
    return;
  }
  if (auto* table = dynamic_cast<TQKTablePrintInfo*>(&FData.DrawItems.Get(i))) {
    QKDrawTable(*table, FCanvas, FCtx, *FGI, FStyle, x, FData.FItemTop, i == FSpan.StartNo ? FSpan.Part : -1,
                FGlobalPageNo);
    return;
  }
  if (item.IsFullWidth()) {
    // The right edge is the left margin converted to device units, plus the area's left edge and
    // the text width, minus the item's right inset.
    const int32_t x2 = SaturateInt32(int64_t{XScreenToDevice(FData.Params.LeftMargin, FSad)} + FAreaLeft +
                                     FData.TextWidth - FData.RightInsetOf(d.ItemNo));
    const int part = i == FSpan.StartNo ? FSpan.Part : -1;
    // When OnPrintItem returns true it has drawn the item, and the default printing is skipped.
    if (FCtx.OnPrintItem && FCtx.OnPrintItem(FData, d.ItemNo, i, x, FData.FItemTop, x2, part)) return;
    QKPrintItem(FEnv, item, d, i, x, FData.FItemTop, x2, part);
    return;
  }
  QKDrawRectItemFrame(FEnv, item, d, x, FData.FItemTop);
  QKPrintItem(FEnv, item, d, i, x, FData.FItemTop, 0, i == FSpan.StartNo ? FSpan.Part : -1);
}

bool TQKPageDrawer::ComposeItem(int i, TCustomQKItemInfo& item, const TQKDrawLineInfo& d) {
  const int part = i == FSpan.StartNo ? FSpan.Part : -1;
  TSize image = QKItemImageSize(item, FStyle);
  // For a part of a split item, the image height is that part's height.
  if (part >= 0) image.cy = YDeviceToScreen(QKPartHeight(d, part), FSad);
  if (item.IsFullWidth())
    image.cx = XDeviceToScreen(
        SaturateInt32(int64_t{DocWidth()} - XScreenToDevice(FData.Params.RightMargin, FSad) - d.Left), FSad);
  // Returns false when there is nothing to compose; DrawNonText ignores the result.
  if (image.cx <= 0 || image.cy <= 0) return false;
  const int32_t x0 =
      SaturateInt32(int64_t{FStyle.GetAsDevicePixelsX(QKItemBorderWidth(item), &FSad)} + d.ObjectLeft() + FAreaLeft);
  const int32_t y0 =
      SaturateInt32(int64_t{FStyle.GetAsDevicePixelsY(QKItemBorderHeight(item), &FSad)} + FData.FItemTop);
  TRect visible = Bounds(x0, y0, XScreenToDevice(image.cx, FSad), YScreenToDevice(image.cy, FSad));
  // Only the part of the image that falls on the page is composed.
  if (FCanvas.Size().cx > 0 && FCanvas.Size().cy > 0) {
    const TRect page = FCanvas.ClipBox();
    visible = TRect{std::max(visible.Left, page.Left), std::max(visible.Top, page.Top),
                    std::min(visible.Right, page.Right), std::min(visible.Bottom, page.Bottom)};
  }
  if (visible.IsEmpty()) return false;
  const int32_t srcLeft = XDeviceToScreen(visible.Left - x0, FSad), srcTop = YDeviceToScreen(visible.Top - y0, FSad);
  plat::TBitmap bmp;
  if (!QKMakeComposeBitmap(bmp, XDeviceToScreen(visible.Width(), FSad), YDeviceToScreen(visible.Height(), FSad)))
    return false;
  // The background under the visible part is drawn into the bitmap first, so that transparent
  // pixels of the item show what lies beneath it.
  DrawBackToBitmap(XDeviceToScreen(visible.Left - FAreaLeft, FSad), YDeviceToScreen(visible.Top - FAreaTop, FSad), bmp);
  if (!QKPrintItemToBitmap(FEnv, item, d, part, bmp, srcLeft, srcTop)) return false;
  QKPutBitmapOnPage(*FGI, FCanvas, visible.Left, visible.Top, bmp, FSad, FCtx.Printing);
  return true;
}

bool TQKPageDrawer::DrawPictureAsItIs(int i, const TCustomQKItemInfo& item, const TQKDrawLineInfo& d) {
  // A recording for the PDF engine keeps a picture's own pixels: the engine writes them
  // at their own resolution, with their transparency as a soft mask, and a JPEG file as
  // it stands. A part of a picture cut across pages is composed as before.
  // Grey and black-and-white modes change the pixels: those pictures are composed.
  if (!FCtx.ForMetafile || FCtx.Printing || FCtx.ColorMode != qkcmColor || (i == FSpan.StartNo && FSpan.Part >= 0))
    return false;
  const auto* pic = dynamic_cast<const TQKGraphicItemInfo*>(&item);
  const auto* raster = pic ? dynamic_cast<const TQKRasterGraphic*>(pic->Image.get()) : nullptr;
  if (!raster || raster->Bitmap().Empty()) return false;
  const TSize image = QKItemImageSize(item, FStyle);
  if (image.cx <= 0 || image.cy <= 0) return false;
  const int32_t x0 =
      SaturateInt32(int64_t{FStyle.GetAsDevicePixelsX(QKItemBorderWidth(item), &FSad)} + d.ObjectLeft() + FAreaLeft);
  const int32_t y0 =
      SaturateInt32(int64_t{FStyle.GetAsDevicePixelsY(QKItemBorderHeight(item), &FSad)} + FData.FItemTop);
  // Same geometry as ComposeItem, but without clipping to the canvas.
  const TRect dest = Bounds(x0, y0, XScreenToDevice(image.cx, FSad), YScreenToDevice(image.cy, FSad));
  if (dest.IsEmpty()) return false;
  // Each comment is one kind byte followed by the payload.
  auto comment = [&](uint8_t kind, plat::TBytes payload) {
    std::vector<uint8_t> data(1, kind);
    data.insert(data.end(), payload.begin(), payload.end());
    FCanvas.GdiComment(data);
  };
  const auto* wic = dynamic_cast<const TQKWICImage*>(raster);
  // Covers a JPEG graphic or a WIC image in JPEG format. If SaveToBytes returns nothing, no
  // comment is written but the picture is still drawn.
  if (dynamic_cast<const TQKJpegGraphic*>(raster) || (wic && wic->ImageFormat() == TQKImageFormat::ifJpeg)) {
    const std::vector<uint8_t> jpeg = raster->SaveToBytes();
    if (!jpeg.empty()) comment(kQKJpegBitmapCommentKind, jpeg);
  } else if (raster->Bitmap().BitsPerPixel() == 32) {
    // A 32-bit bitmap gets a marker with an empty payload; other formats get no comment.
    comment(kQKAlphaBitmapCommentKind, {});
  }
  // The comment is written before the drawing it describes.
  FCanvas.StretchDraw(dest, raster->Bitmap());
  return true;
}

bool TQKPageDrawer::ComposeSemiTransparent(const TRect& r) {
  // The fill includes the right and bottom edges, as the opaque fill does.
  const TRect fill{r.Left, r.Top, SaturateInt32(int64_t{r.Right} + 1), SaturateInt32(int64_t{r.Bottom} + 1)};
  // Called during pass 1, where FDrawItem is null, so DrawBackToBitmap takes the paragraph from
  // the FParaStyle set by DrawSection.
  if (fill.IsEmpty()) return false;
  plat::TBitmap bmp;
  if (!QKMakeComposeBitmap(bmp, XDeviceToScreen(fill.Width(), FSad), YDeviceToScreen(fill.Height(), FSad)))
    return false;
  DrawBackToBitmap(XDeviceToScreen(fill.Left - FAreaLeft, FSad), YDeviceToScreen(fill.Top - FAreaTop, FSad), bmp);
  QKPutBitmapOnPage(*FGI, FCanvas, fill.Left, fill.Top, bmp, FSad, FCtx.Printing);
  return true;
}

void TQKPageDrawer::DrawBackToBitmap(int32_t left, int32_t top, plat::TBitmap& bmp) const {
  // The paragraph comes from the draw item being drawn, else from the section's style; with
  // neither, only the page colour is used.
  const TParaInfo* para =
      FData.FDrawItem ? &FStyle.ParaStyles.GetItem(FData.GetItem(FData.FDrawItem->ItemNo).ParaNo) : FData.FParaStyle;
  const TQKBackgroundRect* back = para ? &para->Background : nullptr;
  const bool bw = QKIsBlackAndWhiteMode(FCtx.ColorMode);
  // Opaque means a colour at full opacity outside black-and-white modes. An opaque paragraph fill
  // takes the place of the document's background bitmap.
  const bool opaque = back && back->Color != clNone && back->Opacity >= 100000 && !bw;
  const TRect all{0, 0, bmp.Width(), bmp.Height()};
  if (FData.FBackgroundBmp && !opaque) {
    QKComposeCopyFrom(bmp, *FData.FBackgroundBmp, left, top);
  } else {
    TColor fill = opaque ? QKMapColor(back->Color, FCtx.ColorMode) : QKMapPageColor(DocColor(), FCtx.ColorMode);
    if (fill == clNone) fill = clWhite;
    // Only the text area has the document's colour; the paper around it stays white.
    const TRect area{SaturateInt32(-int64_t{left}), SaturateInt32(-int64_t{top}),
                     SaturateInt32(XDeviceToScreen(DocWidth(), FSad) - int64_t{left}),
                     SaturateInt32(YDeviceToScreen(ContentHeight(), FSad) - int64_t{top})};
    QKComposeFill(bmp,
                  TRect{std::max(all.Left, area.Left), std::max(all.Top, area.Top), std::min(all.Right, area.Right),
                        std::min(all.Bottom, area.Bottom)},
                  fill);
  }
  // A semi-transparent paragraph colour is then blended over the whole bitmap with an alpha
  // derived from its opacity.
  if (back && back->IsSemiTransparent() && !bw)
    QKComposeFillAlpha(bmp, all, QKMapColor(back->Color, FCtx.ColorMode), QKOpacityToAlpha(back->Opacity));
}

}  // namespace

// Layout: a kind byte, the level clamped to 0..255 (300 becomes 255), and then the title as UTF-8.
std::string QKOutlineComment(int32_t level, std::u16string_view title) {
  std::u16string clean(title.substr(0, std::min(title.size(), kQKMaxOutlineTitle)));
  // A title never ends inside a surrogate pair.
  if (!clean.empty() && clean.back() >= 0xD800 && clean.back() < 0xDC00) clean.pop_back();
  for (char16_t& c : clean)
    if (c < 0x20 || c == 0x7F) c = u' ';
  std::string data(1, static_cast<char>(kQKOutlineCommentKind));
  data += static_cast<char>(std::clamp(level, 0, 255));
  data += plat::Utf16ToUtf8(clean);
  return data;
}

void QKDrawPage(TCustomPrintableQKData& data, int pageNo, int globalPageNo, plat::TCanvas& canvas,
                const TQKPageDrawContext& context) {
  // One drawer is built and run for each call.
  TQKPageDrawer(data, pageNo, globalPageNo, canvas, context).Run();
}
