/*
 * Draws one formatted text run onto a canvas. QKDrawStyleText picks the run's style, turns off the
 * font's own underline for the call through TUnderlineOff, fills the cell background and has
 * WriteRun output the characters with per-character advances from GetGlyphDX. It then draws the
 * underline, overline and double strike-out itself as pattern lines from the run's left to its
 * right. QKUnderlineGeometry supplies the thickness and y shared by the underline and overline.
 * QKRunTextForOutput separately rewrites soft and non-breaking hyphens in a run's text before
 * output.
 */
#include "suite/print/QKTextRender.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "suite/print/QKPatternLine.h"

void QKUnderlineGeometry(TQKGraphicInterface& gi, plat::TCanvas& canvas, const TFontInfo& fi, int32_t top,
                         int32_t height, int32_t& thickness, int32_t& y) {
  TOutlineTextMetric otm;
  // Falls back to the point size when the outline metrics fail or give no underscore size.
  if (gi.GetOutlineTextMetrics(canvas, otm) && otm.otmsUnderscoreSize > 0) {
    thickness = otm.otmsUnderscoreSize;
    // top + tmAscent is the baseline; the metrics' underscore position is taken from it and half
    // the thickness added.
    y = top + otm.otmTextMetrics.tmAscent - otm.otmsUnderscorePosition + thickness / 2;
    return;
  }
  int32_t size = std::abs(fi.Size());
  // Example: size 30 gives (30 - 23) / 15 + 2 = 2, size 38 gives 3, and any size up to 22 gives 1.
  thickness = size <= 22 ? 1 : (size - 23) / 15 + 2;
  y = top + height - thickness / 2;
}

namespace {

// Restores the canvas font's underline when the run is done.
class TUnderlineOff {
 public:
  // FOld is read before any change, so the destructor can put back exactly what the canvas had.
  TUnderlineOff(plat::TCanvas& canvas, bool off) : FCanvas(canvas), FOld(canvas.Font().lfUnderline) {
    if (off && FOld) {
      TLogFont f = canvas.Font();
      f.lfUnderline = 0;
      canvas.SetFont(f);
    }
  }
  ~TUnderlineOff() {
    // Restores only when the flag differs, so a run that changed nothing causes no extra SetFont.
    if (FCanvas.Font().lfUnderline != FOld) {
      TLogFont f = FCanvas.Font();
      f.lfUnderline = FOld;
      FCanvas.SetFont(f);
    }
  }
  TUnderlineOff(const TUnderlineOff&) = delete;
  TUnderlineOff& operator=(const TUnderlineOff&) = delete;

 private:
  plat::TCanvas& FCanvas;
  uint8_t FOld;
};

void WriteRun(TQKGraphicInterface& gi, plat::TCanvas& canvas, const TFontInfo& fi, const TQKTextRun& run,
              const TQKTextRunFlags& flags, bool bidi) {
  const std::u16string_view s = run.Text;
  if (s.empty()) return;
  const bool symbol = fi.Charset == SYMBOL_CHARSET;
  // Text starts after the run's left space; the space itself gets no advances.
  const int32_t x = run.Left + run.SpaceAtLeft;
  const int32_t measured =
      flags.PreviewCorrection ? gi.TextSize(canvas, s, run.Unicode, bidi, symbol).cx : run.TextWidth;
  // Done in 64 bits and clamped at 0, so a run wider than its cell gets no extra width. Example:
  // Width 120, SpaceAtLeft 10, measured 100 gives extra 10.
  const int32_t extra =
      static_cast<int32_t>(std::clamp<int64_t>(int64_t{run.Width} - run.SpaceAtLeft - measured, 0, INT32_MAX));
  std::unique_ptr<TCustomQKGlyphDXData> dx = gi.GetGlyphDX(canvas, s, run.SpaceCount, extra, run.Unicode, bidi, symbol,
                                                           true, false, run.LeftNoExpIndex, run.RightNoExpIndex);
  if (flags.PreviewCorrection) {
    const int32_t target = SaturateInt32(int64_t{run.Width} - run.SpaceAtLeft);
    // With spreading, GetGlyphDX has already stretched the advances to the target width, so
    // nothing is left over.
    const bool spread = extra > 0 && (run.SpaceCount > 0 || run.SpaceCount == kQKDistributeSpacing);
    const int32_t covered = spread ? target : measured;
    // A run that already fits and has no spaces is written without advances.
    if (covered == target && run.SpaceCount == 0) {
      gi.TextOut(canvas, x, run.Top, s, run.Unicode, flags.ForMetafile);
      return;
    }
    // Hands the leftover target - covered to the advances, which is negative when the canvas
    // measures wider. Example: measured 115, target 110 gives -5. This only happens when there is
    // one advance per character.
    if (dx && dx->PDX.size() == s.size())
      TQKGraphicInterface::DistributeSpacingToDX(s, dx->PDX.data(), target - covered, run.LeftNoExpIndex,
                                                 run.RightNoExpIndex, run.Unicode);
  }
  if (dx)
    gi.TextOutWithDX(canvas, x, run.Top, s, run.Unicode, flags.ForMetafile, *dx);
  else
    gi.TextOut(canvas, x, run.Top, s, run.Unicode, flags.ForMetafile);
}

}  // namespace

