#include "suite/print/QKReportHelper.h"

#include <algorithm>
#include <climits>
#include <iterator>

#include "suite/model/QKErrors.h"
#include "suite/model/QKFieldItems.h"
#include "suite/model/QKNote.h"
#include "suite/model/QKStyle.h"
#include "suite/print/QKPageDraw.h"
#include "suite/print/QKTablePrint.h"

namespace {

// Zeroes the view's top and bottom margins for formatting and cutting, keeping them in
// the data, and puts them back when it leaves scope.
class TMarginsAside {
 public:
  TMarginsAside(TReportQuillet& view, TReportQKData& data) : FView(view) {
    data.FTopMarginPix = view.TopMargin;
    data.FBottomMarginPix = view.BottomMargin;
    FTop = view.TopMargin;
    FBottom = view.BottomMargin;
    view.TopMargin = view.BottomMargin = 0;
  }
  ~TMarginsAside() {
    FView.TopMargin = FTop;
    FView.BottomMargin = FBottom;
  }
  TMarginsAside(const TMarginsAside&) = delete;
  TMarginsAside& operator=(const TMarginsAside&) = delete;

 private:
  TReportQuillet& FView;
  int32_t FTop = 0, FBottom = 0;
};

// Restores a canvas's window origin when it leaves scope.
class TWindowOrgGuard {
 public:
  TWindowOrgGuard(TQKGraphicInterface& gi, plat::TCanvas& canvas, int32_t x, int32_t y)
      : FGI(gi), FCanvas(canvas), FOld(gi.GetWindowOrgEx(canvas)) {
    gi.SetWindowOrgEx(canvas, x, y);
  }
  ~TWindowOrgGuard() { FGI.SetWindowOrgEx(FCanvas, FOld.X, FOld.Y); }
  TWindowOrgGuard(const TWindowOrgGuard&) = delete;
  TWindowOrgGuard& operator=(const TWindowOrgGuard&) = delete;

 private:
  TQKGraphicInterface& FGI;
  plat::TCanvas& FCanvas;
  TPoint FOld;
};

// Whether `doc` (tables' cells included) holds what needs every page cut before a page
// is drawn: notes and floating boxes, or in a header or footer (where the page number is
// known when the page is drawn) page-count fields. The main text's page fields are in its
// print-field list.
bool QKNeedsWholePagination(TCustomQKData& doc, bool header, int depth = 0) {
  for (int i = 0; i < doc.GetItemCount(); ++i) {
    TCustomQKItemInfo& item = doc.GetItem(i);
    if (item.IsText()) continue;
    if (header && dynamic_cast<TQKPageCountItemInfo*>(&item)) return true;
    if (dynamic_cast<TCustomQKNoteItemInfo*>(&item) || item.GetBoolValue(qkbpFloating)) return true;
    for (int k = 0; k < item.SubDataCount(); ++k)
      if (TCustomQKData* sub = item.GetSubData(k))
        if (depth >= kQKMaxTableNesting || QKNeedsWholePagination(*sub, header, depth + 1)) return true;
  }
  return false;
}

}  // namespace

TQKReportHelper::TQKReportHelper() { ColorMode = qkcmColor; }

TQKReportHelper::~TQKReportHelper() {
  // The view's document refers to the style sheet: it goes first.
  rv->SetStyle(nullptr);
}

TQKStyle& TQKReportHelper::AssignNewStyle() {
  auto style = std::make_unique<TQKStyle>();
  rv->SetStyle(style.get());
  FStyle = std::move(style);
  Ready = false;
  return *FStyle;
}

void TQKReportHelper::SyncDataOptions() {
  TReportQKData* data = Data();
  if (!data) return;
  data->IgnorePageBreaks = IgnorePageBreaks;
  data->FirstPageStartAt = StartAt;
  data->Transparent = TransparentBackground;
  data->ColorMode = ColorMode;
  data->FNoMetafiles = NoMetafiles;
  data->FAllowTransparentDrawing = AllowTransparentDrawing;
  data->MinItemNo = MinPrintedItemNo < 0 ? 0 : MinPrintedItemNo;
  data->MaxItemNo = MaxPrintedItemNo < 0 ? -1 : MaxPrintedItemNo;
}

