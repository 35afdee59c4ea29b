/*
 * Checks how text, paragraph and list styles from one sheet are merged into another in the
 * smart-merge, map and append modes. Each merge call fills a mapping vector from source index to
 * target index. The tests check that vector, the target's contents and, through TCountingData, how
 * many styles were appended rather than mapped.
 */
#include <gtest/gtest.h>

#include "suite/model/CQKData.h"
#include "suite/model/QKStyle.h"
#include "suite/model/QKStyleMerge.h"

namespace {

// Counts AfterAddStyle calls, so a test can tell how many source styles the merge appended instead
// of mapping them to existing ones.
class TCountingData : public TCustomQKData {
 public:
  using TCustomQKData::TCustomQKData;
  void AfterAddStyle(TCustomQKInfo&) override { ++Added; }
  int Added = 0;
};

TEST(StyleMerge, SmartMergeReusesEqualStylesAndAppendsTheRest) {
  TQKStyle target, source;
  TCountingData doc(target);
  TFontInfo& a = source.TextStyles.AddFont(u"Courier New", 9);  // 6
  a.NextStyleNo = 7;
  TFontInfo& b = source.TextStyles.AddFont(u"Courier New", 11);  // 7
  b.NextStyleNo = 42;                                            // out of range in the source
  source.TextStyles[3].StyleName = u"renamed";                   // names do not matter
  std::vector<int> mapping;
  // The six default styles match source 0 to 5 even though style 3 was renamed, so only the two
  // added fonts are appended.
  MergeTextStyles(target.TextStyles, source.TextStyles, qks_merge_SmartMerge, &doc, mapping);
  EXPECT_EQ(mapping, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  ASSERT_EQ(target.TextStyles.Count(), 8);
  EXPECT_FALSE(target.TextStyles[6].Standard);
  // NextStyleNo is translated through the mapping: source 7 maps to target 7. The 42, past the
  // source's eight styles, becomes -1.
  EXPECT_EQ(target.TextStyles[6].NextStyleNo, 7);
  EXPECT_EQ(target.TextStyles[7].NextStyleNo, -1);
  EXPECT_EQ(doc.Added, 2);
  EXPECT_EQ(source.TextStyles[7].NextStyleNo, 42);  // the source is left alone

  // A second merge of the same source adds nothing.
  MergeTextStyles(target.TextStyles, source.TextStyles, qks_merge_SmartMerge, &doc, mapping);
  // The two appended styles now equal their source styles, so the second merge appends nothing and
  // the callback count stays at 2.
  EXPECT_EQ(target.TextStyles.Count(), 8);
  EXPECT_EQ(doc.Added, 2);
}

TEST(StyleMerge, MapAndAppend) {
  TQKStyle target, source;
  source.TextStyles.Clear();
  TFontInfo& bold = source.TextStyles.AddFont(u"Arial", 11, {fsBold}, clNone, 0xFF0000);
  bold.Unicode = true;
  TFontInfo& link = source.TextStyles.AddFont(u"Arial", 10, {fsUnderline}, clNone, 0x008000);
  link.Jump = true;
  link.Unicode = true;
  std::vector<int> mapping;
  // Map mode never appends: each source style goes to an existing target style, and the count
  // stays at 6.
  MergeTextStyles(target.TextStyles, source.TextStyles, qks_merge_Map, nullptr, mapping);
  EXPECT_EQ(mapping, (std::vector<int>{1, 4}));  // Heading; the first of the two jump styles
  EXPECT_EQ(target.TextStyles.Count(), 6);

  // Append copies both styles after the six existing ones without looking for equal styles. The
  // copies are non-standard, and Jump is kept.
  MergeTextStyles(target.TextStyles, source.TextStyles, qks_merge_Append, nullptr, mapping);
  EXPECT_EQ(mapping, (std::vector<int>{6, 7}));
  EXPECT_FALSE(target.TextStyles[7].Standard);
  EXPECT_TRUE(target.TextStyles[7].Jump);

  TQKStyle empty;
  empty.TextStyles.Clear();
  // With no target style to map to, each entry is -1.
  MergeTextStyles(empty.TextStyles, source.TextStyles, qks_merge_Map, nullptr, mapping);
  EXPECT_EQ(mapping, (std::vector<int>{-1, -1}));
}

TEST(StyleMerge, ParagraphAndListStyles) {
  TQKStyle target, source;
  TParaInfo& p = source.ParaStyles.Add();  // 2
  p.LeftIndent = 20;
  p.DefStyleNo = 1;
  p.NextParaNo = 0;
  std::vector<int> textMapping{0, 5, 2, 3, 4, 5};
  std::vector<int> mapping;
  // DefStyleNo is a text style index, so it is translated through textMapping and 1 becomes 5.
  // NextParaNo 0 goes through the paragraph mapping, where 0 stays 0.
  MergeParaStyles(target.ParaStyles, source.ParaStyles, qks_merge_SmartMerge, nullptr, &textMapping, mapping);
  EXPECT_EQ(mapping, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(target.ParaStyles[2].DefStyleNo, 5);
  EXPECT_EQ(target.ParaStyles[2].NextParaNo, 0);

  TQKListInfo& numbered = source.ListStyles.Add();
  numbered.Levels.resize(1);
  numbered.Levels[0].ListType = qklstDecimal;
  numbered.SetListID(77);
  TQKListInfo& again = source.ListStyles.Add();
  again.AssignEx(numbered, true);
  // The two equal numbered lists map to separate targets, 0 and 1, and target 0 keeps list ID 77.
  MergeListStyles(target.ListStyles, source.ListStyles, qks_merge_SmartMerge, nullptr, mapping);
  EXPECT_EQ(mapping, (std::vector<int>{0, 1}));
  EXPECT_EQ(target.ListStyles.ItemAt(0).PeekListID(), 77);
  // Merged again: each numbered list finds its own target, none is shared.
  MergeListStyles(target.ListStyles, source.ListStyles, qks_merge_SmartMerge, nullptr, mapping);
  EXPECT_EQ(mapping, (std::vector<int>{0, 1}));
  // The count is still 2, so the second merge appended nothing.
  EXPECT_EQ(target.ListStyles.Count(), 2);
}

}  // namespace
