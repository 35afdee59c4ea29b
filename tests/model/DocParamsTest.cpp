/*
 * Checks TQKDocParameters through its public calls. A fresh object holds only defaults and writes
 * no lines. ConvertToUnits rescales every length, and ResetLayout restores the layout values but
 * leaves units, zoom and author as they were. Text written by SaveToQKF and read back line by line
 * through ReadProperyFromString restores each field. Further cases check that zoom percent and
 * zoom mode are not written together, that numbers ignore the C locale, and which bad values throw
 * plat::EConvertError and which are passed over quietly.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "platform/Errors.h"
#include "suite/model/QKDocParams.h"

namespace {

TEST(DocParams, ResetObjectIsDefaultAndWritesNothing) {
  TQKDocParameters p;
  EXPECT_TRUE(p.AreAllValuesDefault());
  EXPECT_EQ(p.GetQKFLineCount(), 0);
  std::string out;
  p.SaveToQKF(out);
  EXPECT_EQ(out, "");
}

TEST(DocParams, ConvertToMillimetresAndBack) {
  TQKDocParameters p;
  // The default margin is 1.25 in, and 1.25 × 25.4 gives exactly 31.75, so that check can use a
  // very tight tolerance.
  p.ConvertToUnits(qkuMillimeters);
  EXPECT_NEAR(static_cast<double>(p.PageWidth), 210.0, 1e-6);
  EXPECT_NEAR(static_cast<double>(p.PageHeight), 297.0, 1e-6);
  EXPECT_NEAR(static_cast<double>(p.LeftMargin), 31.75, 1e-12);
  EXPECT_FALSE(p.AreAllValuesDefault());
  auto lines = p.GetQKFLines();
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0], "Units=2");
  EXPECT_EQ(lines[1], "PageHeight=297.0000000044");  // the inch default is not exact
  EXPECT_EQ(lines[3], "LeftMargin=31.75");
  EXPECT_EQ(lines[8], "FooterY=12.7");
  // Converting back divides by 25.4: 210 / 25.4 = 8.2677165354…, and 31.75 / 25.4 = 1.25 exactly.
  p.ConvertToUnits(qkuInches);
  EXPECT_NEAR(static_cast<double>(p.PageWidth), 8.2677165354, 1e-12);
  EXPECT_NEAR(static_cast<double>(p.LeftMargin), 1.25, 1e-15);
}

TEST(DocParams, ResetLayoutKeepsUnits) {
  TQKDocParameters p;
  p.Units = qkuPoints;
  p.ZoomPercent = 150;
  p.Author = u"me";
  p.Orientation = poLandscape;
  // Units stay points, so the default 1.25 in margin comes back as 1.25 × 72 = 90. Orientation
  // returns to portrait, while zoom and author keep the values set above.
  p.ResetLayout();
  EXPECT_EQ(p.Units, qkuPoints);
  EXPECT_EQ(p.Orientation, poPortrait);
  EXPECT_NEAR(static_cast<double>(p.LeftMargin), 90.0, 1e-9);
  EXPECT_EQ(p.ZoomPercent, 150);
  EXPECT_EQ(p.Author, u"me");
}

TEST(DocParams, TextFormRoundTrip) {
  TQKDocParameters p;
  p.ConvertToUnits(qkuCentimeters);
  p.Orientation = poLandscape;
  p.ZoomMode = qkzmPageWidth;
  p.MirrorMargins = true;
  p.TitlePage = true;
  p.Author = u"Ann \u00C5berg\r\nsecond line";
  p.Title = u"\u65E5\u672C";
  std::string text;
  p.SaveToQKF(text);
  // Author holds a raw CR LF of its own. The Author equality checked below, after splitting on CR
  // LF, therefore holds only if SaveToQKF encodes that pair instead of writing it as it is.
  EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);  // line breaks only between lines

  TQKDocParameters q;
  size_t pos = 0;
  int count = 0;
  // Each CR LF-ended line goes to ReadProperyFromString with true, the UTF-8 reading, and the
  // number of lines read must equal GetQKFLineCount.
  while (pos < text.size()) {
    size_t end = text.find("\r\n", pos);
    q.ReadProperyFromString(std::string_view(text).substr(pos, end - pos), true);
    pos = end + 2;
    ++count;
  }
  EXPECT_EQ(count, p.GetQKFLineCount());
  EXPECT_EQ(q.Units, qkuCentimeters);
  EXPECT_EQ(q.Orientation, poLandscape);
  EXPECT_EQ(q.ZoomMode, qkzmPageWidth);
  EXPECT_TRUE(q.MirrorMargins);
  EXPECT_TRUE(q.TitlePage);
  EXPECT_FALSE(q.FacingPages);
  EXPECT_EQ(q.Author, p.Author);
  EXPECT_EQ(q.Title, p.Title);
  EXPECT_DOUBLE_EQ(static_cast<double>(q.PageWidth), static_cast<double>(p.PageWidth));
  // 3.175 is the default 1.25 in margin in centimetres. It was never set directly, so it survives
  // only through the conversion and the text form.
  EXPECT_NEAR(static_cast<double>(q.LeftMargin), 3.175, 1e-12);
}

TEST(DocParams, ZoomPercentOrModeButNotBoth) {
  TQKDocParameters p;
  // With only a percent set, the percent line is written alone. Once a ZoomMode is set, its line
  // replaces the percent line instead of joining it.
  p.ZoomPercent = 150;
  EXPECT_EQ(p.GetQKFLines(), std::vector<std::string>{"ZoomPercent=150"});
  p.ZoomMode = qkzmFullPage;
  EXPECT_EQ(p.GetQKFLines(), std::vector<std::string>{"ZoomMode=0"});
}

TEST(DocParams, ReadingUnderCommaDecimalLocaleChangesNothing) {
  // The current locale is saved for restoring at the end. The test is skipped when neither
  // comma-decimal locale is installed.
  std::string saved = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "fr_FR.UTF-8"))
    GTEST_SKIP() << "no comma-decimal locale installed";
  TQKDocParameters p;
  p.ConvertToUnits(qkuMillimeters);
  auto lines = p.GetQKFLines();
  EXPECT_EQ(lines[3], "LeftMargin=31.75");
  TQKDocParameters q;
  q.ReadProperyFromString("LeftMargin=31.75", true);
  EXPECT_DOUBLE_EQ(static_cast<double>(q.LeftMargin), 31.75);
  std::setlocale(LC_ALL, saved.c_str());
}

TEST(DocParams, MalformedValuesAreRefused) {
  // Each entry must throw: non-numbers, NaN, infinities, a magnitude too large to accept, a comma
  // decimal, and enum values outside their range.
  const char* bad[] = {"LeftMargin=abc", "LeftMargin=nan", "LeftMargin=inf", "PageWidth=1e300", "PageWidth=3,5",
                       "Units=9",        "Units=-1",       "Orientation=2",  "ZoomMode=7",      "ZoomPercent=x"};
  for (const char* line : bad) {
    TQKDocParameters p;
    EXPECT_THROW(p.ReadProperyFromString(line, true), plat::EConvertError) << line;
  }
  // The message quotes the rejected value exactly as it was written.
  try {
    TQKDocParameters p;
    p.ReadProperyFromString("TopMargin=1.2.3", true);
  } catch (const plat::EConvertError& e) {
    EXPECT_STREQ(e.what(), "'1.2.3' is not a valid floating point value");
  }
  TQKDocParameters p;
  // A line without '=' and an unknown key are passed over without throwing. A boolean reads "yes"
  // as true and "0" as false.
  p.ReadProperyFromString("no equals sign", true);
  p.ReadProperyFromString("Unknown=5", true);
  p.ReadProperyFromString("FacingPages=yes", true);
  EXPECT_TRUE(p.FacingPages);
  p.ReadProperyFromString("FacingPages=0", true);
  EXPECT_FALSE(p.FacingPages);
  // With false, the byte 0xE9 is widened to U+00E9.
  p.ReadProperyFromString("Title=caf\xE9", false);  // ANSI strings when the file is not UTF-8
  EXPECT_EQ(p.Title, u"caf\u00E9");
}

}  // namespace
