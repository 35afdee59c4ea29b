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

#include "platform/Canvas.h"
#include "platform/Geometry.h"
#include "suite/print/QKCustomPrint.h"

class TQKStyle;
class TQKReportHelper;
class TQKDrawnCheckpoints;

using TQKDrawHyperlinkEvent =
    std::function<void(TQKReportHelper& sender, TCustomQKData& data, int itemNo, const TRect& r)>;
using TQKDrawCheckpointEvent =
    std::function<void(TQKReportHelper& sender, TCustomQKData& data, int itemNo, int32_t x, int32_t y)>;
using TQKGetPageNumberEvent = std::function<void(TQKReportHelper& sender, int pageNo, int& dispPageNo)>;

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

  // Formats the whole document for `canvas` at a text width of pageWidth device pixels
  // and forgets earlier pages. Without a style sheet nothing happens.
  void Init(plat::TCanvas& canvas, int32_t pageWidth);
  // Cuts the next page of a text area maxHeight high; true when this call cut a page.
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

  int32_t GetLastPageHeight() const;
  int GetDispPageNo(int pageNo);
  // Recomputes page-number and page-count fields for all pages.
  void UpdatePageNumbers();

  // The headers and footers printed from the next Init on (the view's documents hold
  // them; off by default).
  TQKHeaderFooterSettings& HeaderFooterSettings() { return rv->Headers() ? rv->Headers()->Settings : FNoSettings; }

 private:
  void SyncDataOptions();
  // The text area of output page pageNo of a page maxHeight high (headers and footers
  // taken off).
  TQKPageArea PageArea(int pageNo, int32_t maxHeight) const;
  // Places the footnotes of the pages completed so far; after the last page, the
  // footnotes still waiting and the endnotes.
  void PlaceFootnotes(int32_t maxHeight);
  void FinishNotes(int32_t maxHeight);
  TQKHeaderFooterSettings FNoSettings;

  std::unique_ptr<TQKStyle> FStyle;
  // The checkpoints reported since the last Init or Reset: each is reported once.
  std::shared_ptr<TQKDrawnCheckpoints> FDrawnCheckpoints;
};
