// Golden text of the canvas operators, font selection, text and the standard fonts.
#include <gtest/gtest.h>

#include "PdfTestUtil.h"
#include "pdf/PdfCanvas.h"
#include "pdf/PdfErrors.h"
#include "pdf/PdfPage.h"
#include "pdf/PdfStdFontMetrics.h"
#include "pdf/PdfStream.h"

using namespace pdftest;

namespace {

// Each test gets a document with one page and standard-font replacement switched on. Content()
// returns the page's operators written since the last call, because it empties the stream after
// reading it.
class PdfCanvasTest : public ::testing::Test {
 protected:
  // Arguments: outlines flag, character set, PDF/A-1 flag, encryption, environment.
  PdfCanvasTest() : doc(false, 0, false, nullptr, FixedEnv()) {
    doc.AddPage();
    doc.SetStandardFontsReplace(true);
  }
  TPdfCanvas& C() { return doc.Canvas(); }
  // Everything written to the page so far; the content is consumed.
  std::string Content() {
    TPdfStream& s = *doc.CurrentPage()->Contents;
    std::string out = s.Writer().ToPDFString();
    s.Writer().ResetMemory();
    return out;
  }
  TPdfDocument doc;
};

}  // namespace

TEST_F(PdfCanvasTest, PathAndStateOperators) {
  C().GSave();
  C().SetLineWidth(0.5);
  C().SetLineCap(lcRound_End);
  C().SetLineJoin(ljBevelJoin);
  C().SetMiterLimit(10);
  C().SetFlat(3);
  C().MoveTo(1, 2.5);
  C().LineTo(3.333, 4);
  C().CurveToC(1, 2, 3, 4, 5, 6);
  C().CurveToV(1, 2, 3, 4);
  C().CurveToY(1, 2, 3, 4);
  C().Rectangle(0, 0, 100, 50.25);
  C().Closepath();
  C().FillStroke();
  C().EoClip();
  C().NewPath();
  C().SetRGBFillColor(0x00FF00);
  C().SetCMYKStrokeColor(100, 50, 0, 25);
  C().ConcatToCTM(1, 0, 0, 1, 10, 20, 2);
  C().GRestore();
  // Numbers drop trailing zeros and keep at most two decimals (3.333 → 3.33). The final 2 passed
  // to ConcatToCTM fixes two decimals instead. Colour bytes become fractions of 1, CMYK
  // percentages become fractions of 100, round caps write 1 and bevel joins 2.
  EXPECT_EQ(Content(),
            "q\n0.5 w\n1 J\n2 j\n10 M\n3 i\n1 2.5 m\n3.33 4 l\n1 2 3 4 5 6 c\n1 2 3 4 v\n1 2 3 4 y\n"
            "0 0 100 50.25 re\nh\nB\nW*\nn\n0 1 0 rg\n1 0.5 0 0.25 K\n1.00 0.00 0.00 1.00 10.00 20.00 cm\nQ\n");
}

TEST_F(PdfCanvasTest, DashPatterns) {
  // A pattern of a single 0 is written as the empty array, the same as {}.
  C().SetDash({0}, 0);
  C().SetDash({3, 1}, 0);
  C().SetDash({6, 2, 1, 2}, 3);
  C().SetDash({}, 0);
  EXPECT_EQ(Content(), "[] 0 d\n[3 1 ] 0 d\n[6 2 1 2 ] 3 d\n[] 0 d\n");
}

TEST_F(PdfCanvasTest, DrawXObjectCmLine) {
  auto form = std::make_unique<TPdfXObject>(&doc.WriteContext(), false);
  form->Attributes().AddName("Type", "XObject");
  form->Attributes().AddName("Subtype", "Form");
  doc.AddXObject("Im1", std::move(form));
  C().DrawXObject(10, 20, 100, 50, "Im1");
  // The form is scaled by width and height and moved to (x, y) inside q/Q, so the graphics state
  // is unchanged afterwards.
  EXPECT_EQ(Content(), "q\n100.000000 0.000000 0.000000 50.000000 10.000000 20.000000 cm\n/Im1 Do\nQ\n");
  C().DrawXObjectEx(10, 20, 100, 50, 0, 0, 30, 30, "Im1");
  // The Ex form first clips to the given rectangle (re, W, n) before placing the object.
  EXPECT_EQ(Content(),
            "q\n0 0 30 30 re\nW\nn\n100.000000 0.000000 0.000000 50.000000 10.000000 20.000000 cm\n/Im1 Do\nQ\n");
  EXPECT_FALSE(C().NewPathFlag);
  auto* xobjects = doc.CurrentPage()->PdfDictionaryByName("Resources")->PdfDictionaryByName("XObject");
  // Drawing also lists the object in the page's XObject resources under its name.
  EXPECT_NE(xobjects->ValueByName("Im1"), nullptr);
}

