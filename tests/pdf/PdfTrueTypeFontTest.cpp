// TrueType fonts over the installed faces: the 8-bit and Identity-H variants, widths,
// fall-back faces, ToUnicode maps and embedding, checked in the bytes and with
// pdffonts, pdftotext, qpdf and fontTools.
#include <gtest/gtest.h>

#include <regex>

#include "PdfTestUtil.h"
#include "pdf/PdfCanvas.h"
#include "pdf/PdfErrors.h"
#include "pdf/PdfFontFallback.h"
#include "pdf/PdfOptions.h"
#include "pdf/PdfPage.h"
#include "pdf/PdfToUnicode.h"
#include "pdf/PdfTrueTypeFont.h"
#include "platform/FontFace.h"
#include "platform/FontService.h"

using namespace pdftest;

namespace {

// The fixture holds one document built over the default service's installed TrueType families,
// with compression off so content streams can be searched as text, and one page already open.
class PdfTrueTypeFontTest : public ::testing::Test {
 protected:
  // service is declared before doc, so it is already bound when doc's initializer asks it for the
  // installed families.
  PdfTrueTypeFontTest()
      : service(plat::TFontService::Default()),
        doc(false, 0, false, nullptr, FixedEnv(), service.InstalledTrueTypeFamilies()) {
    doc.CompressionMethod = cmNone;
    // The document's fonts are wired to the service before the first page is added.
    PdfUseTrueTypeFonts(doc, service);
    doc.AddPage();
  }
  TPdfCanvas& C() { return doc.Canvas(); }
  // Content is the open page's content stream so far, read as text.
  std::string Content() { return C().Contents()->Writer().ToPDFString(); }
  // Shows text as one text object at (72, 700) in 12 pt; a failed SetFont ends only this helper,
  // through the ASSERT.
  void Show(std::u16string_view text, std::string_view family = "Arial", TFontStyles style = 0) {
    ASSERT_TRUE(C().SetFont(family, 12, style));
    C().BeginText();
    C().MoveTextPoint(72, 700);
    C().ShowText(text);
    C().EndText();
  }
  std::string SaveTemp(const std::string& name) { return WriteTemp(name, SaveBytes(doc)); }
  plat::TFontService& service;
  TPdfDocument doc;
};

TEST_F(PdfTrueTypeFontTest, AsciiTextMakesOneEightBitFont) {
  Show(u"Hello");
  EXPECT_NE(Content().find("(Hello) Tj"), std::string::npos);
  ASSERT_EQ(doc.Fonts().size(), 1u);
  std::string pdf = SaveBytes(doc);
  std::string path = WriteTemp("ascii.pdf", pdf);
  // 72 and 111 are the codes of 'H' and 'o', the lowest and highest characters of "Hello".
  EXPECT_NE(pdf.find("/FirstChar 72/LastChar 111"), std::string::npos);
  // Liberation Sans: 'H' 722, 'e' 556, unused codes between are 0.
  EXPECT_NE(pdf.find("/Widths [722 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 556 "), std::string::npos);
  EXPECT_NE(pdf.find("/ItalicAngle 0"), std::string::npos);
  // The 8-bit font maps its one-byte codes back to Unicode.
  EXPECT_NE(pdf.find("<00> <FF>\nendcodespacerange\n4 beginbfchar\n<48> <0048>\n<65> <0065>\n<6C> <006C>\n<6F> <006F>"),
            std::string::npos);
  if (HaveTool("pdffonts")) {
    auto out = RunTool("pdffonts '" + path + "'").output;
    // The pdffonts columns demand not embedded, not subset, and a ToUnicode map present.
    EXPECT_TRUE(std::regex_search(out, std::regex(R"(LiberationSans\s+TrueType\s+WinAnsi\s+no\s+no\s+yes)"))) << out;
  }
  if (HaveTool("qpdf")) {
    EXPECT_EQ(QpdfCheck(path).status, 0);
  }
}

TEST_F(PdfTrueTypeFontTest, CodePageTextStaysEightBitOtherTextUsesGlyphs) {
  Show(u"A\u00E9\u20AC");
  // é and € have single-byte codes in the 8-bit encoding, so they stay in the same font and the
  // same string.
  EXPECT_NE(Content().find("(A\xE9\x80) Tj"), std::string::npos);
  // Cyrillic Zhe has no 8-bit code, so the run splits: "A" stays in the 8-bit font, then a font
  // switch and the glyph number as four hex digits.
  Show(u"A\u0416");
  auto* font = static_cast<TPdfFontTrueType*>(doc.Fonts()[0].get());
  uint32_t zhe = font->Face().GlyphIndex(U'\u0416');
  ASSERT_NE(zhe, 0u);
  char hex[8];
  snprintf(hex, sizeof hex, "<%04X>", zhe);
  std::string c = Content();
  EXPECT_NE(c.find(std::string("(A) Tj\n/F1 12 Tf\n") + hex + " Tj"), std::string::npos) << c;
  // The width for the character equals the width of its glyph.
  EXPECT_EQ(font->GetWideCharWidth(u'\u0416'), font->GlyphWidth(zhe));
  ASSERT_EQ(doc.Fonts().size(), 2u);
  EXPECT_TRUE(doc.Fonts()[1]->Unicode);
}

TEST_F(PdfTrueTypeFontTest, MixedScriptsExtractWithFallbackAndEmbeddedSubsets) {
  doc.EmbeddedTTF = true;
  const std::u16string text = u"Hello \u041F\u0440\u0438\u0432\u0435\u0442 \u4F60\u597D";
  Show(text);
  Show(u"ok", "Times New Roman", FontStyle(fsBold));
  std::string path = SaveTemp("mixed.pdf");
  if (HaveTool("qpdf")) {
    EXPECT_EQ(QpdfCheck(path).status, 0) << QpdfCheck(path).output;
  }
  if (HaveTool("pdftotext")) {
    auto out = RunTool("pdftotext -enc UTF-8 '" + path + "' -").output;
    EXPECT_NE(out.find("Hello Привет 你好"), std::string::npos) << out;
  }
  if (HaveTool("pdffonts")) {
    auto out = RunTool("pdffonts '" + path + "'").output;
    // Six capitals and a '+' mark an embedded subset; the same family must appear both as an 8-bit
    // font and as an Identity-H CID font.
    EXPECT_TRUE(
        std::regex_search(out, std::regex(R"([A-Z]{6}\+LiberationSans\s+TrueType\s+WinAnsi\s+yes\s+yes\s+yes)")))
        << out;
    EXPECT_TRUE(
        std::regex_search(out, std::regex(R"([A-Z]{6}\+LiberationSans\s+CID TrueType\s+Identity-H\s+yes\s+yes\s+yes)")))
        << out;
    EXPECT_TRUE(std::regex_search(out, std::regex(R"([A-Z]{6}\+LiberationSerif,Bold\s+TrueType)"))) << out;
    // The CJK check runs only when some installed face covers U+4F60.
    if (service.FallbackFace(U'\u4F60', false, false)) {
      EXPECT_TRUE(std::regex_search(out, std::regex(R"(WenQuanYi|CID TrueType\s+Identity-H\s+yes\s+yes\s+yes)")))
          << out;
    }
  }
}

TEST_F(PdfTrueTypeFontTest, SubsetKeepsGlyphNumbers) {
  if (!HaveTool("qpdf") || RunTool("/usr/bin/python3 -c 'import fontTools'").status != 0)
    GTEST_SKIP() << "qpdf/fontTools missing";
  doc.EmbeddedTTF = true;
  Show(u"\u0416\u0436");
  auto* font = static_cast<TPdfFontTrueType*>(doc.Fonts()[0].get());
  const uint32_t g = font->Face().GlyphIndex(U'\u0416');
  // The design-unit advance of Zhe's glyph is compared with what fontTools reads from the embedded
  // subset.
  const int advance = font->Face().DesignAdvance(g);
  std::string path = SaveTemp("subset.pdf");
  auto dir = TempDir() / "subset_streams";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // Extract the font program (the stream with /Length1) and read the glyph back.
  std::string script =
      "import re,subprocess,sys,io\n"
      "from fontTools.ttLib import TTFont\n"
      "j=subprocess.run(['qpdf','--json','--json-stream-data=inline','--decode-level=all','" +
      path +
      "'],capture_output=True,text=True).stdout\n"
      "import json,base64\nd=json.loads(j)\n"
      "for k,v in d['qpdf'][1].items():\n"
      "  s=v.get('stream')\n"
      "  if s and '/Length1' in s['dict']:\n"
      "    f=TTFont(io.BytesIO(base64.b64decode(s['data'])))\n"
      "    o=f.getGlyphOrder(); n=o[" +
      std::to_string(g) +
      "]\n"
      "    print(len(o), f['hmtx'][n][0], f.getBestCmap().get(0x416)==n)\n";
  // Double quotes in the script are backslash-escaped so it survives as one double-quoted shell
  // argument; it prints the glyph count, the advance of glyph g, and whether the cmap maps U+0416
  // to that glyph.
  auto out = RunTool("/usr/bin/python3 -c \"" + std::regex_replace(script, std::regex("\""), "\\\"") + "\"").output;
  EXPECT_NE(out.find(" " + std::to_string(advance) + " True"), std::string::npos) << out;
  // atoi reads the first printed number, the glyph count, which must exceed g so that index g
  // still exists in the subset.
  EXPECT_GT(std::atoi(out.c_str()), static_cast<int>(g)) << out;
}

TEST_F(PdfTrueTypeFontTest, WholeEmbeddingAndIgnoreList) {
  doc.EmbeddedTTF = true;
  doc.EmbeddedWholeTTF = true;
  // The ignore entry keeps the font shown with Times New Roman unembedded while the sans font is
  // embedded whole.
  doc.EmbeddedTTFIgnore = {"liberation serif"};
  Show(u"a");
  Show(u"b", "Times New Roman");
  std::string pdf = SaveBytes(doc);
  // Whole embedding adds no subset tag to any BaseFont.
  EXPECT_EQ(std::regex_search(pdf, std::regex("/BaseFont/[A-Z]{6}\\+")), false);
  auto* sans = static_cast<TPdfFontTrueType*>(doc.Fonts()[0].get());
  auto* serif = static_cast<TPdfFontTrueType*>(doc.Fonts()[1].get());
  EXPECT_TRUE(sans->Embedded());
  EXPECT_FALSE(serif->Embedded());
  // /Length1 equals the whole face file's size.
  EXPECT_NE(pdf.find("/Length1 " + std::to_string(sans->Face().FileData().size())), std::string::npos);
}

TEST_F(PdfTrueTypeFontTest, CollectionFaceIsEmbeddedAsOneFace) {
  const plat::TFontFace* face = service.FallbackFace(U'\u4F60', false, false);
  if (!face || !face->IsCollection()) GTEST_SKIP() << "no CJK collection installed";
  doc.EmbeddedTTF = true;
  doc.EmbeddedWholeTTF = true;
  Show(u"\u4F60");
  std::string pdf = SaveBytes(doc);
  // No collection header is written, and the program is shorter than the collection file, so only
  // one face was taken out of it.
  EXPECT_EQ(pdf.find("ttcf"), std::string::npos);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(pdf, m, std::regex("/Length1 (\\d+)")));
  EXPECT_LT(std::stoul(m[1]), face->FileData().size());
}

