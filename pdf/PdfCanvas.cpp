/*
 * Writes PDF content-stream operators through the writer of the current page's contents stream,
 * and keeps the page's resource dictionaries in step with what the stream names. SetPage must come
 * first: it takes the page's contents stream and /Font resources, and it resets the save stack,
 * the graphics cache and the font-match cache. Each operator returns early while there is no
 * contents stream. Text-state setters and SetPDFFont compare against the state the page keeps and
 * skip repeats. GSave and GRestore push and pop that page state together with GCache. SetFont
 * resolves names to standard or TrueType fonts before SetPDFFont selects them.
 */
#include "pdf/PdfCanvas.h"

#include <cmath>

#include "pdf/PdfDocument.h"
#include "pdf/PdfErrors.h"
#include "pdf/PdfFont.h"
#include "pdf/PdfPage.h"
#include "pdf/PdfStdFontMetrics.h"
#include "pdf/PdfStream.h"
#include "platform/CodePages.h"
#include "platform/Numbers.h"

namespace {

// The Bezier control distance for a quarter ellipse, kept in single precision as the
// engine has always written it.
constexpr double kCircleK = static_cast<double>(0.55228478f);
// Baseline of the first line below the top of a text rectangle, in font sizes.
constexpr double kAscentFactor = 0.85;

// ASCII-only comparison: only a to z are folded to upper case, so bytes above 127 must match
// exactly, and strings of different lengths fail before any byte is compared.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char ca = a[i], cb = b[i];
    if (ca >= 'a' && ca <= 'z') ca = static_cast<char>(ca - 32);
    if (cb >= 'a' && cb <= 'z') cb = static_cast<char>(cb - 32);
    if (ca != cb) return false;
  }
  return true;
}

// A prefix longer than s gives false; ("Helvetica Neue", "HELVETICA") compares the first 9 bytes
// and matches.
bool StartsNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

}  // namespace

TPdfCanvas::TPdfCanvas(TPdfDocument& doc) : FDoc(doc) {}

// Resetting GCache to -1 values makes the next colour or pen on the new page be written again.
// FFontRes is null when the page lacks /Resources or /Font, and SetPDFFont then adds no font
// entry.
void TPdfCanvas::SetPage(TPdfPage* page) {
  FPage = page;
  FMatched = nullptr;
  FContents = page ? page->Contents : nullptr;
  FFontRes = nullptr;
  FSaved.clear();
  FInText = false;
  GCache = TPdfGraphicsCache{};
  if (page)
    if (auto* res = page->PdfDictionaryByName("Resources")) FFontRes = res->PdfDictionaryByName("Font");
  // A ScreenLogPixels of 0 or less falls back to 96, so Factor is 72 / 96 = 0.75; a value of 120
  // would give 0.6.
  Factor = 72.0 / (FDoc.ScreenLogPixels > 0 ? FDoc.ScreenLogPixels : 96);
  DeviceScale = 1;
}

TPdfPage& TPdfCanvas::Page() const {
  if (!FPage) throw EPdfInvalidOperation("GetPage");
  return *FPage;
}

// Requires a contents stream; every operator in this file tests FContents before reaching it.
TPdfWrite& TPdfCanvas::W() const { return FContents->Writer(); }

TPdfFont& TPdfCanvas::RequireFont() const {
  if (!FPage || !FPage->Font)
    throw EPdfInvalidOperation("No font is selected on the page: text cannot be shown without a font");
  return *FPage->Font;
}

// Every drawing operator needs the page's content stream; without one it does nothing.

void TPdfCanvas::GSave() {
  if (!FContents) return;
  W().Add("q\n");
  FSaved.push_back(TSavedState{FPage->TextState(), GCache});
}

void TPdfCanvas::GRestore() {
  if (!FContents) return;
  // A Q without a matching q is dropped, which keeps the stream's q/Q nesting and FSaved the same
  // depth.
  if (FSaved.empty()) return;
  W().Add("Q\n");
  FPage->RestoreTextState(FSaved.back().Text);
  GCache = FSaved.back().Graphics;
  FSaved.pop_back();
}

