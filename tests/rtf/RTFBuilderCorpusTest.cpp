// Loads third-party RTF files into documents: every file of the corpus loads without a
// crash, and a dozen chosen files (code pages, lists, notes, hyperlinks with bookmarks,
// pictures, fields, tables) are compared with golden dumps in tests/data/rtf; every file also
// loads with header and footer documents and style templates.
//
// When a dump differs the test prints the actual dump. To accept the new dumps after a
// review, run the tests with QK_UPDATE_GOLDEN=1 in the environment: the files are
// rewritten and the comparison passes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "suite/model/CQKData.h"
#include "suite/model/QKDocDump.h"
#include "suite/model/QKStyle.h"
#include "suite/model/QKStyleTemplates.h"
#include "suite/model/QKTable.h"
#include "suite/rtf/QKRTFBuilder.h"

namespace {

namespace fs = std::filesystem;

fs::path CorpusRoot() { return fs::path(QK_CORPUS_DIR) / "rtf"; }

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(BuilderCorpus, EveryFileLoads) {
  fs::path root = CorpusRoot();
  if (!fs::is_directory(root)) GTEST_SKIP() << "no corpus at " << root;
  int files = 0;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file() || e.path().extension() != ".rtf") continue;
    ++files;
    TQKRTFDumpResult r = LoadRTFForDump(e.path());
    // Damaged files may fail, but only with a message naming the file.
    if (!r.Ok) {
      EXPECT_NE(r.Error.find(e.path().string()), std::string::npos) << r.Error;
      EXPECT_EQ(r.Error.find("rtf_ec_Exception"), std::string::npos) << r.Error;
    }
    std::cout << "load " << fs::relative(e.path(), root).string() << ": " << (r.Ok ? "ok" : r.Error) << "\n";
  }
  EXPECT_GT(files, 0);
}

// Headers and footers of every kind go to documents of their own (on the main sheet), and
// the style sheet becomes style templates: every file loads as it does without them, and
// every style refers to a template of the sheet or to none.
TEST(BuilderCorpus, EveryFileLoadsWithHeadersAndTemplates) {
  fs::path root = CorpusRoot();
  if (!fs::is_directory(root)) GTEST_SKIP() << "no corpus at " << root;
  int withHeaders = 0;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file() || e.path().extension() != ".rtf") continue;
    std::string rtf = ReadAll(e.path());
    TQKStyle plainStyle;
    TCustomQKData plain(plainStyle);
    TQKRTFReaderProperties plainProps;
    plainProps.TextStyleMode = plainProps.ParaStyleMode = qkrsAddIfNeeded;
    TQKRTFErrorCode expected = plainProps.ReadFromBuffer(rtf, plain, false);

    TQKStyle style;
    TCustomQKData doc(style), header(style), footer(style), even(style), first(style);
    doc.UseStyleTemplates = header.UseStyleTemplates = footer.UseStyleTemplates = even.UseStyleTemplates =
        first.UseStyleTemplates = true;
    TQKRTFReaderProperties props;
    props.TextStyleMode = props.ParaStyleMode = qkrsAddIfNeeded;
    props.SetHeader(&header, rtf_hf_Header);
    props.SetFooter(&footer, rtf_hf_Footer);
    props.SetHeader(&even, rtf_hf_HeaderL);
    props.SetFooter(&first, rtf_hf_FooterF);
    EXPECT_EQ(props.ReadFromBuffer(rtf, doc, false), expected) << e.path();
    if (header.GetItemCount() + footer.GetItemCount() + even.GetItemCount() + first.GetItemCount() > 0) ++withHeaders;
    auto known = [&](int32_t id) { return id == -1 || style.StyleTemplates.FindById(id) >= 0; };
    for (int i = 0; i < style.TextStyles.Count(); ++i) {
      EXPECT_TRUE(known(style.TextStyles[i].StyleTemplateId)) << e.path() << " text style " << i;
      EXPECT_TRUE(known(style.TextStyles[i].ParaStyleTemplateId)) << e.path() << " text style " << i;
    }
    for (int i = 0; i < style.ParaStyles.Count(); ++i)
      EXPECT_TRUE(known(style.ParaStyles[i].StyleTemplateId)) << e.path() << " paragraph style " << i;
    for (const TCustomQKData* d : {&doc, &header, &footer, &even, &first})
      for (int i = 0; i < d->GetItemCount(); ++i) EXPECT_LT(d->GetItem(i).ParaNo, style.ParaStyles.Count()) << e.path();
  }
  EXPECT_GT(withHeaders, 0);
}

// The text of a document, sub-documents (notes) included, without paragraph structure.
void CollectText(const TCustomQKData& d, std::string& out) {
  for (int i = 0; i < d.GetItemCount(); ++i) {
    out += d.GetItemTextA(i);
    const TCustomQKItemInfo& item = d.GetItem(i);
    for (int k = 0; k < item.SubDataCount(); ++k)
      if (const TCustomQKData* sub = item.GetSubData(k)) CollectText(*sub, out);
  }
}