TEST_F(PdfTrueTypeFontTest, PdfA1WithoutFallbackRefusesMissingGlyphs) {
  TPdfDocument a(false, 0, true, nullptr, FixedEnv(), service.InstalledTrueTypeFamilies());
  PdfUseTrueTypeFonts(a, service);
  a.UseFontFallBack = false;
  a.AddPage();
  ASSERT_TRUE(a.Canvas().SetFont("Arial", 12, 0));
  a.Canvas().BeginText();
  EXPECT_NO_THROW(a.Canvas().ShowText(std::u16string(u"\u0416")));
  // Zhe exists in the face, but the private-use and emoji characters do not; with fallback off
  // they throw.
  EXPECT_THROW(a.Canvas().ShowText(std::u16string(u"\uE000\U0001F600")), EPdfInvalidOperation);
}

TEST_F(PdfTrueTypeFontTest, UnshowableCharacterKeepsItsTextAndUnusedFontHasWidths) {
  // U+10FFFD becomes the surrogate pair DBFF DFFD after the FEFF mark in ActualText, so the
  // character survives extraction although no glyph is drawn.
  Show(u"x\U0010FFFDy");  // a private-use character no installed face has
  std::string c = Content();
  EXPECT_NE(c.find("/Span<</ActualText<FEFFDBFFDFFD>>>BDC"), std::string::npos) << c;
  // A font that is selected but never shown still gets a widths array, here just code 32 with
  // width 600.
  ASSERT_TRUE(C().SetFont("Courier New", 10, 0));
  std::string pdf = SaveBytes(doc);
  // Courier New (Liberation Mono) was selected but never shown.
  EXPECT_NE(pdf.find("/FirstChar 32/LastChar 32/Widths [600 ]"), std::string::npos);
}

