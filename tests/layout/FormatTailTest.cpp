// Tail formatting: laying out only the items appended since the last pass gives the
// draw items a whole pass gives, and leaves the lines before the changed paragraph
// alone. Documents are random mixes of the item kinds that carry state from line to
// line (floating boxes, tabs, hidden items, hyperlinks, spacing between paragraphs).
#include <gtest/gtest.h>

#include <random>

#include "suite/layout/CQKFData.h"
#include "suite/layout/QKFakeGrIn.h"
#include "suite/model/QKRectItems.h"
#include "suite/model/QKTextBox.h"

namespace {

// A picture-style rectangle item whose size comes from the OnMeasureItem handler set in TDoc,
// which recognises it by dynamic_cast.
class TBox : public TQKRectItemInfo {
 public:
  TBox() { StyleNo = qksPicture; }
  const char* ClassName() const override { return "TBox"; }
  const char* KindName() const override { return "box"; }
};

// One kind of random step each; opCount bounds the random draw in RandomSteps and does nothing in
// Apply.
enum TOp {
  opPara,
  opContinue,
  opLineBreak,
  opTab,
  opHidden,
  opLink,
  opFloatLeft,
  opFloatRight,
  opBox,
  opEmpty,
  opTextBox,
  opCount
};

// Para serves both as a paragraph style index from 0 to 5 and as a selector that Apply reduces by
// parity or modulo 3; Text is read only by the text steps.
struct TStep {
  TOp Op;
  int32_t Para;
  std::u16string Text;
};

std::vector<TStep> RandomSteps(uint32_t seed, int count) {
  std::mt19937 rng(seed);
  const char16_t* words[] = {
      u"a", u"bb", u"ccc", u"dddd", u"eeeee", u"ffffffffffff", u"g-h", u"i\u00ADjj", u"kkkkkkkkkkkkkkkkkkkkkkkkk"};
  std::vector<TStep> steps;
  for (int i = 0; i < count; ++i) {
    // The first step is always opPara, so the document opens with a paragraph; every seed gives
    // the same sequence because mt19937 is deterministic.
    TStep s{static_cast<TOp>(i == 0 ? 0u : rng() % opCount), static_cast<int32_t>(rng() % 6), {}};
    int n = 1 + static_cast<int>(rng() % 6);
    // Each of the 1 to 6 words is followed by a space two times in three, so words sometimes run
    // together into longer runs.
    for (int w = 0; w < n; ++w) (s.Text += words[rng() % std::size(words)]) += rng() % 3 ? u" " : u"";
    steps.push_back(std::move(s));
  }
  return steps;
}

// data is built from style, so style must stay declared before it; each TDoc owns its canvas and
// interface, which keeps the tail and whole documents independent.
struct TDoc {
  TQKStyle style;
  TCustomQKFormattedData data{style};
  TQKFakeCanvas canvas;
  TQKFakeGraphicInterface gi;

  explicit TDoc(bool clientWidth) {
    // Text styles are 0 plain, 1 hidden and 2 hyperlink; Apply passes these numbers as the style
    // of each added item.
    style.TextStyles.GetItem(0).Unicode = true;
    style.TextStyles.GetItem(0).SizeDouble = 20;
    TFontInfo& hidden = style.TextStyles.GetItem(1);
    hidden.Unicode = true;
    hidden.Options.Include(qkteoHidden);
    style.TextStyles.GetItem(2).Jump = true;
    style.TextStyles.GetItem(2).Unicode = true;
    style.DefTabWidth = 48;
    // Paragraph styles: 0, 1 plain; 2 justified and spaced; 3 right-aligned with a
    // right tab stop; 4 exact line height; 5 right-to-left.
    while (style.ParaStyles.Count() < 6) style.ParaStyles.Add();
    style.ParaStyles.GetItem(2).Alignment = qkaJustify;
    style.ParaStyles.GetItem(2).SetSpaceBefore(7);
    style.ParaStyles.GetItem(2).SetSpaceAfter(5);
    style.ParaStyles.GetItem(3).Alignment = qkaRight;
    style.ParaStyles.GetItem(3).Tabs.Add(150, qktaRight);
    style.ParaStyles.GetItem(4).LineSpacingType = qklsLineHeightExact;
    style.ParaStyles.GetItem(4).LineSpacing = 25;
    style.ParaStyles.GetItem(5).BiDiMode = qkbdRightToLeft;
    style.ParaStyles.GetItem(5).LeftIndent = 15;
    data.Params.Canvas = &canvas;
    data.Params.GI = &gi;
    data.Params.AreaWidth = 230;
    data.Params.ClientTextWidth = clientWidth;
    data.Params.TopMargin = 3;
    data.Params.BottomMargin = 4;
    // Returning false leaves every item but TBox to normal measuring; TBox sizes vary with the
    // item number, e.g. item 7 gives 30 + 10*2 = 50 wide and 25 + 5*3 = 40 high.
    data.OnMeasureItem = [](TCustomQKFormattedData& d, int itemNo, int32_t, TQKItemSize& size) {
      if (!dynamic_cast<TBox*>(&d.GetItem(itemNo))) return false;
      size = {30 + 10 * (itemNo % 5), 25 + 5 * (itemNo % 4), 0};
      return true;
    };
  }

