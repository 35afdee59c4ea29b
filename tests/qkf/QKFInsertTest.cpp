// Loading a QKF file into a document that keeps its items and styles: where the items
// go, how the file's styles, list references and style templates are merged into the
// sheet or mapped onto it, and that a damaged file changes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/CodePages.h"
#include "suite/model/CQKData.h"
#include "suite/model/QKDocDump.h"
#include "suite/model/QKMarker.h"
#include "suite/model/QKStyle.h"
#include "suite/qkf/QKF.h"
#include "suite/rtf/QKRTFBuilder.h"
#include "tests/qkf/QKFFixture.h"

namespace {

namespace fs = std::filesystem;

// Two paragraphs: "alpha" (paragraph style 0) and "omega" (1, "Centered").
struct TTarget {
  TQKStyle Style;
  TCustomQKData Doc{Style};
  TTarget() {
    Doc.AddNL(u"alpha", 0, 0);
    Doc.AddNL(u"omega", 0, 1);
  }
};

// One line per item: how it begins (P paragraph, B line break, + continuing), its
// text, its text style's name and its paragraph style's name.
std::string Outline(const TCustomQKData& doc) {
  const TQKStyle& sheet = doc.GetQKStyle();
  std::string out;
  for (int i = 0; i < doc.GetItemCount(); ++i) {
    const TCustomQKItemInfo& item = doc.GetItem(i);
    out += item.IsParaStart() ? "P " : item.ItemOptions.Has(qkioBR) ? "B " : "+ ";
    if (item.IsText()) {
      out += "\"" + plat::Utf16ToUtf8(doc.GetItemTextW(i)) + "\" ";
      out += plat::Utf16ToUtf8(sheet.TextStyles.GetItem(doc.GetActualStyle(item)).StyleName);
    } else {
      out += "kind " + std::to_string(item.StyleNo);
    }
    out += " / " + plat::Utf16ToUtf8(sheet.ParaStyles.GetItem(item.ParaNo).StyleName) + "\n";
  }
  return out;
}

TQKFLoadSettings Mode(TQKFReaderStyleMode mode, uint32_t options = kQKFWholeDocumentOptions) {
  TQKFLoadSettings s;
  s.Options = options;
  s.TextStylesReadMode = s.ParaStylesReadMode = mode;
  return s;
}

struct TInsertCase {
  int Index;
  const char* Outline;
};

TEST(QKFInsert, ItemsGoToTheIndexAndTheFileStylesAreMerged) {
  // The first record continues a paragraph: it joins the paragraph before the index
  // (none at the start) and takes its paragraph style.
  const TInsertCase cases[] = {
      {0,
       "P \"joined \" Normal text / Paragraph Style\nP \"code one\" Code / Quote\nP \"code two\" Code / Quote\n"
       "P \"alpha\" Normal text / Paragraph Style\nP \"omega\" Normal text / Centered\n"},
      {1,
       "P \"alpha\" Normal text / Paragraph Style\n+ \"joined \" Normal text / Paragraph Style\n"
       "P \"code one\" Code / Quote\nP \"code two\" Code / Quote\nP \"omega\" Normal text / Centered\n"},
      {2,
       "P \"alpha\" Normal text / Paragraph Style\nP \"omega\" Normal text / Centered\n"
       "+ \"joined \" Normal text / Centered\nP \"code one\" Code / Quote\nP \"code two\" Code / Quote\n"},
  };
  for (const TInsertCase& c : cases) {
    TTarget t;
    const TQKFLoadResult r = InsertQKFFromStream(t.Doc, c.Index, Fixture("insert.qkf"));
    ASSERT_TRUE(r.Ok) << c.Index << ": " << r.Error;
    EXPECT_EQ(Outline(t.Doc), c.Outline) << "at " << c.Index;
    // The file's default styles equal the sheet's first ones: only "Code" and "Quote" are new.
    EXPECT_EQ(t.Style.TextStyles.Count(), 7);
    EXPECT_EQ(t.Style.ParaStyles.Count(), 3);
    EXPECT_EQ(t.Style.TextStyles.ItemAt(6).FontName, u"Courier New");
    EXPECT_EQ(t.Style.ParaStyles.ItemAt(2).Alignment, qkaRight);
  }
  // A second insertion reuses the styles the first one added.
  TTarget t;
  ASSERT_TRUE(InsertQKFFromStream(t.Doc, 2, Fixture("insert.qkf")).Ok);
  const TQKFLoadResult again = InsertQKFFromStream(t.Doc, 0, Fixture("insert.qkf"));
  ASSERT_TRUE(again.Ok) << again.Error;
  EXPECT_EQ(t.Style.TextStyles.Count(), 7);
  EXPECT_EQ(t.Style.ParaStyles.Count(), 3);
  EXPECT_EQ(t.Doc.GetItem(1).StyleNo, 6);
  EXPECT_EQ(t.Doc.GetItem(1).ParaNo, 2);
}

TEST(QKFInsert, MapModeAddsNoStyles) {
  TTarget t;
  const TQKFLoadResult r = InsertQKFFromStream(t.Doc, 2, Fixture("insert.qkf"), Mode(qkf_sInsertMap));
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(t.Style.TextStyles.Count(), 6);
  EXPECT_EQ(t.Style.ParaStyles.Count(), 2);
  // Bold red Courier maps to the most similar of the sheet's bold, non-hypertext styles.
  EXPECT_EQ(Outline(t.Doc),
            "P \"alpha\" Normal text / Paragraph Style\nP \"omega\" Normal text / Centered\n"
            "+ \"joined \" Normal text / Centered\nP \"code one\" Subheading / Paragraph Style\n"
            "P \"code two\" Subheading / Paragraph Style\n");
}

TEST(QKFInsert, IgnoreModeReadsReferencesAsTheSheetsOwn) {
  TTarget t;
  const TQKFLoadResult r = InsertQKFFromStream(t.Doc, 2, Fixture("insert.qkf"), Mode(qkf_sIgnore));
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(t.Style.TextStyles.Count(), 6);
  EXPECT_EQ(t.Doc.GetItem(3).StyleNo, 1);
  EXPECT_EQ(t.Doc.GetItem(3).ParaNo, 1);
}

TEST(QKFInsert, AppendStartsOrContinuesTheLastParagraph) {
  {
    TTarget t;
    const TQKFLoadResult r = AppendQKFFromStream(t.Doc, 0, Fixture("insert.qkf"));
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(Outline(t.Doc),
              "P \"alpha\" Normal text / Paragraph Style\nP \"omega\" Normal text / Centered\n"
              "P \"joined \" Normal text / Paragraph Style\nP \"code one\" Code / Quote\n"
              "P \"code two\" Code / Quote\n");
  }
  {
    TTarget t;
    const std::string file = "-8 1 3 1\r\n0 1 0 0 0 0\r\ntail\r\n0 1 -1 0 0 0\r\n more\r\n";
    const TQKFLoadResult r = AppendQKFFromStream(t.Doc, -1, file);
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(Outline(t.Doc),
              "P \"alpha\" Normal text / Paragraph Style\nP \"omega\" Normal text / Centered\n"
              "+ \"tail\" Normal text / Centered\n+ \" more\" Normal text / Centered\n");
  }
  {
    // A horizontal line never continues a paragraph: it keeps its own paragraph style.
    TTarget t;
    const TQKFLoadResult r = AppendQKFFromStream(t.Doc, -1, "-8 1 3 1\r\n-1 0 -1 0 0 0\r\n");
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(Outline(t.Doc),
              "P \"alpha\" Normal text / Paragraph Style\nP \"omega\" Normal text / Centered\n"
              "P kind -1 / Paragraph Style\n");
  }
  TTarget t;
  EXPECT_FALSE(AppendQKFFromStream(t.Doc, 2, Fixture("insert.qkf")).Ok);  // no paragraph style 2
  EXPECT_EQ(t.Doc.GetItemCount(), 2);
}

TEST(QKFInsert, ListReferencesFollowTheMergedListStyles) {
  TTarget t;
  TQKListInfo& own = t.Style.ListStyles.Add();
  own.StyleName = u"Own";
  own.Levels.emplace_back().ListType = qklstDecimal;
  const TQKFLoadResult r = InsertQKFFromStream(t.Doc, 1, Fixture("marker.qkf"));
  ASSERT_TRUE(r.Ok) << r.Error;
  ASSERT_EQ(t.Style.ListStyles.Count(), 2);
  EXPECT_EQ(t.Style.ListStyles.ItemAt(1).StyleName, u"L");
  int markers = 0;
  for (int i = 0; i < t.Doc.GetItemCount(); ++i)
    if (auto* m = dynamic_cast<const TQKMarkerItemInfo*>(&t.Doc.GetItem(i))) {
      EXPECT_EQ(m->ListNo, 1) << "marker " << markers;  // by number and by the quoted name
      ++markers;
    }
  EXPECT_EQ(markers, 2);
}

TEST(QKFInsert, TemplateIdsFollowTheDocumentsTemplatesOfTheSameNames) {
  TTarget t;
  t.Doc.UseStyleTemplates = true;
  TQKStyleTemplate& heading = t.Style.StyleTemplates.Add();
  heading.Name = u"Heading";
  heading.SetId(500);
  const TQKFLoadResult r = InsertQKFFromStream(t.Doc, 2, Fixture("style-template-names.qkf"));
  ASSERT_TRUE(r.Ok) << r.Error;
  // The file's style 0 (template 7, "Heading") has no equal in the sheet and is added
  // with the document's id; the body text refers to it.
  ASSERT_EQ(t.Style.TextStyles.Count(), 7);
  EXPECT_EQ(t.Style.TextStyles.ItemAt(6).StyleTemplateId, 500);
  EXPECT_EQ(t.Doc.GetItem(2).StyleNo, 6);
  EXPECT_EQ(t.Style.StyleTemplates.Count(), 1);
}

TEST(QKFInsert, WholeTemplatesJoinTheDocumentsByName) {
  // "Heading" (300) and its child "Child" (301), and a text style of template 301.
  std::string file = Fixture("style-templates.qkf");
  file = file.substr(0, file.find("0 1 0 0 0 0")) +
         "-9 2 0 0 0 0 1\r\nQKStyle\r\n0E010F5374796C6554656D706C6174654964032D010000\r\n0 1 0 0 0 0\r\nbody\r\n";
  for (TQKStyleTemplateInsertMode mode : {qkstimUseTargetStyleTemplates, qkstimIgnoreSourceStyleTemplates}) {
    SCOPED_TRACE(mode);
    TTarget t;
    t.Doc.UseStyleTemplates = true;
    t.Doc.StyleTemplateInsertMode = mode;
    TQKStyleTemplate& heading = t.Style.StyleTemplates.Add();
    heading.Name = u"Heading";
    heading.SetId(500);
    const TQKFLoadResult r = InsertQKFFromStream(t.Doc, 2, file);
    ASSERT_TRUE(r.Ok) << r.Error;
    const TQKStyleTemplateCollection& own = t.Style.StyleTemplates;
    if (mode == qkstimIgnoreSourceStyleTemplates) {
      // The text loses its template and equals the sheet's first style.
      EXPECT_EQ(own.Count(), 1);
      EXPECT_EQ(t.Style.TextStyles.Count(), 6);
      EXPECT_EQ(t.Doc.GetItem(2).StyleNo, 0);
      continue;
    }
    ASSERT_EQ(own.Count(), 2);
    EXPECT_TRUE(own[1].Name == u"Child");
    EXPECT_NE(own[1].PeekId(), 301);
    EXPECT_EQ(own[1].ParentId, 500);  // "Heading" is the document's own
    EXPECT_TRUE(own[1].TextStyle.Style.Has(fsBold));
    ASSERT_EQ(t.Style.TextStyles.Count(), 7);
    EXPECT_EQ(t.Style.TextStyles.ItemAt(6).StyleTemplateId, own[1].PeekId());
    EXPECT_EQ(t.Doc.GetItem(2).StyleNo, 6);
  }
}

// A damaged file, or one whose references the mapping does not cover, leaves the
// document and its style sheet as they were.
TEST(QKFInsert, AFailedInsertChangesNothing) {
  const std::string styles = Fixture("insert.qkf").substr(0, Fixture("insert.qkf").find("0 1 -1"));
  struct TCase {
    std::string File;
    uint32_t Options;
    const char* Reason;
  } cases[] = {
      {styles + "1 3 0 0 0 0\r\nonly one\r\n", kQKFWholeDocumentOptions, "line 10: the data ends inside a record"},
      {styles + "5 1 0 0 0 0\r\nx\r\n", kQKFDefaultOptions, "line 8: the text style 5 is not among the file's 2"},
      {styles + "0 1 4 0 0 0\r\nx\r\n", kQKFWholeDocumentOptions,
       "line 8: the paragraph style 4 is not among the file's 2"},
      // The text styles were merged before the damaged paragraph styles: they go again.
      {styles.substr(0, styles.find("-9 2 0 0 0 0 2")) + "-9 2 0 0 0 0 2\r\nQKStyle\r\n0E01\r\n",
       kQKFWholeDocumentOptions, "line 7: the paragraph styles are damaged"},
  };
  for (const TCase& c : cases) {
    TTarget t;
    const std::string before = Outline(t.Doc);
    const TQKFLoadResult r = InsertQKFFromStream(t.Doc, 1, c.File, Mode(qkf_sInsertMerge, c.Options));
    EXPECT_FALSE(r.Ok) << c.Reason;
    EXPECT_NE(r.Error.find(std::string("Error while loading file: ") + c.Reason), std::string::npos) << r.Error;
    EXPECT_EQ(Outline(t.Doc), before) << c.Reason;
    EXPECT_EQ(t.Style.TextStyles.Count(), 6) << c.Reason;
    EXPECT_EQ(t.Style.ParaStyles.Count(), 2) << c.Reason;
  }
  // With qkfoConvUnknownStylesToZero a text style beyond the file's becomes style 0.
  TTarget t;
  const TQKFLoadResult r = InsertQKFFromStream(t.Doc, 1, styles + "5 1 0 0 0 0\r\nx\r\n", Mode(qkf_sInsertMerge));
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(t.Doc.GetItem(1).StyleNo, 0);
  EXPECT_TRUE(r.Warnings & QKFWarn(qkfwConvUnknownStyles));
  // An insertion point outside the document.
  EXPECT_FALSE(InsertQKFFromStream(t.Doc, 9, styles).Ok);
}

TEST(QKFInsert, TextBeforeAProtectedInsertionPointStaysWhole) {
  TTarget t;
  t.Style.TextStyles.ItemAt(0).Protection.Include(qkprQKFInsertProtect);
  const TQKFLoadResult r = InsertQKFFromStream(t.Doc, 1, Fixture("insert.qkf"));
  EXPECT_FALSE(r.Ok);
  EXPECT_NE(r.Error.find("protected"), std::string::npos) << r.Error;
  EXPECT_EQ(t.Doc.GetItemCount(), 2);
  EXPECT_EQ(t.Style.TextStyles.Count(), 6);
}

TEST(QKFInsert, CheckpointsAroundTheInsertedItems) {
  TTarget t;
  t.Doc.AddNamedCheckpointExTag(u"waiting", false, {});
  const std::string file = "-8 1 3 1\r\n0 1 0 0 0 0\r\nx\r\n-2 1 0 0 0 0\r\nafter\r\n";
  ASSERT_TRUE(InsertQKFFromStream(t.Doc, 2, file).Ok);
  // The document's pending checkpoint goes to the first item inserted at the end, the
  // file's trailing one becomes pending.
  ASSERT_NE(t.Doc.GetItemCheckpoint(2), nullptr);
  EXPECT_EQ(t.Doc.GetItemCheckpoint(2)->Name, u"waiting");
  ASSERT_NE(t.Doc.NotAddedCP(), nullptr);
  EXPECT_EQ(t.Doc.NotAddedCP()->Name, u"after");
  // In the middle the trailing checkpoint goes to the item after the inserted ones.
  TTarget m;
  ASSERT_TRUE(InsertQKFFromStream(m.Doc, 1, file).Ok);
  ASSERT_NE(m.Doc.GetItemCheckpoint(2), nullptr);
  EXPECT_EQ(m.Doc.GetItemCheckpoint(2)->Name, u"after");
  EXPECT_NE(m.Doc.FindCheckpointByName(u"after"), nullptr);
}

// Every corpus file's body, written as QKF and inserted into an empty document over
// an empty style sheet, gives the document a load gives (tables, notes, lists and
// fields moved into place); inserting it once more adds no style.
TEST(QKFInsert, CorpusFilesInsertAsTheyLoad) {
  const fs::path root = fs::path(QK_CORPUS_DIR) / "rtf";
  if (!fs::is_directory(root)) GTEST_SKIP() << "no corpus at " << root;
  int files = 0;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file() || e.path().extension() != ".rtf") continue;
    TQKStyle rtfStyle;
    TCustomQKData rtf(rtfStyle);
    TQKRTFReaderProperties props;
    props.TextStyleMode = qkrsAddIfNeeded;
    props.ParaStyleMode = qkrsAddIfNeeded;
    if (props.ReadFromFile(e.path(), rtf, false) != rtf_ec_OK || rtf.GetItemCount() == 0) continue;
    ++files;
    TQKFSaveSettings save;
    save.Binary = files % 2 == 0;
    const std::string qkf = SaveQKFToString(rtf, save);
    TQKStyle loadedStyle;
    TCustomQKData loaded(loadedStyle);
    ASSERT_TRUE(LoadQKFFromBytes(loaded, qkf, Mode(qkf_sInsertMerge)).Ok) << e.path();
    TQKStyle style;
    style.TextStyles.Clear();
    style.ParaStyles.Clear();
    style.ListStyles.Clear();
    TCustomQKData doc(style);
    const TQKFLoadResult r = InsertQKFFromStream(doc, 0, qkf, Mode(qkf_sInsertMerge));
    ASSERT_TRUE(r.Ok) << e.path() << ": " << r.Error;
    EXPECT_EQ(DumpQKData(doc), DumpQKData(loaded)) << e.path();
    const int textStyles = style.TextStyles.Count(), paraStyles = style.ParaStyles.Count();
    const TQKFLoadResult again = InsertQKFFromStream(doc, doc.GetItemCount() / 2, qkf, Mode(qkf_sInsertMerge));
    ASSERT_TRUE(again.Ok) << e.path() << ": " << again.Error;
    EXPECT_EQ(style.TextStyles.Count(), textStyles) << e.path();
    EXPECT_EQ(style.ParaStyles.Count(), paraStyles) << e.path();
    EXPECT_EQ(doc.GetItemCount(), 2 * loaded.GetItemCount()) << e.path();
  }
  EXPECT_GT(files, 0);
}

}  // namespace