void TPdfCanvas::ConcatToCTM(double a, double b, double c, double d, double e, double f, int decimals) {
  if (!FContents) return;
  // Only the CTM takes a decimal count; the other operators use the writer's default precision.
  for (double v : {a, b, c, d, e, f}) W().AddWithSpace(v, decimals);
  W().Add("cm\n");
}

void TPdfCanvas::SetFlat(uint8_t flatness) {
  if (!FContents) return;
  W().Add(static_cast<int32_t>(flatness)).Add(" i\n");
}
void TPdfCanvas::SetLineCap(TLineCapStyle cap) {
  if (!FContents) return;
  W().Add(static_cast<int32_t>(cap)).Add(" J\n");
}
void TPdfCanvas::SetLineJoin(TLineJoinStyle join) {
  if (!FContents) return;
  W().Add(static_cast<int32_t>(join)).Add(" j\n");
}

void TPdfCanvas::SetDash(const std::vector<int32_t>& pattern, int32_t phase) {
  if (!FContents) return;
  W().Add('[');
  // A pattern whose first entry is 0 writes an empty array, which is a solid line, even if later
  // entries are non-zero; {3, 2} with phase 0 writes "[3 2 ] 0 d".
  if (!pattern.empty() && pattern[0] != 0)
    for (int32_t v : pattern) W().AddWithSpace(v);
  W().Add("] ").Add(phase).Add(" d\n");
}

void TPdfCanvas::SetLineWidth(double w) {
  if (!FContents) return;
  W().AddWithSpace(w).Add("w\n");
}
void TPdfCanvas::SetMiterLimit(double m) {
  if (!FContents) return;
  W().AddWithSpace(m).Add("M\n");
}
void TPdfCanvas::MoveTo(double x, double y) {
  if (!FContents) return;
  W().AddWithSpace(x).AddWithSpace(y).Add("m\n");
}
void TPdfCanvas::LineTo(double x, double y) {
  if (!FContents) return;
  W().AddWithSpace(x).AddWithSpace(y).Add("l\n");
}

void TPdfCanvas::CurveToC(double x1, double y1, double x2, double y2, double x3, double y3) {
  if (!FContents) return;
  for (double v : {x1, y1, x2, y2, x3, y3}) W().AddWithSpace(v);
  W().Add("c\n");
}

void TPdfCanvas::CurveToV(double x2, double y2, double x3, double y3) {
  if (!FContents) return;
  for (double v : {x2, y2, x3, y3}) W().AddWithSpace(v);
  W().Add("v\n");
}

void TPdfCanvas::CurveToY(double x1, double y1, double x3, double y3) {
  if (!FContents) return;
  for (double v : {x1, y1, x3, y3}) W().AddWithSpace(v);
  W().Add("y\n");
}

void TPdfCanvas::Rectangle(double x, double y, double width, double height) {
  if (!FContents) return;
  for (double v : {x, y, width, height}) W().AddWithSpace(v);
  W().Add("re\n");
}

void TPdfCanvas::Closepath() {
  if (!FContents) return;
  W().Add("h\n");
}
void TPdfCanvas::NewPath() {
  if (!FContents) return;
  W().Add("n\n");
  NewPathFlag = true;
}
void TPdfCanvas::Stroke() {
  if (!FContents) return;
  W().Add("S\n");
}
void TPdfCanvas::ClosePathStroke() {
  if (!FContents) return;
  W().Add("s\n");
}
void TPdfCanvas::Fill() {
  if (!FContents) return;
  W().Add("f\n");
}
void TPdfCanvas::EoFill() {
  if (!FContents) return;
  W().Add("f*\n");
}
void TPdfCanvas::FillStroke() {
  if (!FContents) return;
  W().Add("B\n");
}
void TPdfCanvas::ClosepathFillStroke() {
  if (!FContents) return;
  W().Add("b\n");
}
void TPdfCanvas::EofillStroke() {
  if (!FContents) return;
  W().Add("B*\n");
}
void TPdfCanvas::ClosepathEofillStroke() {
  if (!FContents) return;
  W().Add("b*\n");
}
void TPdfCanvas::Clip() {
  if (!FContents) return;
  W().Add("W\n");
}
void TPdfCanvas::EoClip() {
  if (!FContents) return;
  W().Add("W*\n");
}