  void Apply(const TStep& s) {
    TCustomQKData& d = data;
    switch (s.Op) {
      case opPara:
        d.AddNL(s.Text, 0, s.Para);
        break;
      case opContinue:
        d.AddNL(s.Text, 0, -1);
        break;
      case opLineBreak:
        d.AddNL(s.Text, 0, -1);
        d.GetItem(d.GetItemCount() - 1).SetBR(true);
        break;
      case opTab:
        d.AddTab(0, -1);
        break;
      case opHidden:
        // Hidden text passes its paragraph style only for even Para values; odd ones pass -1, as
        // the continuing steps do.
        d.AddNL(s.Text, 1, s.Para % 2 ? -1 : s.Para);
        break;
      case opLink:
        d.AddNL(s.Text, 2, -1);
        break;
      case opFloatLeft:
      case opFloatRight:
      case opBox: {
        d.AddItem(u"", std::make_unique<TBox>());
        const int i = d.GetItemCount() - 1;
        // Para values not divisible by 3 mark the box as same-as-previous; 0 and 3 leave the flag
        // off.
        d.GetItem(i).SetSameAsPrev(s.Para % 3 != 0);
        // Only the two floating steps set an alignment; opBox keeps the default.
        if (s.Op != opBox) d.SetItemVAlign(i, s.Op == opFloatLeft ? qkvaLeft : qkvaRight);
        break;
      }
      case opEmpty:
        d.AddNL(u"", 0, s.Para);
        break;
      case opTextBox:
        d.AddItem(u"", std::make_unique<TQKTextBoxItemInfo>(&d));
        d.GetItem(d.GetItemCount() - 1).SetSameAsPrev(true);
        break;
      case opCount:
        break;
    }
  }
};

// Everything formatting produces, draw item by draw item.
void ExpectSameFormatting(const TCustomQKFormattedData& a, const TCustomQKFormattedData& b) {
  // ASSERT returns from this helper on a count mismatch, so the indexed loop below never reads
  // past the shorter list.
  ASSERT_EQ(a.DrawItems.Count(), b.DrawItems.Count());
  for (int i = 0; i < a.DrawItems.Count(); ++i) {
    const TQKDrawLineInfo& x = a.DrawItems[i];
    const TQKDrawLineInfo& y = b.DrawItems[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(x.ClassCode(), y.ClassCode());
    EXPECT_EQ(x.IsFloating(), y.IsFloating());
    EXPECT_EQ(x.Left, y.Left);
    EXPECT_EQ(x.Top, y.Top);
    EXPECT_EQ(x.Width, y.Width);
    EXPECT_EQ(x.Height, y.Height);
    EXPECT_EQ(x.ItemNo, y.ItemNo);
    EXPECT_EQ(x.Offs, y.Offs);
    EXPECT_EQ(x.Length, y.Length);
    EXPECT_EQ(x.FromNewLine, y.FromNewLine);
    EXPECT_EQ(x.FromNewPara, y.FromNewPara);
    EXPECT_EQ(x.FloatingAboveUsed, y.FloatingAboveUsed);
    EXPECT_EQ(x.GetExtraSpaceAbove(), y.GetExtraSpaceAbove());
    EXPECT_EQ(x.GetExtraSpaceBelow(), y.GetExtraSpaceBelow());
    EXPECT_EQ(x.GetTextWidth(), y.GetTextWidth());
    EXPECT_EQ(x.GetSpaceCount(), y.GetSpaceCount());
    EXPECT_EQ(x.ObjectLeft(), y.ObjectLeft());
    EXPECT_EQ(x.ObjectTop(), y.ObjectTop());
    EXPECT_EQ(x.ObjectWidth(), y.ObjectWidth());
    EXPECT_EQ(x.ObjectHeight(), y.ObjectHeight());
  }
  // The tab stops recorded by formatting must match too, each tied to its draw item number.
  ASSERT_EQ(a.TabStops.size(), b.TabStops.size());
  for (size_t i = 0; i < a.TabStops.size(); ++i) {
    EXPECT_EQ(a.TabStops[i].DItemNo, b.TabStops[i].DItemNo);
    EXPECT_EQ(a.TabStops[i].Stop, b.TabStops[i].Stop);
  }
  ASSERT_EQ(a.GetItemCount(), b.GetItemCount());
  for (int i = 0; i < a.GetItemCount(); ++i) {
    // Each item's link back to its draw item and its hyperlink number must agree, not only the
    // draw items themselves.
    EXPECT_EQ(a.GetItem(i).DrawItemNo, b.GetItem(i).DrawItemNo) << "item " << i;
    EXPECT_EQ(a.GetItem(i).JumpID, b.GetItem(i).JumpID) << "item " << i;
  }
  EXPECT_EQ(a.nJmps, b.nJmps);
  EXPECT_EQ(a.DocumentWidth, b.DocumentWidth);
  EXPECT_EQ(a.TextWidth, b.TextWidth);
  EXPECT_EQ(a.DocumentHeight, b.DocumentHeight);
  EXPECT_EQ(a.LastItemFormatted, b.LastItemFormatted);
}

}  // namespace

TEST(FormatTail, GivesTheDrawItemsOfAWholePass) {
  for (bool clientWidth : {true, false}) {
    // Two width modes times 40 seeds: 80 documents of 70 random steps each.
    for (uint32_t seed = 1; seed <= 40; ++seed) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << (clientWidth ? " client width" : " content width"));
      const std::vector<TStep> steps = RandomSteps(seed, 70);
      TDoc tail(clientWidth), whole(clientWidth);
      // A second generator picks the chunk sizes, so the step sequence stays the same whatever the
      // chunking.
      std::mt19937 rng(seed * 7919);
      size_t next = 0;
      bool formatted = false;
      while (next < steps.size()) {
        size_t chunk = 1 + rng() % 6;
        for (size_t k = 0; k < chunk && next < steps.size(); ++k, ++next) {
          tail.Apply(steps[next]);
          whole.Apply(steps[next]);
        }
        // The first pass has nothing formatted before it and so runs in full; later passes call
        // Format_ with the arguments this test uses for tail formatting.
        if (formatted)
          ASSERT_TRUE(tail.data.Format_(false, false, 0, true));
        else
          ASSERT_TRUE(tail.data.Format());
        formatted = true;
        ASSERT_TRUE(whole.data.Format());
        ExpectSameFormatting(tail.data, whole.data);
        // The minimum width found while laying out lines is the one measured apart.
        if (!clientWidth) {
          EXPECT_EQ(whole.data.DocumentWidth, std::max(230, whole.data.CalculateMinDocWidthPlus()));
        }
        // Stops at the first failing pass so that one mismatch does not flood the output with
        // follow-on failures.
        if (HasFailure()) return;
      }
      // Nothing new: nothing to do.
      EXPECT_FALSE(tail.data.Format_(false, false, 0, true));
    }
  }
}

