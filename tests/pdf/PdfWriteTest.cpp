// Golden bytes of the writer's number, string, name and date formats.
#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "PdfTestUtil.h"
#include "pdf/PdfObjects.h"

using pdftest::Out;

// The width form writes a zero-padded field and a space: 5 in width 10 gives "0000000005 ", a
// negative value gives all zeros ("00000 " for -3 in width 5), and 65535 already fills width 5, so
// it is written unchanged.
TEST(PdfWrite, IntegerFormats) {
  EXPECT_EQ(Out([](TPdfWrite& w) { w.Add(-7); }), "-7");
  EXPECT_EQ(Out([](TPdfWrite& w) { w.Add(0); }), "0");
  EXPECT_EQ(Out([](TPdfWrite& w) { w.Add(INT32_MIN); }), "-2147483648");
  EXPECT_EQ(Out([](TPdfWrite& w) { w.AddWithSpace(1234567); }), "1234567 ");
  EXPECT_EQ(Out([](TPdfWrite& w) { w.Add(int64_t{5}, 10); }), "0000000005 ");
  EXPECT_EQ(Out([](TPdfWrite& w) { w.Add(int64_t{-3}, 5); }), "00000 ");
  EXPECT_EQ(Out([](TPdfWrite& w) { w.Add(int64_t{65535}, 5); }), "65535 ");
}

TEST(PdfWrite, RealFormats) {
  struct TCase {
    double v;
    const char* add;
    const char* withSpace;
  };
  // Add rounds to two decimals and trims trailing zeros. AddWithSpace also appends a space, but
  // below 0.01 in magnitude these cases differ: AddWithSpace gives a bare "0 " for 0.005 and
  // -0.004, while Add gives "0.01" and "-0".
  const TCase cases[] = {
      {2.0, "2", "2 "},       {1.5, "1.5", "1.5 "},        {1.25, "1.25", "1.25 "}, {-1.5, "-1.5", "-1.5 "},
      {0.004, "0", "0 "},     {-0.004, "-0", "0 "},        {0.005, "0.01", "0 "},   {0.01, "0.01", "0.01 "},
      {595.0, "595", "595 "}, {0.333333, "0.33", "0.33 "}, {12.999, "13", "13 "},   {-0.75, "-0.75", "-0.75 "},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(Out([&](TPdfWrite& w) { w.Add(c.v); }), c.add) << c.v;
    EXPECT_EQ(Out([&](TPdfWrite& w) { w.AddWithSpace(c.v); }), c.withSpace) << c.v;
  }
  // An explicit precision keeps every decimal and does no trimming: 100 with 6 gives "100.000000
  // ".
  EXPECT_EQ(Out([](TPdfWrite& w) { w.AddWithSpace(100.0, 6); }), "100.000000 ");
  EXPECT_EQ(Out([](TPdfWrite& w) { w.AddWithSpace(0.0, 6); }), "0.000000 ");
}

// Whole quarters take a shorter road than other values: both give what the general
// form (two decimals, correctly rounded, trailing zeros trimmed) gives.
TEST(PdfWrite, RealsWriteAsTheGeneralFormWhateverTheRoad) {
  // The reference: to_chars with fixed precision 2, then trimming. A final "00" drops three
  // characters with the point ("2.00" becomes "2"), and a single final '0' drops one ("2.50"
  // becomes "2.5").
  auto general = [](double v) {
    char tmp[400];
    auto res = std::to_chars(tmp, tmp + sizeof tmp, v, std::chars_format::fixed, 2);
    size_t n = static_cast<size_t>(res.ptr - tmp);
    if (tmp[n - 1] == '0') n -= (tmp[n - 2] == '0') ? 3 : 1;
    return std::string(tmp, n);
  };
  // These include values near 2^52 and above, where adjacent doubles are 1 or more apart. They
  // also include decimals like 2.675 and 1.005 that binary cannot hold exactly, so rounding must
  // follow the stored value rather than the printed digits.
  std::vector<double> values = {0.0,     -0.0,  0.25,   -0.25,  0.125,  -0.125, 0.375,        1e15,
                                -1e15,   1e300, -1e300, 0x1p50, 0x1p51, 0x1p52, 0x1p53 + 2.0, 4503599627370495.75,
                                1.0 / 3, 2.675, -2.675, 1.005,  0.745,  1e-300};
  // k runs from -3000 to 3000, giving quarters up to ±750, multiples of 0.75 up to ±2250 and
  // hundredths up to ±30.
  for (int k = -3000; k <= 3000; ++k) {
    values.push_back(k / 4.0);
    values.push_back(k * 0.75);
    values.push_back(k * 0.01);
  }
  for (double v : values) {
    EXPECT_EQ(Out([&](TPdfWrite& w) { w.Add(v); }), general(v)) << v;
    // AddWithSpace writes a bare 0 below 0.01 (see RealFormats), so only larger magnitudes are
    // compared against the reference.
    if (std::fabs(v) >= 0.01) {
      EXPECT_EQ(Out([&](TPdfWrite& w) { w.AddWithSpace(v); }), general(v) + " ") << v;
    }
  }
}

