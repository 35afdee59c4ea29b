// Page cutting on the fake interface: keep options, page breaks, floats, forced progress,
// footnotes, tall pictures and split items.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "PrintTestUtil.h"
#include "suite/model/QKFieldItems.h"
#include "suite/model/QKNote.h"
#include "suite/model/QKRectItems.h"
#include "suite/print/QKDrawItemIndex.h"
#include "suite/print/QKMultiDrawItem.h"

namespace {

enum class Keep { None, LinesTogether, WidowOrphan, WithNext };

TQKParaOptions OptionsOf(Keep k) {
  switch (k) {
    case Keep::LinesTogether:
      return {qkpaoKeepLinesTogether};
    case Keep::WidowOrphan:
      return {qkpaoWidowOrphanControl};
    case Keep::WithNext:
      return {qkpaoKeepWithNext};
    case Keep::None:
      break;
  }
  return {};
}

const char* NameOf(Keep k) {
  switch (k) {
    case Keep::LinesTogether:
      return "keep-lines-together";
    case Keep::WidowOrphan:
      return "widow/orphan";
    case Keep::WithNext:
      return "keep-with-next";
    case Keep::None:
      break;
  }
  return "none";
}

// Lines of an L-line paragraph with option `keep` that stay on a page with room for k
// of them (k < L).
int ExpectedKept(Keep keep, int lines, int room) {
  switch (keep) {
    case Keep::None:
      return room;
    case Keep::LinesTogether:
    case Keep::WithNext:
      return 0;
    case Keep::WidowOrphan: {
      // Not before the second line nor before the last one.
      for (int j = room; j >= 1; --j)
        if (j != 1 && j != lines - 1) return j;
      return 0;
    }
  }
  return -1;
}

}  // namespace

// Two lines of filler, then a paragraph of 2, 3 or 5 lines with a keep option that
// overflows at each of its lines, then one more paragraph.
TEST(PageCut, KeepOptionsAtEveryOverflowingLine) {
  const int kFiller = 2;
  for (Keep keep : {Keep::None, Keep::LinesTogether, Keep::WidowOrphan, Keep::WithNext}) {
    for (int lines : {2, 3, 5}) {
      for (int room = 0; room < lines; ++room) {
        FakeReport r;
        r.AddPara(kFiller, 0);
        int x = r.AddPara(lines, r.ParaStyle(OptionsOf(keep)));
        r.AddPara(1, 0);
        const int height = 20 * (kFiller + room) + 10;
        r.Paginate(height);
        std::ostringstream what;
        what << NameOf(keep) << ", " << lines << " lines, room for " << room;
        ExpectCutsAdvance(r.doc, what.str());
        ASSERT_GE(r.doc.Pages.Count(), 2) << what.str();
        const int kept = ExpectedKept(keep, lines, room);
        EXPECT_EQ(r.Page(2).StartDrawItemNo, r.FirstDrawItem(x) + kept) << what.str();
        EXPECT_EQ(r.Page(1).DocumentHeight, 20 * (kFiller + kept)) << what.str();
        EXPECT_EQ(r.Page(2).StartY, 20 * (kFiller + kept)) << what.str();
      }
    }
  }
}

// A widow/orphan paragraph at the top of a page that has room for one line only: the
// page keeps that line (forced progress) rather than staying empty.
TEST(PageCut, ForcedProgressKeepsTheFirstLine) {
  for (Keep keep : {Keep::WidowOrphan, Keep::LinesTogether, Keep::WithNext}) {
    FakeReport r;
    r.AddPara(5, r.ParaStyle(OptionsOf(keep)));
    r.Paginate(30);
    ExpectCutsAdvance(r.doc, NameOf(keep));
    EXPECT_EQ(r.doc.Pages.Count(), 5) << NameOf(keep);
    EXPECT_EQ(r.Page(2).StartDrawItemNo, 1) << NameOf(keep);
  }
}

