// The font service on the installed Liberation, Carlito and DejaVu fonts. Expected
// metrics were computed from the font tables with fontTools (MulDiv rounding of the
// Windows ascent and descent, hhea line gap, OS/2 and post values).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/FontFace.h"
#include "platform/FontInstance.h"
#include "platform/FontService.h"

using namespace plat;

namespace {

TLogFont Font(const char16_t* name, int32_t height, int32_t weight = FW_NORMAL, bool italic = false) {
  TLogFont lf;
  lf.lfFaceName = name;
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfItalic = italic ? 1 : 0;
  return lf;
}

}  // namespace

TEST(FontService, MetricCompatibleAliasesResolve) {
  struct Case {
    const char16_t* asked;
    int32_t weight;
    bool italic;
    const char* family;
    const char* style;
  } cases[] = {
      {u"Arial", FW_NORMAL, false, "Liberation Sans", "Regular"},
      {u"arial", FW_BOLD, false, "Liberation Sans", "Bold"},
      {u"Arial", FW_NORMAL, true, "Liberation Sans", "Italic"},
      {u"Times New Roman", FW_BOLD, true, "Liberation Serif", "Bold Italic"},
      {u"Courier New", FW_NORMAL, false, "Liberation Mono", "Regular"},
      {u"Calibri", FW_NORMAL, false, "Carlito", "Regular"},
      {u"Cambria", FW_NORMAL, false, "Caladea", "Regular"},
      {u"@Arial", FW_NORMAL, false, "Liberation Sans", "Regular"},
      {u"", FW_NORMAL, false, "Liberation Sans", "Regular"},
  };
  TFontService& fs = TFontService::Default();
  for (const Case& c : cases) {
    const TFontFace* face = fs.FaceFor(Font(c.asked, -16, c.weight, c.italic));
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->FamilyName(), c.family)
        << std::string(c.asked, c.asked + std::char_traits<char16_t>::length(c.asked));
    EXPECT_EQ(face->StyleName(), c.style) << c.family;
    EXPECT_TRUE(face->HasTrueTypeOutlines());
  }
  EXPECT_EQ(fs.ResolveFamily(u"Calibri"), "Carlito");
  // An unknown family still gives a face (the last resort).
  EXPECT_NE(fs.FaceFor(Font(u"No Such Family 123", -16)), nullptr);
}

TEST(FontService, InstalledTrueTypeFamiliesAreSortedAndUnique) {
  TFontService& fs = TFontService::Default();
  const auto& list = fs.InstalledTrueTypeFamilies();
  ASSERT_GE(list.size(), 3u);
  for (size_t i = 1; i < list.size(); ++i) EXPECT_LT(CompareTextAscii(list[i - 1], list[i]), 0) << list[i];
  for (const auto& name : list) EXPECT_NE(name[0], '@');
  int i = fs.FindInstalledFamily("liberation SANS");
  ASSERT_GE(i, 0);
  EXPECT_EQ(list[static_cast<size_t>(i)], "Liberation Sans");
  EXPECT_GE(fs.FindInstalledFamily("Carlito"), 0);
  EXPECT_EQ(fs.FindInstalledFamily("Arial Unicode MS Nonexistent"), -1);
}

struct MetricsCase {
  const char16_t* face;
  int32_t weight;
  int32_t em;
  int32_t ascent, descent, height, internalLeading, externalLeading, aveWidth, maxWidth, fontWeight;
  int32_t underscoreSize, underscorePos, strikeSize, strikePos, subSize, subOffset, superSize, superOffset;
  int32_t typoAscent, typoDescent, helloWorldWidth;
};