// (x, y) is a corner of the bounding box, so w = 100 and h = 50 give the centre (x + 50, y + 25)
// with half-axes b = 50 and a = 25. Four cubic quarter arcs start and end at the left middle
// point, each with control points kCircleK times the half-axis from its ends. No close or paint
// operator is written; the caller ends the path.
void TPdfCanvas::Ellipse(double x, double y, double w, double h) {
  const double a = h / 2, b = w / 2, cx = x + b, cy = y + a;
  MoveTo(x, cy);
  CurveToC(x, cy - a * kCircleK, cx - b * kCircleK, y, cx, y);
  CurveToC(cx + b * kCircleK, y, x + w, cy - a * kCircleK, x + w, cy);
  CurveToC(x + w, cy + a * kCircleK, cx + b * kCircleK, y + h, cx, y + h);
  CurveToC(cx - b * kCircleK, y + h, x, cy + a * kCircleK, x, cy);
}

// cx and cy are corner diameters, and their halves are the radii: a 10 by 6 corner rounds 5 along
// x and 3 along y. The path goes along the y1 edge, the x2 edge, the y2 edge and then the x1 edge,
// and is closed.
void TPdfCanvas::RoundRect(double x1, double y1, double x2, double y2, double cx, double cy) {
  const double b = cx / 2, a = cy / 2;
  MoveTo(x1 + b, y1);
  LineTo(x2 - b, y1);
  CurveToC(x2 - b + b * kCircleK, y1, x2, y1 + a - a * kCircleK, x2, y1 + a);
  LineTo(x2, y2 - a);
  CurveToC(x2, y2 - a + a * kCircleK, x2 - b + b * kCircleK, y2, x2 - b, y2);
  LineTo(x1 + b, y2);
  CurveToC(x1 + b - b * kCircleK, y2, x1, y2 - a + a * kCircleK, x1, y2 - a);
  LineTo(x1, y1 + a);
  CurveToC(x1, y1 + a - a * kCircleK, x1 + b - b * kCircleK, y1, x1 + b, y1);
  Closepath();
}

void TPdfCanvas::SetRGBFillColor(TColor color) {
  if (!FContents) return;
  W().AddColorStr(color).Add("rg\n");
}
void TPdfCanvas::SetRGBStrokeColor(TColor color) {
  if (!FContents) return;
  W().AddColorStr(color).Add("RG\n");
}

void TPdfCanvas::SetCMYKFillColor(double c, double m, double y, double k) {
  if (!FContents) return;
  // Components are given in percent and written as fractions: 50 becomes 0.5.
  for (double v : {c, m, y, k}) W().AddWithSpace(v / 100);
  W().Add("k\n");
}

void TPdfCanvas::SetCMYKStrokeColor(double c, double m, double y, double k) {
  if (!FContents) return;
  for (double v : {c, m, y, k}) W().AddWithSpace(v / 100);
  W().Add("K\n");
}

void TPdfCanvas::SetCharSpace(double v) {
  if (!FContents) return;
  if (v == FPage->CharSpace()) return;
  // The page's value is updated along with the operator, so a later GRestore, which puts back the
  // saved page state, stays in step with the Q.
  FPage->SetCharSpace(v);
  W().AddWithSpace(v).Add("Tc\n");
}

void TPdfCanvas::SetWordSpace(double v) {
  if (!FContents) return;
  if (v == FPage->WordSpace()) return;
  FPage->SetWordSpace(v);
  W().AddWithSpace(v).Add("Tw\n");
}

void TPdfCanvas::SetLeading(double v) {
  if (!FContents) return;
  if (v == FPage->Leading()) return;
  FPage->SetLeading(v);
  W().AddWithSpace(v).Add("TL\n");
}

void TPdfCanvas::SetHorizontalScaling(double v) {
  if (!FContents) return;
  if (v == FPage->HorizontalScaling()) return;
  FPage->SetHorizontalScaling(v);
  W().Add(v).Add(" Tz\n");
}

void TPdfCanvas::SetFontAndSize(std::string_view shortCut, double size) {
  if (!FContents) return;
  W().Add('/').Add(shortCut).Add(' ').AddWithSpace(size).Add("Tf\n");
}