void TQKReportHelper::Init(plat::TCanvas& canvas, int32_t pageWidth) { InitPagination(canvas, pageWidth, false); }

bool TQKReportHelper::InitForDrawingInOrder(plat::TCanvas& canvas, int32_t pageWidth) {
  const bool inWindow = PagesDrawableWhileCutting();
  InitPagination(canvas, pageWidth, inWindow);
  const TReportQKData* data = Data();
  return inWindow && data && data->FormattedInWindow();
}

bool TQKReportHelper::PagesDrawableWhileCutting() {
  TReportQKData* data = Data();
  if (!data || !rv->Style() || MinPrintedItemNo > 0 || MaxPrintedItemNo >= 0) return false;
  // Lines that do not wrap follow the document's width, known only once every line is laid out.
  for (int i = 0; i < rv->Style()->ParaStyles.Count(); ++i)
    if (rv->Style()->ParaStyles.GetItem(i).Options.Has(qkpaoNoWrap)) return false;
  if (data->HasPrintFields() || QKNeedsWholePagination(*data, false)) return false;
  if (TQKPageHeaders* headers = rv->Headers(); headers && headers->Settings.Enabled)
    for (int k = 0; k < kQKHeaderFooterKinds; ++k)
      if (QKNeedsWholePagination(headers->Document(TQKHeaderFooterKind(k)), true)) return false;
  return true;
}

void TQKReportHelper::InitPagination(plat::TCanvas& canvas, int32_t pageWidth, bool inWindow) {
  TReportQKData* data = Data();
  if (!data) return;
  TReportQuillet& view = *rv;
  data->ResetPages(data->Cut);
  FDrawnCheckpoints.reset();
  EndAt = 0;
  data->PrinterCanvas = &canvas;
  data->TmpMNormal.Left = data->TmpMNormal.Top = 0;
  data->TmpMFirstPage = data->TmpMNormal;
  data->TmpMEvenPages = data->TmpMNormal;
  {
    TMarginsAside aside(view, *data);
    TQKScreenAndDevice& sad = data->PrnSad;
    const int32_t screen = GetScreenPixelsPerInch();
    InitScreenAndDevice(sad, canvas.GetDeviceCaps(plat::LOGPIXELSX), canvas.GetDeviceCaps(plat::LOGPIXELSY), screen,
                        screen);
    data->TmpTMPix = YScreenToDevice(data->FTopMarginPix, sad);
    data->TmpBMPix = YScreenToDevice(data->FBottomMarginPix, sad);
    // Sections of other widths: the text is formatted at the widest, and each run of
    // items ends its lines where its own width ends.
    FBaseTextWidth = pageWidth;
    int32_t formatWidth = pageWidth;
    for (const TQKSectionArea& a : FSectionAreas) formatWidth = std::max(formatWidth, a.TextWidth);
    data->TextInsets.clear();
    if (!FSectionAreas.empty()) {
      data->TextInsets.push_back({0, formatWidth - pageWidth});
      for (const TQKSectionArea& a : FSectionAreas)
        data->TextInsets.push_back({a.FirstItemNo, formatWidth - std::clamp(a.TextWidth, 0, formatWidth)});
    }
    view.ClientWidth = formatWidth;
    view.MaxTextWidth = view.MinTextWidth = XDeviceToScreen(formatWidth, sad) - view.LeftMargin - view.RightMargin;
    TQKFormatParams& params = data->Params;
    params.Canvas = &canvas;
    params.GI = &view.GraphicInterface();
    params.Sad = sad;
    params.AreaWidth = formatWidth;
    params.LeftMargin = view.LeftMargin;
    params.RightMargin = view.RightMargin;
    params.TopMargin = params.BottomMargin = 0;
    params.MinTextWidth = view.MinTextWidth;
    params.MaxTextWidth = view.MaxTextWidth;
    params.ClientTextWidth = false;
    data->AlreadyFormatted = false;
    if (inWindow)
      data->BeginFormatInWindow();
    else
      data->Format();
  }
  data->FIsDestinationReady = true;
  // Notes, headers and footers are formatted as the main text is. The room above the
  // footnotes is the height of "-" in the font formatting left on the canvas.
  TTextMetric tm{};
  view.FNoteSeparatorHeight = view.GraphicInterface().GetTextMetrics(canvas, tm) ? std::max(tm.tmHeight, 0) : 0;
  view.FNoteLineWidth = YScreenToDevice(1, data->PrnSad);
  std::vector<TCustomQKData*> headerDocs;
  if (TQKPageHeaders* headers = view.Headers(); headers && headers->Settings.Enabled)
    for (int k = 0; k < kQKHeaderFooterKinds; ++k) headerDocs.push_back(&headers->Document(TQKHeaderFooterKind(k)));
  // Notes, headers and footers keep the width given here.
  TQKFormatParams baseParams = data->Params;
  baseParams.AreaWidth = pageWidth;
  baseParams.MinTextWidth = baseParams.MaxTextWidth =
      XDeviceToScreen(pageWidth, data->PrnSad) - view.LeftMargin - view.RightMargin;
  view.Notes().Prepare(*data, baseParams, view.FNoteSeparatorHeight, view.FNoteLineWidth, headerDocs);
  data->Notes = &view.Notes();
  data->PageTopShifts.clear();
  if (TQKPageHeaders* headers = view.Headers()) headers->Prepare(baseParams);
  Ready = true;
}

