// Drawing whole pages of a report onto a recording canvas, with the converter's flags
// (preview, no correction, metafile compatibility): golden record dumps of the cases
// the PDF translation depends on, and the events drawing raises.
//
// When a dump differs the test prints it; QK_UPDATE_GOLDEN=1 rewrites the files in
// tests/data/print after a review.
#include <gtest/gtest.h>

#include "DrawRecordDump.h"
#include "PrintTestUtil.h"
#include "suite/model/QKGraphic.h"
#include "suite/model/QKRectItems.h"
#include "suite/print/QKPageDraw.h"

namespace {

struct DrawPage : ::testing::Test {
  FakeReport report;
  struct Link {
    int ItemNo;
    TRect R;
  };
  struct Check {
    int ItemNo;
    int32_t X, Y;
  };
  std::vector<Link> links;
  std::vector<Check> checks;

  DrawPage() {
    report.helper.MetafileCompatibility = true;
    report.helper.PreviewCorrection = false;
    report.helper.ColorMode = qkcmColor;
    report.helper.OnDrawHyperlink = [this](TQKReportHelper&, TCustomQKData&, int itemNo, const TRect& r) {
      links.push_back({itemNo, r});
    };
    report.helper.OnDrawCheckpoint = [this](TQKReportHelper&, TCustomQKData&, int itemNo, int32_t x, int32_t y) {
      checks.push_back({itemNo, x, y});
    };
  }
  TQKStyle& style() { return report.style; }
  TReportQKData& doc() { return report.doc; }
  int Para(TQKAlignment align = qkaLeft) {
    TParaInfo& p = style().ParaStyles.Add();
    p.Alignment = align;
    return style().ParaStyles.Count() - 1;
  }
  int TextStyle() {
    TFontInfo& f = style().TextStyles.Add();
    f.Unicode = true;
    return style().TextStyles.Count() - 1;
  }
  // Paginates at `width` x `height` and records page pageNo drawn at (left, top).
  std::vector<uint8_t> Draw(int pageNo, int32_t width, int32_t height, int32_t left = 0, int32_t top = 0) {
    report.Paginate(height, width);
    plat::TEmfRecordingCanvas canvas(TSize{800, 1000});
    report.helper.DrawPageAt(left, top, pageNo, canvas, true, height);
    return canvas.Finish();
  }
};

TEST_F(DrawPage, JustifiedLineCarriesItsExtraInTheAdvances) {
  doc().AddNL(u"aa bb cc dd ee ff gg hh", 0, Para(qkaJustify));
  auto emf = Draw(1, 100, 400);
  auto texts = drawtest::Texts(emf);
  ASSERT_GE(texts.size(), 2u);
  // Every run is one text record with one advance per character; the first line is
  // stretched to the text width by its inner spaces (the space at the wrap hangs past
  // the right edge).
  ASSERT_EQ(texts[0].Dx.size(), texts[0].Text.size());
  ASSERT_EQ(texts[0].Text, u"aa bb cc ");
  int32_t sum = 0;
  for (size_t i = 0; i + 1 < texts[0].Dx.size(); ++i) sum += texts[0].Dx[i];
  EXPECT_EQ(sum, 100);
  EXPECT_EQ(texts[0].Dx[2], 20);
  EXPECT_EQ(texts[0].Dx[5], 20);
  drawtest::ExpectGolden("justified", drawtest::DumpRecords(emf));
}

TEST_F(DrawPage, HyperlinkWrappedOverTwoLinesGivesTwoRectangles) {
  const int link = TextStyle();
  style().TextStyles.GetItem(link).Jump = true;
  style().TextStyles.GetItem(link).Color = 0xFF0000;
  const int para = Para();
  doc().AddNL(u"see ", 0, para);
  doc().AddNLTag(u"the link here", link, -1, u"#target");
  auto emf = Draw(1, 100, 400, 30, 40);
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].ItemNo, 1);
  EXPECT_EQ(links[1].ItemNo, 1);
  // Rectangles are relative to the text area: the first run after "see ", the second
  // at the start of the next line.
  EXPECT_EQ(links[0].R.Left, 40);
  EXPECT_EQ(links[0].R.Top, 0);
  EXPECT_EQ(links[1].R.Left, 0);
  EXPECT_EQ(links[1].R.Top, 20);
  drawtest::ExpectGolden("hyperlink-two-lines", drawtest::DumpRecords(emf));
}