// A chain of keep-with-next paragraphs goes to the next page with the paragraph that
// does not fit; when the chain reaches the page's first line, the page ends before the
// first paragraph of the chain instead.
// Also with a first-page offset, the walk stops at the page's first line.
TEST(PageCut, KeepWithNextChains) {
  struct Case {
    bool filler;
    int32_t offset;
  } cases[] = {{true, 0}, {false, 0}, {false, 30}};
  for (const Case& k : cases) {
    FakeReport r;
    r.helper.StartAt = k.offset;
    if (k.filler) r.AddPara(2, 0);
    const int kwn = r.ParaStyle({qkpaoKeepWithNext});
    int a = r.AddPara(1, kwn);
    r.AddPara(1, kwn);
    int c = r.AddPara(3, r.ParaStyle({qkpaoKeepLinesTogether}));
    r.Paginate(20 * ((k.filler ? 2 : 0) + 2 + 1) + 10 + k.offset);
    ExpectCutsAdvance(r.doc);
    ASSERT_GE(r.doc.Pages.Count(), 2);
    EXPECT_EQ(r.Page(2).StartDrawItemNo, k.filler ? r.FirstDrawItem(a) : r.FirstDrawItem(c))
        << k.filler << " " << k.offset;
  }
}

TEST(PageCut, PageBreakBefore) {
  struct Case {
    bool top;     // the break meets a paragraph already at the top of a page
    bool ignore;  // IgnorePageBreaks
    int pages;
  } cases[] = {{true, false, 2}, {false, false, 2}, {false, true, 1}};
  for (const Case& k : cases) {
    FakeReport r;
    r.helper.IgnorePageBreaks = k.ignore;
    r.AddPara(3, 0);
    int b = r.AddPara(2, 0);
    r.doc.SetPageBreaksBeforeItems(b, true);
    r.AddPara(1, 0);
    EXPECT_EQ(r.Paginate(k.top ? 70 : 1000), k.pages) << k.top << k.ignore;
    ExpectCutsAdvance(r.doc);
    EXPECT_EQ(r.doc.Pages.Count(), k.pages);
    if (k.pages == 2) {
      EXPECT_EQ(r.Page(2).StartDrawItemNo, r.FirstDrawItem(b));
    }
  }
}

TEST(PageCut, EmptyAndOnePageDocuments) {
  {
    FakeReport r;
    EXPECT_FALSE(r.helper.FormatNextPage(100));  // not even initialised
    r.Init();
    EXPECT_TRUE(r.helper.Finished());
    EXPECT_FALSE(r.helper.FormatNextPage(100));
    EXPECT_EQ(r.helper.GetPagesCount(), 0);
  }
  {
    FakeReport r;
    r.helper.StartAt = 7;
    r.AddPara(3, r.ParaStyle({}, 0, 5));
    r.Init();
    EXPECT_TRUE(r.helper.FormatNextPage(1000));
    EXPECT_FALSE(r.helper.FormatNextPage(1000));
    EXPECT_FALSE(r.helper.FormatNextPage(1000));  // harmless after the last page
    EXPECT_EQ(r.helper.GetPagesCount(), 1);
    EXPECT_EQ(r.Page(1).DocumentHeight, 60 + 5);
    EXPECT_EQ(r.helper.EndAt, 60 + 5 + 7);
    EXPECT_EQ(r.helper.GetLastPageHeight(), 60 + 5 + 7);
    EXPECT_EQ(r.doc.GetPageOriginY(1), -7);
    // Reset starts over without formatting again.
    r.helper.Reset();
    EXPECT_EQ(r.helper.GetPagesCount(), 0);
    EXPECT_EQ(r.Cut(1000), 1);
  }
  {
    // The facts page cutting reads are given back after the last page; cutting again
    // builds them anew and gives the same pages.
    FakeReport r;
    for (int i = 0; i < 6; ++i) r.AddPara(3, r.ParaStyle(OptionsOf(i % 2 ? Keep::LinesTogether : Keep::None)));
    r.Init();
    const int pages = r.Cut(100);
    ASSERT_GT(pages, 2);
    std::vector<int32_t> starts;
    for (int p = 1; p <= pages; ++p) starts.push_back(r.Page(p).StartY);
    r.helper.Reset();
    ASSERT_EQ(r.Cut(100), pages);
    for (int p = 1; p <= pages; ++p) EXPECT_EQ(r.Page(p).StartY, starts[static_cast<size_t>(p - 1)]) << "page " << p;
  }
}

