// The QKF reader against hand-made files, one per record kind and line form
// (tests/qkf/fixtures, written from the format's description), and a table of damaged
// files with the reason each one gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "suite/model/CQKData.h"
#include "suite/model/QKDocDump.h"
#include "suite/model/QKStyle.h"
#include "suite/qkf/QKF.h"
#include "tests/qkf/QKFFixture.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Style comes before Doc so that it is built first and Doc can be initialised from it. Load hands
// the object out through unique_ptr, so it is never moved after Doc has been built on Style.
struct TLoaded {
  TQKStyle Style;
  TCustomQKData Doc{Style};
  TQKFLoadResult Result;
  std::string Dump;
};

// The dump is taken even when the load fails, so a failing test shows what was read before the
// error.
std::unique_ptr<TLoaded> Load(std::string_view bytes, uint32_t options = kQKFWholeDocumentOptions) {
  auto l = std::make_unique<TLoaded>();
  TQKFLoadSettings settings;
  settings.Options = options;
  l->Result = LoadQKFFromBytes(l->Doc, bytes, settings);
  l->Dump = DumpQKData(l->Doc);
  return l;
}

struct TFixtureCase {
  const char* File;
  const char* Dump;  // the whole dump of the loaded document
};

// Each expected dump is compared whole, so an extra or missing item fails. The empty dump for
// version-only.qkf means that file yields no items at all.
const TFixtureCase kFixtures[] = {
    {"version-only.qkf", ""},
    // Text style 0 of a new style sheet is Unicode: code-page text is converted.
    {"text-no-version.qkf", "0 text style=0 para=0 Unicode \"Hello\"\n1 text style=0 para=0 Unicode \"World\"\n"},
    {"text-continue.qkf",
     "0 text style=0 para=0 Unicode \"first \"\n1 text style=0 para=0 SameAsPrev,Unicode \"second\" tag=\"link\"\n"
     "2 text style=0 para=0 BR,Unicode \"line two\"\n"},
    {"unicode-hex.qkf", "0 text style=0 para=0 Unicode \"AB\"\n"},
    {"unicode-raw.qkf",
     "0 text style=0 para=0 Unicode \"Hi\xC3\xA9\"\n1 text style=0 para=0 Unicode \"x\"\n"
     "2 text style=0 para=0 Unicode \"after\"\n"},
    {"checkpoints.qkf", "0 text style=0 para=0 Unicode \"x\" cp=\"start\" cptag=\"t1\" cpevent\npending cp=\"end\"\n"},
    {"text-styles.qkf", "0 text style=1 para=0 Unicode \"code\"\n1 text style=1 para=0 Unicode \"by name\"\n"},
    {"text-styles-binary.qkf", "0 text style=1 para=0 Unicode \"code\"\n"},
    {"unknown-record.qkf", "0 text style=0 para=0 Unicode \"x\"\n"},
};

TEST(QKFReader, FixturesLoadAsDescribed) {
  for (const TFixtureCase& c : kFixtures) {
    auto l = Load(Fixture(c.File));
    EXPECT_TRUE(l->Result.Ok) << c.File << ": " << l->Result.Error;
    EXPECT_EQ(l->Dump, c.Dump) << c.File;
  }
}

