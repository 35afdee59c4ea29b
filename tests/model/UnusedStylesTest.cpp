/*
 * Tests deletion of unused text, paragraph and list styles: which styles survive, and how the
 * survivors' new indices are carried into items and into references between styles. References
 * that point outside the tables are reset to -1. A style counts as used when an item, a marker or
 * another kept style refers to it, including through a cycle, and standard styles are never
 * removed.
 */
#include <gtest/gtest.h>

#include "suite/model/CQKData.h"
#include "suite/model/QKNonTextItems.h"
#include "suite/model/QKStyle.h"
#include "suite/model/QKUnusedStyles.h"

namespace {

// Appends a non-standard text style of the given size; returns its index.
int AddTextStyle(TQKStyle& s, int size) {
  // Clearing Standard makes the style a candidate for removal; standard styles always stay.
  TFontInfo& f = s.TextStyles.AddFont(u"Arial", size);
  f.Standard = false;
  return s.TextStyles.Count() - 1;
}

TEST(UnusedStyles, RemovesAndRenumbers) {
  TQKStyle s;
  // The default text styles take indices 0–5, so the new ones start at 6.
  AddTextStyle(s, 11);  // 6: unused
  AddTextStyle(s, 12);  // 7: used by an item
  TCustomQKData doc(s);
  doc.AddNL(u"a", 0, 0);
  doc.AddNL(u"b", 7, -1);
  DeleteUnusedStyles(doc, true, true, true);
  ASSERT_EQ(s.TextStyles.Count(), 7);
  // Style 7 moved down to 6 once the unused 6 was removed. SizeDouble is twice the point size, so
  // size 12 gives 24.
  EXPECT_EQ(s.TextStyles[6].SizeDouble, 24);
  EXPECT_EQ(doc.GetItem(1).StyleNo, 6);
  EXPECT_EQ(doc.GetItem(0).StyleNo, 0);
  EXPECT_EQ(s.ParaStyles.Count(), 2);  // standard styles stay
}

TEST(UnusedStyles, FollowsReferencesWithoutLoopingAndResetsBadOnes) {
  TQKStyle s;
  int a = AddTextStyle(s, 11);  // 6: reached through a paragraph's DefStyleNo
  int b = AddTextStyle(s, 12);  // 7: based on 8, which is based on 7 (a cycle)
  int c = AddTextStyle(s, 13);  // 8
  int d = AddTextStyle(s, 14);  // 9: unused
  int e = AddTextStyle(s, 15);  // 10: the tab's text style
  s.TextStyles[b].BaseStyleNo = c;
  s.TextStyles[c].BaseStyleNo = b;
  s.TextStyles[c].NextStyleNo = 1000;  // out of range
  s.DefUnicodeStyle = 99;              // out of range
  TParaInfo& p = s.ParaStyles.Add();   // 2: used, non-standard
  p.Standard = false;
  p.DefStyleNo = a;
  p.NextParaNo = 2;                   // itself
  TParaInfo& q = s.ParaStyles.Add();  // 3: unused
  q.Standard = false;
  TQKListInfo& l0 = s.ListStyles.Add();
  l0.Standard = false;
  TQKListInfo& l1 = s.ListStyles.Add();
  l1.Standard = false;

  TCustomQKData doc(s);
  doc.AddNL(u"x", b, 2);
  doc.AddTab(e, -1);
  auto marker = std::make_unique<TQKMarkerItemInfo>();
  marker->ListNo = 1;
  marker->ParaNo = 2;
  doc.AddItemR({}, std::move(marker));
  (void)d;

  DeleteUnusedStyles(doc, true, true, true);
  // Of 6–10 only 9 is unused, leaving ten. Style 10 (size 15, SizeDouble 30) becomes 9, and the
  // tab follows it.
  ASSERT_EQ(s.TextStyles.Count(), 10);  // only 9 removed
  EXPECT_EQ(s.TextStyles[9].SizeDouble, 30);
  EXPECT_EQ(doc.GetItem(1).GetAssociatedTextStyleNo(), 9);
  // Both styles of the base cycle are kept, because 7 is used and 8 is reached from it, and the
  // walk ends despite the loop.
  EXPECT_EQ(s.TextStyles[7].BaseStyleNo, 8);
  EXPECT_EQ(s.TextStyles[8].BaseStyleNo, 7);
  // Out-of-range references (1000 and 99) become -1.
  EXPECT_EQ(s.TextStyles[8].NextStyleNo, -1);
  EXPECT_EQ(s.DefUnicodeStyle, -1);
  ASSERT_EQ(s.ParaStyles.Count(), 3);
  // Paragraph style 3 is removed. Style 2 keeps its self-reference and its DefStyleNo 6, which
  // made text style 6 count as used.
  EXPECT_EQ(s.ParaStyles[2].DefStyleNo, 6);
  EXPECT_EQ(s.ParaStyles[2].NextParaNo, 2);
  ASSERT_EQ(s.ListStyles.Count(), 1);
  // The unused first list is removed, so the marker's list 1 becomes 0.
  EXPECT_EQ(static_cast<const TQKMarkerItemInfo&>(doc.GetItem(2)).ListNo, 0);
}

TEST(UnusedStyles, KindsNotAskedForStay) {
  TQKStyle s;
  AddTextStyle(s, 11);
  TParaInfo& p = s.ParaStyles.Add();
  p.Standard = false;
  TCustomQKData doc(s);
  doc.AddNL(u"a", 0, 0);
  // Only the second kind is asked for, so the unused text style and paragraph style both stay.
  doc.DeleteUnusedStyles(false, true, false);
  EXPECT_EQ(s.TextStyles.Count(), 7);
  EXPECT_EQ(s.ParaStyles.Count(), 2);
}

}  // namespace