void TPdfCanvas::SetTextRenderingMode(TTextRenderingMode mode) {
  if (!FContents) return;
  W().Add(static_cast<int32_t>(mode)).Add(" Tr\n");
}

// Rise is unsigned, so only zero or upward rises can be written.
void TPdfCanvas::SetTextRise(uint16_t rise) {
  if (!FContents) return;
  W().Add(static_cast<int32_t>(rise)).Add(" Ts\n");
}
void TPdfCanvas::BeginText() {
  if (!FContents) return;
  W().Add("BT\n");
  FInText = true;
}
void TPdfCanvas::EndText() {
  if (!FContents) return;
  W().Add("ET\n");
  FInText = false;
}
void TPdfCanvas::MoveTextPoint(double tx, double ty) {
  if (!FContents) return;
  W().AddWithSpace(tx).AddWithSpace(ty).Add("Td\n");
}

void TPdfCanvas::SetTextMatrix(double a, double b, double c, double d, double x, double y) {
  if (!FContents) return;
  for (double v : {a, b, c, d, x, y}) W().AddWithSpace(v);
  W().Add("Tm\n");
}

void TPdfCanvas::MoveToNextLine() {
  if (!FContents) return;
  W().Add("T*\n");
}

// ---- fonts --------------------------------------------------------------------------

void TPdfCanvas::SetPDFFont(TPdfFont* font, double size) {
  // Skips only when the same font object is already selected at the same size. Its ShortCut is
  // added to the page's /Font resources when not already present, so Tf names an existing resource
  // whenever FFontRes exists.
  if (!font || !FContents) return;
  if (FPage->Font == font && FPage->FontSize() == size) return;
  FPage->SetFontSize(size);
  if (FFontRes && !FFontRes->ValueByName(font->ShortCut)) FFontRes->AddRef(font->ShortCut, font->Data());
  SetFontAndSize(font->ShortCut, size);
  FPage->Font = font;
}

TPdfFont* TPdfCanvas::SetFont(std::string_view name, double size, TFontStyles style, int charSet, int forcedIndex,
                              bool fixedWidth) {
  const bool bold = style & FontStyle(fsBold), italic = style & FontStyle(fsItalic);
  int index = forcedIndex;
  if (forcedIndex < 0) {
    // Standard-font path: only when the document asks for standard fonts and its charset is 0.
    // Both names in a pair map to the first, plus a style suffix; "arial" bold and italic gives
    // "Helvetica-BoldOblique".
    if (FDoc.StandardFontsReplace() && FDoc.CharSet() == 0) {
      static constexpr std::string_view kPairs[3][2] = {
          {"Helvetica", "Arial"}, {"Courier", "Courier New"}, {"Times", "Times New Roman"}};
      for (auto& pair : kPairs) {
        if (!EqualsNoCase(name, pair[0]) && !EqualsNoCase(name, pair[1])) continue;
        std::string stdName(pair[0]);
        if (bold && italic) {
          stdName += "-BoldOblique";
        } else if (bold) {
          stdName += "-Bold";
        } else if (italic) {
          stdName += "-Oblique";
        }
        TPdfFont* font = FDoc.FindStandardFont(stdName);
        // A registered standard font is reused; otherwise PDF/A-1 refuses it, because it is not
        // embedded, and in other documents it is registered as Type 1 with the built-in metrics.
        if (!font) {
          if (FDoc.PDFA1())
            throw EPdfInvalidOperation("PDF/A-1 needs embedded fonts: the standard font \"" + stdName +
                                       "\" cannot be used");
          font = &FDoc.RegisterFont(std::make_unique<TPdfFontType1>(FDoc.Xref(), stdName, PdfStdFontMetrics(stdName)));
        }
        SetPDFFont(font, size);
        return font;
      }
    }
    // One-entry cache: repeating the last looked-up name reuses its index, even -1, without
    // searching or substituting again. The stored index is the one found after substitution.
    if (!FLastUnresolvedName.empty() && FLastUnresolvedName == name) {
      index = FLastUnresolvedIndex;
    } else {
      auto find = [this](std::string_view family) {
        int i = FDoc.FindInstalledFamily(family);
        if (i < 0 && FDoc.TrueTypeFactory) i = FDoc.TrueTypeFactory->ResolveFamily(FDoc, family);
        return i;
      };
      index = find(name);
      if (index < 0) {
        // The order is fixed width, then the Helvetica, Courier and Times prefixes, then the
        // document's fallback name, then Arial; "Times New Roman PS" not found gives "Times New
        // Roman". The substitute is looked up once, and if it fails too the index stays -1.
        std::string substitute;
        if (fixedWidth) {
          substitute = "Courier New";
        } else if (StartsNoCase(name, "HELVETICA")) {
          substitute = "Arial";
        } else if (StartsNoCase(name, "COURIER")) {
          substitute = "Courier New";
        } else if (StartsNoCase(name, "TIMES")) {
          substitute = "Times New Roman";
        } else if (!FDoc.FontFallBackName.empty()) {
          substitute = FDoc.FontFallBackName;
        } else {
          substitute = "Arial";
        }
        index = find(substitute);
      }
      FLastUnresolvedName = std::string(name);
      FLastUnresolvedIndex = index;
    }
  }
  // A negative charSet takes the document's. With a forced index the font is found or made but not
  // selected.
  if (index < 0 || !FDoc.TrueTypeFactory) return nullptr;
  TPdfFont* font = FDoc.TrueTypeFactory->FindOrCreate(FDoc, index, style, charSet < 0 ? FDoc.CharSet() : charSet);
  if (font && forcedIndex < 0) SetPDFFont(font, size);
  return font;
}

