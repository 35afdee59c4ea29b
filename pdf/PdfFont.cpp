/*
 * Implements base font widths and text output through code page 1252, and the dictionary of
 * standard Type 1 fonts. A wide character's width comes from converting it to one 1252 byte and
 * asking the virtual GetAnsiCharWidth. The WinAnsi class answers that from its 224-entry table;
 * the base class answers 0.
 */
#include "pdf/PdfFont.h"

#include "pdf/PdfCanvas.h"
#include "pdf/PdfStdFontMetrics.h"
#include "pdf/PdfWrite.h"
#include "pdf/PdfXref.h"
#include "platform/CodePages.h"

namespace {

constexpr uint16_t kCourierWidth = 600;
constexpr int kCourierAscent = 833, kCourierDescent = -300;

}  // namespace

TPdfFont::TPdfFont(TPdfXref& xref, std::string name) : Name(std::move(name)) {
  auto& d = xref.Register(std::make_unique<TPdfDictionary>(&xref));
  SetData(d);
  d.AddName("Type", "Font");
}

// The base class knows no widths; subclasses override this.
int TPdfFont::GetAnsiCharWidth(std::string_view, int) const { return 0; }

int TPdfFont::GetWideCharWidth(char16_t c) const {
  // A character with no 1252 byte has width 0.
  int b = plat::UnicodeToSingleByte(c, 1252);
  if (b < 0) return 0;
  char ch = static_cast<char>(b);
  return GetAnsiCharWidth(std::string_view(&ch, 1), 1);
}

void TPdfFont::GetWideCharWidths(std::u16string_view text, int* widths) const {
  for (size_t i = 0; i < text.size(); ++i) widths[i] = GetWideCharWidth(text[i]);
}

void TPdfFont::ShowUnicodeText(TPdfWrite& w, std::u16string_view text, bool nextLine, TPdfCanvas&) {
  std::string bytes;
  bytes.reserve(text.size());
  for (char16_t c : text) {
    // A NUL code unit ends the text; characters without a byte become '?'.
    if (c == 0) break;
    int b = plat::UnicodeToSingleByte(c, 1252);
    bytes += b > 0 ? static_cast<char>(b) : '?';
  }
  // nextLine selects the ' operator, which moves to the next line before showing, instead of Tj.
  w.Add('(').AddEscapeText(bytes, this).Add(nextLine ? ") '\n" : ") Tj\n");
}

TPdfFontWinAnsi::TPdfFontWinAnsi(TPdfXref& xref, std::string name) : TPdfFont(xref, std::move(name)) {}

int TPdfFontWinAnsi::GetAnsiCharWidth(std::string_view text, int position) const {
  // The position is 1-based: position 1 reads text[0], and out-of-range positions give 0.
  if (position < 1 || static_cast<size_t>(position) > text.size()) return 0;
  return CharWidth(static_cast<uint8_t>(text[static_cast<size_t>(position) - 1]));
}

TPdfFontType1::TPdfFontType1(TPdfXref& xref, std::string name, const TPdfStdFontMetrics* metrics)
    : TPdfFontWinAnsi(xref, std::move(name)) {
  TPdfDictionary& d = Data();
  d.AddName("Subtype", "Type1");
  d.AddName("Encoding", "WinAnsiEncoding");
  d.AddNumber("FirstChar", 32);
  d.AddNumber("LastChar", 255);
  d.AddName("BaseFont", PdfStandardBaseFont(Name));
  if (metrics) {
    Ascent = metrics->Ascent;
    Descent = metrics->Descent;
    Widths.fill(DefaultWidth);
    // The metric table covers codes 32 to 255, matching FirstChar and LastChar.
    std::copy(metrics->Widths, metrics->Widths + 224, Widths.begin());
    // Kept for reference only: readers know the standard fonts' widths.
    d.AddItem("Widths", TPdfArray::FromWords(metrics->Widths, 224), true);
  } else {
    // Without metrics every code gets width 600, with the constant ascent and descent.
    DefaultWidth = kCourierWidth;
    Ascent = kCourierAscent;
    Descent = kCourierDescent;
    Widths.fill(DefaultWidth);
  }
}
