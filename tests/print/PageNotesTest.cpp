// Notes, headers and footers on the pages of a report, on the fake interface (every
// character 10 pixels wide, every line 20 pixels high, "-" 20 pixels high).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "PrintTestUtil.h"
#include "suite/model/QKFieldItems.h"
#include "suite/model/QKNote.h"
#include "suite/model/QKTable.h"
#include "suite/print/QKPageHeaders.h"
#include "suite/print/QKPageNotes.h"

namespace {

constexpr int32_t kLine = 20;

std::u16string Lines(int lines, const std::u16string& word) {
  std::u16string text;
  for (int i = 0; i < lines; ++i) {
    if (i) text += u'\v';
    text += word;
  }
  return text;
}

// A note item at the end of the last paragraph, with `lines` lines of `word` in it.
template <class Note>
Note& AddNote(TCustomQKData& doc, int lines, const std::u16string& word) {
  auto note = std::make_unique<Note>(&doc, false, 1, 0);
  Note& ref = *note;
  doc.AddItemR("", std::move(note));
  ref.SetSameAsPrev(true);
  if (lines > 0) ref.Document()->AddTextNLW(Lines(lines, word), 0, 0, 0);
  return ref;
}

struct NotesReport : FakeReport {
  const TQKPageNotes& Notes() { return helper.Quillet().Notes(); }
  int32_t Sep() { return helper.Quillet().FNoteSeparatorHeight; }
  const TQKNotePageLayout* Layout(int page) { return Notes().Layout(page); }
  // The texts drawn on page `page`, by line top: the runs of one line joined.
  std::map<int32_t, std::string> Drawn(int page, int32_t height) {
    TQKFakeCanvas canvas;
    helper.DrawPage(page, canvas, true, height);
    std::map<int32_t, std::string> lines;
    for (const auto& t : canvas.Records()) lines[t.Y] += std::string(t.Text.begin(), t.Text.end());
    return lines;
  }
  bool PageShows(int page, int32_t height, const std::string& text) {
    for (const auto& [y, line] : Drawn(page, height))
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
};

// Every line of a placed note is on exactly one piece, its pieces follow each other
// page by page, and none of them overlaps the page's text or the separator above it.
void ExpectNotePlacedWhole(NotesReport& r, const TQKPlacedPtblQKData& note, int firstPage, int32_t height,
                           const std::string& what) {
  int lines = 0, expectedPiece = 1, page = firstPage;
  for (int p = firstPage; p <= r.helper.GetPagesCount(); ++p) {
    const TQKNotePageLayout* layout = r.Layout(p);
    if (!layout) continue;
    for (const auto* pieces : {&layout->Footnotes, &layout->Endnotes}) {
      for (const TQKPlacedPiece& piece : *pieces) {
        if (piece.Doc != &note) continue;
        EXPECT_EQ(piece.PieceNo, expectedPiece) << what << " page " << p;
        if (piece.PieceNo > 1) {
          EXPECT_EQ(p, page + 1) << what << ": piece " << piece.PieceNo << " skips a page";
        }
        page = p;
        ++expectedPiece;
        int start = 0, part = 0, end = 0;
        note.GetDrawItemsRange(piece.PieceNo, start, part, end);
        lines += end - start + 1;
        const int32_t top = note.PieceTop(piece.PieceNo);
        const int32_t bottom = top + note.Pages.Items(piece.PieceNo - 1).DocumentHeight;
        EXPECT_LE(bottom, height) << what << " page " << p;
        if (p <= r.doc.Pages.Count()) {
          const int32_t text = r.Page(p).DocumentHeight + r.helper.Quillet().RVData()->PageTopShift(p);
          EXPECT_GE(top, text + r.Sep()) << what << " page " << p;
        }
      }
    }
  }
  EXPECT_EQ(lines, note.DrawItems.Count()) << what;
}

}  // namespace

// A footnote that fits sits at the foot of its reference's page under a short
// separator; one that does not fit with its line takes the line to the next page; one
// referenced from a page's first line that is taller than the room left is cut and
// continued on the next page, ahead of that page's own footnotes.
TEST(PageNotes, FootnotesOnThePageOfTheirReference) {
  struct Case {
    const char* name;
    int before;  // one-line paragraphs before the reference's
    int noteLines;
    int after;  // one-line paragraphs after it
    int32_t height;
    int referencePage;
    int pages;
  } cases[] = {
      {"fits", 2, 2, 0, 200, 1, 1},
      {"pushes its line", 3, 3, 0, 130, 2, 2},
      {"split over two pages", 0, 6, 4, 100, 1, 3},
      {"taller than a page", 0, 14, 0, 100, 1, 4},
  };
  for (const Case& c : cases) {
    NotesReport r;
    for (int i = 0; i < c.before; ++i) r.AddPara(1, 0);
    r.AddPara(1, 0);
    auto& note = AddNote<TQKFootnoteItemInfo>(r.doc, c.noteLines, u"note");
    for (int i = 0; i < c.after; ++i) r.AddPara(1, 0);
    r.Paginate(c.height);
    ExpectCutsAdvance(r.doc, c.name);
    EXPECT_EQ(r.helper.GetPagesCount(), c.pages) << c.name;
    ASSERT_EQ(r.Sep(), kLine) << c.name;
    const TQKFootnotePtblQKData* printable = r.Notes().FindFootnote(*note.Document());
    ASSERT_NE(printable, nullptr) << c.name;
    EXPECT_EQ(printable->ReferencePage, c.referencePage) << c.name;
    ASSERT_TRUE(r.Layout(c.referencePage)) << c.name;
    const TQKNotePageLayout& layout = *r.Layout(c.referencePage);
    ASSERT_EQ(layout.Footnotes.size(), 1u) << c.name;
    EXPECT_EQ(layout.Footnotes[0].Doc, printable) << c.name;
    ASSERT_EQ(layout.Separators.size(), 1u) << c.name;
    EXPECT_FALSE(layout.Separators[0].Full) << c.name;
    EXPECT_EQ(layout.Separators[0].Y, layout.FootnoteTop) << c.name;
    if (c.noteLines * kLine + kLine * 2 <= c.height) {  // the note fits: it ends at the bottom
      EXPECT_EQ(layout.FootnoteTop, c.height - c.noteLines * kLine) << c.name;
    }
    ExpectNotePlacedWhole(r, *printable, c.referencePage, c.height, c.name);
    EXPECT_TRUE(r.PageShows(c.referencePage, c.height, "note")) << c.name;
    // Page 1 keeps no line of the next page's text for the footnote's sake.
    if (std::string(c.name) == "pushes its line") {
      EXPECT_FALSE(r.Layout(1) && r.Layout(1)->HasFootnotes());
    }
  }
}

// Footnotes of one page stack upwards from the bottom in numbering order and are
// numbered per page when the style sheet asks for it.
TEST(PageNotes, FootnotesStackInOrderAndRestartPerPage) {
  for (bool restart : {false, true}) {
    NotesReport r;
    r.style.FootnotePageReset = restart;
    r.AddPara(1, 0);
    auto& a = AddNote<TQKFootnoteItemInfo>(r.doc, 1, u"first");
    r.AddPara(1, 0);
    auto& b = AddNote<TQKFootnoteItemInfo>(r.doc, 2, u"second");
    r.AddPara(1, 0);
    r.doc.SetPageBreaksBeforeItems(r.doc.GetItemCount() - 1, true);
    auto& c = AddNote<TQKFootnoteItemInfo>(r.doc, 1, u"third");
    r.Paginate(300);
    ASSERT_EQ(r.helper.GetPagesCount(), 2);
    const TQKNotePageLayout& page1 = *r.Layout(1);
    ASSERT_EQ(page1.Footnotes.size(), 2u);
    EXPECT_EQ(page1.Footnotes[0].Doc->PieceTop(1), 300 - 3 * kLine);
    EXPECT_EQ(page1.Footnotes[1].Doc->PieceTop(1), 300 - 2 * kLine);
    EXPECT_EQ(&page1.Footnotes[0].Doc->Source(), a.Document());
    EXPECT_EQ(&page1.Footnotes[1].Doc->Source(), b.Document());
    EXPECT_EQ(a.PageLocalNumber, 1);
    EXPECT_EQ(b.PageLocalNumber, 2);
    EXPECT_EQ(c.PageLocalNumber, 1);
    EXPECT_EQ(c.GetTextForPrinting(2, 2), restart ? u"1" : u"3");
    EXPECT_EQ(b.GetTextForPrinting(2, 1), u"2");
  }
}

// Endnotes follow the main text: on its last page when their first line fits there
// (under a short separator), otherwise from a new page under a full-width one; an
// endnote longer than a page continues on the pages after it.
TEST(PageNotes, EndnotesAfterTheMainText) {
  struct Case {
    const char* name;
    int textLines, noteLines;
    int32_t height;
    int pages;
    int firstNotePage;
    bool fromNewPage;
  } cases[] = {
      {"fit on the last page", 2, 2, 200, 1, 1, false},
      {"need a new page", 4, 3, 100, 2, 2, true},
      {"longer than a page", 4, 9, 100, 4, 2, true},
  };
  for (const Case& c : cases) {
    NotesReport r;
    r.AddPara(c.textLines, 0);
    auto& note = AddNote<TQKEndnoteItemInfo>(r.doc, c.noteLines, u"endnote");
    r.Paginate(c.height);
    EXPECT_EQ(r.doc.Pages.Count(), 1) << c.name;
    EXPECT_EQ(r.helper.GetPagesCount(), c.pages) << c.name;
    ASSERT_TRUE(r.Layout(c.firstNotePage)) << c.name;
    const TQKNotePageLayout& first = *r.Layout(c.firstNotePage);
    ASSERT_EQ(first.Endnotes.size(), 1u) << c.name;
    auto* e = static_cast<TQKEndnotePtblQKData*>(first.Endnotes[0].Doc);
    EXPECT_EQ(&e->Source(), note.Document()) << c.name;
    EXPECT_EQ(e->FromNewPage, c.fromNewPage) << c.name;
    ASSERT_EQ(first.Separators.size(), 1u) << c.name;
    EXPECT_EQ(first.Separators[0].Full, c.fromNewPage) << c.name;
    const int32_t top = c.fromNewPage ? r.Sep() : c.textLines * kLine + r.Sep();
    EXPECT_EQ(e->PieceTop(1), top) << c.name;
    EXPECT_EQ(first.Separators[0].Y, top) << c.name;
    ExpectNotePlacedWhole(r, *e, c.firstNotePage, c.height, c.name);
    for (int p = c.firstNotePage + 1; p <= c.pages; ++p) {
      ASSERT_TRUE(r.Layout(p)) << c.name;
      ASSERT_EQ(r.Layout(p)->Separators.size(), 1u) << c.name;
      EXPECT_TRUE(r.Layout(p)->Separators[0].Full) << c.name;
    }
    EXPECT_TRUE(r.PageShows(c.pages, c.height, "endnote")) << c.name;
  }
}

// Hostile notes end with bounded work and lose no line: thousands of footnotes
// referenced from one line, and a footnote inside a footnote.
TEST(PageNotes, ManyAndNestedFootnotesLoseNoLine) {
  NotesReport r;
  r.AddPara(1, 0);
  std::vector<TQKFootnoteItemInfo*> notes;
  for (int i = 0; i < 2000; ++i) notes.push_back(&AddNote<TQKFootnoteItemInfo>(r.doc, 1, u"n"));
  auto& outer = AddNote<TQKFootnoteItemInfo>(r.doc, 1, u"outer");
  auto& inner = AddNote<TQKFootnoteItemInfo>(*outer.Document(), 1, u"inner");
  r.AddPara(3, 0);
  r.Paginate(200, 100000);  // every reference on one line
  ExpectCutsAdvance(r.doc);
  int64_t placed = 0;
  for (int p = 1; p <= r.helper.GetPagesCount(); ++p)
    if (const TQKNotePageLayout* l = r.Layout(p)) placed += static_cast<int64_t>(l->Footnotes.size());
  EXPECT_GE(placed, 2002);
  for (TQKFootnoteItemInfo* n : {notes.front(), notes.back(), &outer, &inner}) {
    const TQKFootnotePtblQKData* f = r.Notes().FindFootnote(*n->Document());
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->Done());
  }
  // About 9 footnote lines fit on a page below the first line; the rest follow.
  EXPECT_GT(r.helper.GetPagesCount(), 200);
  EXPECT_LT(r.helper.GetPagesCount(), 260);
}

