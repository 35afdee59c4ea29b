// A PDF document whose pages are drawn on recording canvases: each page records its
// drawing as an EMF, the finished recording is kept in memory (as it is while the
// document's budget for raw recordings lasts, compressed after that), and all pages are
// translated into PDF content (PdfEmfEnumerator.h) when the file is written.
//
// With a worker thread (PageThreads), the work that needs nothing but bytes moves to it:
// compressing a finished recording while the next page is drawn, and, while the file is
// written, decompressing the next page's recordings and compressing the last page's
// content while the current page is translated. Translating, fonts and the document's
// objects stay on the calling thread, and the steps happen in the same order with or
// without the worker, so the file is the same byte for byte.
//
// With TranslateFinishedPages, a page is instead translated as soon as the next one is
// added: with a worker, on the worker (with fonts from the font service's companion)
// while the next page is drawn. The calling thread then leaves the document's objects
// alone until the translation is over: it draws on its recording canvas only, and what
// it adds to the drawn page (links, destinations) waits for the page's translation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "pdf/PdfDocument.h"
#include "pdf/PdfGdiContext.h"
#include "pdf/PdfPage.h"
#include "pdf/PdfPageWorker.h"
#include "platform/EmfRecorder.h"
#include "platform/FontService.h"

struct TPdfSettings;

// A finished recording as a page keeps it until the save: its bytes, or their packed
// form (PdfPageRecording.h) once the document's budget for raw recordings is spent.
using TPdfKeptRecording = std::variant<std::vector<uint8_t>, std::string>;

// The raw recordings a document keeps before it packs them all. Packing costs about as
// much processor time as drawing the page, and a page's recording is some 20 to 40 KB:
// a document of a hundred or two pages is never packed; a longer one packs what it kept
// once the budget is spent, and keeps no more than if every recording had been packed.
inline constexpr size_t kPdfRawRecordingBudget = size_t{4} << 20;

class TPdfPageGDI : public TPdfPage {
 public:
  using TPdfPage::TPdfPage;
  ~TPdfPageGDI() override;

  // Finished recordings, in the order they were made; a page drawn again after its
  // recording was closed gets a second one, replayed after the first.
  std::vector<TPdfKeptRecording> Recordings;
  // Recordings being compressed on the document's worker, to follow Recordings.
  std::vector<std::shared_future<std::string>> PendingRecordings;
  TSize RecordSize;  // pixels
  // What is added to the page once it is translated (TPdfDocumentGDI::OnDrawnPage).
  std::vector<std::function<void()>> AfterTranslation;

  // Waits for the pending recordings (running queued jobs of `worker` meanwhile, when
  // given) and appends them to Recordings.
  void SettleRecordings(TPdfPageWorker* worker = nullptr);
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

  // Each page translated (and its content compressed) once the next is added, the last
  // when the file is written, instead of all at the end: no recording is kept, and with
  // a worker the translation of a page overlaps the drawing of the next. A page cannot
  // be drawn on once the next is added. Set before the first page. The file does not
  // depend on the threads; its objects come in another order than with this off.
  bool TranslateFinishedPages = false;
  // Runs `action` (which adds to the current document page, e.g. CreateLink or
  // CreateBookMark) once the page being drawn is translated, with that page current; at
  // once when pages are translated at the end. An exception it raises fails the save.
  void OnDrawnPage(std::function<void()> action);

  // Threads for this document: 1 does everything on the calling thread, 2 (or more)
  // adds a worker, 0 chooses: a worker when the machine has a second core and the
  // document has more than a few pages (with TranslateFinishedPages: two pages or more).
  // The first value comes from QKPDF_THREADS (TPdfPageWorker::ThreadsFromEnvironment).
  // The file does not depend on it.
  int PageThreads = TPdfPageWorker::ThreadsFromEnvironment();
  // Bytes of finished recordings kept as they are; recordings past it are packed (0: every
  // one). The file does not depend on it.
  size_t RawRecordingBudget = kPdfRawRecordingBudget;

 protected:
  std::unique_ptr<TPdfPage> NewPageObject() override;

 private:
  void CloseRecording(TPdfPageGDI& page);
  // The worker when PageThreads gives a document of `pages` pages one (started on first
  // use; null when the system refuses a thread, and everything stays on this thread).
  TPdfPageWorker* Worker(size_t pages);
  // Whether PageThreads gives a document of `pages` pages a worker.
  bool WantsWorker(size_t pages) const;
  void Render(TPdfPageGDI& page, const std::vector<uint8_t>& emf);
  // The page drawn on: the newest when pages are translated as they finish (the
  // document's current page belongs to the translation then), else the current page.
  TPdfPageGDI* DrawingPage() const;
  // Closes the page's recording and translates it: on the worker, or here.
  void TranslateFinished(TPdfPageGDI& page);
  void TranslateNow(TPdfPageGDI& page, const std::vector<uint8_t>& emf);
  // Waits for the translation in flight; its failure is kept for the save.
  void AwaitTranslation();
  // The worker that translates finished pages, chosen at the first translation (null:
  // they are translated on the calling thread).
  TPdfPageWorker* TranslationWorker();
  TPdfRenderOptions RenderOptions() const;

  // Whether a finished recording stays as it is (within the budget, which it then uses).
  // The first one past the budget has every recording kept so far packed.
  bool KeepRaw(std::vector<uint8_t>& emf);
  void PackKeptRecordings();

  plat::TFontService& FFonts;
  // The fonts of translation: FFonts, or its companion when a worker translates.
  plat::TFontService* FTranslationFonts;
  plat::TFontService::TLoan FCompanion;  // outlives the worker
  std::shared_future<void> FCompanionReady;
  size_t FRawBytes = 0;  // raw recordings kept so far
  bool FRawBudgetSpent = false;
  std::unique_ptr<TPdfPageWorker> FWorker;
  bool FWorkerRefused = false;
  // Recordings the worker may still be packing, oldest first: drawing waits for the
  // oldest when too many are in flight, so that a worker that falls behind never makes
  // the raw recordings pile up.
  std::deque<std::shared_future<std::string>> FPacking;

  TPdfPageGDI* FDrawingPage = nullptr;  // with TranslateFinishedPages
  bool FTranslationThreadsChosen = false;
  std::future<void> FTranslating;
  TPdfPageGDI* FTranslated = nullptr;  // its translation is FTranslating
  std::exception_ptr FTranslationError;
};

// A GDI document made with the caller's settings (version, PDF/A-1, encryption, font
// embedding), with TrueType fonts from `fonts`. EPdfInvalidValue when the settings do
// not validate.
std::unique_ptr<TPdfDocumentGDI> CreatePdfDocumentGDI(const TPdfSettings& settings, plat::TFontService& fonts,
                                                      bool useOutlines = false, int codePage = 0,
                                                      TPdfEnvironment environment = TPdfEnvironment::Default());
