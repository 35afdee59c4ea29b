/*
 * Prints single non-text items onto the page canvas: horizontal lines, tabs, list markers, labels,
 * pictures and image-list bullets, each in device pixels from a TQKItemPrintEnv that carries the
 * graphic interface, canvas, document, resolution pair and colour mode. QKPrintItem dispatches on
 * the item's dynamic type. QKItemPrintsToBitmap, QKItemImageSize and QKPrintItemToBitmap serve
 * composition at screen resolution. QKPartTop and QKPartHeight locate one part of a split draw
 * item, and the frame and checkpoint helpers draw decorations around items.
 */
#include "suite/print/QKItemPrint.h"

#include <algorithm>
#include <cstdlib>

#include "platform/Numbers.h"
#include "suite/layout/QKFontInfoCache.h"
#include "suite/model/QKGraphic.h"
#include "suite/model/QKLabelItem.h"
#include "suite/model/QKMarker.h"
#include "suite/model/QKNonTextItems.h"
#include "suite/model/QKRectItems.h"
#include "suite/print/QKBitmapCompose.h"
#include "suite/print/QKMultiDrawItem.h"
#include "suite/print/QKPatternLine.h"
#include "suite/print/QKTextRender.h"

namespace {

// A picture of the model as something the graphic interface can draw.
class TGraphicDrawable : public plat::TDrawable {
 public:
  // FGraphic is null for pictures of another kind; the drawable is then empty, measures 0 x 0 and
  // draws nothing.
  explicit TGraphicDrawable(const TQKAbstractGraphic& g) : FGraphic(dynamic_cast<const TQKGraphic*>(&g)) {}
  bool IsEmpty() const override { return !FGraphic || FGraphic->IsEmpty(); }
  int32_t Width() const override { return FGraphic ? FGraphic->Width() : 0; }
  int32_t Height() const override { return FGraphic ? FGraphic->Height() : 0; }
  void Draw(plat::TCanvas& canvas, const TRect& dest) const override {
    if (FGraphic) FGraphic->Draw(canvas, dest);
  }

 private:
  const TQKGraphic* FGraphic;
};

// Saves the canvas state while its stack is shallow; deeper, only the clip is kept and
// put back.
class TPrintStateGuard {
 public:
  TPrintStateGuard(TQKGraphicInterface& gi, plat::TCanvas& canvas) : FGI(gi), FCanvas(canvas) {
    // A full state save is made only below kQKMaxDrawSaveDepth. When it is not made, or returns no
    // handle, only the clip region is recorded.
    if (canvas.DC().Depth() < kQKMaxDrawSaveDepth) FState = gi.SaveCanvasState(canvas);
    if (FState <= 0) gi.GetClipRgn(canvas, FClip, FClipValid);
  }
  // Restores whatever the constructor saved, so clipping added inside the guarded scope ends with
  // it.
  ~TPrintStateGuard() {
    if (FState > 0)
      FGI.RestoreCanvasState(FCanvas, FState);
    else
      FGI.RestoreClipRgn(FCanvas, FClip, FClipValid);
  }
  // Not copyable, so the saved state is restored only once.
  TPrintStateGuard(const TPrintStateGuard&) = delete;
  TPrintStateGuard& operator=(const TPrintStateGuard&) = delete;

