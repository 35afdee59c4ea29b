/*
 * Draws underlines and patterned horizontal lines as a row of filled bars or dots walked from left
 * to right. QKDrawUnderline maps an underline type to a thickness, a pattern and a unit given at
 * 96 pixels per inch. QKDrawPatternLine scales that unit to the canvas and steps a TPatternWalker
 * through the pattern's dashes, dots and gaps. The walker cuts every bar at the right edge and
 * stops at that edge or after kQKMaxPatternPieces pieces.
 */
#include "suite/print/QKPatternLine.h"

#include <algorithm>

#include "platform/Numbers.h"

namespace {

// Walks a line and draws its pieces; every length and step is at least 1.
class TPatternWalker {
 public:
  TPatternWalker(TQKGraphicInterface& gi, plat::TCanvas& canvas, TColor color, int32_t y, int32_t right, int32_t t)
      : FGI(gi), FCanvas(canvas), FColor(color), FTop(y - t / 2), FRight(right), FT(t) {}

  // Every Bar and Dot call counts as a piece, even one that draws nothing, so the piece cap stops
  // the walk even when right is enormous.
  bool Going(int64_t x) const { return x < FRight && FPieces < kQKMaxPatternPieces; }
  // A bar of `len` at x, cut at the right end.
  void Bar(int64_t x, int64_t len) {
    ++FPieces;
    // A length of 0 or less still draws 1 pixel; r <= x happens only when x is already at or past
    // the right edge.
    int64_t r = std::min<int64_t>(x + std::max<int64_t>(len, 1), FRight);
    if (r <= x) return;
    FGI.FillColorRect(FCanvas, TRect{static_cast<int32_t>(x), FTop, static_cast<int32_t>(r), FTop + FT}, FColor);
  }
  // A filled circle in a (t + 1) x (t + 1) box.
  void Dot(int64_t x) {
    ++FPieces;
    // Draws the circle with no outline and a solid brush of the colour, then puts back the pen and
    // brush so later drawing on the canvas keeps its own.
    plat::TPen oldPen = FCanvas.Pen();
    plat::TBrush oldBrush = FCanvas.Brush();
    FCanvas.Pen().Style = plat::TPenStyle::psClear;
    FCanvas.Brush() = plat::TBrush{FColor, plat::TBrushStyle::bsSolid};
    int32_t l = static_cast<int32_t>(x);
    FGI.Ellipse(FCanvas, l, FTop, l + FT + 1, FTop + FT + 1);
    FCanvas.Pen() = oldPen;
    FCanvas.Brush() = oldBrush;
  }

 private:
  TQKGraphicInterface& FGI;
  plat::TCanvas& FCanvas;
  TColor FColor;
  int32_t FTop, FRight, FT;
  int32_t FPieces = 0;
};

int64_t AtLeast1(int64_t v) { return v < 1 ? 1 : v; }
// Rounds a fractional step and raises it to at least 1, so no step of 0 can stall a walk.
int64_t R(double v) { return AtLeast1(plat::Round64(v)); }

}  // namespace

