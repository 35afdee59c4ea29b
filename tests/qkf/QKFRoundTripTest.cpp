// Every corpus RTF file written as QKF, in text and in binary form, loads back into
// the same document: the dump of the reloaded document (body, headers and footers)
// equals the dump of the RTF. The written files also seed the fuzz target's corpus
// when QK_QKF_SEED_DIR names a folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "suite/model/CQKData.h"
#include "suite/model/QKDocDump.h"
#include "suite/model/QKStyle.h"
#include "suite/qkf/QKF.h"
#include "suite/rtf/QKRTFBuilder.h"

namespace {

namespace fs = std::filesystem;

constexpr TQKRTFHeaderFooterType kKinds[] = {rtf_hf_Header,  rtf_hf_Footer,  rtf_hf_HeaderF,
                                             rtf_hf_FooterF, rtf_hf_HeaderL, rtf_hf_FooterL};
constexpr const char* kNames[] = {"header",           "footer",          "first-page header", "first-page footer",
                                  "even-page header", "even-page footer"};

struct TDocument {
  TQKStyle Style;
  TCustomQKData Body{Style};
  std::vector<std::unique_ptr<TCustomQKData>> Parts;
  TDocument() {
    for (int k = 0; k < 6; ++k) Parts.push_back(std::make_unique<TCustomQKData>(Style));
  }
  TQKFExtraDocuments Extra() {
    TQKFExtraDocuments out;
    for (int k = 0; k < 6; ++k) {
      std::string n = kNames[k];
      out.emplace_back(std::u16string(n.begin(), n.end()), Parts[k].get());
    }
    return out;
  }
  std::string Dump() const {
    std::string text = DumpQKData(Body);
    for (int k = 0; k < 6; ++k) {
      if (Parts[k]->GetItemCount() == 0) continue;
      text += std::string(kNames[k]) + ":\n";
      DumpQKData(*Parts[k], text, 4);
    }
    return text;
  }
};

bool LoadRtf(const fs::path& file, TDocument& doc) {
  TQKRTFReaderProperties props;
  props.TextStyleMode = qkrsAddIfNeeded;
  props.ParaStyleMode = qkrsAddIfNeeded;
  props.ReadDocParameters = true;
  for (int k = 0; k < 6; ++k) {
    if (k % 2)
      props.SetFooter(doc.Parts[k].get(), kKinds[k]);
    else
      props.SetHeader(doc.Parts[k].get(), kKinds[k]);
  }
  return props.ReadFromFile(file, doc.Body, false) == rtf_ec_OK;
}

TEST(QKFRoundTrip, EveryCorpusFileInBothForms) {
  const fs::path root = fs::path(QK_CORPUS_DIR) / "rtf";
  if (!fs::is_directory(root)) GTEST_SKIP() << "no corpus at " << root;
  const char* seedDir = std::getenv("QK_QKF_SEED_DIR");
  int files = 0;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file() || e.path().extension() != ".rtf") continue;
    TDocument rtf;
    if (!LoadRtf(e.path(), rtf)) continue;  // damaged files that fail to load have nothing to save
    ++files;
    const std::string expected = LoadRTFForDump(e.path()).Text;
    ASSERT_EQ(rtf.Dump(), expected) << e.path();
    for (bool binary : {false, true}) {
      TQKFSaveSettings save;
      save.Binary = binary;
      save.ExtraDocuments = rtf.Extra();
      const std::string bytes = SaveQKFToString(rtf.Body, save);
      TDocument back;
      TQKFLoadSettings load;
      load.Options = kQKFWholeDocumentOptions;
      load.ExtraDocuments = back.Extra();
      const TQKFLoadResult r = LoadQKFFromBytes(back.Body, bytes, load);
      EXPECT_TRUE(r.Ok) << e.path() << (binary ? " (binary): " : " (text): ") << r.Error;
      EXPECT_EQ(r.Warnings, 0u) << e.path() << ": " << QKFWarningNames(r.Warnings);
      EXPECT_EQ(back.Dump(), expected) << e.path() << (binary ? " (binary)" : " (text)");
      EXPECT_EQ(back.Style.TextStyles.Count(), rtf.Style.TextStyles.Count()) << e.path();
      EXPECT_EQ(back.Style.ParaStyles.Count(), rtf.Style.ParaStyles.Count()) << e.path();
      EXPECT_EQ(back.Style.ListStyles.Count(), rtf.Style.ListStyles.Count()) << e.path();
      for (int k = 0; k < std::min(back.Style.ListStyles.Count(), rtf.Style.ListStyles.Count()); ++k) {
        const TQKListInfo& a = back.Style.ListStyles.ItemAt(k);
        const TQKListInfo& b = rtf.Style.ListStyles.ItemAt(k);
        ASSERT_EQ(a.Levels.size(), b.Levels.size()) << e.path() << " list " << k;
        for (size_t v = 0; v < a.Levels.size(); ++v)
          EXPECT_EQ(a.Levels[v].FormatString, b.Levels[v].FormatString) << e.path() << " list " << k << " level " << v;
      }
      if (seedDir) {
        std::ofstream(fs::path(seedDir) / (e.path().stem().string() + (binary ? ".bin.qkf" : ".qkf")), std::ios::binary)
            << bytes;
      }
    }
  }
  EXPECT_GT(files, 0);
}

