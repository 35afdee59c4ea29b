// The report helper around the cut: the view's refusal to format, margins, printed page
// ranges, page lookups and drawing at an origin.
#include <gtest/gtest.h>

#include <vector>

#include "PrintTestUtil.h"
#include "suite/model/QKErrors.h"

// Formatting must go through Init, so calling Format on the helper's own view throws EQuilletError
// with exactly this text; reaching FAIL means nothing was thrown.
TEST(ReportHelper, TheViewDoesNotFormatByItself) {
  TQKReportHelper helper;
  try {
    helper.Quillet().Format();
    FAIL() << "no exception";
  } catch (const EQuilletError& e) {
    EXPECT_STREQ(e.what(), "Do not call QKReportHelper.Quillet.Format. Use QKReportHelper.Init");
  }
}

// With no style sheet, no page is formatted: DrawPageAt on the missing page 1 returns quietly,
// while DrawPage throws.
TEST(ReportHelper, WithoutAStyleSheetNothingIsPaginatedOrDrawn) {
  TQKReportHelper helper;
  TQKFakeCanvas canvas;
  helper.Init(canvas, 200);
  EXPECT_FALSE(helper.FormatNextPage(100));
  EXPECT_EQ(helper.GetPagesCount(), 0);
  helper.DrawPageAt(10, 10, 1, canvas, false, 100);
  EXPECT_THROW(helper.DrawPage(1, canvas, false, 100), EQuilletError);
}

// The view's top and bottom margins belong to each page's height and stay the view's.
TEST(ReportHelper, ViewMarginsTakeTheirShareOfEachPage) {
  FakeReport r;
  r.helper.Quillet().TopMargin = 10;
  r.helper.Quillet().BottomMargin = 5;
  r.AddPara(4, 0);
  // 58 = 40 + 15 + 3: after the 15 pixels of margins, two 20-pixel lines fit with 3 to spare, so
  // four lines take two pages.
  EXPECT_EQ(r.Paginate(20 * 2 + 15 + 3), 2);
  EXPECT_EQ(r.helper.Quillet().TopMargin, 10);
  EXPECT_EQ(r.helper.Quillet().BottomMargin, 5);
  EXPECT_EQ(r.doc.TmpTMPix, 10);
  // Draw items are numbered from 0, so items 0 and 1 fill page 1 and item 2 opens page 2.
  EXPECT_EQ(r.Page(2).StartDrawItemNo, 2);
  EXPECT_EQ(r.doc.GetPageOriginY(2), 40 - 10);
  // The last page's height is its two lines plus both margins, 55, not the full 58.
  EXPECT_EQ(r.helper.GetLastPageHeight(), 10 + 40 + 5);
}

TEST(ReportHelper, PrintedPagesAndPageLookups) {
  FakeReport r;
  for (int i = 0; i < 6; ++i) r.AddPara(1, 0);
  // Six one-line paragraphs at two per page give three pages.
  r.Paginate(50);  // two lines a page
  ASSERT_EQ(r.helper.GetPagesCount(), 3);
  EXPECT_EQ(r.helper.FirstPrintedPage(), 1);
  EXPECT_EQ(r.helper.LastPrintedPage(), 3);  // MaxPrintedItemNo -1: the last item
  r.helper.MaxPrintedItemNo = 2;
  EXPECT_EQ(r.helper.LastPrintedPage(), 2);
  r.helper.MinPrintedItemNo = 4;
  EXPECT_EQ(r.helper.FirstPrintedPage(), 3);
  // Item 6 lies past the last item, 5, so the first printed page is 4, one past the page count.
  r.helper.MinPrintedItemNo = 6;
  EXPECT_EQ(r.helper.FirstPrintedPage(), 4);
  int item, offs, extra;
  // Page 2 starts at item 2 with offset 1; extra is -1 here.
  r.helper.GetFirstItemOnPageEx(2, item, offs, extra);
  EXPECT_EQ(item, 2);
  EXPECT_EQ(offs, 1);
  EXPECT_EQ(extra, -1);
  // Page 4 does not exist, so no item is found.
  r.helper.GetFirstItemOnPage(4, item, offs);
  EXPECT_EQ(item, -1);
  EXPECT_EQ(r.helper.GetPageNo(r.doc, 5, 1), 3);
  // Item 6 does not exist, so the lookup gives -1.
  EXPECT_EQ(r.helper.GetPageNo(r.doc, 6, 1), -1);
  r.helper.PageNoFromNumber = 5;
  // 6 = page 2 + PageNoFromNumber 5 - 1; once set, OnGetPageNumber replaces this sum.
  EXPECT_EQ(r.helper.GetDispPageNo(2), 6);
  r.helper.OnGetPageNumber = [](TQKReportHelper&, int pageNo, int& disp) { disp = pageNo * 100; };
  EXPECT_EQ(r.helper.GetDispPageNo(2), 200);
}

