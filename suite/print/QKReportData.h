// The main document of a report: the paginated root document with its destination
// canvas, resolution pair, margins and colour mode (TCustomMainPtblQKData), and the
// state of an incremental pagination one FormatNextPage call at a time (TReportQKData).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Canvas.h"
#include "platform/Geometry.h"
#include "suite/layout/QKColorMode.h"
#include "suite/print/QKPrintable.h"

class TQKPageNotes;

class TCustomMainPtblQKData : public TCustomMultiPagePtblQKData {
 public:
  using TCustomMultiPagePtblQKData::TCustomMultiPagePtblQKData;

  plat::TCanvas* PrinterCanvas = nullptr;  // borrowed: the canvas given to Init
  // The view's top and bottom margins in device pixels (part of each page's height).
  int32_t TmpTMPix = 0, TmpBMPix = 0;
  TQKScreenAndDevice PrnSad;
  // The view's top and bottom margins (screen pixels), saved while formatting.
  int32_t FTopMarginPix = 0, FBottomMarginPix = 0;
  // TransparentBackground: the background colour reads as no colour.
  bool Transparent = false;
  // Page margins (left, top, right, bottom; device pixels) for ordinary pages, the first
  // page and even pages. Nothing selects the first-page or even-page kinds.
  TRect TmpMNormal, TmpMFirstPage, TmpMEvenPages;
  TRect PhysM;  // physical (unprintable) margins of the device
  int32_t ContentHeightNormal = 0, ContentHeightFirstPage = 0, ContentHeightEvenPages = 0;
  TQKColorMode ColorMode = qkcmPrinterColor;
  bool FIsDestinationReady = false;

  // The page margins of page pageNo: TmpMNormal, with the top moved down by how far
  // the page's header pushes its text (PageTopShift).
  TRect GetTmpMForPage(int pageNo) const {
    TRect m = TmpMNormal;
    m.Top += PageTopShift(pageNo);
    return m;
  }
  int32_t GetContentHeightForPage(int pageNo) const {
    (void)pageNo;
    return ContentHeightNormal;
  }
  // How far a header taller than the room above the text area pushes page pageNo's text
  // down (one entry per page; pages without an entry: 0).
  std::vector<int32_t> PageTopShifts;
  int32_t PageTopShift(int pageNo) const {
    return pageNo >= 1 && static_cast<size_t>(pageNo) <= PageTopShifts.size()
               ? PageTopShifts[static_cast<size_t>(pageNo - 1)]
               : 0;
  }

  // The notes placed on the pages (borrowed; none: footnotes take no room).
  const TQKPageNotes* Notes = nullptr;
  bool HandlesFootnotes() const override { return true; }
  int32_t FootnoteReserve(TCustomQKData& note) const override;
  int32_t NoteSeparatorReserve() const override;
  // Page p shows document Y = StartY - (page top margin + TmpTMPix), less the first-page
  // offset on page 1; from the first draw item after a split item beginning the page,
  // StartY2 takes StartY's place.
  int32_t GetPageOriginY(int pageNo) const override;
  int32_t GetPageOriginY2(int pageNo) const override;
  int32_t GetPrintableAreaLeft(int pageNo) const override { return GetTmpMForPage(pageNo).Left; }
};

class TReportQKData : public TCustomMainPtblQKData {
 public:
  using TCustomMainPtblQKData::TCustomMainPtblQKData;

  // The incremental pagination: StartY, StartAt, Y, DrawItemNo, Splitting and the
  // current page's footnote list.
  TQKPageCutState Cut;
  // The page height last given to FormatNextPage or DrawPage: the data's height, page
  // height and the content height of every page.
  int32_t CurHeight = 0;
  bool FNoMetafiles = false;
  bool FAllowTransparentDrawing = false;
};