// Lines taller than the page each stand alone on a page, and pagination ends.
TEST(PageCut, LinesTallerThanThePageStandAlone) {
  FakeReport r;
  for (int i = 0; i < 4; ++i) r.AddPara(1, 0);
  r.AddPara(3, r.ParaStyle({qkpaoKeepLinesTogether}));
  EXPECT_EQ(r.Paginate(15), 7);
  ExpectCutsAdvance(r.doc);
  ASSERT_EQ(r.doc.Pages.Count(), 7);
  for (int p = 1; p <= 7; ++p) EXPECT_EQ(r.Page(p).StartDrawItemNo, p - 1);
}

// A picture taller than the text area gets a page of its own; what follows starts on
// the next page.
TEST(PageCut, PictureTallerThanThePageStandsAlone) {
  FakeReport r;
  r.AddPara(2, 0);
  auto pic = std::make_unique<TQKGraphicItemInfo>();
  pic->ImageWidth = 100;
  pic->ImageHeight = 300;
  pic->SetSpacing(0);
  const int picItem = r.doc.GetItemCount();
  r.doc.AddItem(u"", std::move(pic));
  r.AddPara(2, 0);
  EXPECT_EQ(r.Paginate(100), 3);
  ExpectCutsAdvance(r.doc);
  ASSERT_EQ(r.doc.Pages.Count(), 3);
  EXPECT_EQ(r.Page(2).StartDrawItemNo, r.FirstDrawItem(picItem));
  EXPECT_EQ(r.Page(3).StartDrawItemNo, r.FirstDrawItem(picItem) + 1);
  EXPECT_EQ(r.Page(2).DocumentHeight, 300);
}

namespace {

TQKFootnoteItemInfo& AddFootnote(TCustomQKData& doc) {
  auto note = std::make_unique<TQKFootnoteItemInfo>(&doc, false, 1, 0);
  auto& ref = *note;
  doc.AddItemR("", std::move(note));
  ref.SetSameAsPrev(true);
  return ref;
}

}  // namespace

// Footnote references go with their lines; a line kept by forced progress keeps its
// footnote.
TEST(PageCut, FootnotesFollowTheirLines) {
  for (int32_t height : {15, 50}) {
    FakeReport r;
    r.AddPara(1, 0);
    TQKFootnoteItemInfo& n1 = AddFootnote(r.doc);
    r.AddPara(1, 0);
    r.AddPara(1, 0);
    TQKFootnoteItemInfo& n2 = AddFootnote(r.doc);
    r.Paginate(height);
    ExpectCutsAdvance(r.doc);
    const int pages = r.doc.Pages.Count();
    ASSERT_EQ(pages, height == 15 ? 3 : 2);
    const TQKPageInfo& first = r.Page(1);
    const TQKPageInfo& last = r.Page(pages);
    ASSERT_TRUE(first.FootnoteQKDataList) << height;
    EXPECT_EQ(*first.FootnoteQKDataList, TQKFootnoteRefList{n1.Document()});
    ASSERT_TRUE(last.FootnoteQKDataList) << height;
    EXPECT_EQ(*last.FootnoteQKDataList, TQKFootnoteRefList{n2.Document()});
    if (pages == 3) {
      EXPECT_FALSE(r.Page(2).FootnoteQKDataList);
    }
  }
}

namespace {

// A floating box sized by the test.
class TFloatItem : public TQKRectItemInfo {
 public:
  TFloatItem() { StyleNo = qksPicture; }
  const char* ClassName() const override { return "TFloatItem"; }
  const char* KindName() const override { return "float"; }
  bool GetBoolValue(TQKItemBoolProperty p) const override {
    return p == qkbpFloating || TQKRectItemInfo::GetBoolValue(p);
  }
};

}  // namespace