 private:
  TQKGraphicInterface& FGI;
  plat::TCanvas& FCanvas;
  int FState = 0;
  TQKClipRgn FClip;
  bool FClipValid = false;
};

const TQKStyle& StyleOf(const TQKItemPrintEnv& env) { return env.Data->GetQKStyle(); }
int32_t DevX(const TQKItemPrintEnv& env, TQKStyleLength v) { return StyleOf(env).GetAsDevicePixelsX(v, &env.Sad); }
int32_t DevY(const TQKItemPrintEnv& env, TQKStyleLength v) { return StyleOf(env).GetAsDevicePixelsY(v, &env.Sad); }

bool RtlPara(const TQKItemPrintEnv& env, const TCustomQKItemInfo& item) {
  return StyleOf(env).ParaStyles.GetItem(item.ParaNo).BiDiMode == qkbdRightToLeft;
}

const plat::TBitmap* ImageListImage(const TQKItemPrintEnv& env, int32_t tag, int32_t index) {
  // Null when there is no image-list lookup, the tag is 0, the index is outside the list, or the
  // image is empty.
  if (!env.ImageLists || !*env.ImageLists || tag == 0) return nullptr;
  const TQKImageList* list = (*env.ImageLists)(tag);
  if (!list || index < 0 || static_cast<size_t>(index) >= list->Images.size()) return nullptr;
  const plat::TBitmap& b = list->Images[static_cast<size_t>(index)];
  return b.Empty() ? nullptr : &b;
}

// ---- horizontal lines ----

void PrintBreak(const TQKItemPrintEnv& env, const TQKBreakItemInfo& brk, const TQKDrawLineInfo& d, int32_t x,
                int32_t y) {
  TQKGraphicInterface& gi = *env.GI;
  plat::TCanvas& canvas = *env.Canvas;
  // A line without its own colour takes the colour of text style 0.
  TColor color = brk.Color != clNone ? brk.Color : StyleOf(env).TextStyles.GetItem(0).Color;
  color = QKMapColor(color, env.ColorMode);
  // Thickness is at least 1 and at most 65536 device pixels.
  const int32_t c = std::clamp(DevY(env, brk.LineWidth), 1, 1 << 16);
  // Centres the line vertically; e.g. height 20 and c 3 give top = y + 9, covering rows y+9 to
  // y+11.
  const int32_t top = y + d.Height / 2 - c / 2;
  const int32_t right = SaturateInt32(int64_t{x} + d.Width);
  switch (brk.Style) {
    case qkbsLine:
      QKDrawPatternLine(gi, canvas, color, qklpSolid, 0, top, right, x, c);
      break;
    case qkbsDotted:
      QKDrawPatternLine(gi, canvas, color, qklpDots, 0, top, right, x, c);
      break;
    case qkbsDashed:
      QKDrawPatternLine(gi, canvas, color, qklpDashes, 0, top, right, x, c);
      break;
    case qkbsRectangle:
      // The rectangle's pen is one screen pixel wide in device pixels.
      canvas.Pen() = plat::TPen{color, std::max(1, YScreenToDevice(1, env.Sad)), plat::TPenStyle::psSolid};
      canvas.Brush().Style = plat::TBrushStyle::bsClear;
      gi.Rectangle(canvas, x, top, right, SaturateInt32(int64_t{top} + c));
      break;
    case qkbs3d: {
      canvas.Pen() = plat::TPen{color, 1, plat::TPenStyle::psSolid};
      const TColor shadow = QKMapColor(clBtnShadow, env.ColorMode);
      const TColor light = QKMapColor(static_cast<TColor>(0xFF000014u), env.ColorMode);  // button highlight
      int32_t l = x, t = top, r = right - 1, b = top + c - 1;
      // k nested frames make the 3-D edge as wide as one screen pixel; e.g. 600 device dpi over 96
      // screen dpi is 6.25, rounded to 6.
      const int32_t k =
          std::clamp(plat::Round(static_cast<double>(env.Sad.ppiyDevice) / std::max(1, env.Sad.ppiyScreen)), 1, 64);
      for (int i = 0; i < k && l <= r; ++i) {
        canvas.Pen().Color = shadow;
        gi.Line(canvas, l, b, l, t);
        gi.Line(canvas, l, t, r, t);
        // The lit bottom-right sides are drawn, and the frame narrows horizontally, only while the
        // remaining height still has room for k frames.
        if (b - t + 1 >= k) {
          canvas.Pen().Color = light;
          gi.Line(canvas, r, t, r, b);
          gi.Line(canvas, r, b, l, b);
          ++l, --r;
        }
        ++t, --b;
      }
      break;
    }
  }
  canvas.Pen().Style = plat::TPenStyle::psSolid;
}

// ---- tabs ----

// The leader a tab draws: its own, else the one of the stop it reached on its line.
std::u16string_view TabLeader(const TQKItemPrintEnv& env, const TQKTabItemInfo& tab, int dItemNo) {
  // A tab's own leader wins. Otherwise the stop is looked up by draw item number in TabStops,
  // which must be sorted ascending by DItemNo for lower_bound. The returned view points into the
  // stop list.
  if (!tab.Leader.empty() || !env.Data) return tab.Leader;
  const std::vector<TQKDrawTabInfo>& stops = env.Data->TabStops;
  auto it = std::lower_bound(stops.begin(), stops.end(), dItemNo,
                             [](const TQKDrawTabInfo& s, int no) { return s.DItemNo < no; });
  return it != stops.end() && it->DItemNo == dItemNo ? std::u16string_view(it->Stop.Leader) : std::u16string_view();
}

void PrintTab(const TQKItemPrintEnv& env, const TQKTabItemInfo& tab, const TQKDrawLineInfo& d, int dItemNo, int32_t x,
              int32_t y) {
  TQKGraphicInterface& gi = *env.GI;
  plat::TCanvas& canvas = *env.Canvas;
  const TQKStyle& style = StyleOf(env);
  int32_t no = tab.FTextStyleNo;
  // The default style marker, or an index outside the text styles, resolves through the paragraph
  // to a real text style.
  if (no == kQKDefaultTextStyleNo || !style.TextStyles.IsValidIndex(no))
    no = QKResolveTextStyle(style, kQKDefaultTextStyleNo, tab.ParaNo);
  const TFontInfo& fi = style.TextStyles.GetItem(no);
  QKApplyStyleColor(canvas, style, no, env.ColorMode);
  QKApplyStyle(gi, canvas, style, no, style.ParaStyles.GetItem(tab.ParaNo).BiDiMode, &env.Sad);
  if (canvas.Brush().Style != plat::TBrushStyle::bsClear)
    gi.FillColorRect(canvas, Bounds(x, y, d.Width, d.Height), canvas.Brush().Color);
  // After the fill the brush is cleared, so the decoration and leader text below draw
  // transparently.
  canvas.Brush().Style = plat::TBrushStyle::bsClear;
  const TColor fontColor = static_cast<TColor>(canvas.State().TextColor);
  // The decoration runs one pixel past each side of the tab.
  const int32_t l = x - 1, r = SaturateInt32(int64_t{x} + d.Width + 1);
  const bool underline = canvas.Font().lfUnderline != 0, strike = canvas.Font().lfStrikeOut != 0;
  if (underline || strike || fi.StyleEx.Has(qkfsOverline) || tab.Hidden) {
    int32_t t = 1, uy = y;
    QKUnderlineGeometry(gi, canvas, fi, y, d.Height, t, uy);
    // A hidden tab shows sparse dots in place of an underline.
    if (tab.Hidden)
      QKDrawPatternLine(gi, canvas, fontColor, qklpSparseDots, 0, uy, r, l, 1);
    else if (underline)
      QKDrawUnderline(gi, canvas, fi.UnderlineType,
                      fi.UnderlineColor != clNone ? QKMapTextColors(fi.UnderlineColor, fi.BackColor, env.ColorMode).Text
                                                  : fontColor,
                      t, uy, r, l);
    if (fi.StyleEx.Has(qkfsOverline)) QKDrawPatternLine(gi, canvas, fontColor, qklpSolid, 0, y - t / 2, r, l, t);
    TOutlineTextMetric otm;
    if (strike && gi.GetOutlineTextMetrics(canvas, otm)) {
      // The strikeout position counts upward from the baseline, so it is subtracted from y plus
      // the ascent; half the thickness centres the pen on it.
      const int32_t sy =
          y + otm.otmTextMetrics.tmAscent + static_cast<int32_t>(otm.otmsStrikeoutSize) / 2 - otm.otmsStrikeoutPosition;
      plat::TPen old = canvas.Pen();
      canvas.Pen() = plat::TPen{fontColor, std::max<int32_t>(1, static_cast<int32_t>(otm.otmsStrikeoutSize)),
                                plat::TPenStyle::psSolid};
      gi.Line(canvas, l, sy, r, sy);
      canvas.Pen() = old;
    }
  }
  const std::u16string_view leader = TabLeader(env, tab, dItemNo);
  if (leader.empty()) return;
  const int32_t p = gi.TextWidth(canvas, leader);
  if (p <= 0) return;
  const uint32_t oldAlign = gi.GetTextAlign(canvas);
  // Left alignment makes lx the left edge of each leader copy.
  gi.SetTextAlign(canvas, oldAlign & ~(plat::TA_RIGHT | plat::TA_CENTER));
  const int64_t last = int64_t{x} + d.Width - p;
  // One leader width stays empty at each end. Example: x 0, width 50, leader 10: last is 40, and
  // copies start at 10, 20 and 30.
  for (int64_t lx = int64_t{x} + p; lx + p <= last; lx += p)
    gi.TextOut(canvas, static_cast<int32_t>(lx), y, leader, true, env.ForMetafile);
  gi.SetTextAlign(canvas, oldAlign);
}

// ---- list markers ----

void PrintMarker(const TQKItemPrintEnv& env, const TQKMarkerItemInfo& marker, const TQKDrawLineInfo& d, int32_t x,
                 int32_t y) {
  TQKGraphicInterface& gi = *env.GI;
  plat::TCanvas& canvas = *env.Canvas;
  const TQKStyle& style = StyleOf(env);
  // Only justify draw items carry a marker offset; another kind draws at its own place.
  if (auto* j = dynamic_cast<const TQKJustifyDrawLineInfo*>(&d)) x = SaturateInt32(int64_t{x} + j->MarkerOffset());
  const TQKListLevel* level = marker.GetLevelInfo(style);
  if (!level) return;
  switch (level->ListType) {
    case qklstPicture:
      if (level->HasPicture()) {
        TGraphicDrawable g(*level->Picture);
        gi.StretchDrawGraphic(
            canvas, Bounds(x, y, XScreenToDevice(g.Width(), env.Sad), YScreenToDevice(g.Height(), env.Sad)), g);
      }
      return;
    case qklstImageList:
    case qklstImageListCounter: {
      const int32_t index =
          level->ImageIndex + (level->ListType == qklstImageListCounter ? std::max(0, marker.Counter - 1) : 0);
      if (const plat::TBitmap* b = ImageListImage(env, level->ImageListTag, index))
        gi.StretchDrawBitmap(
            canvas, Bounds(x, y, XScreenToDevice(b->Width(), env.Sad), YScreenToDevice(b->Height(), env.Sad)), *b);
      return;
    }
    default:
      break;
  }
  TLogFont lf;
  // A negative height asks for a character height in points; e.g. size 12 at 600 dpi gives -100.
  lf.lfHeight = -plat::MulDiv(std::clamp(level->Font.Size, 1, 1 << 14), std::max(1, env.Sad.ppiyDevice), 72);
  lf.lfFaceName = level->Font.Name;
  lf.lfCharSet = level->Font.Charset;
  lf.lfWeight = level->Font.Style.Has(fsBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = level->Font.Style.Has(fsItalic) ? 1 : 0;
  lf.lfUnderline = level->Font.Style.Has(fsUnderline) ? 1 : 0;
  lf.lfStrikeOut = level->Font.Style.Has(fsStrikeOut) ? 1 : 0;
  gi.SetLogFont(canvas, lf);
  canvas.SetTextColor(QKMapTextColors(level->Font.Color, clNone, env.ColorMode).Text);
  gi.SetTextCharacterExtra(canvas, 0);
  // The right, centre and RTL-reading flags are cleared, and RTL reading is set again only for a
  // right-to-left paragraph.
  const uint32_t align = gi.GetTextAlign(canvas) & ~(kQKTextAlignRtlReading | plat::TA_RIGHT | plat::TA_CENTER);
  gi.SetTextAlign(canvas, RtlPara(env, marker) ? align | kQKTextAlignRtlReading : align);
  canvas.Brush().Style = plat::TBrushStyle::bsClear;
  const std::u16string text = marker.GetTextToDraw(style);
  if (!text.empty()) gi.TextOut(canvas, x, y, text, true, env.ForMetafile);
}

// ---- labels and fields ----

void PrintLabel(const TQKItemPrintEnv& env, TQKLabelItemInfo& label, const TQKDrawLineInfo& d, int32_t x, int32_t y) {
  TQKGraphicInterface& gi = *env.GI;
  plat::TCanvas& canvas = *env.Canvas;
  const TQKStyle& style = StyleOf(env);
  const int32_t no = label.ResolvedTextStyleNo();
  const TQKBiDiMode paraDir = style.ParaStyles.GetItem(label.ParaNo).BiDiMode;
  QKApplyStyle(gi, canvas, style, no, paraDir, &env.Sad);
  QKApplyStyleColor(canvas, style, no, env.ColorMode);
  // With highlighting always on, the highlight colour replaces the style's background.
  if (style.FieldHighlightType == qkfhAlways)
    canvas.Brush() = plat::TBrush{QKMapColor(style.FieldHighlightColor, env.ColorMode), plat::TBrushStyle::bsSolid};
  // YOffs is in screen pixels and is converted before shifting the label down.
  const TRect r = Bounds(x, y + YScreenToDevice(label.YOffs, env.Sad), d.Width, d.Height);
  if (canvas.Brush().Style != plat::TBrushStyle::bsClear && canvas.Brush().Color != clNone)
    gi.FillColorRect(canvas, r, canvas.Brush().Color);
  canvas.Brush().Style = plat::TBrushStyle::bsClear;
  // A hidden label loses its underline; the sparse dotted line below marks it instead.
  if (label.Hidden && canvas.Font().lfUnderline) {
    TLogFont f = canvas.Font();
    f.lfUnderline = 0;
    canvas.SetFont(f);
  }
  const std::u16string text = label.GetTextForPrinting(env.PageCount, env.DispPageNo);
  const int32_t tw = gi.TextWidth(canvas, text);
  if (!text.empty()) {
    // With a minimum width, or text that exactly fills the box, the text is placed by alignment.
    // Otherwise the width difference, which may be negative, is spread over the glyph advances so
    // that the text spans the box.
    if (label.MinWidth() > 0 || r.Width() == tw) {
      int32_t tx = r.Left;
      if (label.Alignment() == taRightJustify) tx = r.Right - tw;
      if (label.Alignment() == taCenter) tx = SaturateInt32((int64_t{r.Left} + r.Right - tw) / 2);
      gi.TextOut(canvas, tx, r.Top, text, true, env.ForMetafile);
    } else {
      const TQKBiDiMode fd = style.TextStyles.GetItem(no).BiDiMode;
      const bool bidi = (fd != qkbdUnspecified ? fd : paraDir) == qkbdRightToLeft;
      auto dx = gi.GetGlyphDX(canvas, text, 0, 0, true, bidi, false, true, false, -1, -1);
      // Without per-glyph advances for every character, the text is drawn plainly at the left.
      if (dx && dx->PDX.size() == text.size()) {
        TQKGraphicInterface::DistributeSpacingToDX(text, dx->PDX.data(), r.Width() - tw, -1, -1, true);
        gi.TextOutWithDX(canvas, r.Left, r.Top, text, true, env.ForMetafile, *dx);
      } else {
        gi.TextOut(canvas, r.Left, r.Top, text, true, env.ForMetafile);
      }
    }
  }
  if (label.Hidden)
    QKDrawPatternLine(gi, canvas, static_cast<TColor>(canvas.State().TextColor), qklpSparseDots, 0, r.Bottom - 1,
                      r.Right, r.Left, 1);
}

// ---- pictures ----

TSize PictureDisplaySize(const TQKItemPrintEnv& env, const TQKGraphicItemInfo& pic) {
  TSize s{0, 0};
  // An explicit size in style units wins; otherwise the image's screen size is converted to device
  // pixels, and a missing image gives 0.
  s.cx =
      pic.ImageWidth > 0 ? DevX(env, pic.ImageWidth) : (pic.Image ? XScreenToDevice(pic.Image->Width(), env.Sad) : 0);
  s.cy = pic.ImageHeight > 0 ? DevY(env, pic.ImageHeight)
                             : (pic.Image ? YScreenToDevice(pic.Image->Height(), env.Sad) : 0);
  return s;
}

void PrintPicture(const TQKItemPrintEnv& env, const TQKGraphicItemInfo& pic, const TQKDrawLineInfo& d, int32_t x,
                  int32_t y, int part) {
  if (!pic.Image || pic.Image->IsEmpty()) return;
  TQKGraphicInterface& gi = *env.GI;
  plat::TCanvas& canvas = *env.Canvas;
  const TSize size = PictureDisplaySize(env, pic);
  // The picture starts inside the item's spacing, border and outer spacing.
  const int32_t l = SaturateInt32(int64_t{x} + DevX(env, QKItemBorderWidth(pic)));
  const int32_t t = SaturateInt32(int64_t{y} + DevY(env, QKItemBorderHeight(pic)));
  TRect clip = Bounds(l, t, size.cx, size.cy);
  TRect dest = clip;
  if (part >= 0) {
    // A part of a split picture: the picture moves up by the part's top and is cut to it.
    const int32_t top = QKPartTop(d, part);
    // Example: parts of 100 and 80 pixels; part 1 moves the picture up by 100 and clips 80 rows,
    // showing rows 100 to 179 of the picture.
    dest = Bounds(l, SaturateInt32(int64_t{t} - top), size.cx, size.cy);
    clip = Bounds(l, t, size.cx, QKPartHeight(d, part));
  }
  if (clip.IsEmpty()) return;
  // The guard removes the clip added below once the picture is drawn.
  TPrintStateGuard guard(gi, canvas);
  gi.IntersectClipRect(canvas, clip.Left, clip.Top, clip.Right, clip.Bottom);
  TGraphicDrawable g(*pic.Image);
  gi.StretchDrawGraphic(canvas, dest, g);
}

void PrintBullet(const TQKItemPrintEnv& env, const TQKBulletItemInfo& bullet, int32_t x, int32_t y) {
  if (const plat::TBitmap* b = ImageListImage(env, bullet.ImageListTag, bullet.ImageIndex)) {
    const int32_t l = SaturateInt32(int64_t{x} + DevX(env, QKItemBorderWidth(bullet)));
    const int32_t t = SaturateInt32(int64_t{y} + DevY(env, QKItemBorderHeight(bullet)));
    env.GI->StretchDrawBitmap(
        *env.Canvas, Bounds(l, t, XScreenToDevice(b->Width(), env.Sad), YScreenToDevice(b->Height(), env.Sad)), *b);
  }
}

// The pixels of a picture, or false when it has none to give.
bool PicturePixels(const TQKAbstractGraphic& g, plat::TBitmap& out) {
  auto* graphic = dynamic_cast<const TQKGraphic*>(&g);
  return graphic && graphic->GetPixels(out);
}

bool PictureToBitmap(const TQKItemPrintEnv& env, const TQKGraphicItemInfo& pic, const TQKDrawLineInfo& d, int part,
                     plat::TBitmap& bmp, int32_t srcLeft, int32_t srcTop) {
  // The background is filled over the whole bitmap before the picture is blended onto it.
  if (pic.BackgroundColor != clNone) QKComposeFill(bmp, TRect{0, 0, bmp.Width(), bmp.Height()}, pic.BackgroundColor);
  if (!pic.Image || pic.Image->IsEmpty()) return true;
  const TSize full = QKItemImageSize(pic, StyleOf(env));
  // Composition bitmaps are at screen resolution, so the part's device offset is converted back to
  // screen pixels.
  const int32_t partTop = part >= 0 ? YDeviceToScreen(QKPartTop(d, part), env.Sad) : 0;
  try {
    plat::TBitmap pixels;
    if (PicturePixels(*pic.Image, pixels))
      QKComposeStretch(bmp, Bounds(-srcLeft, SaturateInt32(-int64_t{srcTop} - partTop), full.cx, full.cy), pixels);
  } catch (...) {
    // A picture that fails to draw leaves what lay behind it.
  }
  // true even when the picture had no pixels or failed to draw.
  return true;
}

bool ImageToBitmap(plat::TBitmap& bmp, const plat::TBitmap* image, int32_t srcLeft, int32_t srcTop) {
  if (image) QKComposeStretch(bmp, Bounds(-srcLeft, -srcTop, image->Width(), image->Height()), *image);
  return true;
}

}  // namespace

// Sums the heights of the parts before `part`. Example: heights 100, 80, 60 and part 2 give 180. A
// part past the last gives the sum of all; a draw item that is not split gives 0.
int32_t QKPartTop(const TQKDrawLineInfo& d, int part) {
  auto* m = dynamic_cast<const TQKMultiDrawItemInfo*>(&d);
  if (!m || part <= 0) return 0;
  int64_t top = 0;
  for (int i = 0; i < part && i < m->PartCount(); ++i) top += m->PartHeight(i);
  return SaturateInt32(top);
}

int32_t QKPartHeight(const TQKDrawLineInfo& d, int part) {
  auto* m = dynamic_cast<const TQKMultiDrawItemInfo*>(&d);
  // The whole height for a draw item that is not split or a part out of range.
  if (!m || part < 0 || part >= m->PartCount()) return d.Height;
  return m->PartHeight(part);
}

bool QKItemPrintsToBitmap(const TCustomQKItemInfo& item, const TQKStyle& style, bool noMetafiles) {
  // Lines, tables, tabs and fields draw with lines and text of their own: composing
  // them in a bitmap would only turn vector output into pixels.
  if (item.StyleNo == qksBreak || item.StyleNo == qksTable || item.StyleNo == qksTab) return false;
  if (dynamic_cast<const TQKLabelItemInfo*>(&item) || dynamic_cast<const TQKBreakItemInfo*>(&item)) return false;
  // Only rectangle items and markers qualify; the item's own property then decides, and
  // noMetafiles selects the property for output without metafiles.
  if (!dynamic_cast<const TQKRectItemInfo*>(&item) && !dynamic_cast<const TQKMarkerItemInfo*>(&item)) return false;
  return item.GetBoolValueEx(noMetafiles ? qkbpPrintToBMPIfNoMetafiles : qkbpPrintToBMP, style);
}

// Size in screen pixels: a picture's explicit size or its image size, a picture marker's picture,
// or another marker's own width and height; 0 x 0 for other items.
TSize QKItemImageSize(const TCustomQKItemInfo& item, const TQKStyle& style) {
  if (auto* pic = dynamic_cast<const TQKGraphicItemInfo*>(&item)) {
    TSize s;
    s.cx = pic->ImageWidth > 0 ? style.GetAsPixels(pic->ImageWidth) : (pic->Image ? pic->Image->Width() : 0);
    s.cy = pic->ImageHeight > 0 ? style.GetAsPixels(pic->ImageHeight) : (pic->Image ? pic->Image->Height() : 0);
    return s;
  }
  if (auto* marker = dynamic_cast<const TQKMarkerItemInfo*>(&item)) {
    if (const TQKListLevel* l = marker->GetLevelInfo(style))
      if (l->ListType == qklstPicture && l->HasPicture()) return TSize{l->Picture->Width(), l->Picture->Height()};
    return TSize{marker->GetWidth(), marker->GetHeight()};
  }
  return TSize{0, 0};
}

TQKStyleLength QKItemBorderWidth(const TCustomQKItemInfo& item) {
  auto* r = dynamic_cast<const TQKRectItemInfo*>(&item);
  // Sum of spacing, border width and horizontal outer spacing in style units; 0 for items that are
  // not rectangle items.
  return r ? r->Spacing() + r->BorderWidth() + r->OuterHSpacing() : 0;
}

TQKStyleLength QKItemBorderHeight(const TCustomQKItemInfo& item) {
  auto* r = dynamic_cast<const TQKRectItemInfo*>(&item);
  return r ? r->Spacing() + r->BorderWidth() + r->OuterVSpacing() : 0;
}

void QKPrintItem(const TQKItemPrintEnv& env, TCustomQKItemInfo& item, const TQKDrawLineInfo& d, int dItemNo, int32_t x,
                 int32_t y, int32_t /*x2*/, int part) {
  // Types are tried in this order and the first match draws; an item of no listed type draws
  // nothing here.
  if (auto* brk = dynamic_cast<TQKBreakItemInfo*>(&item)) return PrintBreak(env, *brk, d, x, y);
  if (auto* tab = dynamic_cast<TQKTabItemInfo*>(&item)) return PrintTab(env, *tab, d, dItemNo, x, y);
  if (auto* marker = dynamic_cast<TQKMarkerItemInfo*>(&item)) return PrintMarker(env, *marker, d, x, y);
  if (auto* label = dynamic_cast<TQKLabelItemInfo*>(&item)) return PrintLabel(env, *label, d, x, y);
  if (auto* pic = dynamic_cast<TQKGraphicItemInfo*>(&item)) return PrintPicture(env, *pic, d, x, y, part);
  if (auto* bullet = dynamic_cast<TQKBulletItemInfo*>(&item)) return PrintBullet(env, *bullet, x, y);
  // Controls are placeholders without a window toolkit: their frame is all they show.
}

bool QKPrintItemToBitmap(const TQKItemPrintEnv& env, TCustomQKItemInfo& item, const TQKDrawLineInfo& d, int part,
                         plat::TBitmap& bmp, int32_t srcLeft, int32_t srcTop) {
  // false for an empty bitmap and for item kinds it does not compose, so nothing was put into the
  // bitmap.
  if (bmp.Empty()) return false;
  if (auto* pic = dynamic_cast<TQKGraphicItemInfo*>(&item))
    return PictureToBitmap(env, *pic, d, part, bmp, srcLeft, srcTop);
  if (auto* bullet = dynamic_cast<TQKBulletItemInfo*>(&item)) {
    if (bullet->BackgroundColor != clNone)
      QKComposeFill(bmp, TRect{0, 0, bmp.Width(), bmp.Height()}, bullet->BackgroundColor);
    return ImageToBitmap(bmp, ImageListImage(env, bullet->ImageListTag, bullet->ImageIndex), srcLeft, srcTop);
  }
  if (auto* marker = dynamic_cast<TQKMarkerItemInfo*>(&item)) {
    const TQKListLevel* level = marker->GetLevelInfo(StyleOf(env));
    if (!level) return false;
    if (level->ListType == qklstPicture) {
      plat::TBitmap pixels;
      // A picture marker without pixels still counts as done, leaving the bitmap as it was.
      if (level->HasPicture() && PicturePixels(*level->Picture, pixels))
        return ImageToBitmap(bmp, &pixels, srcLeft, srcTop);
      return true;
    }
    const int32_t index =
        level->ImageIndex + (level->ListType == qklstImageListCounter ? std::max(0, marker->Counter - 1) : 0);
    return ImageToBitmap(bmp, ImageListImage(env, level->ImageListTag, index), srcLeft, srcTop);
  }
  return false;
}

void QKDrawRectItemFrame(const TQKItemPrintEnv& env, const TCustomQKItemInfo& item, const TQKDrawLineInfo& d, int32_t x,
                         int32_t y) {
  auto* r = dynamic_cast<const TQKRectItemInfo*>(&item);
  if (!r) return;
  TQKGraphicInterface& gi = *env.GI;
  plat::TCanvas& canvas = *env.Canvas;
  // The frame is the object box inset by the outer spacing on each side.
  const int64_t hs = DevX(env, r->OuterHSpacing()), vs = DevY(env, r->OuterVSpacing());
  const TRect frame{SaturateInt32(x + hs), SaturateInt32(y + vs), SaturateInt32(int64_t{x} + d.ObjectWidth() - hs),
                    SaturateInt32(int64_t{y} + d.ObjectHeight() - vs)};
  if (frame.IsEmpty()) return;
  if (r->BackgroundColor != clNone) gi.FillColorRect(canvas, frame, r->BackgroundColor);
  if (r->BorderWidth() >= 1 && r->BorderColor != clNone) {
    plat::TPen oldPen = canvas.Pen();
    plat::TBrush oldBrush = canvas.Brush();
    // The border pen is at least one device pixel wide. Pen and brush are saved first and restored
    // afterwards.
    canvas.Pen() = plat::TPen{r->BorderColor, std::max(1, DevX(env, r->BorderWidth())), plat::TPenStyle::psSolid};
    canvas.Brush().Style = plat::TBrushStyle::bsClear;
    gi.Rectangle(canvas, frame.Left, frame.Top, frame.Right, frame.Bottom);
    canvas.Pen() = oldPen;
    canvas.Brush() = oldBrush;
  }
}

void QKDrawCheckpointMark(TQKGraphicInterface& gi, plat::TCanvas& canvas, const TQKStyle& style, int32_t x, int32_t y,
                          int32_t areaLeft, int32_t width, int itemNo, bool raiseEvent) {
  const TColor color = raiseEvent ? style.CheckpointEvColor : style.CheckpointColor;
  canvas.Pen() = plat::TPen{color, 1, plat::TPenStyle::psSolid};
  canvas.Brush().Style = plat::TBrushStyle::bsClear;
  // The small circle marks an item's checkpoint and is left out for itemNo -1; the dotted line
  // always spans the area width at y.
  if (itemNo != -1) gi.Ellipse(canvas, x - 2, y - 2, x + 2, y + 2);
  canvas.Pen().Style = plat::TPenStyle::psDot;
  gi.Line(canvas, areaLeft, y, SaturateInt32(int64_t{areaLeft} + width), y);
  canvas.Pen().Style = plat::TPenStyle::psSolid;
  canvas.Brush().Style = plat::TBrushStyle::bsClear;
}