TEST(QKFReader, ObjectRecords) {
  auto l = Load(Fixture("break-tab.qkf"));
  ASSERT_TRUE(l->Result.Ok) << l->Result.Error;
  // Only items 0, 2 and 4 are checked by kind. The dump must show the break's width of 3, and the
  // tab must continue the previous item's paragraph.
  ASSERT_EQ(l->Doc.GetItemCount(), 5) << l->Dump;
  EXPECT_EQ(l->Doc.GetItem(0).StyleNo, qksBreak);
  EXPECT_NE(l->Dump.find("width=3"), std::string::npos) << l->Dump;
  EXPECT_EQ(l->Doc.GetItem(2).StyleNo, qksTab);
  EXPECT_TRUE(l->Doc.GetItem(2).SameAsPrev());
  EXPECT_EQ(l->Doc.GetItem(4).GetHint(), u"rule");

  l = Load(Fixture("marker.qkf"));
  ASSERT_TRUE(l->Result.Ok) << l->Result.Error;
  ASSERT_EQ(l->Style.ListStyles.Count(), 1);
  EXPECT_EQ(l->Style.ListStyles.ItemAt(0).StyleName, u"L");
  // The marker at the end gets an empty text item after it.
  ASSERT_EQ(l->Doc.GetItemCount(), 4) << l->Dump;
  EXPECT_EQ(l->Doc.GetItem(0).StyleNo, qksListMarker);
  EXPECT_EQ(l->Doc.GetItem(3).StyleNo, 0);

  for (const char* f : {"picture-hex.qkf", "picture-binary.qkf"}) {
    l = Load(Fixture(f));
    ASSERT_TRUE(l->Result.Ok) << f << ": " << l->Result.Error;
    EXPECT_EQ(l->Doc.GetItem(0).StyleNo, qksPicture) << f;
    EXPECT_FALSE(l->Result.Warnings & QKFWarn(qkfwInvalidPicture)) << f;
  }
  // After the loop, l holds picture-binary.qkf, so this count belongs to that file.
  EXPECT_EQ(l->Doc.GetItemCount(), 2);

  l = Load(Fixture("picture-unknown-class.qkf"));
  EXPECT_TRUE(l->Result.Ok) << l->Result.Error;
  EXPECT_EQ(l->Doc.GetItemCount(), 1);
  EXPECT_TRUE(l->Result.Warnings & QKFWarn(qkfwUnknownPicFmt));
  // Clearing qkfoIgnoreUnknownPicFmt turns the unknown picture class from a warning into a failed
  // load, and the error names the class.
  l = Load(Fixture("picture-unknown-class.qkf"), kQKFWholeDocumentOptions & ~QKFOpt(qkfoIgnoreUnknownPicFmt));
  EXPECT_FALSE(l->Result.Ok);
  EXPECT_NE(l->Result.Error.find("TGifImage"), std::string::npos) << l->Result.Error;

  l = Load(Fixture("footnote.qkf"));
  ASSERT_TRUE(l->Result.Ok) << l->Result.Error;
  EXPECT_NE(l->Dump.find("1 footnote"), std::string::npos) << l->Dump;
  EXPECT_NE(l->Dump.find("\"in the note\""), std::string::npos) << l->Dump;

  l = Load(Fixture("label-seq.qkf"));
  ASSERT_TRUE(l->Result.Ok) << l->Result.Error;
  EXPECT_NE(l->Dump.find("0 label"), std::string::npos) << l->Dump;
  EXPECT_NE(l->Dump.find("1 sequence"), std::string::npos) << l->Dump;

  for (const char* f : {"table.qkf", "table-binary.qkf"}) {
    l = Load(Fixture(f));
    ASSERT_TRUE(l->Result.Ok) << f << ": " << l->Result.Error;
    EXPECT_EQ(l->Doc.GetItem(0).StyleNo, qksTable) << f;
    EXPECT_NE(l->Dump.find("\"cell text\""), std::string::npos) << f << "\n" << l->Dump;
  }
}

TEST(QKFReader, DocumentRecords) {
  auto l = Load(Fixture("docparams.qkf"));
  ASSERT_TRUE(l->Result.Ok) << l->Result.Error;
  // A non-null result shows that the parameters record was applied. The units and page width come
  // from the fixture.
  const TQKDocParameters* p = l->Doc.GetDocParameters(false);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Units, qkuMillimeters);
  EXPECT_EQ(static_cast<double>(p->PageWidth), 210.0);
  ASSERT_EQ(l->Doc.DocProperties.size(), 1u);
  EXPECT_EQ(l->Doc.DocProperties[0], u"an author");

  l = Load(Fixture("background.qkf"));
  ASSERT_TRUE(l->Result.Ok) << l->Result.Error;
  EXPECT_TRUE(l->Result.ColorLoaded);
  EXPECT_EQ(l->Result.Color, 255);

  // Without the option, properties and parameters are read and left alone.
  l = Load(Fixture("docparams.qkf"), 0);
  ASSERT_TRUE(l->Result.Ok) << l->Result.Error;
  EXPECT_TRUE(l->Doc.DocProperties.empty());
}

TEST(QKFReader, UnknownStyleIndex) {
  const std::string file = "-8 1 3 1\r\n9 1 0 0 0 0\r\nx\r\n";
  auto l = Load(file);
  ASSERT_TRUE(l->Result.Ok) << l->Result.Error;
  EXPECT_EQ(l->Doc.GetItem(0).StyleNo, 0);
  EXPECT_TRUE(l->Result.Warnings & QKFWarn(qkfwConvUnknownStyles));
  l = Load(file, 0);
  EXPECT_FALSE(l->Result.Ok);
  EXPECT_NE(l->Result.Error.find("line 2: the text style 9 does not exist"), std::string::npos) << l->Result.Error;
}

struct TDamagedCase {
  std::string Bytes;
  const char* Reason;
};

// A footnote whose document holds a footnote ... `depth` times (binary lines, so that
// the file grows by a few bytes per level).
std::string Nested(int depth) {
  // The innermost document is a version line and one text record: 10 + 13 + 3 = 26 bytes.
  std::string doc = "-8 1 3 1\r\n0 1 0 0 0 0\r\nx\r\n";
  for (int i = 0; i < depth; ++i) {
    std::string len(4, '\0');
    // Writes the length as four bytes, least significant first. For the first level's 26 bytes
    // this gives 1A 00 00 00.
    for (int k = 0; k < 4; ++k) len[k] = static_cast<char>((doc.size() >> (8 * k)) & 0xFF);
    // Each level wraps the document so far as the binary note document of a footnote record,
    // placed after its length. The file therefore grows by the header lines plus four bytes per
    // level.
    doc = "-8 1 3 1\r\n-203 8 0 0 2 0\r\n0\r\n0\r\n0\r\nno-protect\r\n0\r\n1\r\nn\r\n" + len + doc;
  }
  return doc;
}

