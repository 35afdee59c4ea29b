// Loading faces: damaged files are refused without a crash; font data, tables and
// subsets that keep glyph numbers.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/FontFace.h"
#include "platform/FontMetrics.h"
#include "platform/FontSubset.h"

using namespace plat;

namespace {

// The expected values below, such as 2620 glyphs, 'A' as glyph 36 with advance 1366 and 2048 units
// per em, hold only for this installed file.
const char* kLiberationSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

// Returns the sample file's raw bytes, or an empty vector when the read fails;
// DamagedFilesAreRefused asserts it is not empty before copying it.
std::vector<uint8_t> ReadSample() {
  auto data = TFontFace::ReadFontFile(kLiberationSans, nullptr);
  return data ? *data : std::vector<uint8_t>();
}

// Stores the value big-endian, as font tables store numbers; Put16(d, 4, 0x0102) puts 0x01 at 4
// and 0x02 at 5, and at + 1 must lie inside d.
void Put16(std::vector<uint8_t>& d, size_t at, uint16_t v) {
  d[at] = static_cast<uint8_t>(v >> 8);
  d[at + 1] = static_cast<uint8_t>(v);
}
// The high 16 bits go first, so the four bytes come out big-endian.
void Put32(std::vector<uint8_t>& d, size_t at, uint32_t v) {
  Put16(d, at, static_cast<uint16_t>(v >> 16));
  Put16(d, at + 2, static_cast<uint16_t>(v));
}
// Reads four bytes big-endian, the reverse of Put32.
uint32_t Get32(const std::vector<uint8_t>& d, size_t at) {
  return static_cast<uint32_t>(d[at]) << 24 | d[at + 1] << 16 | d[at + 2] << 8 | d[at + 3];
}
// Offset of a table's directory entry.
size_t EntryOf(const std::vector<uint8_t>& d, uint32_t tag) {
  // In the font header the table count is the 16-bit value at bytes 4 and 5, and 16-byte directory
  // entries start at 12 with the tag at +0, offset at +8 and length at +12.
  size_t n = static_cast<size_t>(d[4] << 8 | d[5]);
  for (size_t i = 0; i < n; ++i)
    if (Get32(d, 12 + 16 * i) == tag) return 12 + 16 * i;
  // A missing tag gives 0, which is the start of the header rather than an entry, so damage aimed
  // at it lands in the version field.
  return 0;
}

}  // namespace

TEST(FontFace, LoadsDataTablesAndNames) {
  std::string error;
  // Face index 0 is the only face of a single font; on failure the message goes into error and is
  // printed by the assertion.
  auto face = TFontFace::LoadFile(kLiberationSans, 0, &error);
  ASSERT_NE(face, nullptr) << error;
  EXPECT_EQ(face->FamilyName(), "Liberation Sans");
  EXPECT_EQ(face->PostScriptName(), "LiberationSans");
  EXPECT_EQ(face->NameString(1), u"Liberation Sans");
  EXPECT_EQ(face->UnitsPerEm(), 2048);
  EXPECT_EQ(face->GlyphCount(), 2620u);
  EXPECT_FALSE(face->IsCollection());
  EXPECT_EQ(face->FaceIndex(), 0u);
  EXPECT_FALSE(face->IsSymbol());
  // FileData holds the whole file, so its size equals a fresh read of the same path.
  EXPECT_EQ(face->FileData().size(), ReadSample().size());
  auto head = face->Table(FontTag('h', 'e', 'a', 'd'));
  ASSERT_GE(head.size(), 54u);
  // The first 16 bytes of head are copied so Get32 can read the 32-bit value at offset 12.
  EXPECT_EQ(Get32(std::vector<uint8_t>(head.begin(), head.begin() + 16), 12), 0x5F0F3CF5u);  // magic
  // A tag the font lacks gives an empty view, not a failure.
  EXPECT_TRUE(face->Table(FontTag('x', 'x', 'x', 'x')).empty());
  EXPECT_EQ(face->GlyphIndex(U'A'), 36u);
  EXPECT_EQ(face->DesignAdvance(36), 1366);
  // A glyph number beyond GlyphCount gives advance 0.
  EXPECT_EQ(face->DesignAdvance(100000), 0);
}