bool TQKReportHelper::Finished() const {
  const TReportQKData* data = Data();
  return !data || data->PagesFinished(data->Cut);
}

bool TQKReportHelper::FormatNextPage(int32_t maxHeight) {
  TReportQKData* data = Data();
  if (!data) return false;
  data->CurHeight = maxHeight;
  if (Finished()) return false;
  SyncDataOptions();
  // The page being cut: the last page record (none before the first cut).
  const int pageNo = std::max(data->Pages.Count(), 1);
  const TQKPageArea area = PageArea(pageNo, maxHeight);
  if (data->PageTopShifts.size() < static_cast<size_t>(pageNo)) data->PageTopShifts.resize(static_cast<size_t>(pageNo));
  data->PageTopShifts[static_cast<size_t>(pageNo - 1)] = area.Top - data->TmpTMPix;
  {
    TMarginsAside aside(*rv, *data);
    const int32_t text = area.Bottom - area.Top;
    int32_t height = text - rv->Notes().WaitingReserve(text);
    if (pageNo == 1) height -= std::min(rv->Notes().FirstPageReserve(), std::max(text, 0) / 2);
    data->FormatNextPage(data->Cut, height, true);
  }
  PlaceFootnotes(maxHeight);
  if (Finished()) {
    EndAt = data->EndAt;
    FinishNotes(maxHeight);
    if (data->HasPrintFields() || rv->Notes().FootnoteCount() > 0) UpdatePageNumbers();
  }
  return true;
}

void TQKReportHelper::ReleasePagesBefore(int pageNo) {
  TReportQKData* data = Data();
  if (!data || data->Pages.Empty()) return;
  // Pages after the main text (endnotes) show no main lines: they keep the last page's.
  pageNo = std::min(pageNo, data->Pages.Count());
  if (pageNo <= 1) return;
  // Drawing a page looks at the draw item before its first (does a paragraph start
  // with the page?), so that one stays.
  const int kept = data->Pages.Items(pageNo - 1).StartDrawItemNo - 1;
  data->DrawItems.ReleaseBefore(kept);
  // Lines laid out ahead of the cut are never laid out again: the plain text before the
  // paragraph of the kept line is not needed any more either.
  if (data->FormattedInWindow() && kept > 0)
    data->ReleaseTextItemsBefore(data->GetFirstParaItem(data->DrawItems.Get(kept).ItemNo));
}

void TQKReportHelper::SetSectionAreas(std::vector<TQKSectionArea> areas) {
  std::stable_sort(areas.begin(), areas.end(),
                   [](const TQKSectionArea& a, const TQKSectionArea& b) { return a.FirstItemNo < b.FirstItemNo; });
  FSectionAreas = std::move(areas);
}