TPdfFont* TPdfCanvas::SetFont(const TLogFont& lf, double size) {
  // What MatchesLogFont looks at besides the face.
  const unsigned styleBits = (lf.lfWeight >= 600 ? 1u : 0u) | (lf.lfItalic ? 2u : 0u) | (lf.lfUnderline ? 4u : 0u) |
                             (lf.lfStrikeOut ? 8u : 0u);
  // The fast path skips the scan of Fonts() when the face and the style bits equal the last match;
  // weight 700 sets the bold bit and 400 does not.
  if (FMatched && FMatchedStyle == styleBits && FMatchedFace == lf.lfFaceName) {
    SetPDFFont(FMatched, size);
    return FMatched;
  }
  // The first font that matches becomes the cached match.
  for (auto& f : FDoc.Fonts()) {
    if (f->MatchesLogFont(lf)) {
      FMatchedFace = lf.lfFaceName;
      FMatchedStyle = styleBits;
      FMatched = f.get();
      SetPDFFont(f.get(), size);
      return f.get();
    }
  }
  // With no match among the document's fonts, the face goes through the name lookup as UTF-8 with
  // lf's charset; that result does not fill FMatched.
  TFontStyles style = 0;
  if (lf.lfItalic) style |= FontStyle(fsItalic);
  if (lf.lfUnderline) style |= FontStyle(fsUnderline);
  if (lf.lfStrikeOut) style |= FontStyle(fsStrikeOut);
  if (lf.lfWeight >= 600) style |= FontStyle(fsBold);
  return SetFont(plat::Utf16ToUtf8(lf.lfFaceName), size, style, lf.lfCharSet, -1, (lf.lfPitchAndFamily & 1) == 0);
}

// ---- text ---------------------------------------------------------------------------

void TPdfCanvas::ShowText(std::string_view bytes, bool nextLine) {
  if (!FContents || bytes.empty()) return;
  TPdfFont* font = &RequireFont();
  // Bytes count as plain when the document charset is 0 or every byte is below 128; with charset
  // 1, "Caf\xE9" is not plain. Plain bytes are written as a literal string in the font's WinAnsi
  // variant, which is selected at the current size if it differs. TrueType fonts get non-plain
  // bytes decoded with the document's code page and write their own operator. Other fonts get a
  // hex string.
  bool plain = FDoc.CharSet() == 0;
  if (!plain) {
    plain = true;
    for (unsigned char b : bytes)
      if (b >= 128) {
        plain = false;
        break;
      }
  }
  if (plain) {
    TPdfFont* ansi = font->WinAnsiVariant();
    if (ansi != font) {
      SetPDFFont(ansi, FPage->FontSize());
      font = ansi;
    }
    W().Add('(').AddEscapeText(bytes, font).Add(')');
  } else if (font->IsTrueType()) {
    font->ShowUnicodeText(W(), plat::AnsiToUnicode(bytes, FDoc.CodePage()), nextLine, *this);
    return;
  } else {
    W().Add('<').AddHex(bytes).Add('>');
  }
  // The ' operator moves to the next line before showing the string.
  W().Add(nextLine ? " '\n" : " Tj\n");
}

