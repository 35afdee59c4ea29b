#include "app/PdfDocumentAdapter.h"

#include <exception>

#include "pdf/PdfDocumentGDI.h"
#include "pdf/PdfOptions.h"
#include "platform/FontService.h"

namespace qkapp {

plat::TCanvas& TPdfPageCanvas::Canvas() const { return FCanvas; }

TPdfDocumentAdapter::TPdfDocumentAdapter(std::unique_ptr<TPdfDocumentGDI> doc) : FDoc(std::move(doc)) {}

TPdfDocumentAdapter::~TPdfDocumentAdapter() = default;

void TPdfDocumentAdapter::SetScreenLogPixels(int32_t ppi) {
  if (ppi > 0) FDoc->ScreenLogPixels = ppi;
}

void TPdfDocumentAdapter::SetDefaultPageWidth(uint32_t points) { FDoc->SetDefaultPageWidth(points); }
void TPdfDocumentAdapter::SetDefaultPageHeight(uint32_t points) { FDoc->SetDefaultPageHeight(points); }

void TPdfDocumentAdapter::SetDefaultPaperSize(TPDFPaperSize size) {
  FDoc->SetDefaultPaperSize(static_cast<::TPDFPaperSize>(size));
}

void TPdfDocumentAdapter::SetDefaultPageLandscape(bool landscape) { FDoc->SetDefaultPageLandscape(landscape); }

void TPdfDocumentAdapter::AddPage() {
  FCanvas.reset();
  FDoc->AddPage();
}

ICanvas& TPdfDocumentAdapter::VCLCanvas() {
  plat::TEmfRecordingCanvas& canvas = FDoc->VCLCanvas();
  if (!FCanvas || &FCanvas->Recording() != &canvas) FCanvas = std::make_unique<TPdfPageCanvas>(canvas);
  return *FCanvas;
}

void TPdfDocumentAdapter::CreateBookMark(float top, const std::string& utf8Name) {
  FDoc->CreateBookMark(top, utf8Name);
}

void TPdfDocumentAdapter::CreateLink(const TPdfRect& rect, const std::string& utf8Name, TPdfAnnotationBorder border,
                                     int32_t borderWidth) {
  ::TPdfRect r;
  r.Left = rect.Left;
  r.Top = rect.Top;
  r.Right = rect.Right;
  r.Bottom = rect.Bottom;
  FDoc->CreateLink(r, utf8Name, static_cast<::TPdfAnnotationBorder>(border), borderWidth);
}

bool TPdfDocumentAdapter::SaveToFile(const std::string& fileName) {
  FError.clear();
  FCanvas.reset();
  try {
    if (FDoc->SaveToFile(fileName)) return true;
    FError = FDoc->LastError();
  } catch (const std::exception& e) {
    FError = std::string("Cannot save PDF \"") + fileName + "\": " + e.what();
  }
  return false;
}

const std::string& TPdfDocumentAdapter::LastError() const { return FError; }

std::unique_ptr<IPdfDocumentGDI> CreatePdfDocumentGDI(const TPdfDocumentOptions& options) {
  return CreatePdfDocumentGDI(options, TPdfSettings{});
}

std::unique_ptr<IPdfDocumentGDI> CreatePdfDocumentGDI(const TPdfDocumentOptions& options, const TPdfSettings& settings,
                                                      plat::TFontService* fonts) {
  TPdfSettings s = settings;
  s.Document.PDFA1 = s.Document.PDFA1 || options.PDFA1;
  auto doc = ::CreatePdfDocumentGDI(s, fonts ? *fonts : plat::TFontService::Default(), options.UseOutlines,
                                    options.CodePage);
  return std::make_unique<TPdfDocumentAdapter>(std::move(doc));
}

}  // namespace qkapp
