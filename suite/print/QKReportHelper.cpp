#include "suite/print/QKReportHelper.h"

#include "suite/model/QKErrors.h"
#include "suite/model/QKStyle.h"
#include "suite/print/QKPageDraw.h"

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

void TQKReportHelper::Init(plat::TCanvas& canvas, int32_t pageWidth) {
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
    if (QKPixelsPerInch != 0) sad.ppixScreen = sad.ppiyScreen = QKPixelsPerInch;
    data->TmpTMPix = YScreenToDevice(data->FTopMarginPix, sad);
    data->TmpBMPix = YScreenToDevice(data->FBottomMarginPix, sad);
    view.ClientWidth = pageWidth;
    view.MaxTextWidth = view.MinTextWidth = XDeviceToScreen(pageWidth, sad) - view.LeftMargin - view.RightMargin;
    TQKFormatParams& params = data->Params;
    params.Canvas = &canvas;
    params.GI = &view.GraphicInterface();
    params.Sad = sad;
    params.AreaWidth = pageWidth;
    params.LeftMargin = view.LeftMargin;
    params.RightMargin = view.RightMargin;
    params.TopMargin = params.BottomMargin = 0;
    params.MinTextWidth = view.MinTextWidth;
    params.MaxTextWidth = view.MaxTextWidth;
    params.ClientTextWidth = false;
    data->AlreadyFormatted = false;
    data->Format();
  }
  data->FIsDestinationReady = true;
  // Footnote documents are formatted and the separator measured when notes are placed
  // on pages; until then nothing is reserved for them.
  view.FNoteSeparatorHeight = 0;
  view.FNoteLineWidth = YScreenToDevice(1, data->PrnSad);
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
  {
    TMarginsAside aside(*rv, *data);
    int32_t height = maxHeight - (data->TmpTMPix + data->TmpBMPix);
    data->FormatNextPage(data->Cut, height, true);
  }
  if (Finished()) {
    EndAt = data->EndAt;
    if (data->HasPrintFields()) UpdatePageNumbers();
  }
  return true;
}

void TQKReportHelper::Reset() {
  FDrawnCheckpoints.reset();
  if (TReportQKData* data = Data()) data->ResetPages(data->Cut);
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
  QKDrawPage(*data, pageNo, pageNo, canvas, context);
}

void TQKReportHelper::DrawPageAt(int32_t left, int32_t top, int pageNo, plat::TCanvas& canvas, bool preview,
                                 int32_t height) {
  if (!Data() || !rv->Style()) return;
  if (pageNo < 1 || pageNo > GetPagesCount()) return;
  TWindowOrgGuard origin(rv->GraphicInterface(), canvas, -left, -top);
  DrawPage(pageNo, canvas, preview, height);
}
