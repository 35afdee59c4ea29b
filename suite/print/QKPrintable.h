// Printable documents: formatted documents that know their pages.
//
// TCustomPrintableQKData is what page drawing sees: the draw items of a page, the
// document Y shown at the top of a page's text area, and the state drawing keeps while
// it paints. TCustomMultiPagePtblQKData holds the page records and cuts them (the cut
// itself is QKPageCut.h) from the draw items, one page per FormatNextPage call.
//
// All coordinates are device pixels of the canvas the document was formatted for.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "suite/layout/CQKFData.h"
#include "suite/print/QKDrawItemIndex.h"
#include "suite/print/QKPageInfo.h"

namespace plat {
class TBitmap;
}
class TParaInfo;

class TCustomPrintableQKData : public TCustomQKFormattedData {
 public:
  using TCustomQKFormattedData::TCustomQKFormattedData;

  // ---- drawing state (kept by page drawing while it paints) ----
  plat::TBitmap* FBackgroundBmp = nullptr;    // borrowed; the bitmap drawing uses
  TQKDrawLineInfo* FDrawItem = nullptr;       // the draw item being drawn
  const TParaInfo* FParaStyle = nullptr;      // its paragraph style
  TCustomQKItemInfo* FTextBoxItem = nullptr;  // the text box being drawn, if any
  int32_t FItemTop = 0;
  bool ParentDrawsBack = false;

  // ---- pages, as drawing reads them (pages count from 1) ----
  // The page records; none for a document that is not paginated.
  virtual const TQKPageCollection* GetPages() const { return nullptr; }
  int GetPageCount() const {
    const TQKPageCollection* pages = GetPages();
    return pages ? pages->Count() : 0;
  }
  // The draw items of page pageNo: StartNo ... EndNo, with Part the 0-based part of
  // the split draw item StartNo the page begins with (-1: StartNo begins whole).
  // Without pages: the whole list with Part -1; beyond the pages: StartNo = EndNo = -1.
  // EndNo includes a split item the next page continues.
  void GetDrawItemsRange(int pageNo, int& startNo, int& part, int& endNo) const;
  // The document Y drawn at the top of page pageNo's text area (first-page offset and
  // top margin applied). Draw items from the first one after a split item that begins
  // the page use GetPageOriginY2 instead.
  virtual int32_t GetPageOriginY(int pageNo) const;
  virtual int32_t GetPageOriginY2(int pageNo) const;
  // The left edge of page pageNo's printable area (relative to the text area's origin).
  virtual int32_t GetPrintableAreaLeft(int pageNo) const {
    (void)pageNo;
    return 0;
  }
  // The items drawn: MinItemNo ... MaxItemNo of this document (a report can print a
  // range of its items); by default every item.
  int32_t MinItemNo = 0;
  int32_t MaxItemNo = -1;  // -1: up to the last item
  int32_t LastPrintedItemNo() const { return MaxItemNo < 0 ? GetItemCount() - 1 : MaxItemNo; }
  // Offset of the content below the top of the text area on page 1.
  virtual int32_t GetFirstPageOffset() const { return 0; }

  // Tables on pages bring their own draw item (QKTablePrint.h).
  std::unique_ptr<TQKDrawLineInfo> MakeOwnDrawItem(int itemNo, int32_t availableWidth, TQKItemSize& size) override;
};

// A document cut into pages. The cut state lives in TQKPageCutState (the report's data
// keeps one between calls); the page records live here.
struct TQKPageCutState {
  int32_t DrawItemNo = 0;  // next draw item to place
  int32_t StartAt = 0;     // content offset below the top of the current page's text area
  int32_t StartY = 0;      // document Y at which the current page begins
  int32_t Y = 0;           // a split item: (height left for it) - MaxHeight
  bool Splitting = false;  // the current draw item is a split item being cut into parts
  // Footnote documents referenced from the current page so far (none yet: null).
  std::unique_ptr<TQKFootnoteRefList> Footnotes;
  // The room of the separator above the footnotes is reserved on the current page.
  bool SeparatorReserved = false;
};

class TCustomMultiPagePtblQKData : public TCustomPrintableQKData {
 public:
  using TCustomPrintableQKData::TCustomPrintableQKData;

  int32_t StreamSavePage = 0;  // page being written as QKF
  TQKPageCollection Pages;
  // Explicit page breaks before items are not honoured.
  bool IgnorePageBreaks = false;
  // The first page's content offset (the main document's StartAt).
  int32_t FirstPageStartAt = 0;
  // Set when the last page is cut: the bottom of the content on the last page, relative
  // to the top of its text area (the first-page offset included for a single page).
  int32_t EndAt = 0;

  const TQKPageCollection* GetPages() const override { return &Pages; }
  int32_t GetFirstPageOffset() const override { return FirstPageStartAt; }

  // Cuts the next page (see QKPageCut.h). maxHeight is the text height of the page;
  // footnotes (with footnotesChangeHeight) lower it. False when nothing was left.
  bool FormatNextPage(TQKPageCutState& state, int32_t& maxHeight, bool footnotesChangeHeight);
  // True when there are no draw items or every one has been placed.
  bool PagesFinished(const TQKPageCutState& state) const;
  // Forgets every page and every part of split items; the next cut starts at draw item 0.
  void ResetPages(TQKPageCutState& state);

  // Page fields: every page's draw items get the widths of the texts printed on it.
  // dispPageNo maps a global page number to the number shown, pageCount is the total.
  void PostFormat(int globalPageNo, int32_t pageCount, const std::function<int32_t(int32_t)>& dispPageNo);
  // True when the document holds page-number or page-count fields.
  bool HasPrintFields();

  // The per-draw-item facts the cut reads (rebuilt at the start of every pagination).
  const TQKDrawItemIndex& Index() const { return FIndex; }
  void RebuildIndex();

  // ---- hooks of the kinds of paginated documents ----
  // The main document collects the footnotes of its pages.
  virtual bool HandlesFootnotes() const { return false; }
  // Content offset of the pages after the first.
  virtual int32_t NextPageStartAt() const { return 0; }
  // Height reserved for a footnote document and for the separator above the notes
  // (the main document answers from the notes placed on its pages; others reserve
  // nothing).
  virtual int32_t FootnoteReserve(TCustomQKData& note) const {
    (void)note;
    return 0;
  }
  virtual int32_t NoteSeparatorReserve() const { return 0; }
  // The previous page is complete with this footnote list: positions of its notes.
  virtual void PageFootnotesDone(TQKPageInfo& page) { (void)page; }
  // Documents that must not be split across pages (some table cells).
  virtual bool KeepTogether() const { return false; }

 private:
  TQKDrawItemIndex FIndex;

  // Formatting in a window: lays out lines far enough below the cut's position.
  void FormatAheadOfCut(const TQKPageCutState& state, int32_t maxHeight);
};