void TPdfCanvas::ShowText(std::u16string_view text, bool nextLine) {
  if (!FContents || text.empty()) return;
  RequireFont().ShowUnicodeText(W(), text, nextLine, *this);
}

void TPdfCanvas::TextOut(double x, double y, std::string_view bytes) {
  if (!FContents) return;
  // The font is checked before BT is written, so a missing font throws without leaving an open
  // text object.
  RequireFont();
  BeginText();
  MoveTextPoint(x, y);
  ShowText(bytes, false);
  EndText();
}

void TPdfCanvas::TextOutW(double x, double y, std::u16string_view text) {
  if (!FContents) return;
  RequireFont();
  BeginText();
  MoveTextPoint(x, y);
  ShowText(text, false);
  EndText();
}

void TPdfCanvas::TextRect(const TPdfRect& r, std::string_view bytes, TPdfAlignment alignment, bool clipping) {
  if (!FContents) return;
  RequireFont();
  // Right alignment offsets by the width minus the rounded text width, and centring by the rounded
  // half of the free space: a 200-wide rectangle and text 51.4 wide give 149 and round(74.3) = 74.
  // The baseline sits 0.85 font sizes below the top, 8.5 at size 10.
  const double w = TextWidth(bytes);
  double h = 0;
  if (alignment == paRightJustify) h = (r.Right - r.Left) - plat::Round(w);
  if (alignment == paCenter) h = plat::Round((r.Right - r.Left - w) / 2);
  // The clip is set inside q and the path is ended with n rather than painted; GRestore afterwards
  // drops the clip.
  if (clipping) {
    GSave();
    MoveTo(r.Left, r.Top);
    LineTo(r.Left, r.Bottom);
    LineTo(r.Right, r.Bottom);
    LineTo(r.Right, r.Top);
    Closepath();
    Clip();
    NewPath();
  }
  BeginText();
  MoveTextPoint(r.Left + h, r.Top - kAscentFactor * FPage->FontSize());
  ShowText(bytes, false);
  EndText();
  if (clipping) GRestore();
}

void TPdfCanvas::ShowLine(std::string_view bytes, double width) {
  // Shows only the leading bytes that fit; when none fit, ShowText gets an empty string and writes
  // nothing.
  int n = MeasureText(bytes, width);
  ShowText(bytes.substr(0, static_cast<size_t>(n)), false);
}

// Lays out words left to right; a line is shown when the next word would pass the right
// edge (with word wrap) or after a CR LF; the text stops when the next line would go
// below the bottom. The text object is always closed.
void TPdfCanvas::MultilineTextRect(const TPdfRect& r, std::string_view bytes, bool wordWrap) {
  if (!FContents) return;
  RequireFont();
  const double fontSize = FPage->FontSize();
  double top = r.Top;
  double x = r.Left;
  BeginText();
  MoveTextPoint(r.Left, top - kAscentFactor * fontSize);
  size_t index = 0;
  // TextWidth leaves out the word spacing of a final space, so advance adds it back for a word's
  // trailing space.
  auto advance = [&](const std::string& word) {
    double w = TextWidth(word);
    if (!word.empty() && word.back() == ' ') w += FPage->WordSpace();
    return w;
  };
  // The first word is taken before the loop, so a text of one word goes straight to the last
  // ShowLine.
  std::string line = GetNextWord(bytes, index);
  x += advance(line);
  while (index < bytes.size()) {
    bool forced = false;
    // A line ending in CR LF forces a break, and those two bytes are not shown.
    if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0) {
      line.resize(line.size() - 2);
      forced = true;
    }
    std::string word = GetNextWord(bytes, index);
    double w = advance(word);
    if ((wordWrap && x + w > r.Right) || forced) {
      ShowLine(line, r.Right - r.Left);
      line.clear();
      MoveToNextLine();
      // top follows the baselines that T* moves down by the page's leading. Text stops when Bottom
      // + fontSize > top: with Bottom 100, size 12 and top 110, 112 > 110 stops, and the word
      // already read and the rest are not shown.
      top -= FPage->Leading();
      if (r.Bottom + fontSize > top) {
        EndText();
        return;
      }
      x = r.Left;
    }
    x += w;
    line += word;
  }
  ShowLine(line, r.Right - r.Left);
  EndText();
}