TEST_F(PdfCanvasTest, TextStateWrittenOnlyOnChange) {
  C().SetCharSpace(1);
  C().SetCharSpace(1);
  C().SetWordSpace(2.5);
  C().SetLeading(14);
  C().SetHorizontalScaling(5);
  EXPECT_EQ(doc.CurrentPage()->HorizontalScaling(), 10);
  C().SetTextRise(3);
  C().SetTextRenderingMode(trStroke);
  // The repeated SetCharSpace(1) is written only once.
  EXPECT_EQ(Content(), "1 Tc\n2.5 Tw\n14 TL\n5 Tz\n3 Ts\n1 Tr\n");
  // Values beyond the limits are refused with an exception: 301 for character spacing and leading,
  // and a negative word spacing.
  EXPECT_THROW(C().SetCharSpace(301), EPdfInvalidValue);
  EXPECT_THROW(C().SetWordSpace(-1), EPdfInvalidValue);
  EXPECT_THROW(C().SetLeading(301), EPdfInvalidValue);
}

TEST_F(PdfCanvasTest, FontSelectionAndTextPositioning) {
  TPdfFont* helv = C().SetFont("Arial", 12, FontStyle(fsBold));
  ASSERT_NE(helv, nullptr);
  // Arial bold is replaced by the standard Helvetica-Bold.
  EXPECT_EQ(helv->Name, "Helvetica-Bold");
  // The same face asked for again, with a different spelling, returns the same font, and no second
  // "12 Tf" is written.
  EXPECT_EQ(C().SetFont("helvetica", 12, FontStyle(fsBold)), helv) << "reused, and not selected again";
  TPdfFont* times = C().SetFont("Times New Roman", 10, FontStyle(fsItalic));
  C().TextOut(72, 700.5, "Hi (there)");
  C().SetPDFFont(helv, 9);
  C().BeginText();
  C().MoveTextPoint(10, 20);
  C().SetTextMatrix(1, 0, 0, 1, 50, 60);
  C().ShowText("a\\b", true);
  C().MoveToNextLine();
  C().EndText();
  // TextOut opens and closes its own BT/ET and escapes parentheses. ShowText with true uses '
  // (next line, then show) and doubles the backslash. Font resources are named F0 and F1 in the
  // order first used.
  EXPECT_EQ(Content(),
            "/F0 12 Tf\n/F1 10 Tf\nBT\n72 700.5 Td\n(Hi \\(there\\)) Tj\nET\n/F0 9 Tf\nBT\n10 20 Td\n"
            "1 0 0 1 50 60 Tm\n(a\\\\b) '\nT*\nET\n");
  auto* fonts = doc.CurrentPage()->PdfDictionaryByName("Resources")->PdfDictionaryByName("Font");
  EXPECT_NE(fonts->ValueByName("F0"), nullptr);
  EXPECT_NE(fonts->ValueByName("F1"), nullptr);
  // The lookup name is Times-Oblique, but the dictionary writes the standard BaseFont Times-Italic
  // together with its resource name F1.
  EXPECT_EQ(times->Name, "Times-Oblique");
  EXPECT_EQ(Out([&](TPdfWrite& w) { times->Data().WriteBodyTo(w); }),
            "<</Type/Font/Subtype/Type1/Encoding/WinAnsiEncoding/FirstChar 32/LastChar 255/BaseFont/Times-Italic"
            "/Name/F1>>");
}

TEST_F(PdfCanvasTest, TextIsNeverShownWithoutAFont) {
  // No TrueType families are installed in this document, so only standard names resolve.
  EXPECT_EQ(C().SetFont("Some Unknown Face", 12, 0), nullptr);
  try {
    C().TextOut(1, 2, "x");
    FAIL();
  } catch (const EPdfInvalidOperation& e) {
    // The message names the font as the cause.
    EXPECT_NE(std::string(e.what()).find("font"), std::string::npos);
  }
  EXPECT_THROW(C().ShowText(std::u16string_view(u"x")), EPdfInvalidOperation);
  EXPECT_THROW(C().TextRect({0, 100, 100, 0}, "x", paLeftJustify, false), EPdfInvalidOperation);
  EXPECT_THROW(C().MultilineTextRect({0, 100, 100, 0}, "x", true), EPdfInvalidOperation);
  // None of the failed calls wrote any operators.
  EXPECT_EQ(Content(), "") << "nothing half-written";
}

