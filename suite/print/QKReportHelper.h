// The report helper: paginates the document of its hidden view for any canvas and
// draws the pages one at a time.
//
//   helper.AssignNewStyle();            // the view's style sheet, owned here
//   ...load the document into helper.Quillet().RVData()...
//   helper.Init(canvas, textWidth);     // formats once
//   while (helper.FormatNextPage(textHeight)) {}
//   for (int p = 1; p <= helper.GetPagesCount(); ++p) helper.DrawPageAt(left, top, p, pageCanvas, false, h);
//
// Positions are device pixels of the canvas given to Init.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Canvas.h"
#include "platform/Geometry.h"
#include "suite/print/QKCustomPrint.h"
#include "suite/print/QKPageHeaders.h"

class TQKStyle;
class TQKReportHelper;
class TQKDrawnCheckpoints;

using TQKDrawHyperlinkEvent =
    std::function<void(TQKReportHelper& sender, TCustomQKData& data, int itemNo, const TRect& r)>;
using TQKDrawCheckpointEvent =
    std::function<void(TQKReportHelper& sender, TCustomQKData& data, int itemNo, int32_t x, int32_t y)>;
using TQKGetPageNumberEvent = std::function<void(TQKReportHelper& sender, int pageNo, int& dispPageNo)>;

// The text area of the pages of one section of the document, from item FirstItemNo of
// the root document on: device pixels of the canvas given to Init.
struct TQKSectionArea {
  int FirstItemNo = 0;
  int32_t TextWidth = 0, TextHeight = 0;
  // Page edges to the text area, where headers and footers are placed from.
  int32_t TopMargin = 0, BottomMargin = 0;
};

class TQKReportHelper : public TCustomQKPrint {
 public:
  TQKReportHelper();
  ~TQKReportHelper() override;

  bool AllowTransparentDrawing = false;
  bool NoMetafiles = false;
  TQKDrawHyperlinkEvent OnDrawHyperlink;
  TQKDrawCheckpointEvent OnDrawCheckpoint;
  TQKGetPageNumberEvent OnGetPageNumber;

  // A new style sheet, owned by the helper, becomes the view's (with a new, empty
  // document).
  TQKStyle& AssignNewStyle();

  // Sections whose pages have text areas of their own (sorted by FirstItemNo), for the
  // next Init; the items before the first one, and every item without sections, take
  // the width given to Init and the height given to FormatNextPage.
  void SetSectionAreas(std::vector<TQKSectionArea> areas);
  // The section area page pageNo (from 1) is cut and drawn with: the one of the page's
  // first item; pages after the main text take the last page's. -1: the width and
  // height given to Init and FormatNextPage.
  int GetPageSection(int pageNo) const;

  // Formats the whole document for `canvas` at a text width of pageWidth device pixels
  // and forgets earlier pages. Without a style sheet nothing happens. A section's text
  // is as wide as its area: lines are formatted at the widest text width, those of a
  // narrower section end before its right edge.
  void Init(plat::TCanvas& canvas, int32_t pageWidth);
  // Init for a caller that cuts pages while it draws them, each once and in order: it
  // draws page p after FormatNextPage has begun page p + 1 (or Finished), then releases
  // the pages before it. The lines of a long document are then laid out a few pages
  // ahead of the cut instead of all at once, and together with ReleasePagesBefore only a
  // few pages of lines live at a time. A document whose pages can only be drawn once all
  // are cut (page-count or page-number fields in the text, page counts in headers and
  // footers, notes, floating boxes, lines that do not wrap) is formatted whole as by Init.
  // True when the lines are laid out ahead of the cut.
  bool InitForDrawingInOrder(plat::TCanvas& canvas, int32_t pageWidth);
  // Cuts the next page of a text area maxHeight high (its section's height when it has
  // one); true when this call cut a page.
  bool FormatNextPage(int32_t maxHeight);
  // True when there is nothing (left) to cut.
  bool Finished() const;
  // Forgets all pages; the formatting stays.
  void Reset();
  // Draws page pageNo (from 1) with the top-left corner of its text area at the logical
  // origin of `canvas`. Pages outside the printed pages draw nothing. Without a style
  // sheet raises EQuilletError.
  void DrawPage(int pageNo, plat::TCanvas& canvas, bool preview, int32_t height);
  // The same with the text area's corner at (left, top): the window origin is moved
  // through the view's graphic interface and restored afterwards, also when drawing
  // raises. Without a style sheet, or for a page outside 1 ... page count, nothing
  // happens.
  void DrawPageAt(int32_t left, int32_t top, int pageNo, plat::TCanvas& canvas, bool preview, int32_t height);

  // Frees the formatted lines that only pages before pageNo (from 1) show, for a caller
  // that draws each page once and in order (the command line): a long document then
  // never holds the lines of every page together with every page drawn. Pages before
  // pageNo can no longer be drawn (drawing them raises EQuilletError) until the next
  // Init formats the document again. The lines of the last page of the main text stay.
  void ReleasePagesBefore(int pageNo);

  int32_t GetLastPageHeight() const;
  int GetDispPageNo(int pageNo);
  // Recomputes page-number and page-count fields for all pages.
  void UpdatePageNumbers();

  // The headers and footers printed from the next Init on (the view's documents hold
  // them; off by default).
  TQKHeaderFooterSettings& HeaderFooterSettings() { return rv->Headers() ? rv->Headers()->Settings : FNoSettings; }

 private:
  void InitPagination(plat::TCanvas& canvas, int32_t pageWidth, bool inWindow);
  // Whether the document's pages can be drawn while later ones are still to be cut.
  bool PagesDrawableWhileCutting();
  void SyncDataOptions();
  // The text area of output page pageNo of a page maxHeight high (headers and footers
  // taken off).
  TQKPageArea PageArea(int pageNo, int32_t maxHeight) const;
  // Places the footnotes of the pages completed so far; after the last page, the
  // footnotes still waiting and the endnotes.
  void PlaceFootnotes(int32_t maxHeight);
  void FinishNotes(int32_t maxHeight);
  TQKHeaderFooterSettings FNoSettings;
  std::vector<TQKSectionArea> FSectionAreas;
  int32_t FBaseTextWidth = 0;  // the width given to Init
  // The area index of the section item itemNo belongs to; -1: none.
  int SectionOfItem(int itemNo) const;
  // The text height and width of page pageNo (maxHeight and the Init width without a
  // section area).
  int32_t PageTextHeight(int pageNo, int32_t maxHeight) const;
  int32_t PageTextWidth(int pageNo) const;
  // The margins of page pageNo's section; null: the header settings' margins.
  const TQKPageMargins* PageMargins(int pageNo, TQKPageMargins& own) const;

  std::unique_ptr<TQKStyle> FStyle;
  // The checkpoints reported since the last Init or Reset: each is reported once.
  std::shared_ptr<TQKDrawnCheckpoints> FDrawnCheckpoints;
};
