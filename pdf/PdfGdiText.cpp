/*
 * Turns one text record into a PDF text object. TextOut widens 8-bit text, derives the font size,
 * the natural width W and the recorded width D, and settles the positioning mode. FitToAdvances
 * then picks the spacing, ClipAndBackground opens an optional clip level and paints the
 * background, ShowTextObject writes the text operators and Lines draws underline and strike-out,
 * before TextOut closes the clip level. FWidths is filled by TextOut and read by FitToAdvances, so
 * that order holds within a record.
 */
#include "pdf/PdfGdiText.h"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "pdf/PdfPage.h"
#include "pdf/PdfStream.h"
#include "pdf/PdfTrueTypeFont.h"
#include "pdf/PdfWrite.h"
#include "platform/Bidi.h"
#include "platform/CodePages.h"
#include "platform/FontInstance.h"
#include "platform/FontService.h"
#include "platform/Numbers.h"
#include "platform/Shaper.h"

namespace {

constexpr uint32_t kOpaque = 0x2, kGlyphIndex = 0x10, kRtlReading = 0x80, kAlignRtlReading = 0x100;
constexpr uint32_t kUpdateCp = 1;
// The largest font size a page accepts.
constexpr double kMaxFontSize = 2000;

// Saturates instead of wrapping, so out-of-range values end at -32768 or 32767.
int16_t Clamp16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

}  // namespace

void PdfWidenAnsiText(plat::TEmfText& t, int codePage) {
  std::u16string out;
  std::vector<int32_t> dx;
  // Advances are kept only when there is one per byte. A lead byte pulls in the next byte so both
  // convert together, and their advances are summed onto the first resulting UTF-16 unit. For
  // example, a lead byte, its trail byte and then a single byte with advances 4, 5 and 6 give
  // advances 9 and 6 when each converts to one unit.
  const bool hasDx = t.Dx.size() == t.Text.size();
  for (size_t i = 0; i < t.Text.size();) {
    std::string bytes(1, static_cast<char>(t.Text[i] & 0xFF));
    int32_t advance = hasDx ? t.Dx[i] : 0;
    if (plat::IsLeadByte(codePage, static_cast<uint8_t>(bytes[0])) && i + 1 < t.Text.size()) {
      bytes += static_cast<char>(t.Text[i + 1] & 0xFF);
      if (hasDx) advance += t.Dx[i + 1];
      i += 2;
    } else {
      ++i;
    }
    const std::u16string u = plat::AnsiToUnicode(bytes, codePage);
    for (size_t k = 0; k < u.size(); ++k) {
      out += u[k];
      if (hasDx) dx.push_back(k == 0 ? advance : 0);
    }
  }
  t.Text = std::move(out);
  if (hasDx)
    t.Dx = std::move(dx);
  else
    t.Dx.clear();
}

TPdfGdiObject TPdfGdiText::CreateFont(const TLogFont& lf) {
  TPdfGdiObject obj;
  obj.Kind = TPdfGdiObjectKind::Font;
  TPdfGdiFont& f = obj.Font;
  // Orientation wins when non-zero; tenths of a degree become whole degrees, so 450 gives 45.
  f.Angle = Clamp16((lf.lfOrientation != 0 ? lf.lfOrientation : lf.lfEscapement) / 10);
  f.LogFont = lf;
  // If nothing is realized, the metrics stay 0 and the recorded pitch and family are kept.
  if (auto font = C.Fonts().Realize(lf)) {
    const plat::TTextMetric& tm = font->TextMetrics();
    f.Ascent = Clamp16(tm.tmAscent);
    f.Descent = Clamp16(tm.tmDescent);
    f.EmHeight = Clamp16(tm.tmHeight - tm.tmInternalLeading);
    f.LogFont.lfPitchAndFamily = tm.tmPitchAndFamily;
  }
  return obj;
}

void TPdfGdiText::ShowGlyphs(std::u16string_view glyphs, double size) {
  TPdfCanvas& cv = C.Canvas();
  // Glyph indices need a TrueType font; any other current font writes nothing. Each index is
  // registered with the font's Unicode variant and written as four hex digits.
  auto* tt = dynamic_cast<TPdfFontTrueType*>(cv.Page().Font);
  if (!tt) return;
  TPdfFontTrueType& uni = tt->UnicodeVariant();
  cv.SetPDFFont(&uni, size);
  TPdfWrite& w = cv.Contents()->Writer();
  w.Add('<');
  for (char16_t g : glyphs) {
    uni.UseGlyph(g, {});
    w.AddHex4(g);
  }
  w.Add("> Tj\n");
}