TEST_F(DrawPage, ParagraphBorderSplitAcrossPagesIsCompleteOnEach) {
  const int para = Para();
  TParaInfo& p = style().ParaStyles.GetItem(para);
  p.Border.Style = qkbSingle;
  p.Border.Color = clBlack;
  doc().AddTextNLW(u"one\vtwo\vthree\vfour\vfive", 0, para, para);
  report.Paginate(60, 100);
  ASSERT_EQ(report.helper.GetPagesCount(), 2);
  std::string dump;
  for (int page : {1, 2}) {
    plat::TEmfRecordingCanvas canvas(TSize{800, 1000});
    report.helper.DrawPageAt(0, 0, page, canvas, true, 60);
    auto emf = canvas.Finish();
    // Four sides around the part on this page.
    auto fills = drawtest::Fills(emf);
    int sides = 0;
    for (const TRect& r : fills) sides += r.Width() == 1 || r.Height() == 1;
    EXPECT_EQ(sides, 4) << "page " << page;
    dump += "page " + std::to_string(page) + "\n" + drawtest::DumpRecords(emf);
  }
  drawtest::ExpectGolden("border-split", dump);
}

TEST_F(DrawPage, SoftHyphenAtAWrapAndInsideALine) {
  doc().AddNL(u"aa\u00ADbb cc\u00ADdd\u00ADeeee", 0, Para());
  auto emf = Draw(1, 80, 400);
  std::vector<std::u16string> shown;
  for (const auto& t : drawtest::Texts(emf)) shown.push_back(t.Text);
  // The hyphen at the wrap is drawn; the ones inside lines are not.
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown[0].find(u'\u00AD'), std::u16string::npos);
  EXPECT_EQ(shown[0].back(), u'-') << drawtest::Utf8(shown[0]);
  EXPECT_EQ(shown[0].substr(0, 4), u"aabb");
  drawtest::ExpectGolden("soft-hyphen", drawtest::DumpRecords(emf));
}

TEST_F(DrawPage, SemiTransparentBackgroundArrivesAsAnOpaqueBitmap) {
  const int para = Para();
  style().ParaStyles.GetItem(para).Background.Color = 0x0000FF;
  style().ParaStyles.GetItem(para).Background.Opacity = 50000;
  style().Color = clWhite;
  doc().AddNL(u"shaded", 0, para);
  auto emf = Draw(1, 100, 100);
  EXPECT_EQ(drawtest::CountRecords(emf, plat::EMR_ALPHABLEND), 0);
  EXPECT_EQ(drawtest::CountRecords(emf, plat::EMR_STRETCHDIBITS), 1);
  // Red at half opacity (alpha 128) over the white document: (255, 127, 127).
  plat::TEmfReader reader;
  ASSERT_TRUE(reader.Open(emf));
  for (const auto& r : reader.Records())
    if (r.Type == plat::EMR_STRETCHDIBITS) {
      plat::TEmfBitmapRecord b;
      ASSERT_TRUE(plat::ParseBitmap(r.Data, b));
      ASSERT_GE(b.Bits.size(), 3u);
      EXPECT_EQ(b.Bits[0], 127);
      EXPECT_EQ(b.Bits[1], 127);
      EXPECT_EQ(b.Bits[2], 255);
    }
  drawtest::ExpectGolden("semi-transparent", drawtest::DumpRecords(emf));
  // Drawn for the screen with transparent drawing allowed it is an alpha-blended fill.
  report.helper.AllowTransparentDrawing = true;
  auto blended = Draw(1, 100, 100);
  EXPECT_EQ(drawtest::CountRecords(blended, plat::EMR_ALPHABLEND), 1);
  EXPECT_EQ(drawtest::CountRecords(blended, plat::EMR_STRETCHDIBITS), 0);
}

TEST_F(DrawPage, CheckpointIsTheTopOfItsBoxWithinTheTextArea) {
  doc().AddNamedCheckpointExTag(u"start", true, {});
  doc().AddNL(u"first", 0, Para());
  doc().AddNL(u"second", 0, -1);
  Draw(1, 200, 400, 50, 70);
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_EQ(checks[0].ItemNo, 0);
  EXPECT_EQ(checks[0].X, 0);
  EXPECT_EQ(checks[0].Y, 0);
}

TEST_F(DrawPage, EachCheckpointIsReportedOncePerDrawingRun) {
  doc().AddNamedCheckpointExTag(u"once", true, {});
  doc().AddNL(u"text", 0, Para());
  report.Paginate(400, 200);
  TQKPageDrawContext ctx;
  ctx.OnCheckpoint = [this](TCustomQKData&, int itemNo, int32_t x, int32_t y) { checks.push_back({itemNo, x, y}); };
  ctx.DrawnCheckpoints = std::make_shared<TQKDrawnCheckpoints>();
  plat::TEmfRecordingCanvas canvas(TSize{800, 1000});
  // The same page drawn twice in one run (a repeated heading row draws its cell again).
  QKDrawPage(doc(), 1, 1, canvas, ctx);
  QKDrawPage(doc(), 1, 1, canvas, ctx);
  EXPECT_EQ(checks.size(), 1u);
  // A new run reports it again.
  ctx.DrawnCheckpoints = std::make_shared<TQKDrawnCheckpoints>();
  QKDrawPage(doc(), 1, 1, canvas, ctx);
  EXPECT_EQ(checks.size(), 2u);
}