// NaN and both infinities come out as zero in all three forms: the bare form, the spaced form, and
// the six-decimal form.
TEST(PdfWrite, NoNanOrInfinityReachesTheOutput) {
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity()};
  for (double v : bad) {
    EXPECT_EQ(Out([&](TPdfWrite& w) { w.Add(v); }), "0");
    EXPECT_EQ(Out([&](TPdfWrite& w) { w.AddWithSpace(v); }), "0 ");
    EXPECT_EQ(Out([&](TPdfWrite& w) { w.AddWithSpace(v, 6); }), "0.000000 ");
  }
}

TEST(PdfWrite, LocaleNeverChangesANumber) {
  const char* old = std::setlocale(LC_ALL, nullptr);
  // setlocale can return null, so the saved name falls back to "C"; it is copied because the
  // returned pointer may change on the next call.
  std::string saved = old ? old : "C";
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 locale not installed";
  // Under this locale the decimal separator is a comma, yet the writer must still emit dots and no
  // digit grouping. The chained calls rely on each Add returning the writer.
  std::string s = Out([](TPdfWrite& w) { w.AddWithSpace(1.5).AddWithSpace(2.25, 3).Add(1234567); });
  // The locale is restored before checking, so later tests never run under the German locale.
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(s, "1.5 2.250 1234567");
}

TEST(PdfWrite, StringEscapes) {
  // Explicit string_view lengths keep embedded NULs. Parentheses and the backslash get a
  // backslash, NUL becomes octal \000, the named controls get their letter escapes, and \x01 stays
  // raw.
  EXPECT_EQ(Out([](TPdfWrite& w) { w.AddEscape(std::string_view("a(b)c\\d\n", 8)); }), "a\\(b\\)c\\\\d\\n");
  EXPECT_EQ(Out([](TPdfWrite& w) { w.AddEscape(std::string_view("\0\b\t\f\r\x01", 6)); }),
            std::string("\\000\\b\\t\\f\\r\x01"));
  // Content text: NUL ends it, no-break space becomes a space, controls stay raw.
  EXPECT_EQ(Out([](TPdfWrite& w) { w.AddEscapeText(std::string_view("(x)\xA0\t\0zz", 8), nullptr); }), "\\(x\\) \t");
}

TEST(PdfWrite, NameEscapes) {
  // Name delimiters, space, '#', DEL and bytes above 0x7E become '#' plus two uppercase hex
  // digits. A NUL ends the name, and TPdfName adds the leading slash.
  EXPECT_EQ(Out([](TPdfWrite& w) { w.AddEscapeName("A/B"); }), "A#2FB");
  EXPECT_EQ(Out([](TPdfWrite& w) { w.AddEscapeName("My Font"); }), "My#20Font");
  EXPECT_EQ(Out([](TPdfWrite& w) { w.AddEscapeName("a#%()<>[]{}\x7F\xE9"); }), "a#23#25#28#29#3C#3E#5B#5D#7B#7D#7F#E9");
  EXPECT_EQ(Out([](TPdfWrite& w) { w.AddEscapeName(std::string_view("ab\0cd", 5)); }), "ab");
  EXPECT_EQ(Out([](TPdfWrite& w) { TPdfName("Type 1").WriteTo(w); }), "/Type#201");
}