TEST_F(PdfCanvasTest, TextRectAlignment) {
  C().SetFont("Courier", 10, 0);  // 6 points per character
  Content();
  C().TextRect({10, 100, 110, 80}, "abcde", paCenter, false);  // 30 points wide
  // 10 + (100 − 30) / 2 = 45.
  EXPECT_EQ(Content(), "BT\n45 91.5 Td\n(abcde) Tj\nET\n");
  C().TextRect({10, 100, 110, 80}, "abcde", paRightJustify, true);
  // Right alignment puts the text at 110 − 30 = 80. With clipping on, the rectangle's outline is
  // set as the clip inside q/Q.
  EXPECT_EQ(Content(), "q\n10 100 m\n10 80 l\n110 80 l\n110 100 l\nh\nW\nn\nBT\n80 91.5 Td\n(abcde) Tj\nET\nQ\n");
}

TEST_F(PdfCanvasTest, MultilineTextRectWrapsAndAlwaysClosesItsTextObject) {
  C().SetFont("Courier", 10, 0);
  C().SetLeading(12);
  Content();
  // 60 points fit ten characters.
  C().MultilineTextRect({0, 100, 60, 0}, "aaaa bbbb cccc\r\ndd", true);
  // "aaaa bbbb " is 10 characters, 60 points, so "cccc" moves to the next line. The CR LF forces
  // another break before "dd". T* steps down by the leading of 12.
  EXPECT_EQ(Content(), "BT\n0 91.5 Td\n(aaaa bbbb ) Tj\nT*\n(cccc) Tj\nT*\n(dd) Tj\nET\n");
  // The bottom is reached after the first line: the text stops and is still closed.
  C().MultilineTextRect({0, 100, 60, 80}, "aaaa bbbb cccc dddd", true);
  // The second line would start at 91.5 − 12 = 79.5, below the bottom of 80, so output stops there
  // and ET is still written.
  EXPECT_EQ(Content(), "BT\n0 91.5 Td\n(aaaa bbbb ) Tj\nT*\nET\n");
}

TEST_F(PdfCanvasTest, WidthsAndMeasuring) {
  C().SetFont("Helvetica", 10, 0);
  // Helvetica's A is 667/1000 em, so 6.67 points at size 10.
  EXPECT_NEAR(C().TextWidth("A"), 6.67, 1e-9);
  EXPECT_NEAR(C().TextWidth("AA"), 13.34, 1e-9);
  // Two A's take 13.34 points and fit in 20; a third would not.
  EXPECT_EQ(C().MeasureText("AAAA", 20), 2);
  EXPECT_NEAR(C().UnicodeTextWidth(u"A\u00C9"), 13.34, 1e-9) << "the last character counts too";
  size_t i = 0;
  // Each word keeps its trailing space or line break, and i moves past it, ending at the string's
  // length, 9.
  EXPECT_EQ(TPdfCanvas::GetNextWord("ab cd\r\nef", i), "ab ");
  EXPECT_EQ(TPdfCanvas::GetNextWord("ab cd\r\nef", i), "cd\r\n");
  EXPECT_EQ(TPdfCanvas::GetNextWord("ab cd\r\nef", i), "ef");
  EXPECT_EQ(i, 9u);
}

TEST_F(PdfCanvasTest, ShapesAndMarkedContent) {
  C().Ellipse(0, 0, 100, 50);
  // Each quarter is one Bézier curve with control points about 0.5523 of the radius out: the
  // vertical radius 25 gives 25 − 13.81 = 11.19, the horizontal radius 50 gives 50 − 27.61 =
  // 22.39.
  EXPECT_EQ(Content(),
            "0 25 m\n0 11.19 22.39 0 50 0 c\n77.61 0 100 11.19 100 25 c\n100 38.81 77.61 50 50 50 c\n"
            "22.39 50 0 38.81 0 25 c\n");
  C().RoundRect(0, 0, 100, 50, 20, 10);
  // Corner radii are half the given 20 and 10. The corner controls follow the same factor: 90 +
  // 5.52 = 95.52 and 5 − 2.76 = 2.24.
  EXPECT_EQ(Content(),
            "10 0 m\n90 0 l\n95.52 0 100 2.24 100 5 c\n100 45 l\n100 47.76 95.52 50 90 50 c\n10 50 l\n"
            "4.48 50 0 47.76 0 45 c\n0 5 l\n0 2.24 4.48 0 10 0 c\nh\n");
  C().BeginMarkedContent(nullptr);  // optional content is off: nothing
  EXPECT_EQ(Content(), "");
}

