// Style templates in QKF files: the whole-template record and the names-only record
// read from hand-made files, written and read back, and damaged template data.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "suite/model/CQKData.h"
#include "suite/model/QKStyle.h"
#include "suite/qkf/QKF.h"
#include "tests/qkf/QKFFixture.h"

namespace {

namespace fs = std::filesystem;

// Pairs a sheet with a document bound to it. The constructor sets UseStyleTemplates before any
// load, because whether the reader fills templates depends on it: the same fixture gives two
// templates with true and none with false.
struct TDoc {
  explicit TDoc(bool useTemplates) { Doc.UseStyleTemplates = useTemplates; }
  TQKStyle Style;
  TCustomQKData Doc{Style};
  // Loads with kQKFWholeDocumentOptions, the options the tests below run under; a test that needs
  // an untouched document builds a new TDoc rather than loading twice into one.
  TQKFLoadResult Load(std::string_view bytes) {
    TQKFLoadSettings settings;
    settings.Options = kQKFWholeDocumentOptions;
    return LoadQKFFromBytes(Doc, bytes, settings);
  }
};

// Compares two template collections index by index, so a round trip that keeps every template but
// changes their order fails here. Ids are compared through PeekId, and the names of the text and
// list styles have their own expectations next to the IsEqual checks.
void ExpectSameTemplates(const TQKStyleTemplateCollection& a, const TQKStyleTemplateCollection& b) {
  // ASSERT leaves the helper on a count mismatch, before the loop could index b past its end.
  ASSERT_EQ(a.Count(), b.Count());
  for (int i = 0; i < a.Count(); ++i) {
    SCOPED_TRACE(i);
    const TQKStyleTemplate &x = a[i], &y = b[i];
    EXPECT_TRUE(x.Name == y.Name);
    EXPECT_EQ(x.PeekId(), y.PeekId());
    EXPECT_EQ(x.ParentId, y.ParentId);
    EXPECT_EQ(x.NextId, y.NextId);
    EXPECT_EQ(x.Kind, y.Kind);
    EXPECT_EQ(x.QuickAccess, y.QuickAccess);
    EXPECT_EQ(x.ValidTextProperties.Bits(), y.ValidTextProperties.Bits());
    EXPECT_EQ(x.ValidParaProperties.Bits(), y.ValidParaProperties.Bits());
    EXPECT_TRUE(x.TextStyle.IsEqual(y.TextStyle, {}));
    EXPECT_TRUE(x.ParaStyle.IsEqual(y.ParaStyle, {}));
    EXPECT_TRUE(x.TextStyle.StyleName == y.TextStyle.StyleName);
    EXPECT_TRUE(x.ListStyle.IsSimpleEqual(y.ListStyle, false, true));
    EXPECT_TRUE(x.ListStyle.StyleName == y.ListStyle.StyleName);
  }
}

// Reads the hand-made fixture with templates on and checks both templates field by field. It then
// reads the same file with templates off, to show that the template record is skipped rather than
// rejected.
TEST(QKFStyleTemplates, WholeTemplatesFromAHandMadeFile) {
  const std::string file = Fixture("style-templates.qkf");
  TDoc d(true);
  const TQKFLoadResult r = d.Load(file);
  ASSERT_TRUE(r.Ok) << r.Error;
  // "Shade" is not a template property: skipped with a warning.
  EXPECT_TRUE(r.Warnings & QKFWarn(qkfwUnknownStyleProperties));
  const TQKStyleTemplateCollection& t = d.Style.StyleTemplates;
  ASSERT_EQ(t.Count(), 2);
  EXPECT_TRUE(t[0].Name == u"Heading");
  EXPECT_EQ(t[0].PeekId(), 300);
  EXPECT_EQ(t[0].Kind, qkstkPara);
  EXPECT_FALSE(t[0].QuickAccess);
  EXPECT_TRUE(t[0].ValidParaProperties.Has(qkpiAlignment));
  EXPECT_TRUE(t[0].ValidParaProperties.Has(qkpiTabs));
  EXPECT_EQ(t[0].TextStyle.SizeDouble, 28);
  EXPECT_EQ(t[0].ParaStyle.Alignment, qkaCenter);
  ASSERT_EQ(t[0].ParaStyle.Tabs.Count(), 1);
  EXPECT_EQ(t[0].ParaStyle.Tabs[0].Position, 200);
  EXPECT_EQ(t[0].ParaStyle.Tabs[0].Align, qktaRight);

  EXPECT_TRUE(t[1].Name == u"Child");
  EXPECT_EQ(t[1].PeekId(), 301);
  EXPECT_EQ(t[1].ParentId, 300);
  EXPECT_EQ(t[1].NextId, -1);  // 999 names no template
  EXPECT_EQ(t[1].Kind, qkstkParaText);
  EXPECT_TRUE(t[1].TextStyle.Style.Has(fsBold));
  EXPECT_TRUE(t[1].ValidTextProperties.Has(qkfiBold));
  // Only one document item comes out of the file, so the template records add no items of their
  // own.
  EXPECT_EQ(d.Doc.GetItemCount(), 1);

  // A document that does not use templates (the converter's) reads past them.
  TDoc plain(false);
  ASSERT_TRUE(plain.Load(file).Ok);
  EXPECT_EQ(plain.Style.StyleTemplates.Count(), 0);
  EXPECT_EQ(plain.Doc.GetItemCount(), 1);
}

TEST(QKFStyleTemplates, ATemplatesListStyleFromAHandMadeFile) {
  TDoc d(true);
  const TQKFLoadResult r = d.Load(Fixture("style-template-list.qkf"));
  ASSERT_TRUE(r.Ok) << r.Error;
  // No warning here: every property in the list record is one the reader knows, unlike the "Shade"
  // case above.
  EXPECT_FALSE(r.Warnings & QKFWarn(qkfwUnknownStyleProperties));
  ASSERT_EQ(d.Style.StyleTemplates.Count(), 1);
  const TQKSTListInfo& list = d.Style.StyleTemplates[0].ListStyle;
  EXPECT_TRUE(list.StyleName == u"Steps");
  EXPECT_TRUE(list.OneLevelPreview);
  ASSERT_EQ(list.Levels.size(), 2u);
  EXPECT_EQ(list.Levels[0].ListType, qklstDecimal);
  EXPECT_EQ(list.Levels[0].StartFrom, 3);
  EXPECT_EQ(list.Levels[0].LeftIndent, 20);
  EXPECT_EQ(list.Levels[1].ListType, qklstBullet);  // an empty level keeps the defaults
  // In twips the indent is converted to the sheet's pixels.
  TDoc twips(true);
  const std::string file = Fixture("style-template-list.qkf");
  // Splices a different first record ahead of the fixture's own template record, found by
  // searching for "-9 2", so the same list is read into a sheet whose indents are in twips. If the
  // fixture lost that record, find would return npos and substr would throw.
  const TQKFLoadResult rt = twips.Load("-8 1 3 1\r\n-9 1 0 0 0 0 9\r\n1\r\n" + file.substr(file.find("-9 2")));
  ASSERT_TRUE(rt.Ok) << rt.Error;
  // Worked number: at 96 dpi one pixel is 1440 / 96 = 15 twips, so 20 twips is 1.33 pixels, which
  // comes out as 1.
  EXPECT_EQ(twips.Style.StyleTemplates[0].ListStyle.Levels[0].LeftIndent, 1);  // 20 twips at 96 dpi
}

// The names-only record does not carry templates; it maps the file's template ids to the reader's
// templates of the same name. "Heading" is given id 500 before the load, so a match shows up as
// 500 in the text style's reference.
TEST(QKFStyleTemplates, NamesOnlyRecordMapsTheStylesReferences) {
  TDoc d(true);
  TQKStyleTemplate& heading = d.Style.StyleTemplates.Add();
  heading.Name = u"Heading";
  heading.SetId(500);
  const TQKFLoadResult r = d.Load(Fixture("style-template-names.qkf"));
  ASSERT_TRUE(r.Ok) << r.Error;
  ASSERT_EQ(d.Style.TextStyles.Count(), 2);
  EXPECT_EQ(d.Style.TextStyles.ItemAt(0).StyleTemplateId, 500);  // the file's 7 is "Heading"
  EXPECT_EQ(d.Style.TextStyles.ItemAt(1).StyleTemplateId, -1);   // "Gone" is not in the document
  // The record only maps references, so it adds no template: the count stays at the one made
  // above.
  EXPECT_EQ(d.Style.StyleTemplates.Count(), 1);
}

// A document of one paragraph with two templates, the second a child of the first.
void FillTemplates(TDoc& d) {
  // Loads a one-paragraph document first, so that TextStyles.ItemAt(0) exists for the reference
  // set at the end of the helper.
  const TQKFLoadResult r = d.Load("-8 1 3 1\r\n0 1 0 0 0 0\r\nbody\r\n");
  ASSERT_TRUE(r.Ok) << r.Error;
  TQKStyleTemplateCollection& t = d.Style.StyleTemplates;
  // Template a exercises most of what the writer has to carry: a name with a non-ASCII letter,
  // font, size, colour, spacing, border, a tab with a leader, and a list style of two levels.
  TQKStyleTemplate& a = t.Add();
  a.Name = u"Titel \u00fc";
  a.Kind = qkstkPara;
  a.TextStyle.FontName = u"Courier New";
  a.TextStyle.SizeDouble = 25;
  a.TextStyle.Color = clRed;
  a.ParaStyle.SetSpaceBefore(12);
  a.ParaStyle.Border.Style = qkbDouble;
  a.ParaStyle.Tabs.Add(100, qktaCenter, u".");
  // Only space-before and tabs are marked valid. ExpectSameTemplates still compares the whole
  // ParaStyle, so the other paragraph settings have to survive the round trip as well.
  a.ValidParaProperties = TQKParaInfoProperties{}.Include(qkpiSpaceBefore).Include(qkpiTabs);
  a.ListStyle.StyleName = u"Steps";
  a.ListStyle.OneLevelPreview = true;
  TQKListLevel& step = a.ListStyle.Levels.emplace_back();
  step.ListType = qklstUpperRoman;
  step.StartFrom = 4;
  step.LeftIndent = 30;
  step.FormatString = u"%0:s.";
  a.ListStyle.Levels.emplace_back().ListType = qklstUnicodeBullet;
  TQKStyleTemplate& b = t.Add();
  b.Name = u"Body";
  // b refers to a both as parent and as next, so both references have to be written and read back
  // with the same ids for the comparison to hold.
  b.ParentId = a.Id();
  b.NextId = a.Id();
  b.QuickAccess = false;
  b.TextStyle.Style = TFontStyles{}.Include(fsItalic);
  b.ValidTextProperties = TQKFontInfoProperties{}.Include(qkfiItalic);
  // The document's first text style refers to b, so the round trip also checks that a style's
  // template reference follows the template ids.
  d.Style.TextStyles.ItemAt(0).StyleTemplateId = b.Id();
}

// Saves in text and in binary form and reads each back into a fresh TDoc. Zero warnings means the
// writer produced nothing that the reader does not know.
TEST(QKFStyleTemplates, SurviveARoundTripInBothForms) {
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    TDoc source(true);
    FillTemplates(source);
    TQKFSaveSettings save;
    save.Binary = binary;
    const std::string file = SaveQKFToString(source.Doc, save);
    TDoc back(true);
    const TQKFLoadResult r = back.Load(file);
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(r.Warnings, 0u);
    ExpectSameTemplates(source.Style.StyleTemplates, back.Style.StyleTemplates);
    // The reader keeps the saved ids, so the text style's reference equals the id of the source's
    // second template, "Body".
    EXPECT_EQ(back.Style.TextStyles.ItemAt(0).StyleTemplateId, source.Style.StyleTemplates[1].PeekId());
  }
  // Without templates in use nothing is written.
  TDoc off(true);
  FillTemplates(off);
  // Templates are turned off only after they are filled, so the check shows that the writer
  // follows the flag and not whether the collection is empty.
  off.Doc.UseStyleTemplates = false;
  // " 0 0 0 0 10\r\n" ends the header of a whole-template record (compare the "-9 2 0 0 0 0 10"
  // line in TemplateFile), so its absence means no such record was written.
  EXPECT_EQ(SaveQKFToString(off.Doc).find(" 0 0 0 0 10\r\n"), std::string::npos);
}