void TPdfGdiText::TextOut(uint32_t type, plat::TEmfText t) {
  if (t.Text.empty()) return;
  TPdfEnumState& s = C.DC();
  const TPdfGdiMapping& m = C.Map();
  TPdfCanvas& cv = C.Canvas();
  const TPdfGdiFont& font = s.Font;
  const TLogFont& lf = font.LogFont;
  const bool glyphIndex = (t.Options & kGlyphIndex) != 0;
  if (type == plat::EMR_EXTTEXTOUTA && !glyphIndex)
    PdfWidenAnsiText(t, plat::CharsetToCodePage(lf.lfCharSet, C.Doc().CodePage()));

  // 2. Signs and scales.
  const int vSign = m.WorldFactorY < 0 ? -1 : 1, hSign = m.WorldFactorX < 0 ? -1 : 1;
  // These are points per logical unit along each axis; a flipped axis is handled by the signs in
  // the alignment offsets, not here.
  const double vs = std::abs(m.WorldFactorY * m.FactorY * m.DevScaleY);
  const double hs = std::abs(m.WorldFactorX * m.FactorX * m.DevScaleX);
  // 3. Size and font.
  const double absHeight = std::abs(static_cast<double>(lf.lfHeight));
  // A negative lfHeight is the em height; a positive one includes internal leading, so the
  // realized EmHeight is used instead. An lfHeight of -12 at vs 0.75 gives size 9.
  const double h = lf.lfHeight < 0 ? absHeight : std::abs(font.EmHeight);
  const double size = h * vs;
  // Zero, negative, NaN or oversized sizes drop the record, as does a zero horizontal scale, which
  // later divides the widths.
  if (!(size > 0 && size <= kMaxFontSize) || hs == 0) return;
  if (!cv.SetFont(lf, size) || !cv.Page().Font) return;
  // 4. Natural width W in logical units.
  // Right-to-left text is shown shaped (joined, in visual order): its width is that of its
  // shaped glyphs.
  const bool bidi = !glyphIndex && plat::HasRightToLeftCharacter(t.Text);
  const bool rtlReading = (t.Options & kRtlReading) != 0 || (s.TextAlign & kAlignRtlReading) != 0;
  int64_t W = 0;
  if (bidi) {
    if (auto inst = C.Fonts().Realize(lf))
      if (auto shaped = plat::ShapeText(*inst, t.Text, rtlReading)) W = shaped->Width;
  }
  FWidths.clear();  // each character's width, when the natural width comes from them
  // Canvas widths are divided by hs to give logical units; glyph-index text keeps W = 0.
  if (!glyphIndex && W == 0) W = plat::Round64(cv.UnicodeCharWidths(t.Text, FWidths) / hs);
  // 5. Recorded width D.
  const bool useDx = !t.Dx.empty() && (!C.Doc().UseUniscribe || glyphIndex);
  bool haveDx = false;
  int64_t D = W;
  // The advances count only if their sum covers the bounds width. With bounds 100 wide, advances
  // summing 120 give D 120, while advances summing 80 keep D = W.
  if (useDx) {
    int64_t sum = 0;
    for (int32_t d : t.Dx) sum += d;
    const int64_t boundsWidth = int64_t{t.Bounds.Right} - t.Bounds.Left;
    if (boundsWidth <= sum) {
      D = sum;
      haveDx = true;
    }
  }
  // 6. Positioning.
  TPdfCanvasRenderMetaFileTextPositioning mode = C.Options().TextPositioning;
  // Right-to-left text is shown whole: its characters are reordered and joined as one.
  if (mode == tpExactTextCharacterPositining && (!haveDx || font.Angle != 0 || bidi)) {
    // Exact positioning needs advances, upright text and no right-to-left characters; otherwise
    // kerning is used when advances exist and justification when not.
    mode = haveDx ? tpKerningFromAveragePosition : tpSetTextJustification;
  }
  const TFit fit = FitToAdvances(t, mode, haveDx, bidi, W, D, hs);
  // 7. Alignment offsets.
  const double d = static_cast<double>(D);
  double ox = 0, oy;
  // ox and oy move from the reference point to where the text starts, in logical units. Bits 6
  // both set give ox = D/2, and bit 2 alone gives D.
  if ((s.TextAlign & 6) == 6)
    ox = d / 2;
  else if ((s.TextAlign & 6) == 2)
    ox = d;
  if ((s.TextAlign & 0x18) == 0x18)
    oy = absHeight - std::abs(font.EmHeight);
  else if (s.TextAlign & 0x08)
    oy = std::abs(font.Descent);
  else
    oy = -std::abs(static_cast<double>(font.Ascent));
  if (vSign < 0) oy += absHeight;
  if (hSign < 0) ox += d;
  // 8. Reference point.
  const TPoint ref = (s.TextAlign & kUpdateCp) ? s.Position : t.Reference;
  // 9-11. Clip box, opaque background.
  const bool clip = ClipAndBackground(t, ref, d, absHeight);
  // 12-15. The text object.
  ShowTextObject(t, fit, ref, ox, oy, size, glyphIndex, rtlReading);
  // 16. Underline and strike-out.
  if (lf.lfUnderline || lf.lfStrikeOut) Lines(ref, ox, oy, d, size);
  // 17-18.
  if (clip) cv.GRestore();
  C.InPath = false;
  // Only X advances, by the truncated recorded width saturated to 32 bits, even for rotated text.
  if (s.TextAlign & kUpdateCp)
    s.Position = TPoint{plat::SaturateToInt32(int64_t{ref.X} + static_cast<int64_t>(std::trunc(d))), ref.Y};
}