void QKDrawPatternLine(TQKGraphicInterface& gi, plat::TCanvas& canvas, TColor color, TQKLinePattern pattern,
                       int32_t unit, int32_t y, int32_t right, int32_t left, int32_t t) {
  if (color == clNone || right <= left) return;
  // A thickness of 0 or less becomes 1, and huge values stop at 65536.
  t = std::clamp(t, 1, 1 << 16);
  int64_t u = 0;
  if (unit != 0) {
    int ppi = canvas.GetDeviceCaps(plat::LOGPIXELSY);
    // Scales the unit from 96 pixels per inch to the canvas resolution: unit 12 on a 600 ppi
    // canvas gives 12 * 600 / 96 = 75. A reported resolution of 0 or less counts as 96, and a
    // negative unit counts as its absolute value.
    u = AtLeast1(plat::Round64(static_cast<double>(std::abs(unit)) * (ppi > 0 ? ppi : 96) / 96.0));
  }
  TPatternWalker w(gi, canvas, color, y, right, t);
  const int64_t T = t;
  int64_t x = left;
  switch (pattern) {
    case qklpSolid:
      // A 1-pixel solid line is drawn as a pen line instead of a filled bar.
      if (t == 1) {
        plat::TPen old = canvas.Pen();
        canvas.Pen() = plat::TPen{color, 1, plat::TPenStyle::psSolid};
        gi.Line(canvas, left, y, right, y);
        canvas.Pen() = old;
      } else {
        w.Bar(x, int64_t{right} - left);
      }
      break;
    case qklpDots:
      // Dots repeat every 2t. Above t = 2 they are circles; otherwise they are t-wide squares, and
      // a square that would reach the right edge ends the walk instead of being cut.
      for (; w.Going(x); x += 2 * T) {
        if (t > 2)
          w.Dot(x);
        else if (x + T < right)
          w.Bar(x, T);
        else
          break;
      }
      break;
    case qklpShortDashes:
      // With a unit, a dash is half the unit and the period is the unit (u = 24 gives 12-pixel
      // dashes every 24). Without one, dashes are t long every 2t.
      for (; w.Going(x); x += u ? u : 2 * T) w.Bar(x, u ? R(u / 2.0) : T);
      break;
    case qklpDashes:
      for (; w.Going(x); x += u ? u : 3 * T) w.Bar(x, u ? R(2.0 * u / 3.0) : 2 * T);
      break;
    case qklpDashDot: {
      const int64_t dash = u ? R(4.0 * u / 7.0) : 2 * T, toDot = u ? R(5.0 * u / 7.0) : 3 * T;
      const int64_t dot = u ? R(u / 7.0) : T, toDash = u ? R(2.0 * u / 7.0) : 2 * T;
      while (w.Going(x)) {
        w.Bar(x, dash);
        x += toDot;
        // Checks again after each step so no dot starts past the right edge or beyond the piece
        // cap.
        if (!w.Going(x)) break;
        w.Bar(x, dot);
        x += toDash;
      }
      break;
    }
    case qklpDashDotDot: {
      const int64_t dash = u ? R(3.0 * u / 8.0) : 2 * T, toDot = u ? R(u / 2.0) : 3 * T;
      const int64_t dot = u ? R(u / 8.0) : T, between = u ? R(u / 4.0) : 2 * T;
      const int64_t toDash = u ? AtLeast1(u - toDot - between) : 2 * T;
      while (w.Going(x)) {
        w.Bar(x, dash);
        x += toDot;
        if (!w.Going(x)) break;
        w.Bar(x, dot);
        x += between;
        if (!w.Going(x)) break;
        w.Bar(x, dot);
        x += toDash;
      }
      break;
    }
    case qklpSparseDots:
      // Sparse dots are t-wide bars every 3t, with the last one cut at the right edge.
      for (; w.Going(x); x += 3 * T) w.Bar(x, T);
      break;
  }
}

void QKDrawUnderline(TQKGraphicInterface& gi, plat::TCanvas& canvas, TQKUnderlineType type, TColor color, int32_t t,
                     int32_t y, int32_t right, int32_t left) {
  // Also draws nothing when left > right, because QKDrawPatternLine returns when right <= left.
  if (left == right) return;
  // Clamping to 2^15 keeps the doubled thick thickness within QKDrawPatternLine's limit of 2^16.
  t = std::clamp(t, 1, 1 << 15);
  switch (type) {
    case qkutThick:
    case qkutThickDotted:
    case qkutThickDashed:
    case qkutThickLongDashed:
    case qkutThickDashDotted:
    case qkutThickDashDotDotted:
      t *= 2;
      break;
    default:
      break;
  }
  TQKLinePattern pattern = qklpSolid;
  int32_t unit = 0;
  switch (type) {
    case qkutDouble: {
      // A double underline is two solid lines of half the thickness, t above and t below y. For t
      // = 4 these are 2-pixel lines at y - 4 and y + 4.
      int32_t half = std::max(1, plat::Round(t / 2.0));
      QKDrawPatternLine(gi, canvas, color, qklpSolid, 0, y - t, right, left, half);
      QKDrawPatternLine(gi, canvas, color, qklpSolid, 0, y + t, right, left, half);
      return;
    }
    case qkutDotted:
    case qkutThickDotted:
      // Units are lengths at 96 pixels per inch that QKDrawPatternLine scales to the canvas.
      pattern = qklpShortDashes, unit = 4;
      break;
    case qkutDashed:
    case qkutThickDashed:
      pattern = qklpDashes, unit = 12;
      break;
    case qkutLongDashed:
    case qkutThickLongDashed:
      pattern = qklpDashes, unit = 24;
      break;
    case qkutDashDotted:
    case qkutThickDashDotted:
      pattern = qklpDashDot, unit = 14;
      break;
    case qkutDashDotDotted:
    case qkutThickDashDotDotted:
      pattern = qklpDashDotDot, unit = 16;
      break;
    // Any other type, the thick solid one included, stays a solid line with unit 0, whose steps
    // follow t.
    default:
      break;
  }
  QKDrawPatternLine(gi, canvas, color, pattern, unit, y, right, left, t);
}