// Text that the line forms cannot hold as it is: a NUL in a text line becomes "?", and
// UTF-16 text holding U+2029 is written as hexadecimal even in the binary form.
TEST(QKFRoundTrip, TextTheLinesCannotHold) {
  TQKStyle style;
  TCustomQKData doc(style);
  doc.AddNL(std::u16string(u"a\u2029b"), 0, 0);
  doc.AddNL(u"second", 0, 0);
  doc.DocProperties.push_back(std::u16string(u"nul\0inside", 10));  // found by fuzzing
  TQKFSaveSettings save;
  save.Binary = true;
  const std::string bytes = SaveQKFToString(doc, save);
  TQKStyle style2;
  TCustomQKData back(style2);
  const TQKFLoadResult r = LoadQKFFromBytes(back, bytes, {});
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(DumpQKData(back), DumpQKData(doc));
  ASSERT_EQ(back.DocProperties.size(), 1u);
  EXPECT_EQ(back.DocProperties[0], u"nul?inside");
}

// A file saved from a style sheet in twips, loaded into one in pixels: the styles and
// the items' lengths are converted and the load says so; with qkfoCanChangeUnits the
// sheet takes the file's units instead.
TEST(QKFRoundTrip, StyleUnitsOfTheFile) {
  TQKStyle twips;
  twips.ConvertToTwips();
  twips.ParaStyles.ItemAt(0).LeftIndent = 1440;
  TCustomQKData doc(twips);
  doc.AddBreakEx(30, qkbsLine, clNone);
  doc.AddNL(u"text", 0, 0);
  const std::string bytes = SaveQKFToString(doc);
  ASSERT_EQ(bytes.find("-9 1 0 0 0 0 9\r\n1\r\n"), 10u) << bytes.substr(0, 40);

  TQKStyle pixels;
  TCustomQKData back(pixels);
  TQKFLoadResult r = LoadQKFFromBytes(back, bytes, {});
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_TRUE(r.Warnings & QKFWarn(qkfwConvUnits));
  EXPECT_EQ(pixels.Units, qkstuPixels);
  EXPECT_EQ(pixels.ParaStyles.ItemAt(0).LeftIndent, 96);
  EXPECT_NE(DumpQKData(back).find("width=2"), std::string::npos) << DumpQKData(back);

  TQKStyle adopt;
  TCustomQKData same(adopt);
  TQKFLoadSettings settings;
  settings.Options |= QKFOpt(qkfoCanChangeUnits);
  r = LoadQKFFromBytes(same, bytes, settings);
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(adopt.Units, qkstuTwips);
  EXPECT_EQ(adopt.ParaStyles.ItemAt(0).LeftIndent, 1440);
  EXPECT_EQ(DumpQKData(same), DumpQKData(doc));
}

// A list level keeps its marker texts whether or not they are the defaults (the
// stream's hexadecimal forms are written only for texts other than the default).
TEST(QKFRoundTrip, ListLevelTexts) {
  TQKStyle style;
  TQKListInfo& list = style.ListStyles.Add();
  list.Levels.emplace_back();  // the default bullet
  TQKListLevel& numbered = list.Levels.emplace_back();
  numbered.ListType = qklstDecimal;
  numbered.FormatString = u"%1:s)";
  numbered.FormatStringW.clear();
  TCustomQKData doc(style);
  doc.AddNL(u"text", 0, 0);
  TQKStyle back;
  TCustomQKData loaded(back);
  ASSERT_TRUE(LoadQKFFromBytes(loaded, SaveQKFToString(doc), {}).Ok);
  ASSERT_EQ(back.ListStyles.Count(), 1);
  ASSERT_EQ(back.ListStyles.ItemAt(0).Levels.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_TRUE(back.ListStyles.ItemAt(0).Levels[i].FormatString == list.Levels[i].FormatString) << i;
    EXPECT_TRUE(back.ListStyles.ItemAt(0).Levels[i].FormatStringW == list.Levels[i].FormatStringW) << i;
  }
}

TEST(QKFRoundTrip, EmptyDocumentIsAnEmptyFile) {
  TQKStyle style;
  TCustomQKData doc(style);
  EXPECT_EQ(SaveQKFToString(doc), "");
  const TQKFLoadResult r = LoadQKFFromBytes(doc, "", {});
  EXPECT_TRUE(r.Ok);
  EXPECT_EQ(doc.GetItemCount(), 0);
}

}  // namespace