TEST(QKFReader, DamagedFilesFailNamingTheLine) {
  // Each Reason only has to occur somewhere in the error, so a case may give just the end of a
  // longer message. A case may also give a message without a line number, such as the one for a
  // line count far beyond the data that follows.
  const TDamagedCase cases[] = {
      {"x 1 0 0 0 0\r\n", "line 1: the record header does not begin with a number"},
      {"-8 1\r\n", "line 1: the version record lacks its numbers"},
      {"-8 1 3 1\r\n0 3 0 0 0 0\r\nonly one\r\n", "the data ends inside a record (2 of its 3 lines are missing)"},
      {"-8 1 3 1\r\n0 2147483647 0 0 0 0\r\na\r\n", "the data ends inside a record"},
      {"-8 1 3 1\r\n0 -4 0 0 0 0\r\n", "line 2: the line count -4 is negative"},
      {"-8 1 3 1\r\n0 1 0 0 7 0\r\nx\r\n", "line 2: the data type 7 is unknown"},
      {"-8 1 3 1\r\n0 1 0 8 3 0\r\n41G0\r\n", "line 3: the UTF-16 text is not valid hexadecimal data"},
      {"-8 1 3 1\r\n0 2 0 0 0 0\r\na\0b\r\n"s, "a NUL or a zero UTF-16 unit"},
      {"-8 1 3 1\r\n-3 3 0 0 2 0\r\nn\r\nTBitmap\n", "line 4: a line before binary data does not end with CR LF"},
      {"-8 1 3 1\r\n-3 3 0 0 2 0\r\nn\r\nTBitmap\r\n\xff\xff\xff\x7f",
       "line 5: a binary block is longer than the data that follows"},
      {"-8 1 3 1\r\n0 1 0 8 0 0\n", "line 2: a line before UTF-16 text does not end with CR LF"},
      {"-8 1 3 1\r\n-9 2 0 0 0 0 1\r\nQKStyle\r\n0100\r\n", "line 4: the text styles are damaged"},
      {"-8 1 3 1\r\n-9 1 0 0 0 0 9\r\n7\r\n", "line 3: the style units \"7\" are unknown"},
      {"-8 1 3 1\r\n-7 0 -1 0 0 0 0\r\n", "line 2: the background record lacks its style or colour"},
      {"-8 1 3 1\r\n-11 0 0 0 0 0 0 0\r\n", "line 2: the list marker's list, level or start is damaged"},
      {"-8 1 3 1\r\n-60 2 0 0 0 0\r\n\r\n"
       "54504630"
       "0A"
       "54514B5461626C655357"
       "00"
       "0143"
       "0201"
       "0202"
       "01"
       "020102010000"
       "00\r\n",
       "Wrong end of cells list"},
      {"-8 1 3 1\r\n-203 8 0 0 0 0\r\n0\r\n0\r\n0\r\nno-protect\r\n0\r\n1\r\nn\r\n2D38\r\n",
       "line 10: in the note's document: line 1: the version record lacks its numbers"},
      {Nested(40), "documents are nested too deeply"},
  };
  for (const TDamagedCase& c : cases) {
    auto l = Load(c.Bytes);
    EXPECT_FALSE(l->Result.Ok) << c.Reason;
    // rfind with position 0 matches only at the start, so this checks that the error begins with
    // the common prefix.
    EXPECT_EQ(l->Result.Error.rfind("Error while loading file: ", 0), 0u) << l->Result.Error;
    EXPECT_NE(l->Result.Error.find(c.Reason), std::string::npos)
        << "expected: " << c.Reason << "\ngot: " << l->Result.Error;
  }
  // Eight levels load while forty fail, so the nesting limit lies between these two depths.
  EXPECT_TRUE(Load(Nested(8))->Result.Ok);
}

TEST(QKFReader, RecognisesQKFByItsFirstLine) {
  // Empty input counts as QKF. The round-trip tests save an empty document as an empty string.
  EXPECT_TRUE(LooksLikeQKF(""));
  EXPECT_TRUE(LooksLikeQKF("-8 1 3 1\r\n"));
  EXPECT_TRUE(LooksLikeQKF("0 2 0 0 0\r\n"));
  // RTF and PDF headers are rejected by their first line, as is a first line holding a single
  // number.
  EXPECT_FALSE(LooksLikeQKF("{\\rtf1 hello}"));
  EXPECT_FALSE(LooksLikeQKF("%PDF-1.4"));
  EXPECT_FALSE(LooksLikeQKF("12\r\n"));
}

}  // namespace