TEST(QKFStyleTemplates, NamesOnlyRoundTripFollowsTheReadersTemplates) {
  TDoc source(true);
  FillTemplates(source);
  TQKFSaveSettings save;
  save.Options |= QKFOpt(qkfoSaveStyleTemplatesOnlyNames);
  const std::string file = SaveQKFToString(source.Doc, save);
  // The names-only record is written as "-9 4 0 0 0 0 11" followed by each name in UTF-8, so the ü
  // of "Titel ü" appears as the bytes C3 BC.
  EXPECT_NE(file.find("\r\n-9 4 0 0 0 0 11\r\nTitel \xC3\xBC\r\n"), std::string::npos);
  // The reader has a "Body" template of its own id.
  TDoc back(true);
  back.Style.StyleTemplates.Add().Name = u"Body";
  back.Style.StyleTemplates[0].SetId(77);
  const TQKFLoadResult r = back.Load(file);
  ASSERT_TRUE(r.Ok) << r.Error;
  // The reader keeps its single template: "Titel ü" has no match there and is not added.
  EXPECT_EQ(back.Style.StyleTemplates.Count(), 1);
  // In the source the text style pointed to "Body", so after the load it points to the reader's
  // own "Body", id 77, and not to the source's id.
  EXPECT_EQ(back.Style.TextStyles.ItemAt(0).StyleTemplateId, 77);
}