// A line whose floating box would be cut by the page bottom goes to the next page with
// its box; at the document's end that makes one more page.
TEST(PageCut, FloatingBoxesReachingBelowThePage) {
  for (bool atEnd : {false, true}) {
    FakeReport r;
    r.doc.OnMeasureItem = [](TCustomQKFormattedData& d, int itemNo, int32_t, TQKItemSize& s) {
      if (!d.GetItem(itemNo).GetBoolValue(qkbpFloating)) return false;
      s = {40, 50, 0};
      return true;
    };
    r.AddPara(3, 0);
    const int anchor = r.AddPara(1, 0);
    r.doc.AddItem(u"", std::make_unique<TFloatItem>());
    r.doc.GetItem(anchor + 1).SetSameAsPrev(true);
    if (!atEnd) r.AddPara(1, 0);
    // Each page is cut by a call of its own: the moved break does not also end the document.
    EXPECT_EQ(r.Paginate(90), 2) << atEnd;
    ExpectCutsAdvance(r.doc, atEnd ? "at end" : "inside");
    ASSERT_EQ(r.doc.Pages.Count(), 2) << atEnd;
    EXPECT_EQ(r.helper.EndAt, r.Page(2).DocumentHeight) << atEnd;
    EXPECT_GE(r.Page(2).DocumentHeight, 50) << atEnd;  // the box is on page 2
    EXPECT_EQ(r.Page(2).StartDrawItemNo, r.FirstDrawItem(anchor)) << atEnd;
    EXPECT_EQ(r.Page(1).DocumentHeight, 60) << atEnd;
  }
}

namespace {

// A split item of rows of 20 pixels: the first part needs at least FirstMin pixels.
class TFakeSplitItem : public TQKMultiDrawItemInfo {
 public:
  int32_t Row = 20, FirstMin = 20;
  int InitCalls = 0;
  bool InitSplit(const TQKScreenAndDevice&, bool) override {
    ++InitCalls;
    FPartsList.clear();
    FPartsList.push_back(std::make_unique<TQKMultiDrawItemPart>(this, Height));
    return true;
  }
  bool CanSplitFirst(int32_t y, const TQKScreenAndDevice&, bool, bool, bool, bool) override { return y >= FirstMin; }
  bool SplitAt(int32_t y, const TQKScreenAndDevice&, bool firstOnPage, TQKFootnoteRefList*, int32_t&, bool,
               bool) override {
    int32_t rest = FPartsList.back()->Height;
    if (rest <= y) return false;
    int32_t cut = y / Row * Row;
    if (cut <= 0 && firstOnPage) cut = Row;
    FPartsList.back()->Height = cut;
    FPartsList.push_back(std::make_unique<TQKMultiDrawItemPart>(this, rest - cut));
    return true;
  }
};

// Replaces the draw item of item `itemNo` (alone on its line) by a split item `height`
// high and moves the draw items below it down.
TFakeSplitItem& PutSplitItem(FakeReport& r, int itemNo, int32_t height) {
  const int d = r.FirstDrawItem(itemNo);
  const TQKDrawLineInfo& old = r.doc.DrawItems[d];
  auto item = std::make_unique<TFakeSplitItem>();
  item->SetData(old.Left, old.Top, old.ItemNo, true);
  item->FromNewPara = old.FromNewPara;
  item->SetSize(old.Width, height);
  const int32_t delta = height - old.Height;
  auto& ref = *item;
  r.doc.DrawItems.Put(d, std::move(item));
  for (int k = d + 1; k < r.doc.DrawItems.Count(); ++k) r.doc.DrawItems[k].Top += delta;
  return ref;
}

}  // namespace