TEST_F(PdfTrueTypeFontTest, ShapedTextKeepsGlyphsWithoutCharacters) {
  // With shaping on, joined Arabic forms are written as hex glyph codes, and pdftotext must still
  // recover a letter from them.
  doc.UseUniscribe = true;
  // Arabic letters join into contextual forms; DejaVu Sans has them.
  Show(u"\u0644\u0627 \u0633\u0644\u0627\u0645", "DejaVu Sans");
  EXPECT_NE(Content().find("> Tj"), std::string::npos);
  std::string path = SaveTemp("shaped.pdf");
  if (HaveTool("qpdf")) {
    EXPECT_EQ(QpdfCheck(path).status, 0);
  }
  if (HaveTool("pdftotext")) {
    auto out = RunTool("pdftotext -enc UTF-8 '" + path + "' -").output;
    EXPECT_NE(out.find("\u0633"), std::string::npos) << out;
  }
}

// A copy of an installed face whose OS/2 fsType says "restricted licence embedding".
class RestrictedFaceTest : public PdfTrueTypeFontTest {
 protected:
  // Copies the face file, walks the table directory (table count at byte 4, 16-byte records from
  // byte 12), finds OS/2 and sets fsType, 8 bytes into that table, to 2, then loads the patched
  // copy. It returns nullptr for missing or collection faces.
  const plat::TFontFace* RestrictedCopy(const std::string& family) {
    const plat::TFontFace* original = service.FaceForFamily(family, 400, false);
    if (!original || original->IsCollection()) return nullptr;
    std::string bytes(original->FileData().begin(), original->FileData().end());
    auto u16 = [&](size_t at) {
      return static_cast<size_t>(static_cast<uint8_t>(bytes[at]) << 8 | static_cast<uint8_t>(bytes[at + 1]));
    };
    auto u32 = [&](size_t at) { return u16(at) << 16 | u16(at + 2); };
    for (size_t i = 0, n = u16(4); i < n; ++i) {
      const size_t record = 12 + 16 * i;
      if (bytes.compare(record, 4, "OS/2") != 0) continue;
      const size_t fsType = u32(record + 8) + 8;
      bytes[fsType] = 0;
      bytes[fsType + 1] = 2;
      const std::string path = WriteTemp("restricted-" + family + ".ttf", bytes);
      return service.LoadFace(path, 0);
    }
    return nullptr;
  }
};

