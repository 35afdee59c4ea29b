// The converter window's workflow, driven headless with recording fakes.
#include <gtest/gtest.h>

#include "FakeConverter.h"
#include "app/HeadlessForm1View.h"
#include "app/Unit1.h"
#include "platform/CodePages.h"

namespace qkapp {
namespace {

using testing::FakeDocumentData;
using testing::FakeDrawEvent;
using testing::FakeWorld;

// A window created as the program creates it, over fakes.
class Form1Test : public ::testing::Test {
 protected:
  // Each test starts from a window that has already run FormCreate over a fresh FakeWorld, so the
  // helper setup and the A4 defaults are in place and in world.Log before the test body runs.
  Form1Test() : form(view, world.Services()) { form.FormCreate(); }

  // Sets the edit's text and then calls the page-size change handler by hand; the headless view
  // only stores the text, so without this call the page-size list would not react.
  void Type(TForm1Edit edit, const std::string& text) {
    view.SetEditText(edit, text);
    form.txtPageSizeChange();
  }
  // Moves the page-size list and then fires its click handler, the same two steps a user's choice
  // in the list would cause.
  void Choose(int32_t pageSizeIndex) {
    view.SetPageSizeIndex(pageSizeIndex);
    form.cmbPageSizeClick();
  }
  // The answer set here is what the next open dialog returns; the filter index picks the reader,
  // with 3 in the tests below standing for a filter that loads nothing.
  void Open(const std::string& file = "doc.rtf", int32_t filter = kOpenFilterRTF) {
    view.SetOpenAnswer(file, filter);
    form.btnOpenFileClick();
  }
  // Like Open, this gives the save dialog an answer and then clicks the button. A click made with
  // no answer set acts as a cancelled dialog, as later tests rely on.
  void Save(const std::string& file = "out.pdf") {
    view.SetSaveAnswer(file);
    form.btnSavePDFClick();
  }
  std::string Edit(TForm1Edit edit) const { return view.GetEditText(edit); }