TEST(FormatTail, LeavesTheLinesBeforeTheChangedParagraph) {
  // Marks written into draw items survive only where nothing was laid out again.
  constexpr int32_t kMark = 12345;
  TDoc doc(true);
  TCustomQKFormattedData& d = doc.data;
  d.AddNL(u"first paragraph with some words to wrap", 0, 0);
  d.AddNL(u"second paragraph", 0, 2);
  ASSERT_TRUE(d.Format());
  // The draw item where the second paragraph starts; both marks are set after the first full pass.
  const int second = d.GetItem(1).DrawItemNo;
  d.DrawItems[0].Width = kMark;
  d.DrawItems[second].Width = kMark;
  // Appended to the last paragraph: that paragraph is laid out again, the first not.
  d.AddNL(u" goes on and on until it wraps", 0, -1);
  ASSERT_TRUE(d.Format_(false, false, 0, true));
  EXPECT_EQ(d.DrawItems[0].Width, kMark);
  // The appended text joins the second paragraph, so its draw items are rebuilt and the mark is
  // gone.
  EXPECT_NE(d.DrawItems[second].Width, kMark);
  EXPECT_TRUE(d.DrawItems[second].FromNewPara);
  // A new paragraph: everything before it stays.
  const int count = d.DrawItems.Count();
  d.DrawItems[count - 1].Width = kMark;
  d.AddNL(u"third", 0, 0);
  ASSERT_TRUE(d.Format_(false, false, 0, true));
  EXPECT_EQ(d.DrawItems[count - 1].Width, kMark);
  // Exactly one draw item is added, for the short line "third".
  EXPECT_EQ(d.DrawItems.Count(), count + 1);
}

TEST(FormatTail, StartsFromTheBeginningAfterTheDocumentWasCleared) {
  TDoc doc(true), fresh(true);
  TCustomQKFormattedData& d = doc.data;
  for (int i = 0; i < 5; ++i) d.AddNL(u"some text here", 0, 0);
  ASSERT_TRUE(d.Format());
  // Clear drops all items and draw items, so the next tail pass has no earlier lines to keep and
  // must match a fresh document formatted once.
  d.Clear();
  EXPECT_EQ(d.DrawItems.Count(), 0);
  d.AddNL(u"new text", 0, 2);
  fresh.data.AddNL(u"new text", 0, 2);
  ASSERT_TRUE(d.Format_(false, false, 0, true));
  ASSERT_TRUE(fresh.data.Format());
  ExpectSameFormatting(d, fresh.data);
}