namespace {

// "Page N of M" in the header, "foot" in the footer.
void AddHeaderAndFooter(TQKPageHeaders& headers, TQKHeaderFooterKind header, TQKHeaderFooterKind footer,
                        const std::u16string& label) {
  TCustomQKData& h = headers.Document(header);
  h.AddNL(label + u" ", 0, 0);
  h.AddItemR("", std::make_unique<TQKPageNumberItemInfo>(&h, 0));
  h.GetItem(h.GetItemCount() - 1).SetSameAsPrev(true);
  h.AddNL(u" of ", 0, -1);
  h.AddItemR("", std::make_unique<TQKPageCountItemInfo>(&h, 0));
  h.GetItem(h.GetItemCount() - 1).SetSameAsPrev(true);
  headers.Document(footer).AddNL(u"foot " + label, 0, 0);
}

// A footnote referenced in a table cell prints on the page of its row and takes its room
// there: the text after the table gives way to it.
TEST(PageNotes, FootnotesInTableCellsTakeRoomOnTheirPage) {
  NotesReport r;
  auto t = TQKTableItemInfo::CreateEx(3, 1, r.style, &r.doc);
  t->CellHSpacing = t->CellVSpacing = t->BorderHSpacing = t->BorderVSpacing = 0;
  TQKTableCellData& cell = *t->Cells(0, 0);
  cell.Clear();
  cell.AddTextNLW(u"cell", 0, 0, 0);
  auto& note = AddNote<TQKFootnoteItemInfo>(cell, 1, u"note");
  r.doc.AddItemR("", std::move(t));
  r.doc.AddTextNLW(Lines(8, u"line"), 0, 0, 0);
  r.Paginate(200, 200);
  const TQKFootnotePtblQKData* printable = r.Notes().FindFootnote(*note.Document());
  ASSERT_NE(printable, nullptr);
  ASSERT_TRUE(r.Layout(1) && r.Layout(1)->HasFootnotes());
  ExpectNotePlacedWhole(r, *printable, 1, 200, "note in a cell");
  EXPECT_TRUE(r.PageShows(1, 200, "note"));
}

}  // namespace