std::string TPdfCanvas::GetNextWord(std::string_view text, size_t& index) {
  size_t start = index;
  size_t i = start;
  while (i < text.size()) {
    char c = text[i++];
    if (c == ' ') break;
    // i >= start + 2 stops a line feed at a word's first byte from pairing with a CR from the
    // previous word; "ab\r\ncd" gives "ab\r\n", then "cd".
    if (c == '\n' && i >= start + 2 && text[i - 2] == '\r') break;
  }
  index = i;
  return std::string(text.substr(start, i - start));
}

// Per byte: the glyph width in thousandths of the size, scaled by horizontal scaling unless it is
// 0 or 100, plus Tc when the width is positive, plus Tw for a space that is not the last byte; one
// Tc is then taken off. Size 10, widths 500 and 250, Tc 1 give 6 + 3.5 - 1 = 8.5.
double TPdfCanvas::TextWidth(std::string_view bytes) const {
  if (!FPage || !FPage->Font || bytes.empty()) return 0;
  const TPdfFont& font = *FPage->Font;
  const double size = FPage->FontSize(), hs = FPage->HorizontalScaling();
  double total = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    double w = font.GetAnsiCharWidth(bytes, static_cast<int>(i) + 1) * size / 1000;
    if (hs != 0 && hs != 100) w = w * hs / 100;
    if (w > 0) w += FPage->CharSpace();
    if (bytes[i] == ' ' && i + 1 < bytes.size() && FPage->WordSpace() > 0) w += FPage->WordSpace();
    total += w;
  }
  return total - FPage->CharSpace();
}

// Same per-byte sum as TextWidth, without taking off the last Tc. Returns the index of the first
// byte whose running total passes width, which is the count that fit; widths 6, 6 and 6 against 15
// give 2.
int TPdfCanvas::MeasureText(std::string_view bytes, double width) const {
  if (!FPage || !FPage->Font) return 0;
  const TPdfFont& font = *FPage->Font;
  const double size = FPage->FontSize(), hs = FPage->HorizontalScaling();
  double total = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    double w = font.GetAnsiCharWidth(bytes, static_cast<int>(i) + 1) * size / 1000;
    if (hs != 0 && hs != 100) w = w * hs / 100;
    if (w > 0) w += FPage->CharSpace();
    if (bytes[i] == ' ' && i + 1 < bytes.size() && FPage->WordSpace() > 0) w += FPage->WordSpace();
    total += w;
    if (total > width) return static_cast<int>(i);
  }
  return static_cast<int>(bytes.size());
}

// TrueType fonts count a width of 0 as 600; other fonts measure the text converted to the system
// ANSI code page. Unlike TextWidth, no Tc, Tw or horizontal scaling is added.
double TPdfCanvas::UnicodeTextWidth(std::u16string_view text) const {
  if (!FPage || !FPage->Font) return 0;
  const TPdfFont& font = *FPage->Font;
  double sum = 0;
  if (font.IsTrueType()) {
    for (char16_t c : text) {
      int w = font.GetWideCharWidth(c);
      sum += w == 0 ? 600 : w;
    }
  } else {
    std::string bytes = plat::UnicodeToAnsi(text, plat::kSystemAnsiCodePage);
    for (size_t i = 0; i < bytes.size(); ++i) sum += font.GetAnsiCharWidth(bytes, static_cast<int>(i) + 1);
  }
  return sum * FPage->FontSize() / 1000;
}