// Character spacing is tried first: each letter's excess is its advance minus its natural width,
// skipping spaces and trailing surrogates. Five letters with advances 12 over widths 10 give each
// = 2, so charSpace = 2·hs and W grows by 10.
TPdfGdiText::TFit TPdfGdiText::FitToAdvances(const plat::TEmfText& t, TPdfCanvasRenderMetaFileTextPositioning mode,
                                             bool haveDx, bool bidi, int64_t& W, int64_t D, double hs) {
  TPdfCanvas& cv = C.Canvas();
  const TPdfGdiFont& font = C.DC().Font;
  int64_t spaces = 0;
  for (char16_t c : t.Text) spaces += c == u' ';
  // The spacing is written inside the text's own clip level (below), so that its reset
  // and the level's end agree.
  double wordSpace = 0, scaling = 100, charSpace = 0;
  if (W != 0 && mode == tpSetTextJustification && haveDx && D != W && !bidi) {
    // Spacing the advances give every character (expanded or condensed text) is
    // character spacing; only what is left lands on the spaces.
    std::vector<double>& excess = FExcess;
    excess.clear();
    if (FWidths.size() != t.Text.size()) cv.UnicodeCharWidths(t.Text, FWidths);
    double spread = 0;
    for (size_t i = 0; i < t.Text.size() && i < t.Dx.size(); ++i) {
      if (t.Text[i] == u' ' || (t.Text[i] & 0xFC00) == 0xDC00) continue;
      excess.push_back(t.Dx[i] - FWidths[i] / hs);
      spread += excess.back();
    }
    // This needs at least two letters, a mean of at least 0.5, and every excess within max(1,
    // |mean|/2) of that mean.
    if (excess.size() > 1) {
      const double each = spread / static_cast<double>(excess.size());
      // Only an even spacing (every letter about the same extra) is character spacing.
      bool even = std::abs(each) >= 0.5;
      for (double e : excess) even = even && std::abs(e - each) <= std::max(1.0, std::abs(each) / 2);
      if (even) {
        charSpace = each * hs;
        W += plat::Round64(each * static_cast<double>(t.Text.size()));
      }
    }
  }
  if (W != 0) {
    // Justification falls back to kerning when no character spacing was found and spaces are
    // absent or outnumber the extra units, which includes any D < W.
    if (mode == tpSetTextJustification && charSpace == 0 && (spaces == 0 || spaces > D - W))
      mode = tpKerningFromAveragePosition;
    if (mode == tpSetTextJustification) {
      // For example, D - W = 12 over 4 spaces at hs 0.5 gives 1.5 points per space.
      if (spaces > 0 && D > W) wordSpace = static_cast<double>(D - W) * hs / static_cast<double>(spaces);
    } else if (mode == tpKerningFromAveragePosition) {
      // D 110 over W 100 gives 110%, used only outside the kerning limits and only for upright
      // text.
      const double ratio = static_cast<double>(D) * 100 / static_cast<double>(W);
      if ((ratio < C.Options().KerningHScaleBottom || ratio > C.Options().KerningHScaleTop) && font.Angle == 0 &&
          std::isfinite(ratio) && ratio > 0)
        scaling = ratio;
    }
  } else if (mode != tpExactTextCharacterPositining) {
    // Without a natural width nothing is fitted; only exact positioning survives.
    mode = tpSetTextJustification;
  }
  return TFit{mode, wordSpace, scaling, charSpace};
}