TEST(FontFace, DamagedFilesAreRefused) {
  std::vector<uint8_t> good = ReadSample();
  ASSERT_FALSE(good.empty());
  // Each case pairs a label, printed when it fails, with a function that corrupts a copy of the
  // good bytes.
  struct Case {
    const char* what;
    void (*damage)(std::vector<uint8_t>&);
  } cases[] = {
      {"truncated", [](std::vector<uint8_t>& d) { d.resize(11); }},
      {"directory cut", [](std::vector<uint8_t>& d) { d.resize(40); }},
      {"no tables", [](std::vector<uint8_t>& d) { Put16(d, 4, 0); }},
      {"too many tables", [](std::vector<uint8_t>& d) { Put16(d, 4, 0xFFFF); }},
      {"bad version", [](std::vector<uint8_t>& d) { Put32(d, 0, 0x12345678); }},
      {"table past end",
       [](std::vector<uint8_t>& d) { Put32(d, EntryOf(d, FontTag('h', 'm', 't', 'x')) + 8, 0xFFFFFFF0u); }},
      {"length past end",
       [](std::vector<uint8_t>& d) { Put32(d, EntryOf(d, FontTag('c', 'm', 'a', 'p')) + 12, 0x7FFFFFFFu); }},
      {"em zero",
       [](std::vector<uint8_t>& d) { Put16(d, Get32(d, EntryOf(d, FontTag('h', 'e', 'a', 'd')) + 8) + 18, 0); }},
      {"em too large",
       [](std::vector<uint8_t>& d) { Put16(d, Get32(d, EntryOf(d, FontTag('h', 'e', 'a', 'd')) + 8) + 18, 20000); }},
      {"no hmetrics",
       [](std::vector<uint8_t>& d) { Put16(d, Get32(d, EntryOf(d, FontTag('h', 'h', 'e', 'a')) + 8) + 34, 0); }},
      {"hmetrics past glyphs",
       [](std::vector<uint8_t>& d) { Put16(d, Get32(d, EntryOf(d, FontTag('h', 'h', 'e', 'a')) + 8) + 34, 0xFFFF); }},
      {"head missing",
       [](std::vector<uint8_t>& d) { Put32(d, EntryOf(d, FontTag('h', 'e', 'a', 'd')), FontTag('z', 'z', 'z', 'z')); }},
      {"collection of too many",
       [](std::vector<uint8_t>& d) {
         // The file now starts like a collection, whose face count is the 32-bit value at offset
         // 8.
         Put32(d, 0, FontTag('t', 't', 'c', 'f'));
         Put32(d, 8, 100000);
       }},
      {"collection face outside",
       [](std::vector<uint8_t>& d) {
         Put32(d, 0, FontTag('t', 't', 'c', 'f'));
         Put32(d, 8, 1);
         // The single face's table offset points far past the end of the data.
         Put32(d, 12, 0xFFFFFF00u);
       }},
  };
  // Every case damages a fresh copy, so no damage carries over, and each must give both a null
  // face and a non-empty message.
  for (const Case& c : cases) {
    auto bytes = std::make_shared<std::vector<uint8_t>>(good);
    c.damage(*bytes);
    std::string error;
    EXPECT_EQ(TFontFace::Load(bytes, 0, &error), nullptr) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
  auto bytes = std::make_shared<std::vector<uint8_t>>(good);
  std::string error;
  // The undamaged bytes load only as face 0.
  EXPECT_EQ(TFontFace::Load(bytes, 1, &error), nullptr);  // a single font has one face
  EXPECT_EQ(TFontFace::Load(nullptr, 0, &error), nullptr);
  EXPECT_EQ(TFontFace::LoadFile("/nonexistent/font.ttf", 0, &error), nullptr);
  // The failure message names the path that could not be read.
  EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos);
}

