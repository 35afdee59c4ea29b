// Metrics of the standard Type 1 fonts for code page 1252 codes 32-255.
#pragma once

#include <cstdint>
#include <string_view>

struct TPdfStdFontMetrics {
  int Ascent;
  int Descent;
  const uint16_t* Widths;  // 224 widths in 1/1000 em, codes 32-255
};

// The twelve standard font names the engine knows, in table order.
inline constexpr std::string_view kPdfStandardFontNames[12] = {
    "Courier",   "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique",
    "Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
    "Times",     "Times-Bold",     "Times-Oblique",     "Times-BoldOblique"};

// The metrics record of a standard font, or nothing (the Courier fonts: every width 600).
const TPdfStdFontMetrics* PdfStdFontMetrics(std::string_view name);
// Index in kPdfStandardFontNames, or -1.
int PdfStandardFontIndex(std::string_view name);
// The base font name a reader knows among the 14 standard fonts (ISO 32000-1, 9.6.2.2):
// "Times" is written "Times-Roman", the oblique Times styles "Times-Italic" and
// "Times-BoldItalic".
std::string_view PdfStandardBaseFont(std::string_view name);

namespace pdfstd {
extern const uint16_t kHelvetica[224];
extern const uint16_t kHelveticaBold[224];
extern const uint16_t kTimesRoman[224];
extern const uint16_t kTimesBold[224];
extern const uint16_t kTimesItalic[224];
extern const uint16_t kTimesBoldItalic[224];
}  // namespace pdfstd