bool TPdfGdiText::ClipAndBackground(const plat::TEmfText& t, const TPoint& ref, double d, double absHeight) {
  TPdfEnumState& s = C.DC();
  const TPdfGdiMapping& m = C.Map();
  TPdfCanvas& cv = C.Canvas();
  // 9. Clip box.
  bool clip = false;
  TPdfBox box;
  const TPdfCanvasRenderMetaFileTextClipping clipping = C.Options().TextClipping;
  if (clipping != tcNeverClip) {
    if (!t.Rect.IsEmpty()) {
      box = m.RectToPdfBox(t.Rect);
      clip = true;
    } else if (clipping == tcClipExplicit && !t.Bounds.IsEmpty()) {
      box = m.RectToPdfBox(t.Bounds);
      clip = true;
    } else if (clipping == tcAlwaysClip && !s.ClipRgnNull) {
      box = C.GetClipRect();
      clip = true;
    }
  }
  // 10. Opaque background.
  const bool background = !s.Brush.Null && (s.Brush.Color & 0xFFFFFF) != 0xFFFFFF &&
                          ((t.Options & kOpaque) || (s.BkMode == 2 && s.BkColor == s.Brush.Color));
  // A null or white brush never paints a background. Without a clip, the background spans from the
  // reference point by the recorded width and the font height, ordered so that negative extents
  // still give a valid rectangle.
  TRect backRect = t.Rect;
  if (!clip) {
    const int64_t right = int64_t{ref.X} + static_cast<int64_t>(std::trunc(d));
    const int64_t bottom = int64_t{ref.Y} + static_cast<int64_t>(absHeight);
    backRect = TRect{std::min<int32_t>(ref.X, plat::SaturateToInt32(right)),
                     std::min<int32_t>(ref.Y, plat::SaturateToInt32(bottom)),
                     std::max<int32_t>(ref.X, plat::SaturateToInt32(right)),
                     std::max<int32_t>(ref.Y, plat::SaturateToInt32(bottom))};
  }
  // 11. Clip and background.
  if (clip) {
    // TextOut closes this level with GRestore after the text and lines, so the return value must
    // reach it.
    cv.GSave();
    cv.NewPath();
    cv.Rectangle(box.Left, box.Top, box.Width, box.Height);
    cv.Closepath();
    cv.Clip();
    if (background)
      C.FillRectangle(backRect, false);
    else
      cv.NewPath();
    C.InPath = false;
  } else if (background) {
    C.FillRectangle(backRect, false);
  }
  return clip;
}