  // Declaration order matters: members are built in this order, so world and view exist before
  // form's constructor takes the view and world.Services().
  FakeWorld world;
  THeadlessForm1View view;
  TForm1 form;
};

// Checks both the order of the calls FormCreate makes on the converter and the starting field
// values (A4, 20 mm margins, portrait, Save disabled until a document is loaded).
TEST_F(Form1Test, CreationSetsUpTheHelperAndStartsWithA4) {
  // The options value is compared as the exact number the form passes; the two OnDraw entries show
  // both drawing callbacks are hooked up at creation.
  const std::vector<std::string> expected = {"PreviewCorrection=0",  "NoMetafiles=0",      "MetafileCompatibility=1",
                                             "AssignNewStyle",       "RTFTextStyleMode=2", "RTFParaStyleMode=2",
                                             "ViewMargins(0,0,0,0)", "QKFOptions=66684",   "OnDrawCheckpoint",
                                             "OnDrawHyperlink"};
  EXPECT_EQ(world.Log, expected);
  EXPECT_EQ(Edit(txtWidth), "210");
  EXPECT_EQ(Edit(txtHeight), "297");
  for (TForm1Edit margin : {txtLeft, txtTop, txtRight, txtBottom}) EXPECT_EQ(Edit(margin), "20");
  EXPECT_EQ(view.GetPageSizeIndex(), 0);
  EXPECT_EQ(view.GetOrientationIndex(), 0);
  EXPECT_FALSE(view.GetSaveEnabled());
}

// Covers both directions of the link between the list and the edits: typed sizes select a list
// entry only when they match exactly, and choosing an entry writes its size into the edits.
TEST_F(Form1Test, ChoosingAPaperFillsTheEditsAndTypingSelectsTheMatchingPaper) {
  struct Case {
    const char* width;
    const char* height;
    int32_t index;
  };
  // The sizes are compared as integers, width then height. "0210" parses to 210 and matches A4,
  // while "210.0", an empty edit and a swapped A4 all fall to entry 5, user defined.
  const Case cases[] = {
      {"297", "210", 5},  // turned A4 is not A4
      {"210", "297", 0}, {"148", "210", 1}, {"297", "420", 2},
      {"216", "279", 3}, {"216", "356", 4}, {"0210", "297", 0},  // read as numbers
      {"abc", "297", 5}, {"210", "", 5},    {"210.0", "297", 5},
  };
  for (const Case& c : cases) {
    Type(txtWidth, c.width);
    Type(txtHeight, c.height);
    EXPECT_EQ(view.GetPageSizeIndex(), c.index) << c.width << " x " << c.height;
    // Typing never rewrites what the user typed.
    EXPECT_EQ(Edit(txtWidth), c.width);
  }

  // Starting from a swapped A4 (user defined), choosing entry 0 must rewrite both edits back to
  // 210 x 297.
  Type(txtWidth, "297");
  Type(txtHeight, "210");
  Choose(0);
  EXPECT_EQ(Edit(txtWidth), "210");
  EXPECT_EQ(Edit(txtHeight), "297");
  EXPECT_EQ(view.GetPageSizeIndex(), 0);

  // Entries 0 to 4 come from PageSizeTable. The last pass leaves 216 x 356 in the edits, which is
  // what the "User defined" check below expects to stay.
  for (int32_t i = 0; i < 5; ++i) {
    Choose(i);
    EXPECT_EQ(Edit(txtWidth), std::to_string(PageSizeTable[i].Width));
    EXPECT_EQ(Edit(txtHeight), std::to_string(PageSizeTable[i].Height));
    EXPECT_EQ(view.GetPageSizeIndex(), i) << "filling the edits must not move the list";
  }
  // "User defined" keeps the edits as they are.
  Choose(5);
  EXPECT_EQ(Edit(txtWidth), "216");
  EXPECT_EQ(Edit(txtHeight), "356");
  EXPECT_EQ(view.GetPageSizeIndex(), 5);
}

// With PagesToCut = 2 the fake paginator yields two pages. The expected log shows the whole order
// of a save: the text area is paginated first, then the PDF is built, and each page is added
// before its drawing.
TEST_F(Form1Test, SavePaginatesTheTextAreaAndDrawsEveryPageOntoItsPdfPage) {
  world.PagesToCut = 2;
  // Clears the calls logged during creation so that only the save's calls are compared.
  world.Log.clear();
  Save("out.pdf");

  // A4 at 96 ppi is 794 x 1123 pixels; 20 mm margins are 76 pixels.
  const std::vector<std::string> expected = {"Init(screen,642)",
                                             "FormatNextPage(971)",
                                             "FormatNextPage(971)",
                                             "FormatNextPage(971)",
                                             "NewPdf",
                                             "DefaultPaperSize=0",
                                             "DefaultPageLandscape=0",
                                             "AddPage",
                                             "DrawPageAt(76,76,1,page,1,971)",
                                             "AddPage",
                                             "DrawPageAt(76,76,2,page,1,971)",
                                             "SaveToFile(out.pdf)",
                                             "FreePdf"};
  // 794 - 2 * 76 = 642 is the text width given to Init, and 1123 - 2 * 76 = 971 is the height each
  // FormatNextPage call gets. The log has one more FormatNextPage call than pages drawn.
  EXPECT_EQ(world.Log, expected) << world.LogText();
  EXPECT_EQ(form.PageInfo().PageSize, (TSize{794, 1123}));
  EXPECT_EQ(form.PageInfo().DocRect, (TRect{76, 76, 718, 1047}));
  ASSERT_TRUE(world.Pdf.Options);
  EXPECT_FALSE(world.Pdf.Options->UseOutlines);
  EXPECT_EQ(world.Pdf.Options->CodePage, 0);
  EXPECT_FALSE(world.Pdf.Options->PDFA1);
  EXPECT_EQ(world.Pdf.ScreenLogPixels, 96);
  ASSERT_EQ(world.Pdf.Pages.size(), 2u);
  // The A4 page is 595 x 842 points, not Round(794 * 72 / 96) = 596, because the size comes from
  // paper index 0 rather than from the pixel size.
  EXPECT_EQ(world.Pdf.Pages[0].Width, 595u);
  EXPECT_EQ(world.Pdf.Pages[0].Height, 842u);
  EXPECT_TRUE(view.Messages().empty());
}

// Orientation changes only the pixel page and the PDF page; the width and height edits keep their
// portrait values.
TEST_F(Form1Test, LandscapeTurnsThePageButNotTheEdits) {
  view.SetOrientationIndex(kOrientationLandscape);
  Save();
  // Swapped: 1123 x 794 pixels, so the text rect ends at 1123 - 76 = 1047 across and 794 - 76 =
  // 718 down, and Init gets 1047 - 76 = 971.
  EXPECT_EQ(form.PageInfo().PageSize, (TSize{1123, 794}));
  EXPECT_EQ(form.PageInfo().DocRect, (TRect{76, 76, 1047, 718}));
  EXPECT_TRUE(world.Logged("Init(screen,971)"));
  EXPECT_EQ(Edit(txtWidth), "210");
  EXPECT_EQ(Edit(txtHeight), "297");
  ASSERT_EQ(world.Pdf.Pages.size(), 1u);
  EXPECT_EQ(world.Pdf.Pages[0].Width, 842u);
  EXPECT_EQ(world.Pdf.Pages[0].Height, 595u);

  // Portrait takes the shorter side across whatever order the edits hold.
  view.SetOrientationIndex(kOrientationPortrait);
  // The edits hold 297 x 210 here, yet the portrait page still comes out 794 x 1123.
  Type(txtWidth, "297");
  Type(txtHeight, "210");
  Save();
  EXPECT_EQ(form.PageInfo().PageSize, (TSize{794, 1123}));
}

// A size that matches no list entry is sent to the PDF as an explicit width and height in points,
// worked out from the rounded pixel size, with paper index 5.
TEST_F(Form1Test, UserDefinedSizeGivesPdfDefaultsInPointsFromThePixelSize) {
  Type(txtWidth, "100");
  Type(txtHeight, "100");
  ASSERT_EQ(view.GetPageSizeIndex(), kPageSizeUserDefined);
  Save();
  // 100 mm is 378 pixels at 96 ppi: Round(378 * 72 / 96) = 284 points.
  EXPECT_TRUE(world.Logged("DefaultPageWidth=284")) << world.LogText();
  EXPECT_TRUE(world.Logged("DefaultPageHeight=284"));
  EXPECT_TRUE(world.Logged("DefaultPaperSize=5"));
  ASSERT_EQ(world.Pdf.Pages.size(), 1u);
  EXPECT_EQ(world.Pdf.Pages[0].Width, 284u);
  EXPECT_EQ(world.Pdf.Pages[0].Height, 284u);

  // With "A4" the engine's own table decides, whatever the pixel rounding.
  Choose(0);
  // Clears the log so that the check below sees only the A4 save and not the earlier user-defined
  // one.
  world.Log.clear();
  Save();
  // Round(794 * 72 / 96) would be 596, so the absence of that entry shows no explicit width is
  // sent for A4.
  EXPECT_FALSE(world.Logged("DefaultPageWidth=596"));
  EXPECT_EQ(world.Pdf.Pages[0].Width, 595u);
  EXPECT_EQ(world.Pdf.Pages[0].Height, 842u);
}

// Margins are read as integers when saving: text that does not parse becomes 0, and the edit is
// rewritten with the value that was used ("007" becomes "7", " 20" becomes "20").
TEST_F(Form1Test, EditsThatAreNotIntegersReadZeroAndAreRewritten) {
  view.SetEditText(txtLeft, "abc");
  view.SetEditText(txtTop, "007");
  view.SetEditText(txtRight, "-0");
  view.SetEditText(txtBottom, " 20");
  Save();
  EXPECT_EQ(Edit(txtLeft), "0");
  EXPECT_EQ(Edit(txtTop), "7");
  EXPECT_EQ(Edit(txtRight), "0");
  EXPECT_EQ(Edit(txtBottom), "20");
  // 7 mm is 26 pixels.
  EXPECT_EQ(form.PageInfo().DocRect, (TRect{0, 26, 794, 1047}));
  // With left and right margins of 0 the text width is the full 794 pixels; the bottom stays at
  // 1123 - 76 = 1047.
  EXPECT_TRUE(world.Logged("Init(screen,794)")) << world.LogText();
}

// A text area with no width or no height stops the save before any converter call, and shows one
// error message with the "Error" caption.
TEST_F(Form1Test, MarginsThatLeaveNoTextAreaAreRefusedBeforePaginating) {
  struct Case {
    const char* width;
    const char* left;
    const char* right;
    const char* top;
    const char* bottom;
  };
  // At 96 ppi 105 + 105 mm gives 397 + 397 = 794 pixels, exactly the page width, which leaves 0
  // pixels. A width that reads 0 leaves nothing even with zero margins.
  const Case cases[] = {
      {"210", "105", "105", "20", "20"},  // left + right = width
      {"210", "200", "20", "20", "20"},   // left + right > width
      {"210", "20", "20", "150", "147"},  // top + bottom = height
      {"abc", "0", "0", "0", "0"},        // a page without width
  };
  for (const Case& c : cases) {
    Type(txtWidth, c.width);
    view.SetEditText(txtLeft, c.left);
    view.SetEditText(txtRight, c.right);
    view.SetEditText(txtTop, c.top);
    view.SetEditText(txtBottom, c.bottom);
    world.Log.clear();
    view.ClearMessages();
    Save();
    // An empty log shows that neither pagination nor PDF creation was started.
    EXPECT_TRUE(world.Log.empty()) << world.LogText();
    ASSERT_EQ(view.Messages().size(), 1u);
    EXPECT_EQ(view.Messages()[0].Text, kNoTextAreaMessage);
    EXPECT_EQ(view.Messages()[0].Caption, "Error");
    EXPECT_EQ(view.Messages()[0].Kind, TMessageKind::Error);
  }
  // One pixel of text area is enough.
  Type(txtWidth, "210");
  view.SetEditText(txtLeft, "100");
  view.SetEditText(txtRight, "100");
  view.SetEditText(txtTop, "20");
  view.SetEditText(txtBottom, "20");
  view.ClearMessages();
  Save();
  EXPECT_TRUE(view.Messages().empty());
  // 100 mm is Round(377.95) = 378 pixels, so 794 - 378 - 378 = 38 pixels remain and the save goes
  // ahead.
  EXPECT_EQ(form.PageInfo().DocRect.Width(), 794 - 378 - 378);
}

// The loaded document is given in inches. The form converts each value to millimetres and rounds
// it, selects the matching list entry and takes the document's orientation.
TEST_F(Form1Test, OpeningFillsTheFieldsFromTheDocument) {
  TQKDocParameters& p = world.LoadedParams;
  p.Units = qkuInches;
  p.PageWidth = 8.5L;
  p.PageHeight = 11;
  p.LeftMargin = 1;
  p.TopMargin = 0.75L;
  p.RightMargin = 0.5L;
  p.BottomMargin = 0;
  p.Orientation = poLandscape;
  world.Log.clear();
  Open("letter.rtf");

  // Opening clears the document before reading it; filter kOpenFilterRTF sends the file to the RTF
  // reader.
  EXPECT_EQ(world.Log, (std::vector<std::string>{"Clear", "LoadRTF(letter.rtf)"}));
  EXPECT_EQ(Edit(txtLeft), "25");   // 25.4 mm
  EXPECT_EQ(Edit(txtTop), "19");    // 19.05 mm
  EXPECT_EQ(Edit(txtRight), "13");  // 12.7 mm
  EXPECT_EQ(Edit(txtBottom), "0");
  EXPECT_EQ(Edit(txtWidth), "216");   // 215.9 mm
  EXPECT_EQ(Edit(txtHeight), "279");  // 279.4 mm
  // 216 x 279 after rounding matches list entry 3, even though the document itself is in
  // landscape.
  EXPECT_EQ(view.GetPageSizeIndex(), 3) << "the list follows the document's page size";
  EXPECT_EQ(view.GetOrientationIndex(), kOrientationLandscape);
  EXPECT_TRUE(view.GetSaveEnabled());
  EXPECT_TRUE(view.Messages().empty());

  // A QKF file goes to the QKF reader; an empty document cannot be saved.
  world.LoadedLineCount = 0;
  world.Log.clear();
  // Save is enabled only when the loaded document has lines; LoadedLineCount = 0 keeps it disabled
  // after this load.
  Open("doc.qkf", kOpenFilterQKF);
  EXPECT_EQ(world.Log, (std::vector<std::string>{"Clear", "LoadQKF(doc.qkf)"}));
  EXPECT_FALSE(view.GetSaveEnabled());
}

// A load that reports failure still shows the error and then fills the fields and the Save button
// from whatever the document holds.
TEST_F(Form1Test, AFailedLoadStillFillsTheFields) {
  world.LoadSucceeds = false;
  world.LoadedParams.Units = qkuMillimeters;
  world.LoadedParams.PageWidth = 100;
  world.LoadedParams.PageHeight = 150;
  world.LoadedParams.LeftMargin = world.LoadedParams.TopMargin = 5;
  world.LoadedParams.RightMargin = world.LoadedParams.BottomMargin = 10.5L;  // rounds to even
  world.LoadedLineCount = 2;
  Open();
  ASSERT_EQ(view.Messages().size(), 1u);
  EXPECT_EQ(view.Messages()[0].Text, "Error while loading file");
  EXPECT_EQ(view.Messages()[0].Caption, "Error");
  EXPECT_EQ(view.Messages()[0].Kind, TMessageKind::Error);
  EXPECT_EQ(Edit(txtWidth), "100");
  EXPECT_EQ(Edit(txtHeight), "150");
  EXPECT_EQ(Edit(txtLeft), "5");
  EXPECT_EQ(Edit(txtRight), "10");
  // 100 x 150 matches no table size, so the list falls to user defined.
  EXPECT_EQ(view.GetPageSizeIndex(), kPageSizeUserDefined);
  // What was read before the failure can still be saved.
  EXPECT_TRUE(view.GetSaveEnabled());
}

// The pagination learns where the document's headers and footers go: its distances
// in pixels (96 ppi), the page margins, the title-page and facing-pages choices; with
// headers and footers turned off, only that they are off.
TEST_F(Form1Test, HeadersAndFootersFollowTheDocument) {
  // The values are chosen to give whole pixel counts: 25.4 mm is 96 pixels and 12.7 mm is 48.
  world.LoadedParams.Units = qkuMillimeters;
  world.LoadedParams.PageWidth = 210;
  world.LoadedParams.PageHeight = 297;
  world.LoadedParams.LeftMargin = world.LoadedParams.RightMargin = 20;
  world.LoadedParams.TopMargin = world.LoadedParams.BottomMargin = 25.4L;
  world.LoadedParams.HeaderY = 12.7L;
  world.LoadedParams.FooterY = 25.4L;
  world.LoadedParams.TitlePage = true;
  world.LoadedParams.FacingPages = false;
  Open();
  Save();
  ASSERT_TRUE(world.HeaderFooterLayout);
  const TQKHeaderFooterLayout& on = *world.HeaderFooterLayout;
  EXPECT_TRUE(on.Enabled);
  // HeaderY 12.7 mm = 0.5 in = 48 pixels, and FooterY 25.4 mm = 1 in = 96 pixels.
  EXPECT_EQ(on.HeaderY, 48);
  EXPECT_EQ(on.FooterY, 96);
  EXPECT_EQ(on.TopMargin, form.PageInfo().DocRect.Top);
  // The bottom margin passed on is measured from the page's bottom edge: page height minus the
  // text rect's bottom.
  EXPECT_EQ(on.BottomMargin, form.PageInfo().PageSize.cy - form.PageInfo().DocRect.Bottom);
  EXPECT_TRUE(on.TitlePage);
  EXPECT_FALSE(on.FacingPages);

  // Turning headers and footers off still sends a layout to the pagination, now with Enabled
  // false.
  form.SetPrintHeadersAndFooters(false);
  Save();
  EXPECT_FALSE(world.HeaderFooterLayout->Enabled);
}

TEST_F(Form1Test, AnUnknownFilterLoadsNothingAndCancellingChangesNothing) {
  world.Log.clear();
  Open("doc.txt", 3);
  // An unknown filter still clears the document but calls no reader, and is then reported as a
  // load error.
  EXPECT_EQ(world.Log, std::vector<std::string>{"Clear"});
  ASSERT_EQ(view.Messages().size(), 1u);
  EXPECT_EQ(view.Messages()[0].Text, "Error while loading file");
  EXPECT_EQ(Edit(txtWidth), "210");  // the view's default page is A4 in inches
  EXPECT_EQ(Edit(txtLeft), "32");    // 1.25 in

  world.Log.clear();
  view.ClearMessages();
  form.btnOpenFileClick();  // the dialog is cancelled
  // Neither click has an answer queued, so both are treated as cancelled dialogs: nothing is
  // logged and no message appears.
  form.btnSavePDFClick();
  EXPECT_TRUE(world.Log.empty());
  EXPECT_TRUE(view.Messages().empty());
}

// Each checkpoint met while drawing becomes a named destination on the PDF page being drawn, with
// its name turned from UTF-16 into UTF-8.
TEST_F(Form1Test, CheckpointsBecomeNamedDestinations) {
  FakeDocumentData doc;
  doc.AddCheckpoint(4, u"Intro");
  doc.AddCheckpoint(9, u"Caf\u00e9");
  world.PagesToCut = 2;
  // The event fields after the document are the item number, then X and Y in text-area pixels,
  // then the rectangle that hyperlinks use.
  world.PageEvents[1] = {{FakeDrawEvent::Kind::Checkpoint, &doc, 4, 33, 100, {}}};
  world.PageEvents[2] = {{FakeDrawEvent::Kind::Checkpoint, &doc, 9, 0, 0, {}}};
  Save();
  ASSERT_EQ(world.Pdf.Bookmarks.size(), 2u);
  // (1123 - Y - 76) * 72 / 96 points, plus the top margin's 76 pixels as they stand.
  EXPECT_EQ(world.Pdf.Bookmarks[0].PageNo, 1);
  EXPECT_EQ(world.Pdf.Bookmarks[0].Name, "Intro");
  // Y = 100 gives (1123 - 100 - 76) * 0.75 + 76 = 710.25 + 76 = 786.25; the second checkpoint at Y
  // = 0 gives 785.25 + 76 = 861.25.
  EXPECT_FLOAT_EQ(world.Pdf.Bookmarks[0].Top, 786.25f);
  EXPECT_EQ(world.Pdf.Bookmarks[1].PageNo, 2);
  EXPECT_EQ(world.Pdf.Bookmarks[1].Name, "Caf\xc3\xa9");
  EXPECT_FLOAT_EQ(world.Pdf.Bookmarks[1].Top, 861.25f);
}

// A tag that starts with '#' becomes an internal link to the name after it. A web or mail address
// becomes a URI link. Empty tags, bare names, file and script targets, and a tag that throws while
// being read add nothing.
TEST_F(Form1Test, BookmarkAndWebHyperlinksBecomeLinksAndOthersAreIgnored) {
  FakeDocumentData doc;
  doc.SetItemTag(1, u"#Intro");
  doc.SetItemTag(2, u"https://example.org/#Intro");
  doc.SetItemTag(3, u"");
  doc.SetItemTag(4, u"Intro");
  doc.SetTagThrows(5);
  doc.SetItemTag(6, u"#\u00c9t\u00e9");
  doc.SetItemTag(7, u"MAILTO:ada@example.org");
  doc.SetItemTag(8, u"file:///etc/passwd");
  doc.SetItemTag(9, u"javascript:alert(1)");
  const TRect r{10, 20, 110, 40};
  // The throwing tag comes first, so the checks below show that the items after it are still
  // handled.
  world.PageEvents[1] = {
      {FakeDrawEvent::Kind::Hyperlink, &doc, 5, 0, 0, r}, {FakeDrawEvent::Kind::Hyperlink, &doc, 1, 0, 0, r},
      {FakeDrawEvent::Kind::Hyperlink, &doc, 2, 0, 0, r}, {FakeDrawEvent::Kind::Hyperlink, &doc, 3, 0, 0, r},
      {FakeDrawEvent::Kind::Hyperlink, &doc, 4, 0, 0, r}, {FakeDrawEvent::Kind::Hyperlink, &doc, 6, 0, 0, r},
      {FakeDrawEvent::Kind::Hyperlink, &doc, 7, 0, 0, r}, {FakeDrawEvent::Kind::Hyperlink, &doc, 8, 0, 0, r},
      {FakeDrawEvent::Kind::Hyperlink, &doc, 9, 0, 0, r}};
  Save();
  ASSERT_EQ(world.Pdf.Links.size(), 2u);
  const auto& link = world.Pdf.Links[0];
  EXPECT_EQ(link.Name, "Intro");
  EXPECT_EQ(link.Border, abSolid);
  EXPECT_EQ(link.BorderWidth, 0);  // no frame around the link text
  // Web and mail addresses open in the reader; files and scripts never do.
  ASSERT_EQ(world.Pdf.UriLinks.size(), 2u);
  EXPECT_EQ(world.Pdf.UriLinks[0].Uri, "https://example.org/#Intro");
  EXPECT_EQ(world.Pdf.UriLinks[1].Uri, "MAILTO:ada@example.org");
  EXPECT_FLOAT_EQ(world.Pdf.UriLinks[0].Rect.Left, 64.5f);
  EXPECT_FLOAT_EQ(world.Pdf.UriLinks[0].Rect.Bottom, 755.25f);
  // R moved by the margins (76, 76) into page pixels, then to points from the bottom.
  EXPECT_FLOAT_EQ(link.Rect.Left, 64.5f);
  // Rect {10, 20, 110, 40} moved by 76 becomes 86..186 across and 96..116 down. Top is (1123 - 96)
  // * 0.75 = 770.25 and bottom is (1123 - 116) * 0.75 = 755.25.
  EXPECT_FLOAT_EQ(link.Rect.Top, 770.25f);
  EXPECT_FLOAT_EQ(link.Rect.Right, 139.5f);
  EXPECT_FLOAT_EQ(link.Rect.Bottom, 755.25f);
  EXPECT_EQ(world.Pdf.Links[1].Name, "\xc3\x89t\xc3\xa9");
  // The failing tag did not stop the export.
  EXPECT_EQ(world.Pdf.SavedFiles, std::vector<std::string>{"out.pdf"});
}

// The link on page 1 names a checkpoint that is only drawn on page 2; it is still written with the
// same name, so destinations do not have to exist before links to them.
TEST_F(Form1Test, ALinkMayComeBeforeItsDestination) {
  FakeDocumentData doc;
  doc.SetItemTag(2, u"#Later");
  doc.AddCheckpoint(7, u"Later");
  world.PagesToCut = 2;
  world.PageEvents[1] = {{FakeDrawEvent::Kind::Hyperlink, &doc, 2, 0, 0, TRect{0, 0, 50, 10}}};
  world.PageEvents[2] = {{FakeDrawEvent::Kind::Checkpoint, &doc, 7, 0, 40, {}}};
  Save();
  ASSERT_EQ(world.Pdf.Links.size(), 1u);
  ASSERT_EQ(world.Pdf.Bookmarks.size(), 1u);
  EXPECT_EQ(world.Pdf.Links[0].PageNo, 1);
  EXPECT_EQ(world.Pdf.Bookmarks[0].PageNo, 2);
  EXPECT_EQ(world.Pdf.Links[0].Name, world.Pdf.Bookmarks[0].Name);
}

// A document that repeats a name thousands of times gets one line for it, with a count.
TEST_F(Form1Test, RepeatedCheckpointWarningsComeOnceWithACount) {
  // Odd items are named "Same" and even ones have no name. Only item 1 becomes a bookmark; items 3
  // and 5 are duplicates and items 2, 4 and 6 are nameless.
  FakeDocumentData doc;
  for (int i = 1; i <= 6; ++i) doc.AddCheckpoint(i, i % 2 ? u"Same" : u"");
  world.PagesToCut = 2;
  world.PageEvents[1] = {{FakeDrawEvent::Kind::Checkpoint, &doc, 1, 0, 0, {}},
                         {FakeDrawEvent::Kind::Checkpoint, &doc, 2, 0, 10, {}},
                         {FakeDrawEvent::Kind::Checkpoint, &doc, 3, 0, 20, {}}};
  world.PageEvents[2] = {{FakeDrawEvent::Kind::Checkpoint, &doc, 4, 0, 0, {}},
                         {FakeDrawEvent::Kind::Checkpoint, &doc, 5, 0, 10, {}},
                         {FakeDrawEvent::Kind::Checkpoint, &doc, 6, 0, 20, {}}};
  Save();
  ASSERT_EQ(world.Pdf.Bookmarks.size(), 1u);
  ASSERT_EQ(view.Messages().size(), 1u);
  // Each grouped line names the page of its first occurrence (page 1 for both) and adds the count.
  // Nameless checkpoints come before duplicates, and all warnings share one message.
  EXPECT_EQ(view.Messages()[0].Text,
            "Skipped a checkpoint without a name on page 1 (3 times)\n"
            "Skipped checkpoint \"Same\" on page 1: an earlier checkpoint has the same name (2 times)");
}

// Skipped checkpoints do not stop the export: the file is still saved, and the skips are reported
// as one warning rather than an error.
TEST_F(Form1Test, CheckpointsWithoutAUsableNameAreSkippedWithAWarning) {
  FakeDocumentData doc;
  doc.AddCheckpoint(1, u"Intro");
  doc.AddCheckpoint(2, u"");
  doc.AddCheckpoint(3, u"Intro");
  doc.AddCheckpoint(4, u"End");
  world.PagesToCut = 2;
  world.PageEvents[1] = {{FakeDrawEvent::Kind::Checkpoint, &doc, 1, 0, 0, {}},
                         {FakeDrawEvent::Kind::Checkpoint, &doc, 2, 0, 10, {}}};
  world.PageEvents[2] = {{FakeDrawEvent::Kind::Checkpoint, &doc, 3, 0, 0, {}},
                         {FakeDrawEvent::Kind::Checkpoint, &doc, 4, 0, 20, {}}};
  Save();
  ASSERT_EQ(world.Pdf.Bookmarks.size(), 2u);
  EXPECT_EQ(world.Pdf.Bookmarks[0].Name, "Intro");
  EXPECT_EQ(world.Pdf.Bookmarks[0].PageNo, 1);
  EXPECT_EQ(world.Pdf.Bookmarks[1].Name, "End");
  EXPECT_EQ(world.Pdf.SavedFiles, std::vector<std::string>{"out.pdf"});
  ASSERT_EQ(view.Messages().size(), 1u);
  EXPECT_EQ(view.Messages()[0].Kind, TMessageKind::Warning);
  EXPECT_EQ(view.Messages()[0].Text,
            "Skipped a checkpoint without a name on page 1\n"
            "Skipped checkpoint \"Intro\" on page 2: an earlier checkpoint has the same name");

  // Names are counted per save: saving again warns the same and no more.
  view.ClearMessages();
  // If names were carried over from the first save, every checkpoint would now be a duplicate;
  // instead two bookmarks and one warning appear again.
  Save();
  EXPECT_EQ(world.Pdf.Bookmarks.size(), 2u);
  ASSERT_EQ(view.Messages().size(), 1u);
}

// The reason a load or a save gives goes on the line under the message; a filter that
// loads nothing has no reason to give, not even an earlier one.
TEST_F(Form1Test, TheReasonGoesUnderTheMessage) {
  // The reason from the failing reader or writer is added after a newline; a load or save without
  // a reason shows the bare message.
  world.LoadSucceeds = false;
  world.LoadError = "doc.rtf: cannot read the RTF: invalid hexadecimal digit at byte 42";
  Open();
  ASSERT_EQ(view.Messages().size(), 1u);
  EXPECT_EQ(view.Messages()[0].Text,
            "Error while loading file\ndoc.rtf: cannot read the RTF: invalid hexadecimal digit at byte 42");
  view.ClearMessages();
  // This load fails after an earlier failure that had a reason; the bare message shows that the
  // stale reason is not reused.
  Open("doc.txt", 3);
  ASSERT_EQ(view.Messages().size(), 1u);
  EXPECT_EQ(view.Messages()[0].Text, "Error while loading file");

  world.LoadSucceeds = true;
  Open();
  world.SaveSucceeds = false;
  world.SaveError = "cannot create a file in /no/such: No such file or directory";
  view.ClearMessages();
  Save("/no/such/out.pdf");
  ASSERT_EQ(view.Messages().size(), 1u);
  EXPECT_EQ(view.Messages()[0].Text, "Cannot save PDF\ncannot create a file in /no/such: No such file or directory");
}

// The command line reads how an open or save ended from the result, not from the
// message box's text; both must tell the same story.
TEST_F(Form1Test, EachOpenAndSaveLeavesItsResult) {
  // Checks LastResult against the expected failure kind, message and reason, and that the last
  // message box text equals WithReason of the same two, so the result and the box match.
  auto expectResult = [&](TWorkflowFailure failure, const std::string& message, const std::string& reason) {
    const TWorkflowResult& r = form.LastResult();
    EXPECT_EQ(r.Failure, failure);
    EXPECT_EQ(r.Failed(), failure != TWorkflowFailure::None);
    EXPECT_EQ(r.Message, message);
    EXPECT_EQ(r.Reason, reason);
    if (r.Failed()) {
      ASSERT_FALSE(view.Messages().empty());
      EXPECT_EQ(view.Messages().back().Text, WithReason(message, reason));
    }
    view.ClearMessages();
  };
  world.LoadSucceeds = false;
  world.LoadError = "doc.rtf: cannot read the RTF: unexpected end of file";
  Open();
  expectResult(TWorkflowFailure::Load, kLoadErrorMessage, world.LoadError);
  Open("doc.txt", 3);
  // A filter that loads nothing is a Load failure with an empty reason.
  expectResult(TWorkflowFailure::Load, kLoadErrorMessage, "");

  world.LoadSucceeds = true;
  Open();
  expectResult(TWorkflowFailure::None, "", "");

  view.SetEditText(txtLeft, "200");
  Save();
  // A left margin of 200 mm leaves no text width, which is a PageSetup failure with no reason.
  expectResult(TWorkflowFailure::PageSetup, kNoTextAreaMessage, "");
  view.SetEditText(txtLeft, "20");

  world.SaveSucceeds = false;
  world.SaveError = "cannot create a file in /no/such: No such file or directory";
  Save("/no/such/out.pdf");
  expectResult(TWorkflowFailure::Save, kSaveErrorMessage, world.SaveError);
  world.SaveSucceeds = true;
  Save();
  expectResult(TWorkflowFailure::None, "", "");

  // A cancelled dialog (no answer) leaves no failure behind.
  world.SaveSucceeds = false;
  Save();
  EXPECT_TRUE(form.LastResult().Failed());
  // No answer is queued, so this click is a cancelled dialog. It must reset the failed result left
  // by the save just before.
  form.btnSavePDFClick();
  EXPECT_FALSE(form.LastResult().Failed());

  // Default-constructed services give a form with no converter; calling OpenFile directly reports
  // NotAvailable instead of attempting a load.
  THeadlessForm1View bareView;
  TForm1 bare(bareView, TConverterServices{});
  bare.FormCreate();
  bare.OpenFile("doc.rtf", kOpenFilterRTF);
  EXPECT_EQ(bare.LastResult().Failure, TWorkflowFailure::NotAvailable);
  EXPECT_EQ(bare.LastResult().Message, kConversionNotAvailable);
}

// Warnings from the PDF engine are added to the same warning message, after the skipped-checkpoint
// lines, one per line.
TEST_F(Form1Test, TheEnginesWarningsFollowTheSkippedCheckpoints) {
  FakeDocumentData doc;
  doc.AddCheckpoint(2, u"");
  world.PageEvents[1] = {{FakeDrawEvent::Kind::Checkpoint, &doc, 2, 0, 10, {}}};
  // Both entries are shown word for word, so their text is copied into the message unchanged.
  world.PdfWarnings = {"font \"X\" is not embedded: it has no TrueType outlines", "2 characters have no glyph"};
  Save();
  ASSERT_EQ(view.Messages().size(), 1u);
  EXPECT_EQ(view.Messages()[0].Text,
            "Skipped a checkpoint without a name on page 1\n"
            "font \"X\" is not embedded: it has no TrueType outlines\n2 characters have no glyph");
  // A failed save reports the failure, not what the unwritten file would have lacked.
  view.ClearMessages();
  world.PageEvents.clear();
  world.SaveSucceeds = false;
  Save();
  ASSERT_EQ(view.Messages().size(), 1u);
  EXPECT_EQ(view.Messages()[0].Kind, TMessageKind::Error);
}

// Document properties are copied into the PDF info in UTF-8. Leading and trailing spaces are
// trimmed, a trailing ';' is dropped from the creator, and an empty creator is replaced by a fixed
// default.
TEST_F(Form1Test, TheDocumentsInformationGoesToThePdf) {
  struct Case {
    std::u16string title, author, subject, keywords, creator;
    TPdfDocumentInfo expected;
  } cases[] = {
      {u"  Annual report ",
       u"Ada",
       u"Sales",
       u"q1, q2",
       u"Microsoft Word 11.0.0000;",
       {"Annual report", "Ada", "Sales", "q1, q2", "Microsoft Word 11.0.0000"}},
      {u"Caf\u00e9", u"", u"", u"", u"", {"Caf\xc3\xa9", "", "", "", "qkpdf"}},
  };
  // The same fixture is reused for both cases; each pass opens again, so the second document's
  // fields replace the first one's.
  for (const Case& c : cases) {
    world.LoadedParams.Title = c.title;
    world.LoadedParams.Author = c.author;
    world.LoadedParams.Subject = c.subject;
    world.LoadedParams.Keywords = c.keywords;
    world.LoadedParams.Creator = c.creator;
    Open();
    Save();
    ASSERT_TRUE(world.Pdf.Info.has_value());
    const TPdfDocumentInfo& info = *world.Pdf.Info;
    EXPECT_EQ(info.Title, c.expected.Title);
    EXPECT_EQ(info.Author, c.expected.Author);
    EXPECT_EQ(info.Subject, c.expected.Subject);
    EXPECT_EQ(info.Keywords, c.expected.Keywords);
    EXPECT_EQ(info.Creator, c.expected.Creator);
  }
}

// Only targets that begin with a known scheme name, compared without case, and have something
// after the colon count as web addresses. A leading space or a scheme such as "httpx" is refused.
TEST(WebAddress, OnlyWebAndMailSchemesAreOpened) {
  const struct {
    const char16_t* target;
    bool web;
  } cases[] = {{u"http://a.org", true},
               {u"HTTPS://a.org/x?y#z", true},
               {u"mailto:ada@a.org", true},
               {u"ftp://a.org/f", true},
               {u"file:///etc/passwd", false},
               {u"javascript:alert(1)", false},
               {u"/home/ada/x.pdf", false},
               {u"C:\\x.doc", false},
               {u"#Intro", false},
               {u"http:", false},
               {u"", false},
               {u"httpx://a.org", false},
               {u" http://a.org", false}};
  // The target is turned into UTF-8 only so that a failing case can be printed.
  for (const auto& c : cases) EXPECT_EQ(IsWebAddress(c.target), c.web) << plat::Utf16ToUtf8(c.target);
}

// Even when writing the file fails, the PDF object is still destroyed, and the user sees one error
// with no reason added.
TEST_F(Form1Test, AFailedSaveSaysSoAndFreesTheDocument) {
  world.SaveSucceeds = false;
  Save("/no/such/folder/out.pdf");
  ASSERT_EQ(view.Messages().size(), 1u);
  EXPECT_EQ(view.Messages()[0].Text, "Cannot save PDF");
  EXPECT_EQ(view.Messages()[0].Caption, "Error");
  EXPECT_EQ(view.Messages()[0].Kind, TMessageKind::Error);
  EXPECT_TRUE(world.Pdf.Destroyed);
}

// A drawing error on page 2 of 3 is not caught by the save. It leaves the call as an exception,
// after the PDF is freed and before anything is written.
TEST_F(Form1Test, AnErrorWhileDrawingEndsTheSaveWithoutAFile) {
  world.PagesToCut = 3;
  world.ThrowOnPage = 2;
  EXPECT_THROW(Save(), std::runtime_error);
  EXPECT_TRUE(world.Pdf.SavedFiles.empty());
  EXPECT_TRUE(world.Pdf.Destroyed);
  // Two pages exist because page 2 was added before drawing on it threw; page 3 was never reached.
  EXPECT_EQ(world.Pdf.Pages.size(), 2u);
}

// Without converter services the field logic still works (the defaults, and a typed 297 x 210
// giving user defined), while opening a file reports that conversion is not available.
TEST(Form1WithoutSuite, KeepsItsFieldsAndSaysConversionIsNotAvailable) {
  THeadlessForm1View view;
  TForm1 form(view, TConverterServices{});
  form.FormCreate();
  EXPECT_EQ(view.GetEditText(txtWidth), "210");
  view.SetEditText(txtWidth, "297");
  view.SetEditText(txtHeight, "210");
  // Here the handler is called by hand, as the Type helper does in the fixture.
  form.txtPageSizeChange();
  EXPECT_EQ(view.GetPageSizeIndex(), kPageSizeUserDefined);

  view.SetOpenAnswer("doc.rtf", kOpenFilterRTF);
  form.btnOpenFileClick();
  ASSERT_EQ(view.Messages().size(), 1u);
  EXPECT_EQ(view.Messages()[0].Text, kConversionNotAvailable);
  EXPECT_FALSE(view.GetSaveEnabled());
}

}  // namespace
}  // namespace qkapp
