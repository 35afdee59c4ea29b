// The printing component: owns the hidden document view and answers what is known
// about the pages once they are cut — their count, the item each page begins with,
// the page of a position, the pages that are printed at all.
#pragma once

#include <cstdint>
#include <memory>

#include "suite/layout/QKColorMode.h"
#include "suite/print/QKReportQuillet.h"

class TCustomQKPrint {
 public:
  TCustomQKPrint();
  virtual ~TCustomQKPrint();
  TCustomQKPrint(const TCustomQKPrint&) = delete;
  TCustomQKPrint& operator=(const TCustomQKPrint&) = delete;

  bool PreviewCorrection = true;       // the correction flag of drawing
  int32_t MinPrintedItemNo = 0;        // first item of the root document that is drawn
  int32_t MaxPrintedItemNo = -1;       // last item drawn; -1 (any negative): up to the last item
  bool IgnorePageBreaks = false;       // explicit page breaks before items are ignored
  int32_t PageNoFromNumber = 1;        // number displayed for page 1
  bool MetafileCompatibility = false;  // drawing fit for recording into a metafile
  bool TransparentBackground = false;  // the document background is not painted
  TQKColorMode ColorMode = qkcmPrinterColor;
  bool Ready = false;  // cleared by Clear
  // Offset of the first page's content below the top of its text area (device pixels).
  int32_t StartAt = 0;
  // Bottom of the content on the last page, relative to the top of its text area.
  int32_t EndAt = 0;

  TReportQuillet& Quillet() const { return *rv; }
  TReportQuillet& GetQuillet() const { return *rv; }

  // Pages of the main document.
  int GetPagesCount() const;
  // Clears the view's document; Ready := false.
  void Clear();
  // The item and offset page pageNo begins with (all -1 beyond the pages); extraData is
  // the split part the page begins with (0-based) or -1.
  void GetFirstItemOnPage(int pageNo, int& itemNo, int& offsetInItem) const;
  void GetFirstItemOnPageEx(int pageNo, int& itemNo, int& offsetInItem, int& extraData) const;
  // The page on which a position of the main document is printed; -1 when none (other
  // documents, positions out of range, no pages).
  int GetPageNo(const TCustomQKData& data, int itemNo, int offsetInItem) const;
  // The pages DrawPage paints: from the page of MinPrintedItemNo to the page of
  // MaxPrintedItemNo (the last page for -1).
  int FirstPrintedPage() const;
  int LastPrintedPage() const;

 protected:
  TReportQKData* Data() const { return rv->RVData(); }

  std::unique_ptr<TReportQuillet> rv;
};