void QKDrawStyleText(TQKGraphicInterface& gi, plat::TCanvas& canvas, const TQKStyle& style, const TQKTextRun& run,
                     const TQKTextRunFlags& flags) {
  const TFontInfo& fi = style.TextStyles.GetItem(run.StyleNo);
  const bool hidden = fi.Options.Has(qkteoHidden);
  // At 100% scale the canvas font's flag decides; at other scales the style's. Hidden text is
  // always underlined.
  const bool underline = (fi.CharScale == 100 ? canvas.Font().lfUnderline != 0 : fi.Style.Has(fsUnderline)) || hidden;
  // The underline is drawn by hand so that it spans the whole cell and takes the
  // style's underline type and colour.
  TUnderlineOff off(canvas, underline || run.SpaceAtLeft > 0);
  const TQKBiDiMode dir = fi.BiDiMode != qkbdUnspecified ? fi.BiDiMode : flags.DefBiDiMode;
  const bool bidi = dir == qkbdRightToLeft;

  // The whole cell is filled once. The brush is then cleared, since the background is already
  // painted.
  if (canvas.Brush().Style != plat::TBrushStyle::bsClear) {
    gi.FillColorRect(canvas, Bounds(run.Left, run.Top, run.Width, run.Height), canvas.Brush().Color);
    canvas.Brush().Style = plat::TBrushStyle::bsClear;
  }
  canvas.Pen().Style = plat::TPenStyle::psSolid;

  WriteRun(gi, canvas, fi, run, flags, bidi);

  const TColor fontColor = static_cast<TColor>(canvas.State().TextColor);
  const int32_t right = static_cast<int32_t>(std::min<int64_t>(int64_t{run.Left} + run.Width, INT32_MAX));
  // These defaults are used only when neither underline nor overline asks for the geometry.
  int32_t t = 1, y = run.Top;
  if (underline || fi.StyleEx.Has(qkfsOverline)) QKUnderlineGeometry(gi, canvas, fi, run.Top, run.Height, t, y);
  if (underline) {
    if (hidden) {
      // Hidden text gets a 1-pixel sparse dotted line in the font colour instead of its underline
      // type.
      QKDrawPatternLine(gi, canvas, fontColor, qklpSparseDots, 0, y, right, run.Left, 1);
    } else {
      TColor c = fi.UnderlineColor != clNone ? QKMapTextColors(fi.UnderlineColor, fi.BackColor, flags.ColorMode).Text
                                             : fontColor;
      QKDrawUnderline(gi, canvas, fi.UnderlineType, c, t, y, right, run.Left);
    }
  }
  if (fi.StyleEx.Has(qkfsOverline))
    QKDrawPatternLine(gi, canvas, fontColor, qklpSolid, 0, run.Top - t / 2, right, run.Left, t);
  TOutlineTextMetric otm;
  if (fi.StyleEx.Has(qkfsDoubleStrikeOut) && gi.GetOutlineTextMetrics(canvas, otm)) {
    // Two thin lines, one above and one below the single strike-out's place.
    const int32_t size = std::max<int32_t>(1, static_cast<int32_t>(otm.otmsStrikeoutSize));
    const int32_t mid =
        SaturateInt32(int64_t{run.Top} + otm.otmTextMetrics.tmAscent - otm.otmsStrikeoutPosition + size / 2);
    const int32_t thin = std::max<int32_t>(1, size * 2 / 3);
    for (int32_t y2 : {mid - size, mid + size})
      QKDrawPatternLine(gi, canvas, fontColor, qklpSolid, 0, y2, right, run.Left, thin);
  }
  // Whatever the line drawing did, the brush is left clear, as the header promises callers.
  canvas.Brush().Style = plat::TBrushStyle::bsClear;
}

std::u16string QKRunTextForOutput(std::u16string_view text, bool unicode, bool symbolFont, bool endsWrappedLine) {
  std::u16string s(text);
  if (!unicode || symbolFont) return s;
  // The wrapped line's trailing soft hyphen becomes visible before the erase below removes every
  // remaining soft hyphen; the other order would lose it.
  if (endsWrappedLine && !s.empty() && s.back() == kSoftHyphen) s.back() = u'-';
  std::replace(s.begin(), s.end(), char16_t{0x2011}, u'-');
  std::erase(s, kSoftHyphen);
  return s;
}