TEST_F(RestrictedFaceTest, AFaceThatMayNotBeEmbeddedGivesWayToOneWithTheSameWidths) {
  const plat::TFontFace* restricted = RestrictedCopy("Liberation Sans");
  ASSERT_NE(restricted, nullptr);
  auto& fonts = static_cast<TPdfTrueTypeFonts&>(*doc.TrueTypeFactory);
  // Without embedding the face is written as it is.
  EXPECT_EQ(&fonts.ForFace(doc, *restricted, -1, 0).Face(), restricted);

  TPdfDocument embedding(false, 0, false, nullptr, FixedEnv(), service.InstalledTrueTypeFamilies());
  PdfUseTrueTypeFonts(embedding, service);
  embedding.EmbeddedTTF = true;
  auto& embeddingFonts = static_cast<TPdfTrueTypeFonts&>(*embedding.TrueTypeFactory);
  // With embedding, ForFace substitutes another face of the same family, and a second call returns
  // the same font object.
  const TPdfFontTrueType& font = embeddingFonts.ForFace(embedding, *restricted, -1, 0);
  EXPECT_NE(&font.Face(), restricted);
  EXPECT_EQ(font.Face().FamilyName(), "Liberation Sans");
  EXPECT_EQ(&embeddingFonts.ForFace(embedding, *restricted, -1, 0), &font);  // decided once
}

TEST_F(RestrictedFaceTest, AFaceThatStaysOutIsNamedInAWarning) {
  const plat::TFontFace* restricted = RestrictedCopy("DejaVu Sans");
  ASSERT_NE(restricted, nullptr);
  doc.EmbeddedTTF = true;
  auto& fonts = static_cast<TPdfTrueTypeFonts&>(*doc.TrueTypeFactory);
  // Made directly, without the factory's stand-in.
  auto& font = static_cast<TPdfFontTrueType&>(
      doc.RegisterFont(std::make_unique<TPdfFontTrueType>(doc, fonts, *restricted, -1, 0, "DejaVu Sans")));
  C().SetPDFFont(&font, 12);
  C().BeginText();
  C().ShowText(std::u16string(u"abc"));
  C().EndText();
  const std::string pdf = SaveBytes(doc);
  // A font registered directly gets no substitute, so it stays out of the file and yields exactly
  // one warning naming the family and path.
  EXPECT_FALSE(font.Embedded());
  EXPECT_EQ(pdf.find("/FontFile2"), std::string::npos);
  const std::vector<std::string> warnings = doc.Warnings();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0],
            "font \"DejaVu Sans\" (" + restricted->Path() + ") is not embedded: its licence does not allow embedding");
}