TEST_F(DrawPage, TheReportReportsACheckpointOnceUntilItIsPaginatedAgain) {
  doc().AddNamedCheckpointExTag(u"mark", true, {});
  doc().AddNL(u"text", 0, Para());
  Draw(1, 200, 400);
  plat::TEmfRecordingCanvas again(TSize{800, 1000});
  report.helper.DrawPageAt(0, 0, 1, again, true, 400);
  EXPECT_EQ(checks.size(), 1u);
  Draw(1, 200, 400);  // paginated anew: a new drawing run
  EXPECT_EQ(checks.size(), 2u);
}

TEST_F(DrawPage, TextBackgroundsArePaintedBeforeTheTextPerRunOfAStyle) {
  const int marked = TextStyle();
  style().TextStyles.GetItem(marked).BackColor = 0x00FFFF;
  style().Color = clNone;
  doc().AddNL(u"ab ", 0, Para());
  doc().AddNL(u"cd ef gh", marked, -1);
  auto emf = Draw(1, 60, 400);
  // One block per line of the marked run ("cd" after "ab ", then "ef gh"), both before
  // any text, and the text itself carries no background fill.
  EXPECT_EQ(drawtest::Fills(emf), (std::vector<TRect>{{30, 0, 50, 20}, {0, 20, 50, 40}}));
  const std::string dump = drawtest::DumpRecords(emf);
  EXPECT_LT(dump.find("fill"), dump.find("text "));
}

// A picture of w x h pixels, red.
TQKGraphicPtr RedPicture(int32_t w, int32_t h) {
  plat::TBitmap b;
  b.SetSize(w, h, plat::TPixelFormat::pf24bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixelRGB(x, y, 0x0000FF);
  auto png = std::make_unique<TQKPngGraphic>();
  png->AssignPixels(b);
  return png;
}

TEST_F(DrawPage, CompositionBitmapCoversOnlyWhatFallsOnThePage) {
  doc().AddPictureEx("tall", RedPicture(40, 300), Para(), qkvaBaseline);
  report.helper.MetafileCompatibility = false;  // a recording for another reader: composed
  report.Paginate(1000, 200);
  plat::TEmfRecordingCanvas canvas(TSize{200, 120});  // a page only 120 pixels high
  report.helper.DrawPageAt(0, 0, 1, canvas, true, 1000);
  plat::TEmfReader reader;
  auto emf = canvas.Finish();
  ASSERT_TRUE(reader.Open(emf));
  int bitmaps = 0;
  for (const auto& r : reader.Records())
    if (r.Type == plat::EMR_STRETCHDIBITS) {
      plat::TEmfBitmapRecord b;
      ASSERT_TRUE(plat::ParseBitmap(r.Data, b));
      ++bitmaps;
      EXPECT_EQ(b.CxSrc, 40);
      EXPECT_LE(b.YDest + b.CyDest, 120);
      EXPECT_LE(b.CySrc, 120);
    }
  EXPECT_EQ(bitmaps, 1);
}

// For the PDF engine a picture goes on the page as its own pixels, whatever size it is
// shown at, after a comment that says its 32 bits carry alpha.
TEST_F(DrawPage, PicturesForTheMetafileKeepTheirOwnPixels) {
  doc().AddPictureEx("tall", RedPicture(40, 300), Para(), qkvaBaseline);
  auto* pic = dynamic_cast<TQKGraphicItemInfo*>(&doc().GetItem(doc().GetItemCount() - 1));
  ASSERT_NE(pic, nullptr);
  pic->ImageWidth = 80;  // shown at twice its width
  report.Paginate(1000, 200);
  plat::TEmfRecordingCanvas canvas(TSize{200, 120});
  report.helper.DrawPageAt(0, 0, 1, canvas, true, 1000);
  plat::TEmfReader reader;
  auto emf = canvas.Finish();
  ASSERT_TRUE(reader.Open(emf));
  std::vector<uint32_t> types;
  for (const auto& r : reader.Records()) {
    if (r.Type == plat::EMR_GDICOMMENT) {
      plat::TBytes data;
      ASSERT_TRUE(plat::ParseComment(r.Data, data));
      EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.end()), std::vector<uint8_t>{kQKAlphaBitmapCommentKind});
    }
    if (r.Type == plat::EMR_STRETCHDIBITS) {
      plat::TEmfBitmapRecord b;
      ASSERT_TRUE(plat::ParseBitmap(r.Data, b));
      EXPECT_EQ(b.CxSrc, 40);
      EXPECT_EQ(b.CySrc, 300);
      EXPECT_EQ(b.CxDest, 80);
    }
    if (r.Type == plat::EMR_GDICOMMENT || r.Type == plat::EMR_STRETCHDIBITS) types.push_back(r.Type);
  }
  EXPECT_EQ(types, (std::vector<uint32_t>{plat::EMR_GDICOMMENT, plat::EMR_STRETCHDIBITS}));
}