TEST(PageCut, SplitItemGoesOverSeveralPages) {
  FakeReport r;
  r.AddPara(2, 0);
  const int x = r.AddPara(1, 0);
  r.AddPara(2, 0);
  r.Init();
  TFakeSplitItem& split = PutSplitItem(r, x, 200);
  const int d = r.FirstDrawItem(x);
  EXPECT_EQ(r.Cut(100), 3);
  ExpectCutsAdvance(r.doc);
  ASSERT_EQ(r.doc.Pages.Count(), 3);
  EXPECT_EQ(r.Page(1).DocumentHeight, 100);
  EXPECT_EQ(r.Page(2).StartDrawItemNo, d);
  EXPECT_EQ(r.Page(2).StartPart, 2);
  EXPECT_EQ(r.Page(2).StartY, 40);
  EXPECT_EQ(r.Page(2).DocumentHeight, 100);
  EXPECT_EQ(r.Page(3).StartDrawItemNo, d);
  EXPECT_EQ(r.Page(3).StartPart, 3);
  EXPECT_EQ(r.Page(3).StartY2, 200);
  EXPECT_EQ(r.Page(3).DocumentHeight, 80);
  ASSERT_EQ(split.PartCount(), 3);
  EXPECT_EQ(split.PartHeight(0), 60);
  EXPECT_EQ(split.PartHeight(1), 100);
  EXPECT_EQ(split.PartHeight(2), 40);
  int start, part, end;
  r.doc.GetDrawItemsRange(1, start, part, end);
  EXPECT_EQ(std::make_tuple(start, part, end), std::make_tuple(0, -1, d));
  r.doc.GetDrawItemsRange(2, start, part, end);
  EXPECT_EQ(std::make_tuple(start, part, end), std::make_tuple(d, 1, d));
  r.doc.GetDrawItemsRange(3, start, part, end);
  EXPECT_EQ(std::make_tuple(start, part, end), std::make_tuple(d, 2, r.doc.DrawItems.Count() - 1));
  r.doc.GetDrawItemsRange(4, start, part, end);
  EXPECT_EQ(std::make_tuple(start, part, end), std::make_tuple(-1, -1, -1));
  EXPECT_EQ(r.doc.GetPageOriginY(3), 40);
  EXPECT_EQ(r.doc.GetPageOriginY2(3), 200);
  // The item that begins on page 1 is found there.
  EXPECT_EQ(r.helper.GetPageNo(r.doc, x, 0), 1);
  // Starting over forgets the parts and cuts the same pages.
  r.helper.Reset();
  EXPECT_EQ(split.PartCount(), 0);
  EXPECT_EQ(r.Cut(100), 3);
  EXPECT_EQ(r.Page(3).StartPart, 3);
}

// A split item whose first part does not fit the rest of a page starts the next page.
TEST(PageCut, SplitItemThatCannotStartHereMovesOn) {
  FakeReport r;
  r.AddPara(2, 0);
  const int x = r.AddPara(1, 0);
  r.Init();
  TFakeSplitItem& split = PutSplitItem(r, x, 150);
  split.FirstMin = 80;
  const int d = r.FirstDrawItem(x);
  EXPECT_EQ(r.Cut(100), 3);
  ExpectCutsAdvance(r.doc);
  ASSERT_EQ(r.doc.Pages.Count(), 3);
  EXPECT_EQ(r.Page(1).DocumentHeight, 40);
  EXPECT_EQ(r.Page(2).StartDrawItemNo, d);
  EXPECT_EQ(r.Page(2).StartPart, 1);
  EXPECT_EQ(r.Page(3).StartPart, 2);
  EXPECT_EQ(r.Page(3).DocumentHeight, 50);
}

// Page fields take the width of the number printed on their page.
TEST(PageCut, PageFieldsGetTheirPrintedWidths) {
  FakeReport r;
  r.helper.PageNoFromNumber = 9;
  for (int p = 0; p < 2; ++p) {
    r.AddPara(1, 0);
    auto field = std::make_unique<TQKPageNumberItemInfo>(&r.doc, 0);
    r.doc.AddItemR("", std::move(field));
    r.doc.GetItem(r.doc.GetItemCount() - 1).SetSameAsPrev(true);
  }
  r.Paginate(30);
  ASSERT_EQ(r.doc.Pages.Count(), 2);
  EXPECT_EQ(r.doc.DrawItems[1].Width, 10);  // "9"
  EXPECT_EQ(r.doc.DrawItems[3].Width, 20);  // "10"
}