// Tables change neither the result of a load nor the text it gives: flattened back into
// paragraphs, every file holds the text it holds when tables are ignored.
TEST(BuilderCorpus, TablesKeepResultCodeAndText) {
  fs::path root = CorpusRoot();
  if (!fs::is_directory(root)) GTEST_SKIP() << "no corpus at " << root;
  int withTables = 0;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file() || e.path().extension() != ".rtf") continue;
    std::string rtf = ReadAll(e.path());
    TQKStyle plainStyle, style;
    TCustomQKData plain(plainStyle), doc(style);
    TQKRTFReaderProperties plainProps, props;
    plainProps.TextStyleMode = plainProps.ParaStyleMode = qkrsAddIfNeeded;
    props.TextStyleMode = props.ParaStyleMode = qkrsAddIfNeeded;
    plainProps.IgnoreTables = true;
    TQKRTFErrorCode expected = plainProps.ReadFromBuffer(rtf, plain, false);
    EXPECT_EQ(props.ReadFromBuffer(rtf, doc, false), expected) << e.path();
    bool hasTable = false;
    for (int i = 0; i < doc.GetItemCount() && !hasTable; ++i) hasTable = doc.GetItem(i).StyleNo == qksTable;
    if (hasTable) ++withTables;
    QKFlattenTablesToParagraphs(doc);
    for (int i = 0; i < doc.GetItemCount(); ++i) EXPECT_NE(doc.GetItem(i).StyleNo, qksTable) << e.path();
    std::string a, b;
    CollectText(plain, a);
    CollectText(doc, b);
    EXPECT_EQ(a, b) << e.path();
  }
  EXPECT_GT(withTables, 5);
}

TEST(BuilderCorpus, SectionHeadersOfEachKind) {
  fs::path file = CorpusRoot() / "rtfpipe/phprtflite/document_sections.rtf";
  if (!fs::exists(file)) GTEST_SKIP() << "no corpus file " << file;
  TQKStyle style;
  TCustomQKData doc(style), header(style), even(style);
  TQKRTFReaderProperties props;
  props.TextStyleMode = props.ParaStyleMode = qkrsAddIfNeeded;
  props.SetHeader(&header, rtf_hf_Header);
  props.SetHeader(&even, rtf_hf_HeaderL);
  ASSERT_EQ(props.ReadFromFile(file, doc, false), rtf_ec_OK);
  std::string h = DumpQKData(header), l = DumpQKData(even), m = DumpQKData(doc);
  // The first header of a kind is kept; the later sections' headers are skipped.
  EXPECT_NE(h.find("Right document header"), std::string::npos) << h;
  EXPECT_EQ(h.find("Overriden"), std::string::npos) << h;
  EXPECT_NE(h.find("pagecount"), std::string::npos) << h;
  EXPECT_NE(l.find("Left document header"), std::string::npos) << l;
  EXPECT_EQ(m.find("document header"), std::string::npos) << m;
  EXPECT_GT(doc.GetItemCount(), 0);
}

class BuilderGolden : public ::testing::TestWithParam<const char*> {};

TEST_P(BuilderGolden, MatchesDump) {
  fs::path file = CorpusRoot() / GetParam();
  if (!fs::exists(file)) GTEST_SKIP() << "no corpus file " << file;
  TQKRTFDumpResult r = LoadRTFForDump(file);
  ASSERT_TRUE(r.Ok) << r.Error;
  // A relative link resolves against the document's folder; keep the checkout's own
  // location out of the golden file so it holds on every machine.
  const std::string root = CorpusRoot().string();
  for (size_t at = r.Text.find(root); at != std::string::npos; at = r.Text.find(root, at))
    r.Text.replace(at, root.size(), "<corpus>");
  std::string name = GetParam();
  for (char& c : name)
    if (c == '/') c = '_';
  fs::path golden = fs::path(QK_SOURCE_DIR) / "tests/data/rtf" / (name + ".dump");
  const char* update = std::getenv("QK_UPDATE_GOLDEN");
  if (update && *update == '1') {
    std::ofstream(golden, std::ios::binary) << r.Text;
    return;
  }
  ASSERT_TRUE(fs::exists(golden)) << "missing " << golden << "; actual dump:\n" << r.Text;
  EXPECT_EQ(ReadAll(golden), r.Text) << "dump of " << GetParam() << " differs; actual:\n" << r.Text;
}

INSTANTIATE_TEST_SUITE_P(
    Corpus, BuilderGolden,
    ::testing::Values("tika/testRTFWindowsCodepage1250.rtf", "rtfparserkit/testKoreanEncoding.rtf",
                      "libreoffice-rtfimport/fdo85889-mac.rtf", "rtfde/surrogate_pairs.rtf", "pandoc/footnote.rtf",
                      "rtfpipe/phprtflite/footnotes.rtf", "pandoc/bookmark.rtf", "libreoffice-rtfexport/hyperlink.rtf",
                      "striprtf-py/mac_textedit_hyperlink.rtf", "rtfjs/simplepng/source.rtf",
                      "tika/testRTFListLibreOffice.rtf", "rtfpipe/ListGoogle.rtf", "rtfpipe/page_ref.rtf",
                      // tables: grids, merges, nesting, borders
                      "osxcart/p086b_table_all_alignments_with_borders.rtf", "pandoc/table_nested.rtf",
                      "pandoc/table_nested_malformed_itap.rtf", "rtfpipe/phprtflite/merged_cells.rtf",
                      "rtfdomparser/Three layer nested table.rtf", "striprtf-r/table-gdoc.rtf",
                      "tika/testRTFVarious.rtf"));

}  // namespace