int TQKReportHelper::SectionOfItem(int itemNo) const {
  auto it = std::upper_bound(FSectionAreas.begin(), FSectionAreas.end(), itemNo,
                             [](int no, const TQKSectionArea& a) { return no < a.FirstItemNo; });
  return it == FSectionAreas.begin() ? -1 : static_cast<int>(std::prev(it) - FSectionAreas.begin());
}

int TQKReportHelper::GetPageSection(int pageNo) const {
  const TReportQKData* data = Data();
  if (!data || FSectionAreas.empty() || data->DrawItems.Count() == 0) return -1;
  // Before the first cut the first page begins with the first draw item.
  int dItemNo = 0;
  if (!data->Pages.Empty()) {
    const TQKPageInfo& page = data->Pages.Items(std::clamp(pageNo, 1, data->Pages.Count()) - 1);
    dItemNo = std::clamp(page.StartDrawItemNo, 0, data->DrawItems.Count() - 1);
  }
  return SectionOfItem(data->DrawItems.Get(dItemNo).ItemNo);
}

int32_t TQKReportHelper::PageTextHeight(int pageNo, int32_t maxHeight) const {
  const int s = GetPageSection(pageNo);
  return s < 0 ? maxHeight : FSectionAreas[static_cast<size_t>(s)].TextHeight;
}

int32_t TQKReportHelper::PageTextWidth(int pageNo) const {
  const int s = GetPageSection(pageNo);
  return s < 0 ? FBaseTextWidth : FSectionAreas[static_cast<size_t>(s)].TextWidth;
}

const TQKPageMargins* TQKReportHelper::PageMargins(int pageNo, TQKPageMargins& own) const {
  const int s = GetPageSection(pageNo);
  if (s < 0) return nullptr;
  own = TQKPageMargins{FSectionAreas[static_cast<size_t>(s)].TopMargin,
                       FSectionAreas[static_cast<size_t>(s)].BottomMargin};
  return &own;
}

TQKPageArea TQKReportHelper::PageArea(int pageNo, int32_t maxHeight) const {
  const TReportQKData* data = Data();
  TQKPageArea area{data->TmpTMPix, PageTextHeight(pageNo, maxHeight) - data->TmpBMPix};
  if (const TQKPageHeaders* headers = rv->Headers()) {
    int32_t top = 0, bottom = 0;
    TQKPageMargins own;
    headers->Shifts(pageNo, area.Bottom - area.Top, top, bottom, PageMargins(pageNo, own));
    area.Top += top;
    area.Bottom -= bottom;
  }
  return area;
}

void TQKReportHelper::PlaceFootnotes(int32_t maxHeight) {
  TReportQKData* data = Data();
  TQKPageNotes& notes = rv->Notes();
  // Pages are complete once the next one has begun, and the last one at the end.
  const int complete = Finished() ? data->Pages.Count() : data->Pages.Count() - 1;
  for (int p = notes.PlacedPages() + 1; p <= complete; ++p) {
    const TQKPageInfo& page = data->Pages.Items(p - 1);
    const TQKPageArea area = PageArea(p, maxHeight);
    const int64_t bottom = int64_t{area.Top} + (p == 1 ? data->FirstPageStartAt : 0) + page.DocumentHeight;
    notes.PlaceMainPage(p, page.FootnoteQKDataList.get(),
                        static_cast<int32_t>(std::clamp<int64_t>(bottom, INT32_MIN, INT32_MAX)), area);
  }
}

void TQKReportHelper::FinishNotes(int32_t maxHeight) {
  TReportQKData* data = Data();
  const int pages = data->Pages.Count();
  if (pages == 0) return;
  TReportQuillet& view = *rv;
  const int32_t lastTop = PageArea(pages, maxHeight).Top;
  const int32_t endAt = static_cast<int32_t>(std::clamp<int64_t>(int64_t{lastTop} + data->EndAt, INT32_MIN, INT32_MAX));
  const int32_t end = view.Notes().Finish(
      *data, data->Params, pages, endAt, [this, maxHeight](int p) { return PageArea(p, maxHeight); },
      data->Params.ShowHiddenText);
  if (end != endAt) EndAt = end - PageArea(GetPagesCount(), maxHeight).Top;
}

