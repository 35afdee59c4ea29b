/*
 * Answers page questions about the document held by its own TReportQuillet, which gets a
 * back-pointer to this object at construction. It reports the page count, the item each page
 * begins with, the page a position falls on, and the range of pages that the printed-item limits
 * select. Each query returns a neutral value (0, -1, 1 or the page count) when the view has no
 * document data.
 */
#include "suite/print/QKCustomPrint.h"

#include <algorithm>

TCustomQKPrint::TCustomQKPrint() : rv(std::make_unique<TReportQuillet>()) { rv->FQKPrint = this; }

TCustomQKPrint::~TCustomQKPrint() = default;

int TCustomQKPrint::GetPagesCount() const {
  const TReportQKData* data = Data();
  // Extra pages reported by the notes are counted after the document's own pages.
  return data ? data->Pages.Count() + rv->Notes().ExtraPages() : 0;
}

void TCustomQKPrint::Clear() {
  rv->Clear();
  Ready = false;
}

void TCustomQKPrint::GetFirstItemOnPage(int pageNo, int& itemNo, int& offsetInItem) const {
  int extra = -1;
  GetFirstItemOnPageEx(pageNo, itemNo, offsetInItem, extra);
}

void TCustomQKPrint::GetFirstItemOnPageEx(int pageNo, int& itemNo, int& offsetInItem, int& extraData) const {
  itemNo = offsetInItem = extraData = -1;
  const TReportQKData* data = Data();
  if (!data || pageNo < 1 || pageNo > data->Pages.Count()) return;
  const TQKPageInfo& page = data->Pages.Items(pageNo - 1);
  if (page.StartDrawItemNo < 0 || page.StartDrawItemNo >= data->DrawItems.Count()) return;
  itemNo = data->DrawItems.Get(page.StartDrawItemNo).ItemNo;
  offsetInItem = data->GetOffsBeforeDrawItem(page.StartDrawItemNo);
  // StartPart is 1-based, with 0 for a page that starts at a whole item; extraData is 0-based, so
  // StartPart 3 gives 2.
  extraData = page.StartPart > 0 ? page.StartPart - 1 : -1;
}

int TCustomQKPrint::GetPageNo(const TCustomQKData& data, int itemNo, int offsetInItem) const {
  const TReportQKData* doc = Data();
  // Only the view's own document is searched; data is compared by address.
  if (!doc || &data != doc || doc->Pages.Empty() || itemNo < 0 || itemNo >= doc->GetItemCount()) return -1;
  int d = doc->GetItem(itemNo).DrawItemNo;
  const int n = doc->DrawItems.Count();
  if (d < 0 || d >= n) return -1;
  // The draw item of the item that shows the offset.
  while (d + 1 < n && doc->DrawItems.Get(d + 1).ItemNo == itemNo && doc->GetOffsBeforeDrawItem(d + 1) <= offsetInItem)
    ++d;
  const TQKPageCollection& pages = doc->Pages;
  int lo = 0, hi = pages.Count() - 1;  // the last page starting at or before d
  while (lo < hi) {
    // Rounding mid up keeps lo moving when hi == lo + 1 (lo 0, hi 1 gives mid 1), so the loop
    // cannot stall.
    int mid = (lo + hi + 1) / 2;
    if (pages.Items(mid).StartDrawItemNo <= d)
      lo = mid;
    else
      hi = mid - 1;
  }
  // A split item continued on later pages is found on the page where it begins.
  while (lo > 0 && pages.Items(lo).StartDrawItemNo == d && pages.Items(lo).StartPart > 1) --lo;
  return lo + 1;
}

int TCustomQKPrint::FirstPrintedPage() const {
  const TReportQKData* data = Data();
  if (!data || MinPrintedItemNo < 1) return 1;
  if (MinPrintedItemNo >= data->GetItemCount()) return GetPagesCount() + 1;
  // Text offsets begin at 1, so offset 1 is the first character; other items use 0 for the
  // position before them.
  int page = GetPageNo(*data, MinPrintedItemNo, data->GetItem(MinPrintedItemNo).IsText() ? 1 : 0);
  return page < 1 ? 1 : page;
}

int TCustomQKPrint::LastPrintedPage() const {
  const TReportQKData* data = Data();
  const int count = GetPagesCount();
  if (!data || MaxPrintedItemNo < 0 || MaxPrintedItemNo >= data->GetItemCount() - 1) return count;
  // The position after the last character of a text item (at least 1), or 1 after a non-text item,
  // so the page where the item ends is found.
  int offs = data->GetItem(MaxPrintedItemNo).IsText() ? std::max(data->ItemLength(MaxPrintedItemNo), 1) : 1;
  int page = GetPageNo(*data, MaxPrintedItemNo, offs);
  return page < 1 ? count : page;
}
