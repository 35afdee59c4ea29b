// The compact item text: whatever storage it picks (inline or heap, bytes as given or
// UTF-16 halved), it must read back exactly the raw bytes it was given.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "suite/model/QKItemText.h"
#include "suite/model/QKTextStorage.h"

namespace {

std::string Raw16(std::u16string_view s) { return QKUnicodeToRaw(s); }

// Raw values around every storage boundary: empty, inline (up to 8 stored bytes) and
// heap, halvable UTF-16 and not, odd lengths, zero bytes in odd places.
std::vector<std::string> Samples() {
  return {
      std::string(),
      "a",
      "abcdefgh",                                    // 8 bytes: the most kept inline
      "abcdefghi",                                   // 9 bytes: heap
      Raw16(u"A"),                                   // halved: 1 stored byte
      Raw16(u"Paragraph 1234 of a long document."),  // halved, on the heap
      Raw16(u"Stra\u00DFe \u00E9t\u00E9"),           // Latin-1: still halved
      Raw16(u"\u0416\u0438\u0432"),                  // Cyrillic: kept as given
      Raw16(u"ab\u20AC"),                            // one unit above U+00FF spoils halving
      std::string("a\0b\0c", 5),                     // odd length
      std::string("\0a\0b", 4),                      // zero bytes at even places
      std::string(20, '\0'),                         // all zero: halved to ten zero units
  };
}

TEST(ItemText, ReadsBackTheRawBytesItWasGiven) {
  for (const std::string& raw : Samples()) {
    SCOPED_TRACE(testing::PrintToString(raw));
    const TQKItemText t = raw;
    EXPECT_EQ(t.size(), raw.size());
    EXPECT_EQ(t.empty(), raw.empty());
    EXPECT_EQ(t.str(), raw);
    EXPECT_TRUE(t == raw);
    EXPECT_FALSE(t == raw + "x");
    for (size_t i = 0; i < raw.size(); ++i) ASSERT_EQ(t[i], raw[i]) << "byte " << i;
    std::string scratch;
    EXPECT_EQ(t.Raw(scratch), raw);
    // Characters come straight from the storage, as the raw decoder gives them.
    const std::u16string units = QKRawToUnicode(raw);
    EXPECT_EQ(t.Utf16(), units);
    EXPECT_EQ(t.Utf16Length(), units.size());
    for (size_t first : {size_t{0}, size_t{1}, size_t{3}, units.size(), units.size() + 5})
      for (size_t count : {size_t{0}, size_t{2}, TQKItemText::npos})
        EXPECT_EQ(t.Utf16(first, count), first >= units.size() ? u"" : units.substr(first, count))
            << "first " << first << " count " << count;
  }
}

TEST(ItemText, AppendingMixesStoragesWithoutLosingBytes) {
  const std::vector<std::string> samples = Samples();
  for (const std::string& a : samples)
    for (const std::string& b : samples) {
      SCOPED_TRACE(testing::PrintToString(a) + " + " + testing::PrintToString(b));
      TQKItemText t = a;
      t += b;
      EXPECT_EQ(t.str(), a + b);
      TQKItemText u = a;
      u += TQKItemText(b);
      EXPECT_EQ(u.str(), a + b);
      EXPECT_TRUE(t == u) << "equal values compare equal whatever their storage";
    }
}

TEST(ItemText, TextBuiltPieceByPieceAndAliasing) {
  // A paragraph joined from many lines, as a reader appends them: growth stays correct
  // across the inline/heap boundary and repeated reallocation.
  TQKItemText t;
  std::string expected;
  for (int i = 0; i < 500; ++i) {
    const std::string piece = Raw16(i % 7 == 0 ? u"\u0100x" : u"line ");
    t += piece;
    expected += piece;
  }
  EXPECT_EQ(t.str(), expected);

  TQKItemText self = Raw16(u"twice ");
  self += self;
  EXPECT_EQ(self.str(), Raw16(u"twice twice "));
  std::string scratch;
  TQKItemText plain = std::string("plain bytes 123");
  plain += plain.Raw(scratch);  // a view of its own storage
  EXPECT_EQ(plain.str(), "plain bytes 123plain bytes 123");
  plain = plain.Raw(scratch).substr(6);
  EXPECT_EQ(plain.str(), "bytes 123plain bytes 123");
}

TEST(ItemText, CopiesAndMovesAreIndependent) {
  for (const std::string& raw : Samples()) {
    SCOPED_TRACE(testing::PrintToString(raw));
    TQKItemText a = raw;
    TQKItemText b = a;
    a = "changed";
    EXPECT_EQ(b.str(), raw);
    TQKItemText c = std::move(b);
    EXPECT_EQ(c.str(), raw);
    EXPECT_TRUE(b.empty());  // NOLINT: a moved-from text is empty
    b = c;
    b = b;  // self-assignment keeps the text
    EXPECT_EQ(b.str(), raw);
    c.clear();
    EXPECT_TRUE(c.empty());
    EXPECT_EQ(b.str(), raw);
  }
}

}  // namespace