// Headers and footers print on every page with the page's own number and the page
// count; the first page uses its own kind with a title page, even pages theirs with
// facing pages. The header's top lies HeaderY below the page's top edge.
TEST(PageHeaders, PageFieldsTitlePageAndFacingPages) {
  struct Case {
    bool titlePage, facingPages;
    const char* expected[3];
  } cases[] = {
      {false, false, {"all", "all", "all"}},
      {true, false, {"first", "all", "all"}},
      {false, true, {"all", "even", "all"}},
      {true, true, {"first", "even", "all"}},
  };
  for (const Case& c : cases) {
    NotesReport r;
    TQKPageHeaders& headers = *r.helper.Quillet().Headers();
    AddHeaderAndFooter(headers, qkhfHeader, qkhfFooter, u"all");
    AddHeaderAndFooter(headers, qkhfFirstPageHeader, qkhfFirstPageFooter, u"first");
    AddHeaderAndFooter(headers, qkhfEvenPagesHeader, qkhfEvenPagesFooter, u"even");
    TQKHeaderFooterSettings& s = r.helper.HeaderFooterSettings();
    s.Enabled = true;
    s.TopMargin = s.BottomMargin = 60;
    s.HeaderY = s.FooterY = 30;
    s.TitlePage = c.titlePage;
    s.FacingPages = c.facingPages;
    r.AddPara(6, 0);
    const int32_t height = 2 * kLine;
    r.Paginate(height);
    ASSERT_EQ(r.helper.GetPagesCount(), 3);
    for (int p = 1; p <= 3; ++p) {
      const auto lines = r.Drawn(p, height);
      const std::string kind = c.expected[p - 1];
      ASSERT_TRUE(lines.count(30 - 60)) << kind << " page " << p;
      EXPECT_EQ(lines.at(30 - 60), kind + " " + std::to_string(p) + " of 3") << p;
      ASSERT_TRUE(lines.count(height + 60 - 30 - kLine)) << kind << " page " << p;
      EXPECT_EQ(lines.at(height + 60 - 30 - kLine), "foot " + kind) << p;
      EXPECT_EQ(lines.at(0), "line") << p;  // the text stays where it was
    }
  }
}