TEST(PdfToUnicodeTest, CodeSpaceAndBlocks) {
  std::map<uint16_t, std::u16string> codes;
  // 150 codes plus "ffi" make 151 entries, written as blocks of 99 and 52; the empty mapping for
  // 501 is dropped.
  for (uint16_t g = 1; g <= 150; ++g) codes[g] = std::u16string(1, static_cast<char16_t>(0x400 + g));
  codes[500] = u"ffi";
  codes[501] = u"";
  std::string cmap = PdfToUnicodeCMap(codes, "F3");
  EXPECT_NE(cmap.find("<0000> <FFFF>"), std::string::npos);
  EXPECT_NE(cmap.find("99 beginbfchar"), std::string::npos);
  EXPECT_NE(cmap.find("52 beginbfchar"), std::string::npos);
  // "ffi" maps to three UTF-16 units.
  EXPECT_NE(cmap.find("<01F4> <006600660069>"), std::string::npos);
  EXPECT_EQ(cmap.find("<01F5>"), std::string::npos);
  EXPECT_NE(cmap.find("/CMapName /F3+0 def"), std::string::npos);
  // One-byte codes of a simple font; codes beyond a byte cannot occur there.
  const std::string simple = PdfToUnicodeCMap({{65, u"A"}, {233, u"\u00e9"}, {300, u"x"}}, "F1", 1);
  // With a one-byte code space, code 300 is dropped and 2 entries remain.
  EXPECT_NE(simple.find("<00> <FF>\nendcodespacerange\n2 beginbfchar\n<41> <0041>\n<E9> <00E9>\nendbfchar"),
            std::string::npos)
      << simple;
}

TEST(PdfFontFallbackTest, DefaultFamily) {
  // The choice follows a fixed preference rather than position in the list, and gives an empty
  // string when no known family is present.
  EXPECT_EQ(PdfDefaultFallbackFamily({"Arial Unicode MS", "DejaVu Sans"}), "Arial Unicode MS");
  EXPECT_EQ(PdfDefaultFallbackFamily({"Code2000", "Lucida Sans Unicode"}), "Lucida Sans Unicode");
  EXPECT_EQ(PdfDefaultFallbackFamily({"DejaVu Sans", "Liberation Sans"}), "DejaVu Sans");
  EXPECT_EQ(PdfDefaultFallbackFamily({"Comic"}), "");
}

}  // namespace

namespace {

TEST(PdfFontSettingsTest, ParseAndApply) {
  struct {
    const char* text;
    bool ok;
    TPdfFontEmbedding value;
  } cases[] = {{"none", true, TPdfFontEmbedding::None},     {"OFF", true, TPdfFontEmbedding::None},
               {"subset", true, TPdfFontEmbedding::Subset}, {"yes", true, TPdfFontEmbedding::Subset},
               {"Whole", true, TPdfFontEmbedding::Whole},   {"partly", false, TPdfFontEmbedding::None}};
  for (auto& c : cases) {
    TPdfFontEmbedding e = TPdfFontEmbedding::None;
    std::string error;
    // Values match in any case; "yes" means Subset.
    EXPECT_EQ(ParsePdfFontEmbedding(c.text, e, error), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(e, c.value) << c.text;
    } else {
      EXPECT_NE(error.find("partly"), std::string::npos);
    }
  }
  // Entries are trimmed and empty ones dropped.
  EXPECT_EQ(ParsePdfFontList(" Arial , ,Times New Roman"), (std::vector<std::string>{"Arial", "Times New Roman"}));

  TPdfSettings s;
  s.Fonts.Embedding = TPdfFontEmbedding::Whole;
  s.Fonts.IgnoredFamilies = {"Symbol"};
  auto doc = CreatePdfDocument(s, plat::TFontService::Default(), false, 0, FixedEnv());
  // Whole embedding sets both the embed and the whole-file flags.
  EXPECT_TRUE(doc->EmbeddedTTF);
  EXPECT_TRUE(doc->EmbeddedWholeTTF);
  EXPECT_EQ(doc->EmbeddedTTFIgnore, s.Fonts.IgnoredFamilies);
  ASSERT_TRUE(doc->TrueTypeFactory);
  EXPECT_FALSE(doc->FontFallBackName.empty());
  doc->AddPage();
  EXPECT_TRUE(doc->Canvas().SetFont("Calibri", 11, 0));  // reaches its metric alias
}

}  // namespace