TEST(PdfWrite, HexAndBinary) {
  // AddToUnicodeHex reads its input as code page 1252, so byte 0x80 becomes 20AC, with each
  // character written as four hex digits.
  EXPECT_EQ(Out([](TPdfWrite& w) { w.AddHex("\x01\xAB\xff"); }), "01ABFF");
  EXPECT_EQ(Out([](TPdfWrite& w) { w.AddHex4(0x20AC); }), "20AC");
  EXPECT_EQ(Out([](TPdfWrite& w) { w.AddToUnicodeHex("A\x80"); }), "004120AC");
  // AddIntegerBin writes the low bytes most significant first.
  EXPECT_EQ(Out([](TPdfWrite& w) { w.AddIntegerBin(0x010203, 3); }), std::string("\x01\x02\x03"));
  EXPECT_EQ(Out([](TPdfWrite& w) { w.AddColorStr(0x0000FF); }), "1 0 0 ");
  // The colour is 0x00BBGGRR, scaled to 0..1 at two decimals: red 0x20 is 32/255 = 0.125 (written
  // as 0.13), green 64/255 is 0.25, and blue 128/255 is 0.5.
  EXPECT_EQ(Out([](TPdfWrite& w) { w.AddColorStr(0x804020); }), "0.13 0.25 0.5 ");
  const uint8_t bgr[] = {1, 2, 3, 0, 4, 5, 6, 0};
  // The eight input bytes hold two pixels as blue, green, red and a padding byte; the output keeps
  // three bytes per pixel in red, green, blue order.
  EXPECT_EQ(Out([&](TPdfWrite& w) { w.AddRGB(bgr, 4, 2); }), std::string("\x03\x02\x01\x06\x05\x04"));
}

TEST(PdfWrite, DatesAreUtcWithZ) {
  // 2024-03-01 12:34:56 UTC
  const int64_t t = 1709296496;
  // The format is "D:" plus YYYYMMDDHHMMSS plus "Z", 17 characters in all.
  EXPECT_EQ(PdfDateString(t), "D:20240301123456Z");
  EXPECT_EQ(PdfDateString(t).size(), 17u);
  EXPECT_EQ(Out([&](TPdfWrite& w) { w.AddIso8601(t); }), "2024-03-01T12:34:56");
  EXPECT_EQ(ParsePdfDate("D:20240301123456Z"), t);
  // ParsePdfDate returns 0 on failure: a missing seconds digit, month 13 and non-date text all
  // yield 0.
  EXPECT_EQ(ParsePdfDate("D:2024030112345"), 0);
  EXPECT_EQ(ParsePdfDate("D:20241301123456Z"), 0);
  EXPECT_EQ(ParsePdfDate("garbage"), 0);
  EXPECT_EQ(PdfDateString(0), "D:19700101000000Z");
}

TEST(PdfWrite, Utf8TextStrings) {
  // The writer chooses a literal in code page 1252 bytes only when every character maps there and
  // reads the same in PDFDocEncoding. Otherwise it writes big-endian UTF-16 hex behind FEFF.
  auto text = [](const char* utf8) { return Out([&](TPdfWrite& w) { TPdfTextUTF8(utf8).WriteTo(w); }); };
  // ASCII and Latin-1 letters: a literal in code page 1252 bytes.
  EXPECT_EQ(text("Caf\xC3\xA9 (1)"), "(Caf\xE9 \\(1\\))");
  // The euro sign and CJK: UTF-16 with a byte-order mark.
  EXPECT_EQ(text("\xE2\x82\xAC"), "<FEFF20AC>");
  EXPECT_EQ(text("A\xE4\xB8\xAD"), "<FEFF00414E2D>");
  // Characters PDFDocEncoding reads differently from code page 1252 take the Unicode form.
  EXPECT_EQ(text("a\xC2\xA0"
                 "b"),
            "<FEFF006100A00062>");
  EXPECT_EQ(text("a\xC2\xAD"), "<FEFF006100AD>");
  // A control such as 0x1F, and 0x81 (unassigned in 1252), also force the Unicode form.
  EXPECT_EQ(text("\x1F"), "<FEFF001F>");
  EXPECT_EQ(text("\xC2\x81"), "<FEFF0081>");
  EXPECT_EQ(Out([](TPdfWrite& w) { TPdfTextString(u"\u00C9t\u00E9").WriteTo(w); }), "(\xC9t\xE9)");
}

// The 5000-byte block is larger than the writer's buffer. Position still counts every byte, 5 +
// 5000 + 5 = 5010, and the text before it is flushed first so order holds.
TEST(PdfWrite, LargeBlocksBypassTheBufferAndKeepOrder) {
  std::string big(5000, 'x');
  std::string s = Out([&](TPdfWrite& w) {
    w.Add("head ");
    w.Add(big);
    w.Add(" tail");
    EXPECT_EQ(w.Position(), 5010);
  });
  EXPECT_EQ(s, "head " + big + " tail");
}