TEST(FontService, MetricsAtEm13And16MatchTheTables) {
  const MetricsCase cases[] = {
      {u"Arial", FW_NORMAL, 13, 12, 3, 15, 2, 0, 8, 17, 400, 1, 0, 1, 3, 8, 2, 8, 6, 9, -3, 70},
      {u"Arial", FW_NORMAL, 16, 14, 3, 17, 1, 1, 9, 21, 400, 1, -1, 1, 4, 10, 2, 10, 8, 12, -3, 88},
      {u"Times New Roman", FW_BOLD, 13, 12, 3, 15, 2, 1, 7, 18, 700, 1, 0, 1, 3, 8, 2, 8, 6, 9, -3, 74},
      {u"Times New Roman", FW_BOLD, 16, 14, 3, 17, 1, 1, 9, 22, 700, 2, 0, 1, 4, 10, 2, 10, 7, 11, -3, 87},
      {u"DejaVu Sans", FW_NORMAL, 13, 12, 3, 15, 2, 0, 7, 24, 400, 1, 0, 1, 3, 9, 2, 9, 6, 10, -3, 80},
      {u"DejaVu Sans", FW_NORMAL, 16, 15, 4, 19, 3, 0, 8, 30, 400, 1, 0, 1, 4, 11, 2, 11, 8, 12, -4, 97},
      {u"Calibri", FW_NORMAL, 13, 12, 3, 15, 2, 0, 7, 17, 400, 1, -1, 1, 3, 8, 2, 8, 6, 10, -3, 67},
      {u"Calibri", FW_NORMAL, 16, 15, 4, 19, 3, 0, 8, 21, 400, 2, -1, 1, 4, 10, 2, 10, 8, 12, -4, 82},
  };
  for (const MetricsCase& c : cases) {
    SCOPED_TRACE(std::string(c.face, c.face + std::char_traits<char16_t>::length(c.face)) + " em " +
                 std::to_string(c.em));
    auto font = TFontService::Default().Realize(Font(c.face, -c.em, c.weight));
    ASSERT_NE(font, nullptr);
    const TTextMetric& tm = font->TextMetrics();
    EXPECT_EQ(tm.tmAscent, c.ascent);
    EXPECT_EQ(tm.tmDescent, c.descent);
    EXPECT_EQ(tm.tmHeight, c.height);
    EXPECT_EQ(tm.tmInternalLeading, c.internalLeading);
    EXPECT_EQ(tm.tmExternalLeading, c.externalLeading);
    EXPECT_EQ(tm.tmAveCharWidth, c.aveWidth);
    EXPECT_EQ(tm.tmMaxCharWidth, c.maxWidth);
    EXPECT_EQ(tm.tmWeight, c.fontWeight);
    EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, TMPF_FIXED_PITCH);  // variable pitch
    EXPECT_EQ(tm.tmCharSet, ANSI_CHARSET);
    const TOutlineTextMetric& otm = font->OutlineMetrics();
    EXPECT_EQ(otm.otmEMSquare, 2048u);
    EXPECT_EQ(otm.otmsUnderscoreSize, c.underscoreSize);
    EXPECT_EQ(otm.otmsUnderscorePosition, c.underscorePos);
    EXPECT_EQ(static_cast<int32_t>(otm.otmsStrikeoutSize), c.strikeSize);
    EXPECT_EQ(otm.otmsStrikeoutPosition, c.strikePos);
    EXPECT_EQ(otm.otmptSubscriptSize.Y, c.subSize);
    EXPECT_EQ(otm.otmptSubscriptOffset.Y, c.subOffset);
    EXPECT_EQ(otm.otmptSuperscriptSize.Y, c.superSize);
    EXPECT_EQ(otm.otmptSuperscriptOffset.Y, c.superOffset);
    EXPECT_EQ(otm.otmAscent, c.typoAscent);
    EXPECT_EQ(otm.otmDescent, c.typoDescent);
    EXPECT_EQ(otm.otmItalicAngle, 0);
    EXPECT_FALSE(otm.otmpFamilyName.empty());
    EXPECT_EQ(font->TextExtent(u"Hello, World"), (TSize{c.helloWorldWidth, c.height}));
  }
}

TEST(FontService, CellHeightAndClampedSizes) {
  TFontService& fs = TFontService::Default();
  // A positive height is the cell height: Liberation Sans cells are 2288/2048 em.
  auto cell = fs.Realize(Font(u"Arial", 19));
  EXPECT_EQ(cell->Em(), 17);
  auto huge = fs.Realize(Font(u"Arial", INT_MIN));
  EXPECT_EQ(huge->Em(), kMaxFontEm);
  auto tiny = fs.Realize(Font(u"Arial", -0));
  EXPECT_EQ(tiny->Em(), kDefaultFontEm);
  auto big = fs.Realize(Font(u"Arial", INT_MAX));
  EXPECT_EQ(big->Em(), kMaxFontEm);
  // The same logical font gives the same realised font.
  EXPECT_EQ(fs.Realize(Font(u"Arial", -16)).get(), fs.Realize(Font(u"Arial", -16)).get());
}

TEST(FontService, AverageWidthScalesHorizontally) {
  TLogFont lf = Font(u"Arial", -16);
  lf.lfWidth = 18;  // twice the natural average width (9)
  auto wide = TFontService::Default().Realize(lf);
  EXPECT_EQ(wide->Em(), 16);
  EXPECT_EQ(wide->TextMetrics().tmAveCharWidth, 18);
  // The horizontal em is 18 * 2048 / 1176 = 31 pixels; "H" is 1479 units: 22.4.
  EXPECT_EQ(wide->CharAdvance(U'H'), 22);
}

TEST(FontService, AdvancesFitAndExtentsAtExactBoundaries) {
  auto font = TFontService::Default().Realize(Font(u"Arial", -16));
  // Design advances of "Hello" scaled to 16 pixels and rounded per glyph.
  int32_t dx[5];
  font->GetAdvances(u"Hello", dx);
  EXPECT_EQ(std::vector<int32_t>(dx, dx + 5), (std::vector<int32_t>{12, 9, 4, 4, 9}));
  struct Case {
    int64_t max;
    size_t fit;
  } cases[] = {{38, 5}, {37, 4}, {29, 4}, {28, 3}, {12, 1}, {11, 0}, {0, 0}, {-1, 0}, {INT64_MAX, 5}};
  for (const Case& c : cases) {
    int32_t coords[5] = {};
    TSize size;
    EXPECT_EQ(font->Fit(u"Hello", c.max, coords, &size), c.fit) << c.max;
    EXPECT_EQ(std::vector<int32_t>(coords, coords + 5), (std::vector<int32_t>{12, 21, 25, 29, 38}));
    EXPECT_EQ(size.cx, 38);
  }
  TSize empty;
  EXPECT_EQ(font->Fit(u"", 100, nullptr, &empty), 0u);
  EXPECT_EQ(empty.cx, 0);
  EXPECT_EQ(font->TextExtent(u"").cx, 0);
}