void TQKReportHelper::Reset() {
  FDrawnCheckpoints.reset();
  if (TReportQKData* data = Data()) {
    data->ResetPages(data->Cut);
    data->PageTopShifts.clear();
  }
  rv->Notes().ResetPlacement();
  EndAt = 0;
}

void TQKReportHelper::UpdatePageNumbers() {
  TReportQKData* data = Data();
  if (!data) return;
  const int32_t count = GetPagesCount();
  data->PostFormat(1, count, [this](int32_t pageNo) { return GetDispPageNo(pageNo); });
}

int32_t TQKReportHelper::GetLastPageHeight() const {
  const TReportQKData* data = Data();
  return data ? data->TmpTMPix + EndAt + data->TmpBMPix : EndAt;
}

int TQKReportHelper::GetDispPageNo(int pageNo) {
  int disp = pageNo + PageNoFromNumber - 1;
  if (OnGetPageNumber) OnGetPageNumber(*this, pageNo, disp);
  return disp;
}

void TQKReportHelper::DrawPage(int pageNo, plat::TCanvas& canvas, bool preview, int32_t height) {
  TReportQKData* data = Data();
  if (!data) throw EQuilletError("Style of printable TQuillet component is not assigned");
  data->CurHeight = height;
  if (pageNo < 1 || pageNo > GetPagesCount() || pageNo < FirstPrintedPage() || pageNo > LastPrintedPage()) return;
  SyncDataOptions();
  TQKPageDrawContext context;
  context.Printing = !preview;
  context.Preview = preview;
  context.Correction = PreviewCorrection;
  context.ForMetafile = MetafileCompatibility;
  // A recording for the PDF engine carries the headings for its outline.
  context.OutlineComments = MetafileCompatibility;
  context.ColorMode = ColorMode;
  context.AllowTransparentDrawing = AllowTransparentDrawing;
  context.NoMetafiles = NoMetafiles;
  context.OnHyperlink = [this](TCustomQKData& doc, int itemNo, const TRect& r) {
    if (OnDrawHyperlink) OnDrawHyperlink(*this, doc, itemNo, r);
  };
  context.OnCheckpoint = [this](TCustomQKData& doc, int itemNo, int32_t x, int32_t y) {
    if (OnDrawCheckpoint) OnDrawCheckpoint(*this, doc, itemNo, x, y);
  };
  if (!FDrawnCheckpoints) FDrawnCheckpoints = std::make_shared<TQKDrawnCheckpoints>();
  context.DrawnCheckpoints = FDrawnCheckpoints;
  context.DispPageNo = GetDispPageNo(pageNo);
  context.PageCount = GetPagesCount();
  context.GI = &rv->GraphicInterface();
  // Pages after the main text's last one (notes only) get its background.
  QKDrawPage(*data, pageNo, pageNo, canvas, context);
  const TReportQuillet& view = *rv;
  const int32_t left = XScreenToDevice(view.LeftMargin, data->PrnSad);
  const int32_t width = PageTextWidth(pageNo) - XScreenToDevice(view.LeftMargin + view.RightMargin, data->PrnSad);
  rv->Notes().Draw(pageNo, canvas, context, left, width, false);
  if (const TQKPageHeaders* headers = rv->Headers()) {
    TQKPageMargins own;
    headers->Draw(pageNo, height, canvas, context, PageMargins(pageNo, own));
  }
}

void TQKReportHelper::DrawPageAt(int32_t left, int32_t top, int pageNo, plat::TCanvas& canvas, bool preview,
                                 int32_t height) {
  if (!Data() || !rv->Style()) return;
  if (pageNo < 1 || pageNo > GetPagesCount()) return;
  TWindowOrgGuard origin(rv->GraphicInterface(), canvas, -left, -top);
  DrawPage(pageNo, canvas, preview, height);
}
