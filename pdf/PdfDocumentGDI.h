// A PDF document whose pages are drawn on recording canvases: each page records its
// drawing as an EMF, the finished recording is kept compressed in memory, and all
// pages are translated into PDF content (PdfEmfEnumerator.h) when the file is written.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pdf/PdfDocument.h"
#include "pdf/PdfGdiContext.h"
#include "pdf/PdfPage.h"
#include "platform/EmfRecorder.h"

namespace plat {
class TFontService;
}
struct TPdfSettings;

class TPdfPageGDI : public TPdfPage {
 public:
  using TPdfPage::TPdfPage;
  ~TPdfPageGDI() override;

  // Finished recordings, compressed (PdfPageRecording.h); a page drawn again after its
  // recording was closed gets a second one, replayed after the first.
  std::vector<std::string> Recordings;
  TSize RecordSize;  // pixels
  std::unique_ptr<plat::TEmfRecordingCanvas> Canvas;
};

class TPdfDocumentGDI : public TPdfDocument {
 public:
  // Fonts come from `fonts` (the process-wide service when null): measuring on the
  // recording canvases, the metrics of recorded fonts and the PDF fonts alike.
  TPdfDocumentGDI(bool useOutlines = false, int codePage = 0, bool pdfA1 = false,
                  std::unique_ptr<TPdfEncryption> encryption = nullptr,
                  TPdfEnvironment environment = TPdfEnvironment::Default(), plat::TFontService* fonts = nullptr);
  ~TPdfDocumentGDI() override;

  // Closes the current page's recording, then adds a page whose content stream is
  // written at the end.
  TPdfPage& AddPage() override;
  // Translates every page's recording, in page order, then writes the file. A damaged
  // recording or a failed translation raises: the file is not written half blank.
  void SaveToStream(std::ostream& out, int64_t forcedModDate = 0) override;
  // Renders the current page now when its recording is still open, then flushes
  // finished objects (never forcing the page itself).
  void SaveToStreamDirectPageFlush(bool flushCurrentPageNow = false) override;

  // The current page's recording canvas, created on first use (EPdfInvalidOperation
  // "VCLCanvas" without a page).
  plat::TEmfRecordingCanvas& VCLCanvas();
  // Its size in pixels; 0 x 0 without a page.
  TSize VCLCanvasSize() const;

  TPdfCanvasRenderMetaFileTextPositioning UseMetaFileTextPositioning = tpSetTextJustification;
  TPdfCanvasRenderMetaFileTextClipping UseMetaFileTextClipping = tcClipReference;
  float KerningHScaleBottom = 99;
  float KerningHScaleTop = 101;

  plat::TFontService& FontService() const { return FFonts; }

 protected:
  std::unique_ptr<TPdfPage> NewPageObject() override;

 private:
  void CloseRecording(TPdfPageGDI& page);
  void Render(TPdfPageGDI& page, const std::vector<uint8_t>& emf);
  TPdfRenderOptions RenderOptions() const;

  plat::TFontService& FFonts;
};

// A GDI document made with the caller's settings (version, PDF/A-1, encryption, font
// embedding), with TrueType fonts from `fonts`. EPdfInvalidValue when the settings do
// not validate.
std::unique_ptr<TPdfDocumentGDI> CreatePdfDocumentGDI(const TPdfSettings& settings, plat::TFontService& fonts,
                                                      bool useOutlines = false, int codePage = 0,
                                                      TPdfEnvironment environment = TPdfEnvironment::Default());