TEST(FontService, MissingCharactersComeFromAFallbackFace) {
  auto font = TFontService::Default().Realize(Font(u"Arial", -16));
  TGlyphRef own = font->GlyphFor(U'A');
  EXPECT_EQ(own.Face, &font->Face());
  EXPECT_EQ(own.Glyph, 36u);
  EXPECT_FALSE(own.Fallback);
  // U+2603 is not in Liberation Sans; DejaVu Sans has it as glyph 3803, 1836 units wide.
  TGlyphRef snow = font->GlyphFor(U'\u2603');
  ASSERT_NE(snow.Face, nullptr);
  EXPECT_TRUE(snow.Fallback);
  EXPECT_EQ(snow.Face->FamilyName(), "DejaVu Sans");
  EXPECT_EQ(snow.Glyph, 3803u);
  EXPECT_EQ(font->CharAdvance(U'\u2603'), 14);
  // A character no face has measures as the face's missing glyph, and controls as 0.
  TGlyphRef none = font->GlyphFor(U'\U0010FFFD');
  EXPECT_EQ(none.Glyph, 0u);
  EXPECT_EQ(font->CharAdvance(U'\t'), 0);
  // A surrogate pair carries its advance on the high half.
  int32_t dx[3];
  font->GetAdvances(u"A\U0001D400", dx);
  EXPECT_EQ(dx[2], 0);
}

TEST(FontService, InvisibleFormatCharactersTakeNoRoom) {
  auto font = TFontService::Default().Realize(Font(u"Arial", -16));
  for (char32_t c : {U'\u200B', U'\u200D', U'\u200F', U'\u2060', U'\uFEFF'}) EXPECT_EQ(font->CharAdvance(c), 0);
  EXPECT_GT(font->CharAdvance(U'\u00AD'), 0);  // the soft hyphen has its glyph's width
}

// A font configuration whose only face cannot draw Latin letters: Latin families find
// nothing (and are reported missing) rather than landing in it; the face is still
// found by its own name.
TEST(FontService, ASubstituteWithoutLatinLettersIsNeverChosen) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(::testing::TempDir()) / ("qk-fonts-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "fonts");
  fs::copy_file(QK_SOURCE_DIR "/tests/platform/FontSymbolFixture.ttf", dir / "fonts" / "symbol.ttf");
  std::ofstream(dir / "fonts.conf") << "<?xml version=\"1.0\"?>\n<fontconfig>\n<dir>" << (dir / "fonts").string()
                                    << "</dir>\n<cachedir>" << (dir / "cache").string()
                                    << "</cachedir>\n</fontconfig>\n";
  const char* previous = std::getenv("FONTCONFIG_FILE");
  const std::string saved = previous ? previous : "";
  setenv("FONTCONFIG_FILE", (dir / "fonts.conf").c_str(), 1);
  {
    TFontService service;
    EXPECT_EQ(service.FaceFor(Font(u"Times New Roman", -16)), nullptr);
    EXPECT_EQ(service.Realize(Font(u"Arial", -16)), nullptr);
    EXPECT_EQ(service.FaceFor(Font(u"Times New Roman", -12)), nullptr) << "asked again";
    EXPECT_EQ(service.TakeMissingFamilies(), (std::vector<std::string>{"Times New Roman", "Arial"}));
    EXPECT_TRUE(service.TakeMissingFamilies().empty()) << "the list starts again";
    const TFontFace* symbol = service.FaceFor(Font(u"QK Symbol Test", -16));
    ASSERT_NE(symbol, nullptr);
    EXPECT_TRUE(symbol->IsSymbol());
    EXPECT_TRUE(service.TakeMissingFamilies().empty());
  }
  if (previous)
    setenv("FONTCONFIG_FILE", saved.c_str(), 1);
  else
    unsetenv("FONTCONFIG_FILE");
  fs::remove_all(dir);
}

// The configuration loads on a thread of its own: a service that is never asked anything
// still ends cleanly, and a child forked at once (as the batch converter forks its
// workers) finds the configuration complete instead of waiting for a thread it does not
// have.
TEST(FontService, AServiceForkedWhileItsConfigurationLoadsWorksInTheChild) {
  { TFontService unused; }
  for (int round = 0; round < 3; ++round) {
    TFontService service;
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      alarm(30);  // a hang fails the test instead of stopping it
      const TFontFace* face = service.FaceFor(Font(u"Arial", -16));
      _exit(face && face->FamilyName() == "Liberation Sans" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round << ", status " << status;
    EXPECT_NE(service.FaceFor(Font(u"Arial", -16)), nullptr);
  }
}
