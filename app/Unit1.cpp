#include "app/Unit1.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>
#include <utility>

#include "platform/CodePages.h"
#include "platform/Numbers.h"
#include "platform/TextCase.h"
#include "suite/model/QKUnits.h"

namespace qkapp {

namespace {

// The largest section page side taken from a document: 200 in, the largest page
// ISO 32000-1 Annex C lets viewers expect (the bound of the page fields too).
constexpr long double kMaxSectionPageMillimetres = 5080;

// Raises a flag for the lifetime of the guard and clears it on every exit path.
class TFlagGuard {
 public:
  explicit TFlagGuard(bool& flag) : FFlag(flag) { FFlag = true; }
  ~TFlagGuard() { FFlag = false; }
  TFlagGuard(const TFlagGuard&) = delete;
  TFlagGuard& operator=(const TFlagGuard&) = delete;

 private:
  bool& FFlag;
};

std::string IntText(int32_t v) { return std::to_string(v); }

// Pixels -> points at `ppi`, held in single precision.
float PixelsToPoints(int64_t pixels, int32_t ppi) {
  return static_cast<float>(static_cast<double>(pixels) * 72.0 / ppi);
}

// UTF-8 of a document text without the blanks (and, for a program name, the ";" that
// RTF writers end it with) around it.
std::string InfoText(std::u16string_view text, bool programName = false) {
  auto blank = [&](char16_t c) { return c <= u' ' || (programName && c == u';'); };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return plat::Utf16ToUtf8(text);
}

}  // namespace

std::string WithReason(const std::string& message, const std::string& reason) {
  return reason.empty() ? message : message + "\n" + reason;
}

bool IsWebAddress(std::u16string_view target) {
  for (std::u16string_view scheme : {u"http:", u"https:", u"mailto:", u"ftp:"}) {
    if (target.size() > scheme.size() && plat::StartsWithNoCase(target, scheme)) return true;
  }
  return false;
}

TPdfDocumentInfo DocumentInfoOf(const TQKDocParameters& params) {
  TPdfDocumentInfo info;
  info.Title = InfoText(params.Title);
  info.Author = InfoText(params.Author);
  info.Subject = InfoText(params.Subject);
  info.Keywords = InfoText(params.Keywords);
  info.Creator = InfoText(params.Creator, true);
  if (info.Creator.empty()) info.Creator = "qkpdf";
  return info;
}

TForm1::TForm1(IForm1View& view, TConverterServices services) : FView(view), FServices(std::move(services)) {
  if (FServices.CanOpen()) {
    qkh = FServices.CreateReportHelper();
    FCanvas = FServices.CreateReferenceCanvas();
  }
  if (qkh) {
    // The settings the window stores for its report helper.
    qkh->SetPreviewCorrection(false);
    qkh->SetNoMetafiles(false);
  }
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() {
  if (qkh) SetupReportHelper(*qkh);
  cmbPageSizeClick();
  if (qkh) {
    qkh->SetOnDrawCheckpoint([this](IQKReportHelper& sender, IQKDocumentData& data, int32_t itemNo, int32_t x,
                                    int32_t y) { qkhDrawCheckpoint(sender, data, itemNo, x, y); });
    qkh->SetOnDrawHyperlink([this](IQKReportHelper& sender, IQKDocumentData& data, int32_t itemNo, const TRect& r) {
      qkhDrawHyperlink(sender, data, itemNo, r);
    });
  }
}

void TForm1::SetupReportHelper(IQKReportHelper& helper) {
  helper.SetMetafileCompatibility(true);
  helper.AssignNewStyle();
  IQKDocumentView& view = helper.Quillet();
  view.SetRTFTextStyleMode(qkrsAddIfNeeded);
  view.SetRTFParaStyleMode(qkrsAddIfNeeded);
  view.SetViewMargins(0, 0, 0, 0);
  view.SetQKFOptions(kConverterQKFOptions);
}

// ---- page-size list and edits ----

void TForm1::cmbPageSizeClick() {
  TFlagGuard guard(FChangingPageSize);
  const int32_t index = FView.GetPageSizeIndex();
  // "User defined" (and no selection at all) leaves the edits alone.
  if (index >= 0 && index < kPageSizeUserDefined) {
    SetEditTextChanged(txtWidth, IntText(PageSizeTable[index].Width));
    SetEditTextChanged(txtHeight, IntText(PageSizeTable[index].Height));
  }
}

void TForm1::txtPageSizeChange() {
  if (!FChangingPageSize) UpdatePageSizeCombo();
}

void TForm1::UpdatePageSizeCombo() {
  const int32_t w = plat::ParseInt(FView.GetEditText(txtWidth)).value_or(1);
  const int32_t h = plat::ParseInt(FView.GetEditText(txtHeight)).value_or(1);
  TFlagGuard guard(FChangingPageSize);
  // Only the exact (width, height) order matches: 297 x 210 is not A4.
  int32_t index = kPageSizeUserDefined;
  for (int32_t i = 0; i < kPageSizeUserDefined; ++i) {
    if (PageSizeTable[i].Width == w && PageSizeTable[i].Height == h) {
      index = i;
      break;
    }
  }
  FView.SetPageSizeIndex(index);
}

void TForm1::SetEditTextChanged(TForm1Edit edit, const std::string& text) {
  if (FView.GetEditText(edit) == text) return;
  FView.SetEditText(edit, text);
  if (edit == txtWidth || edit == txtHeight) txtPageSizeChange();
}

int32_t TForm1::GetEditPixels(TForm1Edit edit) {
  const int32_t v = plat::ParseInt(FView.GetEditText(edit)).value_or(0);
  SetEditTextChanged(edit, IntText(v));
  return TQKStyleLengths::QKUnitsToPixels(qkuMillimeters, v);
}

void TForm1::SetEditLength(TForm1Edit edit, long double length) {
  const TQKUnits units = qkh->Quillet().DocParameters().Units;
  const long double mm = QKUnitsToQKUnits(units, qkuMillimeters, length);
  SetEditTextChanged(edit, IntText(plat::Round(static_cast<double>(mm))));
}

// ---- open ----

void TForm1::btnOpenFileClick() {
  FLastResult = {};
  if (!qkh) {
    Fail(TWorkflowFailure::NotAvailable, kConversionNotAvailable);
    return;
  }
  std::string fileName;
  int32_t filterIndex = 0;
  if (!FView.ExecuteOpenDialog(fileName, filterIndex)) return;
  OpenFile(fileName, filterIndex);
}

int32_t TForm1::FilterIndexForFile(const std::string& fileName) {
  std::string ext = fileName.size() >= 4 ? fileName.substr(fileName.size() - 4) : std::string();
  return plat::AsciiLowerCopy(ext) == ".qkf" ? kOpenFilterQKF : kOpenFilterRTF;
}

void TForm1::OpenFile(const std::string& fileName, int32_t filterIndex) {
  FLastResult = {};
  if (!qkh) {
    Fail(TWorkflowFailure::NotAvailable, kConversionNotAvailable);
    return;
  }
  IQKDocumentView& view = qkh->Quillet();
  view.Clear();
  view.SetStrictLoading(FStrictLoading);
  bool ok = false;
  const bool known = filterIndex == kOpenFilterRTF || filterIndex == kOpenFilterQKF;
  if (filterIndex == kOpenFilterRTF)
    ok = view.LoadRTF(fileName);
  else if (filterIndex == kOpenFilterQKF)
    ok = view.LoadQKF(fileName);
  if (!ok) Fail(TWorkflowFailure::Load, kLoadErrorMessage, known ? view.LastLoadError() : std::string());
  if (ok) ShowWarnings(view.LoadWarnings());

  // The fields follow whatever page parameters the view has, even after a failed load.
  const TQKDocParameters& params = view.DocParameters();
  SetEditLength(txtLeft, params.LeftMargin);
  SetEditLength(txtTop, params.TopMargin);
  SetEditLength(txtRight, params.RightMargin);
  SetEditLength(txtBottom, params.BottomMargin);
  FView.SetOrientationIndex(params.Orientation);
  SetEditLength(txtWidth, params.PageWidth);
  SetEditLength(txtHeight, params.PageHeight);
  FView.SetSaveEnabled(view.LineCount() > 0);
}

// ---- pagination ----

bool TForm1::PreparePages(ICanvas& canvas, TPageInfo& pageInfo, bool drawInOrder) {
  const int32_t a = GetEditPixels(txtWidth);
  const int32_t b = GetEditPixels(txtHeight);
  // The edits keep their order; only the page is turned.
  if (FView.GetOrientationIndex() == kOrientationPortrait) {
    pageInfo.PageSize.cx = std::min(a, b);
    pageInfo.PageSize.cy = std::max(a, b);
  } else {
    pageInfo.PageSize.cx = std::max(a, b);
    pageInfo.PageSize.cy = std::min(a, b);
  }
  pageInfo.DocRect.Top = GetEditPixels(txtTop);
  pageInfo.DocRect.Bottom = pageInfo.PageSize.cy - GetEditPixels(txtBottom);
  pageInfo.DocRect.Left = GetEditPixels(txtLeft);
  pageInfo.DocRect.Right = pageInfo.PageSize.cx - GetEditPixels(txtRight);

  // A text area without width or height would make pagination cut empty pages forever.
  if (pageInfo.DocRect.IsEmpty()) throw EPageSetupError(kNoTextAreaMessage);

  qkh->SetHeaderFooterLayout(HeaderFooterLayout(pageInfo));
  PrepareSectionPages(pageInfo);
  const int32_t width = pageInfo.DocRect.Right - pageInfo.DocRect.Left;
  if (drawInOrder && qkh->InitForDrawingInOrder(canvas, width)) return true;
  if (!drawInOrder) qkh->Init(canvas, width);
  while (qkh->FormatNextPage(pageInfo.DocRect.Bottom - pageInfo.DocRect.Top)) {
  }
  return false;
}

void TForm1::PrepareSectionPages(const TPageInfo& base) {
  FSectionPages.clear();
  FSectionPoints.clear();
  const TQKDocParameters& params = qkh->Quillet().DocParameters();
  auto pixels = [&params](long double length) {
    const long double mm = QKUnitsToQKUnits(params.Units, qkuMillimeters, length);
    const long double bounded = mm > 0 ? std::min<long double>(mm, kMaxSectionPageMillimetres) : 0;  // NaN too
    return TQKStyleLengths::QKUnitsToPixels(qkuMillimeters, bounded);
  };
  const long double docWidth = std::min(params.PageWidth, params.PageHeight);
  const long double docHeight = std::max(params.PageWidth, params.PageHeight);
  const bool docLandscape = params.Orientation == poLandscape;
  std::vector<TQKSectionTextArea> areas;
  for (const TQKPageSection& s : params.Sections) {
    const bool sameSize = docLandscape ? s.PageWidth == docHeight && s.PageHeight == docWidth
                                       : s.PageWidth == docWidth && s.PageHeight == docHeight;
    const bool sameMargins = s.LeftMargin == params.LeftMargin && s.RightMargin == params.RightMargin &&
                             s.TopMargin == params.TopMargin && s.BottomMargin == params.BottomMargin;
    TPageInfo page = base;
    TSize points{0, 0};  // none: the fields' size
    if (!sameSize || !sameMargins) {
      page.PageSize = TSize{pixels(s.PageWidth), pixels(s.PageHeight)};
      page.DocRect = TRect{pixels(s.LeftMargin), pixels(s.TopMargin), page.PageSize.cx - pixels(s.RightMargin),
                           page.PageSize.cy - pixels(s.BottomMargin)};
      if (page.DocRect.IsEmpty()) {
        page = base;  // margins leaving no text: the fields' page
      } else {
        // The PDF page in points straight from the document's lengths, not through pixels.
        auto pt = [&params](long double length) {
          const long double in = std::min<long double>(QKUnitsToQKUnits(params.Units, qkuInches, length),
                                                       kMaxSectionPageMillimetres / 25.4L);
          return in > 0 ? plat::Round(static_cast<double>(in * 72)) : 1;
        };
        points = TSize{pt(s.PageWidth), pt(s.PageHeight)};
      }
    }
    FSectionPages.push_back(page);
    FSectionPoints.push_back(points);
    areas.push_back(TQKSectionTextArea{s.FirstItemNo, page.DocRect.Right - page.DocRect.Left,
                                       page.DocRect.Bottom - page.DocRect.Top, page.DocRect.Top,
                                       page.PageSize.cy - page.DocRect.Bottom});
  }
  qkh->SetSectionAreas(areas);
}

const TPageInfo& TForm1::PageOf(int32_t pageNo) {
  const int32_t s = qkh->GetPageSection(pageNo);
  return s >= 0 && static_cast<size_t>(s) < FSectionPages.size() ? FSectionPages[static_cast<size_t>(s)] : FPageInfo;
}

TQKHeaderFooterLayout TForm1::HeaderFooterLayout(const TPageInfo& pageInfo) {
  TQKHeaderFooterLayout layout;
  layout.Enabled = FPrintHeadersAndFooters;
  if (!layout.Enabled) return layout;
  const TQKDocParameters& params = qkh->Quillet().DocParameters();
  // The distances are the document's own, in its units; pixels at the reference 96 ppi
  // as the page fields are.
  auto pixels = [&params](long double length) {
    const long double inches = QKUnitsToQKUnits(params.Units, qkuInches, length);
    const long double px = inches * 96.0L;
    if (!(px > 0)) return 0;  // NaN too
    return plat::Round(static_cast<double>(std::min<long double>(px, 1.0e6L)));
  };
  layout.TopMargin = pageInfo.DocRect.Top;
  layout.BottomMargin = pageInfo.PageSize.cy - pageInfo.DocRect.Bottom;
  layout.HeaderY = pixels(params.HeaderY);
  layout.FooterY = pixels(params.FooterY);
  layout.TitlePage = params.TitlePage;
  layout.FacingPages = params.FacingPages;
  return layout;
}

// ---- save ----

void TForm1::btnSavePDFClick() {
  FLastResult = {};
  if (!qkh || !FServices.CreatePdfDocument) {
    Fail(TWorkflowFailure::NotAvailable, kConversionNotAvailable);
    return;
  }
  std::string fileName;
  if (!FView.ExecuteSaveDialog(fileName)) return;

  // A page drawn for the command line is not drawn again: it can be drawn as soon as
  // it is cut, and a long document then never holds the lines of all its pages.
  bool cutWhileDrawing = false;
  try {
    cutWhileDrawing = PreparePages(*FCanvas, FPageInfo, FReleaseDrawnPages);
  } catch (const EPageSetupError& e) {
    Fail(TWorkflowFailure::PageSetup, e.what());
    return;
  }
  FPpi = GetScreenPixelsPerInch();

  // The PDF document lives for this save only, however it ends.
  struct TPdfDocGuard {
    std::unique_ptr<IPdfDocumentGDI>& Doc;
    ~TPdfDocGuard() { Doc.reset(); }
  } pdfGuard{FPdfDoc};
  FPdfDoc = FServices.CreatePdfDocument(TPdfDocumentOptions{});
  FBookmarkNames.clear();
  FDuplicateWarnings.clear();
  FNamelessWarning.clear();
  FSaveWarnings.clear();

  FPdfDoc->SetDocumentInfo(DocumentInfoOf(qkh->Quillet().DocParameters()));
  FPdfDoc->SetScreenLogPixels(FPpi);
  SetPdfPageSize(TSize{0, 0});

  // Each page has the size of its section; the PDF document is told only when the size
  // changes.
  TSize sized{0, 0};
  const int32_t textHeight = FPageInfo.DocRect.Bottom - FPageInfo.DocRect.Top;
  for (int32_t p = 1;; ++p) {
    // Page p is complete once the next one has begun.
    while (cutWhileDrawing && qkh->GetPagesCount() <= p && qkh->FormatNextPage(textHeight)) {
    }
    if (p > qkh->GetPagesCount()) break;
    const int32_t section = qkh->GetPageSection(p);
    const TSize points = section >= 0 && static_cast<size_t>(section) < FSectionPoints.size()
                             ? FSectionPoints[static_cast<size_t>(section)]
                             : TSize{0, 0};
    if (points.cx != sized.cx || points.cy != sized.cy) {
      SetPdfPageSize(points);
      sized = points;
    }
    FPdfDoc->AddPage();
    DrawPdfPage(p);
    // A page recorded for the PDF is not drawn again: its lines can go before the next
    // page is recorded, so lines and recordings of a long document never all coexist.
    if (FReleaseDrawnPages) qkh->ReleasePagesBefore(p + 1);
  }
  const bool saved = FPdfDoc->SaveToFile(fileName);
  if (!saved) Fail(TWorkflowFailure::Save, kSaveErrorMessage, FPdfDoc->LastError());
  if (saved)
    for (std::string& w : FPdfDoc->Warnings()) FSaveWarnings.push_back(std::move(w));

  ShowWarnings(FSaveWarnings);
}

void TForm1::SetPdfPageSize(const TSize& points) {
  const bool fields = points.cx <= 0 || points.cy <= 0;
  // The fields' page keeps the engine's table size for a listed paper.
  const int32_t sizeIndex = fields ? FView.GetPageSizeIndex() : kPageSizeUserDefined;
  if (fields && sizeIndex == kPageSizeUserDefined) {
    FPdfDoc->SetDefaultPageWidth(
        static_cast<uint32_t>(plat::Round(static_cast<double>(FPageInfo.PageSize.cx) * 72.0 / FPpi)));
    FPdfDoc->SetDefaultPageHeight(
        static_cast<uint32_t>(plat::Round(static_cast<double>(FPageInfo.PageSize.cy) * 72.0 / FPpi)));
  } else if (!fields) {
    FPdfDoc->SetDefaultPageWidth(static_cast<uint32_t>(points.cx));
    FPdfDoc->SetDefaultPageHeight(static_cast<uint32_t>(points.cy));
  }
  FPdfDoc->SetDefaultPaperSize(sizeIndex >= 0 && sizeIndex <= psUserDefined ? static_cast<TPDFPaperSize>(sizeIndex)
                                                                            : psUserDefined);
  FPdfDoc->SetDefaultPageLandscape(fields ? FView.GetOrientationIndex() == kOrientationLandscape
                                          : points.cx > points.cy);
}

void TForm1::ShowWarnings(const std::vector<std::string>& warnings) {
  // One line for each distinct warning, in the order first met, with how often it came:
  // a document that repeats a fault ten thousand times gives one line, not ten thousand.
  std::vector<std::pair<std::string, size_t>> lines;
  std::unordered_map<std::string, size_t> index;
  for (const std::string& w : warnings) {
    auto [it, added] = index.emplace(w, lines.size());
    if (added)
      lines.emplace_back(w, 1);
    else
      ++lines[it->second].second;
  }
  std::string text;
  for (const auto& [w, count] : lines)
    text += (text.empty() ? "" : "\n") + w + (count > 1 ? " (" + std::to_string(count) + " times)" : "");
  if (!text.empty()) FView.ShowMessage(TMessageKind::Warning, text, kWarningCaption);
}

void TForm1::DrawPdfPage(int32_t pageNo) {
  FDrawingPageNo = pageNo;
  FDrawingPage = PageOf(pageNo);
  qkh->DrawPageAt(FDrawingPage.DocRect.Left, FDrawingPage.DocRect.Top, pageNo, FPdfDoc->VCLCanvas(), true,
                  FDrawingPage.DocRect.Bottom - FDrawingPage.DocRect.Top);
}

// ---- drawing events ----

void TForm1::qkhDrawCheckpoint(IQKReportHelper&, IQKDocumentData& QKData, int32_t ItemNo, int32_t, int32_t Y) {
  std::u16string tag, name;
  bool raiseEvent = false;
  QKData.GetCheckpointInfo(QKData.GetItemCheckpoint(ItemNo), tag, name, raiseEvent);

  // A destination needs a name of its own; the PDF document refuses the others and that
  // would end the whole save, so such a checkpoint is left out with a warning.
  const std::string utf8Name = plat::Utf16ToUtf8(name);
  // A name skipped again repeats its first warning, which is then shown once with a count.
  if (name.empty()) {
    if (FNamelessWarning.empty())
      FNamelessWarning = "Skipped a checkpoint without a name on page " + IntText(FDrawingPageNo);
    FSaveWarnings.push_back(FNamelessWarning);
    return;
  }
  if (!FBookmarkNames.insert(name).second) {
    auto [first, added] = FDuplicateWarnings.try_emplace(name);
    if (added)
      first->second = "Skipped checkpoint \"" + utf8Name + "\" on page " + IntText(FDrawingPageNo) +
                      ": an earlier checkpoint has the same name";
    FSaveWarnings.push_back(first->second);
    return;
  }

  // The top margin is added as it stands, in pixels, to a height in points: the
  // destination lies that many points above the checkpoint itself.
  const float t = PixelsToPoints(static_cast<int64_t>(FDrawingPage.PageSize.cy) - Y - FDrawingPage.DocRect.Top, FPpi);
  const float top = static_cast<float>(static_cast<double>(FDrawingPage.DocRect.Top) + static_cast<double>(t));
  FPdfDoc->CreateBookMark(top, utf8Name);
}

void TForm1::qkhDrawHyperlink(IQKReportHelper&, IQKDocumentData& QKData, int32_t ItemNo, const TRect& R) {
  // A failing link never stops the export.
  try {
    const std::u16string tag = QKData.GetItemTag(ItemNo);
    const bool internal = !tag.empty() && tag[0] == u'#';
    if (!internal && !IsWebAddress(tag)) return;
    const TRect r{R.Left + FDrawingPage.DocRect.Left, R.Top + FDrawingPage.DocRect.Top,
                  R.Right + FDrawingPage.DocRect.Left, R.Bottom + FDrawingPage.DocRect.Top};
    const int64_t cy = FDrawingPage.PageSize.cy;
    TPdfRect rect;
    rect.Left = PixelsToPoints(r.Left, FPpi);
    rect.Top = PixelsToPoints(cy - r.Top, FPpi);
    rect.Right = PixelsToPoints(r.Right, FPpi);
    rect.Bottom = PixelsToPoints(cy - r.Bottom, FPpi);
    // Links get no frame (border width 0): the link text shows where they are.
    if (internal)
      FPdfDoc->CreateLink(rect, plat::Utf16ToUtf8(std::u16string_view(tag).substr(1)), abSolid, 0);
    else
      FPdfDoc->CreateUriLink(rect, plat::Utf16ToUtf8(tag));
  } catch (const std::exception&) {
  }
}

void TForm1::Fail(TWorkflowFailure failure, const std::string& message, const std::string& reason) {
  FLastResult = TWorkflowResult{failure, message, reason};
  FView.ShowMessage(TMessageKind::Error, WithReason(message, reason), kErrorCaption);
}

}  // namespace qkapp