// A header taller than the room above the text area pushes the text down (a footer
// pushes its bottom up), yet leaves half of the text area; a header taller than the
// page costs no text line.
TEST(PageHeaders, TallHeadersPushTheTextAway) {
  struct Case {
    int headerLines, footerLines;
    int32_t top;  // where the text begins
    int linesPerPage;
  } cases[] = {{1, 0, 0, 5}, {3, 0, 20, 4}, {3, 3, 20, 3}, {40, 0, 50, 2}};
  for (const Case& c : cases) {
    NotesReport r;
    TQKPageHeaders& headers = *r.helper.Quillet().Headers();
    headers.Document(qkhfHeader).AddTextNLW(Lines(c.headerLines, u"head"), 0, 0, 0);
    if (c.footerLines) headers.Document(qkhfFooter).AddTextNLW(Lines(c.footerLines, u"foot"), 0, 0, 0);
    TQKHeaderFooterSettings& s = r.helper.HeaderFooterSettings();
    s.Enabled = true;
    s.TopMargin = s.BottomMargin = 50;
    s.HeaderY = s.FooterY = 10;
    r.AddPara(20, 0);
    const int32_t height = 100;
    r.Paginate(height);
    ExpectCutsAdvance(r.doc);
    EXPECT_EQ(r.Page(2).StartDrawItemNo, c.linesPerPage) << c.headerLines;
    const auto lines = r.Drawn(1, height);
    ASSERT_TRUE(lines.count(c.top)) << c.headerLines;
    EXPECT_EQ(lines.at(c.top), "line") << c.headerLines;
  }
}

// A footnote referenced from a header (which repeats on every page) prints once, at the
// foot of the first page; its text is not lost.
TEST(PageHeaders, AFootnoteInAHeaderPrintsOnce) {
  NotesReport r;
  TCustomQKData& header = r.helper.Quillet().Headers()->Document(qkhfHeader);
  header.AddNL(u"head", 0, 0);
  AddNote<TQKFootnoteItemInfo>(header, 1, u"headnote");
  TQKHeaderFooterSettings& s = r.helper.HeaderFooterSettings();
  s.Enabled = true;
  s.TopMargin = s.BottomMargin = 50;
  s.HeaderY = s.FooterY = 10;
  r.AddPara(8, 0);
  const int32_t height = 100;
  r.Paginate(height);
  ASSERT_EQ(r.helper.GetPagesCount(), 2);
  EXPECT_TRUE(r.PageShows(1, height, "headnote"));
  EXPECT_FALSE(r.PageShows(2, height, "headnote"));
  EXPECT_TRUE(r.PageShows(2, height, "head"));
}