namespace {

// Several thousand draw items: paragraphs of 1 to 5 lines with every keep option and
// spacing, floating boxes and footnotes, so that lines, paragraphs and keep chains
// cross the edges of the chunks the cut's facts are worked out in.
void AddLongMixedDocument(FakeReport& r, int paragraphs) {
  r.doc.OnMeasureItem = [](TCustomQKFormattedData& d, int itemNo, int32_t, TQKItemSize& s) {
    if (!d.GetItem(itemNo).GetBoolValue(qkbpFloating)) return false;
    s = {40, 50, 0};
    return true;
  };
  const int styles[] = {0, r.ParaStyle({qkpaoKeepWithNext}), r.ParaStyle({qkpaoWidowOrphanControl}, 4, 6),
                        r.ParaStyle({qkpaoKeepLinesTogether}, 0, 8), r.ParaStyle({}, 10, 0)};
  for (int i = 0; i < paragraphs; ++i) {
    r.AddPara(1 + i % 5, styles[i * 7 % 5]);
    if (i % 97 == 0) {
      r.doc.AddItem(u"", std::make_unique<TFloatItem>());
      r.doc.GetItem(r.doc.GetItemCount() - 1).SetSameAsPrev(true);
    }
    if (i % 13 == 0) AddFootnote(r.doc);
  }
}

}  // namespace

// The facts worked out a chunk at a time while the window moves on are the facts worked
// out in one go.
TEST(PageCut, IndexWindowGivesTheFactsOfOneWholeBuild) {
  FakeReport r;
  AddLongMixedDocument(r, 3000);
  r.Init();
  const int n = r.doc.DrawItems.Count();
  ASSERT_GT(n, 3 * 2048);
  TQKDrawItemIndex whole;
  whole.Build(r.doc);
  (void)whole[n - 1];  // one chunk up to the end
  ASSERT_EQ(whole.WindowStart(), 0);
  ASSERT_EQ(whole.WindowEnd(), n);
  const auto fields = [](const TQKDrawItemFacts& f) {
    return std::vector<int64_t>{
        f.LineStart,          f.NextLineStart, f.ParaStart,       f.LineTop,           f.Bottom,
        f.ContentBottom,      f.SpaceBefore,   f.SpaceAfter,      f.IsLineStart,       f.IsParaStart,
        f.SecondLine,         f.LastLine,      f.PageBreakBefore, f.KeepLinesTogether, f.KeepWithNext,
        f.WidowOrphanControl, f.Floating,      f.Multi,           f.HasFootnote};
  };
  // Asking first for a draw item beyond the first chunk moves the chunks' edges: every
  // kind of line and paragraph start meets one.
  for (int lead = 0; lead < 2048 + 40; lead = lead ? lead + 1 : 2048) {
    TQKDrawItemIndex window;
    window.Build(r.doc);
    (void)window[lead];
    for (int i = 0; i < n; ++i) {
      window.DropBefore(i - 1);
      ASSERT_EQ(fields(whole[i]), fields(window[i])) << "draw item " << i << ", lead " << lead;
      ASSERT_EQ(whole.Footnote(i), window.Footnote(i)) << "draw item " << i;
      ASSERT_EQ(whole.FloatBottom(i), window.FloatBottom(i)) << "draw item " << i;
    }
    EXPECT_EQ(window.Restarts(), 0);
    EXPECT_LE(window.WindowEnd() - window.WindowStart(), 2 * 2048);
    if (lead > 0) continue;
    // Asking behind the window works the facts out again.
    const TQKDrawItemFacts first = window[0];
    EXPECT_EQ(window.Restarts(), 1);
    EXPECT_EQ(fields(first), fields(whole[0]));
    EXPECT_THROW((void)window[n], std::out_of_range);
  }
}

// Cutting a long document never asks for facts behind the window, which holds about a
// page and a chunk ahead; the index is given back when the last page is cut.
TEST(PageCut, CutKeepsOnlyAWindowOfFacts) {
  FakeReport r;
  AddLongMixedDocument(r, 3000);
  r.Init();
  int calls = 0, widest = 0;
  while (r.helper.FormatNextPage(130) && ++calls < 100000) {
    const TQKDrawItemIndex& index = r.doc.Index();
    EXPECT_EQ(index.Restarts(), 0) << "page " << r.doc.Pages.Count();
    widest = std::max(widest, index.WindowEnd() - index.WindowStart());
  }
  ExpectCutsAdvance(r.doc);
  EXPECT_GT(r.doc.Pages.Count(), 500);
  EXPECT_GT(widest, 0);
  EXPECT_LE(widest, 2 * 2048 + 64);
  EXPECT_EQ(r.doc.Index().Count(), 0);
  EXPECT_EQ(r.doc.Index().WindowEnd(), 0);
}