// Without a TrueType font, each unit and the whole text are measured separately, giving 0 with no
// font. Otherwise widths are fetched 256 units at a time into a stack buffer, so 600 units take
// parts of 256, 256 and 88, and the sum stays in font units until one final scale.
double TPdfCanvas::UnicodeCharWidths(std::u16string_view text, std::vector<double>& widths) const {
  widths.resize(text.size());
  if (!FPage || !FPage->Font || !FPage->Font->IsTrueType()) {
    for (size_t i = 0; i < text.size(); ++i) widths[i] = UnicodeTextWidth(text.substr(i, 1));
    return UnicodeTextWidth(text);
  }
  const TPdfFont& font = *FPage->Font;
  const double size = FPage->FontSize();
  double sum = 0;  // as UnicodeTextWidth adds the widths up
  constexpr size_t kChunk = 256;
  int w[kChunk];
  for (size_t at = 0; at < text.size(); at += kChunk) {
    const std::u16string_view part = text.substr(at, kChunk);
    font.GetWideCharWidths(part, w);
    for (size_t i = 0; i < part.size(); ++i) {
      const double one = w[i] == 0 ? 600 : w[i];  // as UnicodeTextWidth adds it to 0
      widths[at + i] = one * size / 1000;
      sum += one;
    }
  }
  return sum * size / 1000;
}

// ---- XObjects and marked content ----------------------------------------------------

void TPdfCanvas::ExecuteXObject(std::string_view name) {
  if (!FContents) return;
  W().Add('/').AddEscapeName(name).Add(" Do\n");
}

// Throws when the document does not know the name or the page has no /Resources /XObject
// dictionary. FPage is non-null here, because FContents is set only from a page. The reference is
// added once per page, and the XObject receives the page's font resources.
void TPdfCanvas::AddXObjectResource(std::string_view name) {
  if (FDoc.GetXObjectIndex(name) < 0) throw EPdfInvalidValue("DrawXObject: unknown " + std::string(name));
  auto* res = FPage->PdfDictionaryByName("Resources");
  auto* xobjects = res ? res->PdfDictionaryByName("XObject") : nullptr;
  if (!xobjects) throw EPdfInvalidValue("DrawXObject: no XObject");
  TPdfXObject* x = FDoc.GetXObject(name);
  if (!xobjects->ValueByName(name)) xobjects->AddRef(name, *x);
  if (FFontRes) x->AddFontResources(*FFontRes);
}

void TPdfCanvas::DrawXObject(double x, double y, double width, double height, std::string_view name) {
  if (!FContents) return;
  AddXObjectResource(name);
  GSave();
  // Scales the XObject's unit space to width by height and moves it to (x, y); the q/Q pair keeps
  // that transform from later drawing.
  ConcatToCTM(width, 0, 0, height, x, y, 6);
  ExecuteXObject(name);
  GRestore();
}

void TPdfCanvas::DrawXObjectEx(double x, double y, double width, double height, double clipX, double clipY,
                               double clipWidth, double clipHeight, std::string_view name) {
  if (!FContents) return;
  AddXObjectResource(name);
  GSave();
  // The clip rectangle is set before the CTM changes, so clipX to clipHeight are in unscaled user
  // space.
  Rectangle(clipX, clipY, clipWidth, clipHeight);
  Clip();
  NewPath();
  NewPathFlag = false;
  ConcatToCTM(width, 0, 0, height, x, y, 6);
  ExecuteXObject(name);
  GRestore();
}

void TPdfCanvas::BeginMarkedContent(TPdfOptionalContentGroup* group) {
  if (!FContents) return;
  if (!FDoc.UseOptionalContent()) return;
  // Without a group, a bare /OC BMC is written. With one, the group goes into the page's
  // /Properties under "oc" and its object number, created if missing: object 12 writes "/OC /oc12
  // BDC". A page without /Resources gets nothing.
  if (!group) {
    W().Add("/OC BMC\n");
    return;
  }
  auto* res = FPage->PdfDictionaryByName("Resources");
  if (!res) return;
  auto* props = res->PdfDictionaryByName("Properties");
  if (!props) props = static_cast<TPdfDictionary*>(&res->AddItem("Properties", std::make_unique<TPdfDictionary>()));
  std::string key = "oc" + std::to_string(group->ObjectNumber());
  if (!props->ValueByName(key)) props->AddRef(key, *group);
  W().Add("/OC /").Add(key).Add(" BDC\n");
}

void TPdfCanvas::EndMarkedContent() {
  if (!FContents) return;
  if (!FDoc.UseOptionalContent()) return;
  W().Add("EMC\n");
}