TEST(FontFace, SubsetKeepsGlyphNumbersAndTheUnicodeMap) {
  auto face = TFontFace::LoadFile(kLiberationSans, 0);
  ASSERT_NE(face, nullptr);
  const char32_t keep[] = {U'H', U'e', U'l', U'o', U'\u0416', U'\u20AC'};
  std::string error;
  // keep lists the characters the subset must still map.
  auto subset = SubsetFontFace(*face, keep, {}, &error);
  ASSERT_TRUE(subset.has_value()) << error;
  // The subset must be under a quarter of the full file's size.
  EXPECT_LT(subset->size(), face->FileData().size() / 4);
  // The subset goes back through Load, so it has to pass the same checks as any font file.
  auto back = TFontFace::Load(std::make_shared<std::vector<uint8_t>>(*subset), 0, &error);
  ASSERT_NE(back, nullptr) << error;
  for (char32_t c : keep) {
    // Glyphs are not renumbered, so each kept character has the same glyph number and design
    // advance as in the full face.
    EXPECT_EQ(back->GlyphIndex(c), face->GlyphIndex(c)) << static_cast<uint32_t>(c);
    EXPECT_EQ(back->DesignAdvance(back->GlyphIndex(c)), face->DesignAdvance(face->GlyphIndex(c)));
  }
  EXPECT_EQ(back->GlyphIndex(U'\u0416'), 967u);
  EXPECT_EQ(back->GlyphIndex(U'Z'), 0u);  // not kept
  EXPECT_FALSE(back->Table(FontTag('g', 'l', 'y', 'f')).empty());
  // The (3,1) character map is there.
  auto cmap = back->Table(FontTag('c', 'm', 'a', 'p'));
  // The cmap header has the record count at bytes 2 and 3, then 8-byte records holding platform
  // ID, encoding ID and offset.
  ASSERT_GE(cmap.size(), 4u);
  bool has31 = false;
  // Only the low bytes of the platform and encoding IDs, at +1 and +3 of each record, are
  // compared.
  for (size_t i = 0; i < static_cast<size_t>(cmap[2] << 8 | cmap[3]); ++i)
    has31 |= cmap[4 + 8 * i + 1] == 3 && cmap[4 + 8 * i + 3] == 1;
  EXPECT_TRUE(has31);
}

TEST(FontFace, SymbolFacesMapBytesThroughF000) {
  std::string error;
  auto face = TFontFace::LoadFile(QK_SOURCE_DIR "/tests/platform/FontSymbolFixture.ttf", 0, &error);
  ASSERT_NE(face, nullptr) << error;
  EXPECT_TRUE(face->IsSymbol());
  EXPECT_EQ(face->GlyphIndex(0xF041), 1u);
  // In a symbol face a character below 0x100 is also looked up as 0xF000 plus its value, so 'A'
  // (0x41) finds U+F041's glyph 1.
  EXPECT_EQ(face->GlyphIndex(U'A'), 1u);  // 0xF000 + byte
  EXPECT_EQ(face->GlyphIndex(U'B'), 2u);
  EXPECT_EQ(face->GlyphIndex(U'C'), 0u);
  // U+0141 is above a byte, so it is not moved into the F000 range and finds glyph 0.
  EXPECT_EQ(face->GlyphIndex(0x0141), 0u);  // only bytes are mapped so
  TLogFont lf;
  lf.lfHeight = -16;
  // The negative height asks for a 16-pixel em; SizeForLogFont turns the logical font into the
  // size the metrics are computed at.
  TTextMetric tm = ComputeTextMetrics(*face, SizeForLogFont(*face, lf), lf);
  EXPECT_EQ(tm.tmCharSet, SYMBOL_CHARSET);
  EXPECT_EQ(tm.tmFirstChar, 0xF041);
}