// The bytes of a template collection as hexadecimal text.
std::string TemplateFile(const std::string& hex) {
  return "-8 1 3 1\r\n-9 2 0 0 0 0 10\r\nQKStyle\r\n" + hex + "\r\n0 1 0 0 0 0\r\nx\r\n";
}

TEST(QKFStyleTemplates, DamagedTemplateData) {
  const std::string idTwo = "0249640202";  // Id = 2
  const std::string parentTwo =
      "08506172656E744964"
      "0202";  // ParentId = 2
  const std::string parentThree =
      "08506172656E744964"
      "0203";
  const std::string idThree = "0249640203";
  const struct {
    std::string File;
    const char* Reason;
  } cases[] = {
      {TemplateFile("01" + idTwo +
                    "00"
                    "00"),
       "line 4: the style templates are damaged"},  // not a collection
      {TemplateFile("0E01" + idTwo + "0001" + idTwo + "0000"), "two style templates have the id 2"},
      {TemplateFile("0E01" + idTwo + "06"), "line 4: the style templates are damaged"},  // ends in a name
      {TemplateFile("0E01" + idTwo + "044E616D6512FFFFFF7F0000"), "line 4: the style templates are damaged"},
      {"-8 1 3 1\r\n-9 2 0 0 0 0 11\r\nA\r\nseven\r\n", "line 4: the style-template id \"seven\" is not a number"},
  };
  // Each case loads into a fresh TDoc, so no template from an earlier case is present. Every
  // failure must carry the loader's common prefix and also the case's own reason.
  for (const auto& c : cases) {
    TDoc d(true);
    const TQKFLoadResult r = d.Load(c.File);
    EXPECT_FALSE(r.Ok) << c.Reason;
    EXPECT_EQ(r.Error.rfind("Error while loading file: ", 0), 0u) << r.Error;
    EXPECT_NE(r.Error.find(c.Reason), std::string::npos) << "expected: " << c.Reason << "\ngot: " << r.Error;
  }
  // Two templates that are each other's parent load, with the ring cut.
  TDoc ring(true);
  // Template 2 names template 3 as its parent and template 3 names 2, which makes a ring; the load
  // still succeeds.
  ASSERT_TRUE(ring.Load(TemplateFile("0E01" + idTwo + parentThree + "0001" + idThree + parentTwo + "0000")).Ok);
  ASSERT_EQ(ring.Style.StyleTemplates.Count(), 2);
  // Counts the templates that kept a parent. Exactly one means a single link of the ring was cut;
  // the test does not say which one.
  const int parents = (ring.Style.StyleTemplates[0].ParentId != -1) + (ring.Style.StyleTemplates[1].ParentId != -1);
  EXPECT_EQ(parents, 1);
}

}  // namespace