void TPdfGdiText::ShowTextObject(const plat::TEmfText& t, const TFit& fit, const TPoint& ref, double ox, double oy,
                                 double size, bool glyphIndex, bool rtlReading) {
  TPdfEnumState& s = C.DC();
  const TPdfGdiMapping& m = C.Map();
  TPdfCanvas& cv = C.Canvas();
  const TPdfGdiFont& font = s.Font;
  const TPdfCanvasRenderMetaFileTextPositioning mode = fit.Mode;
  const double wordSpace = fit.WordSpace, scaling = fit.Scaling, charSpace = fit.CharSpace;
  // No spacing is left over from an earlier text.
  const double oldScaling = cv.Page().HorizontalScaling();
  if (wordSpace != 0 || cv.Page().WordSpace() != 0) cv.SetWordSpace(wordSpace);
  if (charSpace != 0 || cv.Page().CharSpace() != 0) cv.SetCharSpace(charSpace);
  if (scaling != 100 || (oldScaling != 0 && oldScaling != 100)) cv.SetHorizontalScaling(scaling);
  const bool wordSpacing = wordSpace != 0, scaled = cv.Page().HorizontalScaling() != 100 && scaling != 100;
  C.SetFillColor(s.TextColor);
  // Right-to-left reading comes with the record or with the text alignment (TA_RTLREADING).
  cv.RightToLeftText = rtlReading;
  cv.BeginText();
  const double angle = font.Angle * std::numbers::pi / 180;
  if (font.Angle == 0) {
    const double x = m.ViewSize.cx < 1 ? ref.X + ox : ref.X - ox;
    const double y = m.ViewSize.cy < 1 ? ref.Y + oy : ref.Y - oy;
    cv.MoveTextPoint(C.X(x), C.Y(y));
  } else {
    // Rotated offsets are rounded to whole units: at 90 degrees, ox 10 and oy 0 give x = ref.X and
    // y = ref.Y + 10.
    const double ca = std::cos(angle), sa = std::sin(angle);
    const double x = ref.X - plat::Round(ox * ca + oy * sa);
    const double y = ref.Y - plat::Round(oy * ca - ox * sa);
    cv.SetTextMatrix(ca, sa, -sa, ca, C.X(x), C.Y(y));
  }
  if (glyphIndex) {
    ShowGlyphs(t.Text, size);
  } else if (mode == tpExactTextCharacterPositining) {
    double x = m.ViewSize.cx < 1 ? ref.X + ox : ref.X - ox;
    const double y = m.ViewSize.cy < 1 ? ref.Y + oy : ref.Y - oy;
    for (size_t i = 0; i < t.Text.size();) {
      // A surrogate pair is shown as one character; its advance sits on the first half.
      size_t n = 1;
      if (i + 1 < t.Text.size() && (t.Text[i] & 0xFC00) == 0xD800 && (t.Text[i + 1] & 0xFC00) == 0xDC00) n = 2;
      // Each later character gets its own text object at the running sum of advances, so the
      // font's widths never move it. Advances 7 and 9 place the third character 16 units on.
      if (i > 0) {
        cv.EndText();
        cv.BeginText();
        cv.MoveTextPoint(C.X(x), C.Y(y));
      }
      cv.ShowText(std::u16string_view(t.Text).substr(i, n));
      for (size_t k = 0; k < n; ++k) x += t.Dx[i + k];
      i += n;
    }
  } else {
    cv.ShowText(std::u16string_view(t.Text));
  }
  cv.EndText();
  if (wordSpacing) cv.SetWordSpace(0);
  if (charSpace != 0) cv.SetCharSpace(0);
  if (scaled) cv.SetHorizontalScaling(100);
}

void TPdfGdiText::Lines(const TPoint& ref, double ox, double oy, double d, double size) {
  TPdfEnumState& s = C.DC();
  const TPdfGdiMapping& m = C.Map();
  const double unit = m.WorldFactorX * m.DevScaleX;  // points per logical unit
  if (unit == 0) return;
  const TPdfGdiPen saved = s.Pen;
  // The temporary pen is the text colour at a fifteenth of the font size, converted to logical
  // units, so size 12 gives a 0.8-point width. The underline is offset by size/8 points and the
  // strike-out by -size/3, both rotated about the reference point; the saved pen is restored
  // afterwards.
  s.Pen = TPdfGdiPen{false, s.TextColor, 0, static_cast<float>(std::abs(size / 15 / unit))};
  C.NeedPen();
  const double ca = std::cos(s.Font.Angle * std::numbers::pi / 180);
  const double sa = std::sin(s.Font.Angle * std::numbers::pi / 180);
  auto line = [&](double offsetPoints) {
    const double c = offsetPoints / unit;
    auto at = [&](double x, double y) {
      // Rotated about the reference point (counter-clockwise on the page, y down here).
      const double dx = x - ref.X, dy = y - ref.Y;
      return std::pair<double, double>{ref.X + dx * ca + dy * sa, ref.Y - dx * sa + dy * ca};
    };
    const auto [x1, y1] = at(ref.X - ox, ref.Y - oy + c);
    const auto [x2, y2] = at(ref.X - ox + d, ref.Y - oy + c);
    C.Canvas().MoveTo(C.X(x1), C.Y(y1));
    C.Canvas().LineTo(C.X(x2), C.Y(y2));
    C.Canvas().Stroke();
  };
  if (s.Font.LogFont.lfUnderline) line(size / 8);
  if (s.Font.LogFont.lfStrikeOut) line(-size / 3);
  s.Pen = saved;
  C.NeedPen();
}