TEST_F(PdfCanvasTest, NonAnsiBytesWithAType1FontAreHex) {
  TPdfDocument greek(false, 1253, false, nullptr, FixedEnv());
  greek.AddPage();
  greek.SetStandardFontsReplace(true);  // refused: the character set is not ANSI
  EXPECT_FALSE(greek.StandardFontsReplace());
  auto font = std::make_unique<TPdfFontType1>(greek.Xref(), "Helvetica", PdfStdFontMetrics("Helvetica"));
  TPdfFont& f = greek.RegisterFont(std::move(font));
  greek.Canvas().SetPDFFont(&f, 10);
  // The first string holds a byte outside ASCII and is written as hex; the plain ASCII string
  // stays a literal.
  greek.Canvas().ShowText("a\xE1");
  greek.Canvas().ShowText("ab");
  std::string s = greek.CurrentPage()->Contents->Writer().ToPDFString();
  EXPECT_EQ(s, "/F0 10 Tf\n<61E1> Tj\n(ab) Tj\n");
}

TEST(PdfStandardFonts, WidthsMatchThePublishedSamples) {
  struct TSample {
    const char* name;
    int ascent, descent;
    int w[5];  // space ! " # A
  };
  const TSample samples[] = {{"Helvetica", 905, -212, {278, 278, 355, 556, 667}},
                             {"Helvetica-Bold", 905, -212, {278, 333, 474, 556, 722}},
                             {"Helvetica-Oblique", 905, -212, {278, 278, 355, 556, 667}},
                             {"Times", 891, -216, {250, 333, 408, 500, 722}},
                             {"Times-Oblique", 891, -216, {250, 333, 420, 500, 611}}};
  for (auto& s : samples) {
    const TPdfStdFontMetrics* m = PdfStdFontMetrics(s.name);
    ASSERT_NE(m, nullptr) << s.name;
    EXPECT_EQ(m->Ascent, s.ascent);
    EXPECT_EQ(m->Descent, s.descent);
    const int codes[5] = {' ', '!', '"', '#', 'A'};
    // Width tables start at the space character, code 32, in thousandths of an em.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(m->Widths[codes[i] - 32], s.w[i]) << s.name << " " << codes[i];
  }
  // Courier has no table here.
  EXPECT_EQ(PdfStdFontMetrics("Courier"), nullptr);
  EXPECT_EQ(PdfStdFontMetrics("Helvetica")->Widths[0x80 - 32], 556) << "euro";
  EXPECT_EQ(PdfStdFontMetrics("Times-Bold")->Widths[0xE9 - 32], 444) << "eacute";
}

TEST(PdfStandardFonts, FilesUseOnlyTheStandard14Names) {
  TPdfDocument doc(false, 0, false, nullptr, FixedEnv());
  doc.SetStandardFontsReplace(true);
  doc.AddPage();
  const char* names[] = {"Arial", "Courier New", "Times New Roman"};
  double y = 800;
  for (const char* n : names)
    for (TFontStyles st : {0, 1, 2, 3}) {
      doc.Canvas().SetFont(n, 11, st);
      doc.Canvas().TextOut(72, y -= 20, std::string(n) + " caf\xE9 \x80");
    }
  auto path = WriteTemp("std14.pdf", SaveBytes(doc));
  // The file is written before the check, so the skip only drops the outside-tool checks.
  if (!HaveTool("pdffonts")) GTEST_SKIP();
  auto fonts = RunTool("pdffonts '" + path + "'").output;
  for (const char* base : {"Helvetica ", "Helvetica-Bold ", "Helvetica-Oblique ", "Helvetica-BoldOblique ", "Courier ",
                           "Courier-Bold ", "Courier-Oblique ", "Courier-BoldOblique ", "Times-Roman ", "Times-Bold ",
                           "Times-Italic ", "Times-BoldItalic "})
    EXPECT_NE(fonts.find(base), std::string::npos) << base << "\n" << fonts;
  auto text = RunTool("pdftotext '" + path + "' -").output;
  // pdftotext prints UTF-8, so the expected text shows the bytes converted from the document's
  // character set.
  EXPECT_NE(text.find("Times New Roman caf\xC3\xA9 \xE2\x82\xAC"), std::string::npos) << text;
  auto check = QpdfCheck(path);
  EXPECT_EQ(check.status, 0) << check.output;
}

TEST(PdfStandardFonts, RefusedUnderPdfA1) {
  TPdfDocument doc(false, 0, true, nullptr, FixedEnv());
  doc.SetStandardFontsReplace(true);
  doc.AddPage();
  // Under PDF/A-1 the standard fonts are not used, so asking for one throws.
  EXPECT_THROW(doc.Canvas().SetFont("Arial", 10, 0), EPdfInvalidOperation);
}