// The heading comment the PDF translator reads: kind 0, the level, the UTF-8 title of at
// most 255 characters, never half a surrogate pair, control characters as blanks.
TEST(OutlineComment, Layout) {
  EXPECT_EQ(QKOutlineComment(2, u"A\tB\u00e9"), std::string("\0\2A B\xc3\xa9", 7));
  std::u16string longTitle(254, u'x');
  longTitle += u"\U0001F600";  // its high half is the 255th character
  EXPECT_EQ(QKOutlineComment(3, longTitle), std::string("\0\3", 2) + std::string(254, 'x'));
}

// A heading of the main document is marked where it begins, once, after a move to its
// top-left corner; other paragraphs are not.
TEST_F(DrawPage, HeadingsAreMarkedForTheOutline) {
  const int body = Para(), heading = Para();
  style().ParaStyles.ItemAt(heading).OutlineLevel = 2;
  doc().AddNL(u"Body text", TextStyle(), body);
  doc().AddNL(u"The heading", TextStyle(), heading);
  report.Paginate(1000, 400);
  plat::TEmfRecordingCanvas canvas(TSize{600, 400});
  report.helper.DrawPageAt(0, 0, 1, canvas, true, 1000);
  plat::TEmfReader reader;
  auto emf = canvas.Finish();
  ASSERT_TRUE(reader.Open(emf));
  std::vector<std::string> comments;
  bool movedFirst = false;
  uint32_t previous = 0;
  for (const auto& r : reader.Records()) {
    if (r.Type == plat::EMR_GDICOMMENT) {
      plat::TBytes data;
      ASSERT_TRUE(plat::ParseComment(r.Data, data));
      comments.emplace_back(data.begin(), data.end());
      movedFirst = previous == plat::EMR_MOVETOEX;
    }
    previous = r.Type;
  }
  EXPECT_EQ(comments, std::vector<std::string>{QKOutlineComment(2, u"The heading")});
  EXPECT_TRUE(movedFirst);
}

TEST_F(DrawPage, PictureOfNoSizeDrawsNothingAndDoesNotThrow) {
  doc().AddPictureEx("empty", RedPicture(0, 0), Para(), qkvaBaseline);
  doc().AddNL(u"after", 0, -1);
  std::vector<uint8_t> emf;
  EXPECT_NO_THROW(emf = Draw(1, 200, 400));
  EXPECT_EQ(drawtest::CountRecords(emf, plat::EMR_STRETCHDIBITS), 0);
  EXPECT_EQ(drawtest::Texts(emf).size(), 1u);
}

TEST_F(DrawPage, SaveNestingStaysFarBelowTheTranslatorsLimit) {
  doc().AddPictureEx("pic", RedPicture(10, 10), Para(), qkvaBaseline);
  report.helper.AllowTransparentDrawing = true;  // pictures print directly, clipped
  report.Paginate(400, 200);
  plat::TEmfRecordingCanvas canvas(TSize{800, 1000});
  // A caller deep in saves already: drawing adds none beyond the drawing limit.
  for (int i = 0; i < kQKMaxDrawSaveDepth + 5; ++i) canvas.SaveDC();
  const int before = canvas.DC().Depth();
  report.helper.DrawPageAt(0, 0, 1, canvas, true, 400);
  EXPECT_EQ(canvas.DC().Depth(), before);
  auto emf = canvas.Finish();
  EXPECT_EQ(drawtest::CountRecords(emf, plat::EMR_SAVEDC), before);
  EXPECT_EQ(drawtest::CountRecords(emf, plat::EMR_STRETCHDIBITS), 1);
}

TEST_F(DrawPage, PageBackgroundFollowsTheDocumentColour) {
  style().Color = 0x00FFFF;
  doc().AddNL(u"x", 0, Para());
  auto coloured = Draw(1, 100, 50);
  EXPECT_EQ(drawtest::Fills(coloured).at(0), (TRect{0, 0, 100, 50}));
  report.helper.TransparentBackground = true;
  auto transparent = Draw(1, 100, 50);
  EXPECT_TRUE(drawtest::Fills(transparent).empty());
}

}  // namespace
