#include "pdf/PdfDocumentGDI.h"

#include <algorithm>

#include "pdf/PdfCanvas.h"
#include "pdf/PdfEmfEnumerator.h"
#include "pdf/PdfErrors.h"
#include "pdf/PdfOptions.h"
#include "pdf/PdfPageRecording.h"
#include "pdf/PdfStream.h"
#include "pdf/PdfTrueTypeFont.h"
#include "platform/CodePages.h"
#include "platform/FontService.h"
#include "platform/Numbers.h"

TPdfPageGDI::~TPdfPageGDI() = default;

TPdfDocumentGDI::TPdfDocumentGDI(bool useOutlines, int codePage, bool pdfA1, std::unique_ptr<TPdfEncryption> encryption,
                                 TPdfEnvironment environment, plat::TFontService* fonts)
    : TPdfDocument(useOutlines, codePage, pdfA1, std::move(encryption), std::move(environment),
                   (fonts ? *fonts : plat::TFontService::Default()).InstalledTrueTypeFamilies()),
      FFonts(fonts ? *fonts : plat::TFontService::Default()) {
  PdfUseTrueTypeFonts(*this, FFonts);
}

TPdfDocumentGDI::~TPdfDocumentGDI() = default;

std::unique_ptr<TPdfPage> TPdfDocumentGDI::NewPageObject() { return std::make_unique<TPdfPageGDI>(this); }

TPdfPage& TPdfDocumentGDI::AddPage() {
  if (auto* page = dynamic_cast<TPdfPageGDI*>(CurrentPage())) CloseRecording(*page);
  TPdfPage& page = TPdfDocument::AddPage();
  if (page.Contents) page.Contents->SaveAtTheEnd = true;
  return page;
}

plat::TEmfRecordingCanvas& TPdfDocumentGDI::VCLCanvas() {
  auto* page = dynamic_cast<TPdfPageGDI*>(CurrentPage());
  if (!page) throw EPdfInvalidOperation("VCLCanvas");
  if (!page->Canvas) {
    const int ppi = ScreenLogPixels > 0 ? ScreenLogPixels : 96;
    page->RecordSize = TSize{std::max(plat::MulDiv(page->PageWidth(), ppi, 72), 0),
                             std::max(plat::MulDiv(page->PageHeight(), ppi, 72), 0)};
    page->Canvas = std::make_unique<plat::TEmfRecordingCanvas>(page->RecordSize, ppi, &FFonts);
  }
  return *page->Canvas;
}

TSize TPdfDocumentGDI::VCLCanvasSize() const {
  auto* page = dynamic_cast<TPdfPageGDI*>(CurrentPage());
  if (!page) return TSize{0, 0};
  if (page->Canvas) return page->RecordSize;
  const int ppi = ScreenLogPixels > 0 ? ScreenLogPixels : 96;
  return TSize{plat::MulDiv(page->PageWidth(), ppi, 72), plat::MulDiv(page->PageHeight(), ppi, 72)};
}

void TPdfDocumentGDI::CloseRecording(TPdfPageGDI& page) {
  if (!page.Canvas) return;
  const std::vector<uint8_t> emf = page.Canvas->Finish();
  page.Canvas.reset();
  page.Recordings.push_back(PdfPackRecording(emf));
}

TPdfRenderOptions TPdfDocumentGDI::RenderOptions() const {
  TPdfRenderOptions o;
  o.TextPositioning = UseMetaFileTextPositioning;
  o.TextClipping = UseMetaFileTextClipping;
  o.KerningHScaleBottom = KerningHScaleBottom;
  o.KerningHScaleTop = KerningHScaleTop;
  return o;
}

void TPdfDocumentGDI::Render(TPdfPageGDI& page, const std::vector<uint8_t>& emf) {
  PdfRenderMetaFile(Canvas(), plat::TBytes(emf.data(), emf.size()), page.RecordSize, RenderOptions(), FFonts);
}

void TPdfDocumentGDI::SaveToStream(std::ostream& out, int64_t forcedModDate) {
  TPdfPage* last = CurrentPage();
  if (!last) throw EPdfInvalidOperation("TPdfDocument.Document is null");
  SaveToStreamDirectBegin(out, forcedModDate);
  try {
    // Every page is closed before any is translated: drawing is over for all of them.
    for (TPdfPage* p : RawPages())
      if (auto* page = dynamic_cast<TPdfPageGDI*>(p)) CloseRecording(*page);
    // The first flush looks at every object; after it, only the page's content and the
    // objects its translation made can have become due (everything else still waiting
    // is kept for the end), so each later flush looks at those alone.
    bool first = true;
    for (TPdfPage* p : RawPages()) {
      auto* page = dynamic_cast<TPdfPageGDI*>(p);
      if (!page) continue;
      const int made = NextObjectNumber();
      SetCurrentPage(*page);
      for (std::string& packed : page->Recordings) {
        const std::vector<uint8_t> emf = PdfUnpackRecording(packed);
        std::string().swap(packed);  // the page's memory goes as soon as it is translated
        Render(*page, emf);
      }
      std::vector<std::string>().swap(page->Recordings);
      // The content is complete: it goes out with this flush instead of at the end.
      if (page->Contents) page->Contents->SaveAtTheEnd = false;
      if (first)
        TPdfDocument::SaveToStreamDirectPageFlush(false);
      else
        FlushDueObjects(made, page->Contents);
      first = false;
    }
    SetCurrentPage(*last);
    SaveToStreamDirectEnd();
  } catch (...) {
    AbortDirectSave();
    throw;
  }
}

void TPdfDocumentGDI::SaveToStreamDirectPageFlush(bool /*flushCurrentPageNow*/) {
  const auto& pages = RawPages();
  auto* page = dynamic_cast<TPdfPageGDI*>(CurrentPage());
  if (page && !pages.empty() && pages.back() == page && page->Canvas && page->Recordings.empty()) {
    const std::vector<uint8_t> emf = page->Canvas->Finish();
    page->Canvas.reset();
    if (page->Contents) page->Contents->SaveAtTheEnd = false;
    SetCurrentPage(*page);
    Render(*page, emf);
  }
  TPdfDocument::SaveToStreamDirectPageFlush(false);
}

std::unique_ptr<TPdfDocumentGDI> CreatePdfDocumentGDI(const TPdfSettings& s, plat::TFontService& fonts,
                                                      bool useOutlines, int codePage, TPdfEnvironment environment) {
  std::string error;
  if (!ValidatePdfSettings(s, error)) throw EPdfInvalidValue(error);
  auto encryption = TPdfEncryption::New(s.Encryption.Level, plat::Utf8ToUtf16(s.Encryption.UserPassword),
                                        plat::Utf8ToUtf16(s.Encryption.OwnerPassword), s.Encryption.Permissions);
  auto doc = std::make_unique<TPdfDocumentGDI>(useOutlines, codePage, s.Document.PDFA1, std::move(encryption),
                                               std::move(environment), &fonts);
  doc->SetFileFormat(std::max(s.Document.Version, doc->FileFormat()));
  ApplyPdfFontSettings(*doc, s.Fonts);
  return doc;
}
