/*
 * Looks up the twelve known standard font names, gives metrics records for the Helvetica and Times
 * families, and maps Times names to the base names a reader expects.
 */
#include "pdf/PdfStdFontMetrics.h"

namespace {

// Ascent and descent of the families, as the engine has always used them.
constexpr int kHelveticaAscent = 905, kHelveticaDescent = -212;
constexpr int kTimesAscent = 891, kTimesDescent = -216;

// Indexed by name index minus 4: the Helvetica oblique entries reuse the upright width tables,
// then the four Times entries follow.
const TPdfStdFontMetrics kMetrics[8] = {
    {kHelveticaAscent, kHelveticaDescent, pdfstd::kHelvetica},
    {kHelveticaAscent, kHelveticaDescent, pdfstd::kHelveticaBold},
    {kHelveticaAscent, kHelveticaDescent, pdfstd::kHelvetica},
    {kHelveticaAscent, kHelveticaDescent, pdfstd::kHelveticaBold},
    {kTimesAscent, kTimesDescent, pdfstd::kTimesRoman},
    {kTimesAscent, kTimesDescent, pdfstd::kTimesBold},
    {kTimesAscent, kTimesDescent, pdfstd::kTimesItalic},
    {kTimesAscent, kTimesDescent, pdfstd::kTimesBoldItalic},
};

}  // namespace

int PdfStandardFontIndex(std::string_view name) {
  for (int i = 0; i < 12; ++i)
    if (kPdfStandardFontNames[i] == name) return i;
  return -1;
}

const TPdfStdFontMetrics* PdfStdFontMetrics(std::string_view name) {
  int i = PdfStandardFontIndex(name);
  // Courier names (0 to 3) and unknown names (-1) fall below 4 and give null; Times-Bold, index 9,
  // gives entry 5.
  return i >= 4 ? &kMetrics[i - 4] : nullptr;
}

std::string_view PdfStandardBaseFont(std::string_view name) {
  if (name == "Times") return "Times-Roman";
  if (name == "Times-Oblique") return "Times-Italic";
  if (name == "Times-BoldOblique") return "Times-BoldItalic";
  return name;
}
