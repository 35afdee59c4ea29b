/*
 * Adapts the engine's TPdfDocumentGDI to the workflow's IPdfDocumentGDI. Page settings pass
 * straight through, and the current page's recording canvas is handed out wrapped in a
 * TPdfPageCanvas. Bookmarks and links are queued to be made when their page is drawn. A save first
 * asks the font service for families no font could show, then writes to a memory string, to
 * standard output or to a file, and keeps the reason for any failure in FError. The factory
 * functions build the engine document from merged settings and give the adapter a font service.
 */
#include "app/PdfDocumentAdapter.h"

#include <unistd.h>

#include <exception>
#include <sstream>

#include "app/ConverterServices.h"
#include "pdf/PdfDocumentGDI.h"
#include "pdf/PdfErrors.h"
#include "pdf/PdfOptions.h"
#include "platform/FontService.h"
#include "platform/OutputFile.h"

namespace qkapp {

plat::TCanvas& TPdfPageCanvas::Canvas() const { return FCanvas; }

TPdfDocumentAdapter::TPdfDocumentAdapter(std::unique_ptr<TPdfDocumentGDI> doc, plat::TFontService* fonts)
    : FDoc(std::move(doc)), FFonts(fonts) {
  // The workflow never goes back to a page: each is translated once the next begins
  // (on the document's worker while the next is drawn).
  FDoc->TranslateFinishedPages = true;
}

TPdfDocumentAdapter::~TPdfDocumentAdapter() = default;

// A non-positive resolution is ignored, and the document keeps its current value.
void TPdfDocumentAdapter::SetScreenLogPixels(int32_t ppi) {
  if (ppi > 0) FDoc->ScreenLogPixels = ppi;
}

void TPdfDocumentAdapter::SetDefaultPageWidth(uint32_t points) { FDoc->SetDefaultPageWidth(points); }
void TPdfDocumentAdapter::SetDefaultPageHeight(uint32_t points) { FDoc->SetDefaultPageHeight(points); }

void TPdfDocumentAdapter::SetDefaultPaperSize(TPDFPaperSize size) { FDoc->SetDefaultPaperSize(size); }

void TPdfDocumentAdapter::SetDefaultPageLandscape(bool landscape) { FDoc->SetDefaultPageLandscape(landscape); }

// The wrapper of the old page's canvas is dropped before the page changes, so VCLCanvas builds a
// new one for the new page.
void TPdfDocumentAdapter::AddPage() {
  FCanvas.reset();
  FDoc->AddPage();
}

ICanvas& TPdfDocumentAdapter::VCLCanvas() {
  plat::TEmfRecordingCanvas& canvas = FDoc->VCLCanvas();
  // The wrapper is reused only while the document hands out the same recording canvas object; any
  // other canvas object gets a new wrapper.
  if (!FCanvas || &FCanvas->Recording() != &canvas) FCanvas = std::make_unique<TPdfPageCanvas>(canvas);
  return *FCanvas;
}

void TPdfDocumentAdapter::CreateBookMark(float top, const std::string& utf8Name) {
  // The name is checked and recorded when it is asked for, so an empty or repeated name throws
  // EPdfInvalidValue at once; asking for "Intro" twice throws on the second call.
  if (utf8Name.empty() || FBookmarkNames.count(utf8Name)) throw EPdfInvalidValue(PdfBookMarkNameError(utf8Name));
  // The lambda copies `top` and the name, and the destination itself is made when the current page
  // is drawn.
  FDoc->OnDrawnPage([doc = FDoc.get(), top, utf8Name] { doc->CreateBookMark(top, utf8Name); });
  FBookmarkNames.insert(utf8Name);
}

void TPdfDocumentAdapter::LinkWhenDrawn(std::function<void(TPdfDocumentGDI&)> make) {
  // Made with the page's translation; a link that cannot be made is left out there, as
  // the workflow leaves out one that fails now.
  FDoc->OnDrawnPage([doc = FDoc.get(), make = std::move(make)] {
    // Only EPdfError is swallowed here; any other exception leaves the callback.
    try {
      make(*doc);
    } catch (const EPdfError&) {
    }
  });
}

void TPdfDocumentAdapter::CreateLink(const TPdfRect& rect, const std::string& utf8Name, TPdfAnnotationBorder border,
                                     int32_t borderWidth) {
  LinkWhenDrawn([=](TPdfDocumentGDI& doc) { doc.CreateLink(rect, utf8Name, border, borderWidth); });
}

void TPdfDocumentAdapter::CreateUriLink(const TPdfRect& rect, const std::string& uri) {
  LinkWhenDrawn([=](TPdfDocumentGDI& doc) { doc.CreateUriLink(rect, uri); });
}

// Only non-empty fields are written; an empty title keeps whatever title the document already has.
void TPdfDocumentAdapter::SetDocumentInfo(const TPdfDocumentInfo& info) {
  TPdfInfo& target = FDoc->Info();
  if (!info.Title.empty()) target.SetTitle(info.Title);
  if (!info.Author.empty()) target.SetAuthor(info.Author);
  if (!info.Subject.empty()) target.SetSubject(info.Subject);
  if (!info.Keywords.empty()) target.SetKeywords(info.Keywords);
  if (!info.Creator.empty()) target.SetCreator(info.Creator);
}

std::vector<std::string> TPdfDocumentAdapter::Warnings() const { return FDoc->Warnings(); }

bool TPdfDocumentAdapter::SaveToFile(const std::string& fileName) {
  // Each save starts without an error, so LastError tells only about the latest save.
  FError.clear();
  FCanvas.reset();
  // Text that no installed font can show would vanish from the pages: the file is
  // not written.
  if (FFonts) {
    // Missing families make the save fail before anything is written, and MissingFontsMessage
    // lists them in FError.
    const std::vector<std::string> missing = FFonts->TakeMissingFamilies();
    if (!missing.empty()) {
      FError = MissingFontsMessage(missing);
      return false;
    }
  }
  try {
    // A memory target wins over every file name, "-" included.
    if (FMemory) {
      std::ostringstream out;
      FDoc->SaveToStream(out);
      *FMemory = std::move(out).str();
      return true;
    }
    // The name "-" writes to descriptor STDOUT_FILENO rather than opening a file of that name.
    if (fileName == kStandardStreamName) {
      plat::TOutputFile out;
      out.OpenDescriptor(STDOUT_FILENO, "standard output");
      if (FDoc->SaveToOutput(out)) return true;
    } else if (FDoc->SaveToFile(fileName)) {
      return true;
    }
    // Reached only when the engine reported a failure without throwing; the engine's own message
    // becomes the error.
    FError = FDoc->LastError();
  } catch (const std::exception& e) {
    // An exception from the engine or the output file becomes a false return that names the
    // target.
    FError = "cannot write " + fileName + ": " + e.what();
  }
  return false;
}

std::string MissingFontsMessage(const std::vector<std::string>& families) {
  std::string names;
  // At most eight family names are listed; with ten families, the first eight are joined by ", "
  // and ", ..." follows.
  for (size_t i = 0; i < families.size() && i < 8; ++i) names += (i ? ", " : "") + families[i];
  if (families.size() > 8) names += ", ...";
  return "no installed font can show the text set in " + names +
         " (install the Debian packages fonts-liberation2 and fonts-dejavu-core)";
}

std::string TPdfDocumentAdapter::LastError() const { return FError; }

// Delegates with default-constructed settings and the default font service.
std::unique_ptr<IPdfDocumentGDI> CreatePdfDocumentGDI(const TPdfDocumentOptions& options) {
  return CreatePdfDocumentGDI(options, TPdfSettings{});
}

std::unique_ptr<IPdfDocumentGDI> CreatePdfDocumentGDI(const TPdfDocumentOptions& options, const TPdfSettings& settings,
                                                      plat::TFontService* fonts) {
  TPdfSettings s = settings;
  // PDF/A-1 is on when either the settings or the per-document options ask for it; neither can
  // turn the other's request off.
  s.Document.PDFA1 = s.Document.PDFA1 || options.PDFA1;
  // Without a given font service, the process-wide default is used, and the adapter gets that same
  // service for its missing-font check.
  plat::TFontService& service = fonts ? *fonts : plat::TFontService::Default();
  // Outlines follow the same rule as PDF/A-1: they are on when either the options or the settings
  // ask for them.
  auto doc = ::CreatePdfDocumentGDI(s, service, options.UseOutlines || s.Document.Outlines, options.CodePage);
  return std::make_unique<TPdfDocumentAdapter>(std::move(doc), &service);
}

}  // namespace qkapp
