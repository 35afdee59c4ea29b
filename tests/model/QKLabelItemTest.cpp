// Labels measured through the graphic interface (fake metrics: 10 px a character,
// 20 px a line, descent 4, internal leading 4) and the floating box of sidenotes.
#include <gtest/gtest.h>

#include "suite/layout/QKFakeGrIn.h"
#include "suite/model/CQKData.h"
#include "suite/model/QKFieldItems.h"
#include "suite/model/QKLabelItem.h"
#include "suite/model/QKStyle.h"
#include "suite/model/QKTextBox.h"

namespace {

// Fixture giving each test a fresh style, a document bound to it, and the fake canvas and graphic
// interface whose fixed metrics produce the sizes expected below.
class Labels : public ::testing::Test {
 protected:
  TQKStyle style;
  // doc is built from style, and members are initialised in declaration order, so style must stay
  // declared before doc.
  TCustomQKData doc{style};
  TQKFakeCanvas canvas;
  TQKFakeGraphicInterface gr;

  // Takes a reference before ownership moves into the document through AddItemR, so the test can
  // still reach the item; the reference is valid only while the document keeps the item.
  TQKLabelItemInfo& Add(std::unique_ptr<TQKLabelItemInfo> item) {
    auto& ref = *item;
    doc.AddItemR("", std::move(item));
    return ref;
  }
};

// Updated() stays true after changes that leave the size alone: a new alignment, or SetMinWidth
// with the value already set. A new minimum width clears it until UpdateMe measures again.
TEST_F(Labels, MeasuresOnceAndAgainAfterChanges) {
  auto& l = Add(std::make_unique<TQKLabelItemInfo>(&doc, u"abc", 0));
  l.UpdateMe(gr, canvas);
  EXPECT_TRUE(l.Updated());
  // "abc" is 3 characters at 10 px, so 30 wide; one 20 px line with descent 4.
  EXPECT_EQ(l.Width, 30);
  EXPECT_EQ(l.Height, 20);
  EXPECT_EQ(l.Descend, 4);
  EXPECT_EQ(l.YOffs, 0);
  l.SetAlignment(taCenter);  // does not change the size
  EXPECT_TRUE(l.Updated());
  l.SetMinWidth(0);  // unchanged value
  EXPECT_TRUE(l.Updated());
  l.SetMinWidth(50);
  EXPECT_FALSE(l.Updated());
  l.UpdateMe(gr, canvas);
  // The 30 px text is narrower than the minimum of 50, so the minimum wins.
  EXPECT_EQ(l.Width, 50);
  l.SetText(u"abcdefgh");
  l.UpdateMe(gr, canvas);
  // Eight characters give 80 px, which is above the minimum of 50.
  EXPECT_EQ(l.Width, 80);
  TQKScreenAndDevice sad;
  sad.ppixDevice = sad.ppiyDevice = 192;
  // At 192 device pixels per inch, twice the screen resolution, 80 screen pixels become 160; with
  // no device data the screen width is returned.
  EXPECT_EQ(l.GetMinWidth(&sad), 160);
  EXPECT_EQ(l.GetMinWidth(nullptr), 80);
}

// Dropping the 4 px internal leading gives 20 - 4 = 16 px of height and draws the text 4 px higher
// (YOffs -4). The default style number resolves to text style 0.
TEST_F(Labels, RemoveInternalLeadingShortensAndRaises) {
  auto& l = Add(std::make_unique<TQKLabelItemInfo>(&doc, u"x", kQKDefaultTextStyleNo));
  l.RemoveInternalLeading = true;
  l.UpdateMe(gr, canvas);
  EXPECT_EQ(l.Height, 16);
  EXPECT_EQ(l.YOffs, -4);
  EXPECT_EQ(l.ResolvedTextStyleNo(), 0);
}

// The field is measured on "- 14 -" (6 characters, 60 px) but printed as "- 7 -" (50 px); a
// minimum width of 70 raises the printing width.
TEST_F(Labels, PrintingWidthOfPageFields) {
  auto& pn = Add(std::make_unique<TQKPageNumberItemInfo>(&doc, 0, qkpntDecimalDash));
  pn.UpdateMe(gr, canvas);
  EXPECT_EQ(pn.Width, 60);                                      // "- 14 -"
  EXPECT_EQ(pn.GetFinalPrintingWidth(gr, canvas, 200, 7), 50);  // "- 7 -"
  pn.SetMinWidth(70);
  EXPECT_EQ(pn.GetFinalPrintingWidth(gr, canvas, 200, 7), 70);
}

// qkbpJump follows the Jump flag of the label's text style 0, read from the style passed in.
// Switching to the associated style is allowed until ProtectTextStyleNo is set. A text box has no
// associated style (-1), uses style 0 and counts as a placeholder.
TEST_F(Labels, BoolPropertiesFollowTheTextStyle) {
  auto& l = Add(std::make_unique<TQKLabelItemInfo>(&doc, u"link", 0));
  EXPECT_FALSE(l.GetBoolValueEx(qkbpJump, style));
  style.TextStyles.ItemAt(0).Jump = true;
  EXPECT_TRUE(l.GetBoolValueEx(qkbpJump, style));
  EXPECT_TRUE(l.GetBoolValueEx(qkbpActualPrintSize, style));
  EXPECT_TRUE(l.GetBoolValue(qkbpSwitchToAssStyleNo));
  l.ProtectTextStyleNo = true;
  EXPECT_FALSE(l.GetBoolValue(qkbpSwitchToAssStyleNo));
  TQKTextBoxItemInfo box(&doc, false, 1, 3);
  EXPECT_EQ(box.GetAssociatedTextStyleNo(), -1);
  EXPECT_EQ(box.TextStyleNo(), 0);
  EXPECT_TRUE(box.GetBoolValue(qkbpPlaceholder));
}

TEST(QKSidenoteBox, PaddingTakesTheLargerOfBackgroundAndBorder) {
  TQKStyle style;
  TQKBoxProperties box;
  EXPECT_EQ(box.GetTotalLeftPadding(style), 11);  // border offset 10 + single width 1
  EXPECT_EQ(box.GetTotalTopPadding(style), 6);
  struct {
    TQKBorderStyle style;
    int32_t left;
  } const cases[] = {{qkbNone, 10}, {qkbSingle, 12}, {qkbDouble, 15}, {qkbTriple, 20}, {qkbThickInside, 17}};
  box.Border.Width = 2;
  box.Border.InternalWidth = 3;
  box.Border.BorderOffsets.Left = 2;
  box.Background.BorderOffsets.Left = 10;
  for (const auto& c : cases) {
    box.Border.Style = c.style;
    // The padding is the larger of the background offset (10) and the border offset plus the
    // border's total width. qkbNone adds no width, so 2 + 0 loses to 10.
    EXPECT_EQ(box.GetTotalLeftPadding(style), std::max(10, 2 + QKBorderTotalWidth(c.style, 2, 3))) << c.style;
  }
  box.Border.Style = qkbTriple;  // 2 + 3*2 + 2*3 = 14 > 10
  EXPECT_EQ(box.GetTotalLeftPadding(style), 14);
  box.Border.BorderOffsets.Left = -50;  // negative offsets count as 0
  // With the offset clamped to 0, the triple border's 3*2 + 2*3 = 12 is larger than 10.
  EXPECT_EQ(box.GetTotalLeftPadding(style), 12);
  TQKScreenAndDevice sad;
  sad.ppixDevice = sad.ppiyDevice = 192;
  // 192 device pixels per inch doubles the 12 px padding to 24.
  EXPECT_EQ(box.GetTotalLeftPadding(style, &sad), 24);
  box.Border.Width = INT32_MAX;  // sums saturate
  EXPECT_EQ(QKBorderTotalWidth(qkbTriple, INT32_MAX, INT32_MAX), INT32_MAX);
  // The default box pads 11 px on the left and right and 6 px at the bottom, so 0..100 becomes
  // 11..89, and a bottom of 50 becomes 44.
  TRect inner = TQKBoxProperties{}.GetInternalRect(TRect{0, 0, 100, 50}, style);
  EXPECT_EQ(inner.Left, 11);
  EXPECT_EQ(inner.Right, 89);
  EXPECT_EQ(inner.Bottom, 44);
}

TEST(QKSidenoteBox, PropertiesByNumber) {
  TQKStyle style;
  TCustomQKData doc(style);
  TQKSidenoteItemInfo note(&doc);
  EXPECT_FALSE(note.IsFixedHeight());
  // Property 603 = 0 makes the height fixed, 6 is refused, and 500 refuses -1. Property 502 reads
  // back what was set, and 622 reads 100000 on a new note.
  EXPECT_TRUE(note.SetExtraIntPropertyEx(603, 0));  // "boxheighttype=0"
  EXPECT_TRUE(note.IsFixedHeight());
  EXPECT_FALSE(note.SetExtraIntPropertyEx(603, 6));
  EXPECT_FALSE(note.SetExtraIntPropertyEx(500, -1));
  EXPECT_TRUE(note.SetExtraIntPropertyEx(502, 40));
  int32_t v = 0;
  EXPECT_TRUE(note.GetExtraIntPropertyEx(502, v));
  EXPECT_EQ(v, 40);
  EXPECT_TRUE(note.GetExtraIntPropertyEx(622, v));
  EXPECT_EQ(v, 100000);
  EXPECT_TRUE(note.GetExtraIntPropertyEx(TQKSeqItemInfo::kExtraStartFrom, v));
  // Converting units converts absolute lengths only.
  note.BoxProperties.WidthType = qkbwtRelPage;
  note.BoxProperties.HeightType = qkbhtAbsolute;
  note.BoxPosition.VerticalPositionKind = qkfpkPercentPosition;
  note.BoxPosition.VerticalOffset = 30;
  // Only absolute lengths change: the page-relative width keeps 100 and the percent vertical
  // offset keeps 30. The absolute height and the horizontal offset are converted to twips.
  note.ConvertToDifferentUnits(style, qkstuTwips);
  EXPECT_EQ(note.BoxProperties.Width, 100);
  EXPECT_EQ(note.BoxProperties.Height, 1500);
  EXPECT_EQ(note.BoxPosition.HorizontalOffset, 600);
  EXPECT_EQ(note.BoxPosition.VerticalOffset, 30);
}

}  // namespace