namespace {

// Keeps every window origin set through the interface.
class TOriginRecordingGI : public TQKFakeGraphicInterface {
 public:
  // Not owned here; it must be set before any origin is set.
  std::vector<TPoint>* Calls = nullptr;
  // Records the origin, then forwards it so the canvas still moves.
  void SetWindowOrgEx(plat::TCanvas& canvas, int32_t x, int32_t y) override {
    Calls->push_back(TPoint{x, y});
    TQKFakeGraphicInterface::SetWindowOrgEx(canvas, x, y);
  }
};

}  // namespace

TEST(ReportHelper, DrawPageAtMovesTheOriginAndPutsItBack) {
  FakeReport r;
  std::vector<TPoint> calls;
  auto gi = std::make_unique<TOriginRecordingGI>();
  gi->Calls = &calls;
  r.helper.Quillet().SetGraphicInterface(std::move(gi));
  r.AddPara(4, 0);
  // The checkpoint on item 0 makes drawing page 1 call OnDrawCheckpoint, which throws.
  r.doc.SetCheckpointInfo(0, u"mark", true, u"");
  r.Paginate(50);
  ASSERT_EQ(r.helper.GetPagesCount(), 2);
  TQKFakeCanvas page;
  page.SetWindowOrg(TPoint{3, 4});
  // A failing event handler: the origin comes back all the same.
  r.helper.OnDrawCheckpoint = [](TQKReportHelper&, TCustomQKData&, int, int32_t, int32_t) {
    throw std::runtime_error("handler failed");
  };
  bool failed = false;
  try {
    r.helper.DrawPageAt(10, 20, 1, page, false, 50);
  } catch (const std::runtime_error&) {
    failed = true;
  }
  EXPECT_TRUE(failed);
  // Two origin sets: first the negated offset (-10, -20), then the canvas's earlier (3, 4), even
  // though the handler threw.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].X, -10);
  EXPECT_EQ(calls[0].Y, -20);
  EXPECT_EQ(calls[1].X, 3);
  EXPECT_EQ(calls[1].Y, 4);
  EXPECT_EQ(page.State().WindowOrg.X, 3);
  EXPECT_EQ(page.State().WindowOrg.Y, 4);
  // Pages outside 1 ... page count draw nothing, not even an origin.
  calls.clear();
  // Pages 0, 3 and -1 lie outside 1 to 2.
  for (int p : {0, 3, -1}) r.helper.DrawPageAt(10, 20, p, page, false, 50);
  EXPECT_TRUE(calls.empty());
}

// Pages before the first printed item, or after the last, draw nothing.
TEST(ReportHelper, DrawPageKeepsToThePrintedPages) {
  struct Case {
    int32_t minItem, maxItem;
    std::vector<int> drawn;
  } cases[] = {{0, -1, {0, 2}}, {2, -1, {2}}, {0, 1, {0}}, {4, -1, {}}};
  for (const Case& k : cases) {
    FakeReport r;
    for (int i = 0; i < 4; ++i) r.AddPara(1, 0);
    r.doc.SetCheckpointInfo(0, u"a", true, u"");
    r.doc.SetCheckpointInfo(2, u"b", true, u"");
    r.Paginate(50);
    ASSERT_EQ(r.helper.GetPagesCount(), 2);
    std::vector<int> items;
    r.helper.OnDrawCheckpoint = [&](TQKReportHelper&, TCustomQKData&, int itemNo, int32_t, int32_t) {
      items.push_back(itemNo);
    };
    r.helper.MinPrintedItemNo = k.minItem;
    r.helper.MaxPrintedItemNo = k.maxItem;
    TQKFakeCanvas page;
    for (int p = 1; p <= 2; ++p) r.helper.DrawPage(p, page, false, 50);
    EXPECT_EQ(items, k.drawn) << k.minItem << " " << k.maxItem;
  }
}
