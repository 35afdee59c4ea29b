#include "pdf/PdfDocumentGDI.h"

#include <algorithm>
#include <optional>
#include <system_error>
#include <variant>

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

void TPdfPageGDI::SettleRecordings(TPdfPageWorker* worker) {
  for (auto& pending : PendingRecordings) {
    if (worker) worker->Await(pending);
    Recordings.push_back(pending.get());
  }
  PendingRecordings.clear();
}

namespace {

using TRecordings = std::vector<std::vector<uint8_t>>;

// Recordings that may be in the worker's hands at once while pages are drawn.
constexpr size_t kMaxPackingPages = 8;

// The page's kept recordings, taken from it: their memory goes as soon as the page is
// translated.
std::vector<TPdfKeptRecording> TakeRecordings(TPdfPageGDI& page, TPdfPageWorker* worker) {
  page.SettleRecordings(worker);
  std::vector<TPdfKeptRecording> kept;
  kept.swap(page.Recordings);
  return kept;
}

bool AllRaw(const std::vector<TPdfKeptRecording>& kept) {
  return std::all_of(kept.begin(), kept.end(),
                     [](const TPdfKeptRecording& r) { return std::holds_alternative<std::vector<uint8_t>>(r); });
}

TRecordings UnpackRecordings(std::vector<TPdfKeptRecording> kept) {
  TRecordings out;
  out.reserve(kept.size());
  for (TPdfKeptRecording& r : kept) {
    if (auto* raw = std::get_if<std::vector<uint8_t>>(&r)) {
      out.push_back(std::move(*raw));
    } else {
      auto& packed = std::get<std::string>(r);
      out.push_back(PdfUnpackRecording(packed));
      std::string().swap(packed);
    }
  }
  return out;
}

}  // namespace

TPdfDocumentGDI::TPdfDocumentGDI(bool useOutlines, int codePage, bool pdfA1, std::unique_ptr<TPdfEncryption> encryption,
                                 TPdfEnvironment environment, plat::TFontService* fonts)
    : TPdfDocument(useOutlines, codePage, pdfA1, std::move(encryption), std::move(environment),
                   (fonts ? *fonts : plat::TFontService::Default()).InstalledTrueTypeFamilies()),
      FFonts(fonts ? *fonts : plat::TFontService::Default()),
      FTranslationFonts(&FFonts) {
  PdfUseTrueTypeFonts(*this, FFonts);
}

TPdfDocumentGDI::~TPdfDocumentGDI() {
  // A translation still running touches the pages and the companion fonts.
  FWorker.reset();
}

bool TPdfDocumentGDI::WantsWorker(size_t pages) const {
  return PageThreads >= 2 ||
         (PageThreads == 0 && TPdfPageWorker::AutomaticWorkerFor(static_cast<int>(std::min<size_t>(pages, 1 << 20))));
}

TPdfPageWorker* TPdfDocumentGDI::Worker(size_t pages) {
  if (FWorker || FWorkerRefused) return FWorker.get();
  if (!WantsWorker(pages)) return nullptr;
  try {
    FWorker = std::make_unique<TPdfPageWorker>();
  } catch (const std::system_error&) {
    FWorkerRefused = true;  // the same work, on this thread
  }
  return FWorker.get();
}

std::unique_ptr<TPdfPage> TPdfDocumentGDI::NewPageObject() { return std::make_unique<TPdfPageGDI>(this); }

TPdfPage& TPdfDocumentGDI::AddPage() {
  if (TranslateFinishedPages) {
    TPdfPageGDI* finished = FDrawingPage;
    AwaitTranslation();  // the document's objects are this thread's again
    TPdfPage& page = TPdfDocument::AddPage();
    if (page.Contents) page.Contents->SaveAtTheEnd = true;
    FDrawingPage = dynamic_cast<TPdfPageGDI*>(&page);
    if (finished) TranslateFinished(*finished);
    return page;
  }
  if (auto* page = dynamic_cast<TPdfPageGDI*>(CurrentPage())) CloseRecording(*page);
  TPdfPage& page = TPdfDocument::AddPage();
  if (page.Contents) page.Contents->SaveAtTheEnd = true;
  return page;
}

TPdfPageGDI* TPdfDocumentGDI::DrawingPage() const {
  return TranslateFinishedPages ? FDrawingPage : dynamic_cast<TPdfPageGDI*>(CurrentPage());
}

void TPdfDocumentGDI::OnDrawnPage(std::function<void()> action) {
  if (!TranslateFinishedPages) {
    action();
    return;
  }
  if (!FDrawingPage) throw EPdfInvalidOperation("TPdfDocument.Document is null");
  FDrawingPage->AfterTranslation.push_back(std::move(action));
}

TPdfPageWorker* TPdfDocumentGDI::TranslationWorker() {
  if (FTranslationThreadsChosen) return FWorker.get();
  FTranslationThreadsChosen = true;
  // Chosen at the first translation, before it makes a font, once for all (a document of
  // one page gets no worker): as for a long document, the machine decides.
  constexpr size_t kLongDocument = SIZE_MAX;
  if (!WantsWorker(kLongDocument) || !Fonts().empty()) return nullptr;
  plat::TFontService::TLoan companion = FFonts.LendCompanion();
  // Without the companion (another document's worker has it) this one translates here.
  if (!companion || !Worker(kLongDocument)) return nullptr;
  FCompanion = std::move(companion);
  FTranslationFonts = FCompanion.Get();
  PdfUseTrueTypeFonts(*this, *FTranslationFonts);
  // The companion first loads the faces the document has been measured with so far
  // (those of the first pages, found while they were formatted) from the same bytes.
  FCompanionReady =
      FWorker->Submit([fonts = FTranslationFonts, found = FFonts.Found()] { fonts->Adopt(found); }).share();
  return FWorker.get();
}

void TPdfDocumentGDI::TranslateNow(TPdfPageGDI& page, const std::vector<uint8_t>& emf) {
  // A translation this thread took from the worker's queue may come before the
  // companion is ready.
  if (FCompanionReady.valid()) FCompanionReady.get();
  SetCurrentPage(page);
  const int made = NextObjectNumber();
  if (!emf.empty()) Render(page, emf);
  for (auto& action : page.AfterTranslation) action();
  page.AfterTranslation.clear();
  if (page.Contents) page.Contents->SaveAtTheEnd = false;
  // The pictures the page brought (images, their masks, forms) are complete: until the
  // file is written they are kept compressed, not as pixels.
  for (int i = made; i < NextObjectNumber(); ++i)
    if (auto* stream = dynamic_cast<TPdfStream*>(Xref().Entry(i).Value.get())) stream->CompressNow();
}

void TPdfDocumentGDI::TranslateFinished(TPdfPageGDI& page) {
  std::vector<uint8_t> emf;
  if (page.Canvas) {
    emf = page.Canvas->Finish();
    page.Canvas.reset();
  }
  if (FTranslationError) return;  // the save fails with the first error
  TPdfPageWorker* worker = TranslationWorker();
  if (!worker) {
    try {
      TranslateNow(page, emf);
      if (page.Contents) page.Contents->CompressNow();
    } catch (...) {
      FTranslationError = std::current_exception();
    }
    return;
  }
  FTranslating = worker->Submit([this, &page, emf = std::move(emf)] { TranslateNow(page, emf); });
  // The page translated before this one is compressed after this translation in the
  // worker's queue: when this thread has to wait for the translation, it compresses
  // meanwhile (TPdfPageWorker::Await), so the two threads share the work.
  if (FTranslated && FTranslated->Contents) FTranslated->Contents->CompressOn(*worker);
  FTranslated = &page;
}

void TPdfDocumentGDI::AwaitTranslation() {
  if (!FTranslating.valid()) return;
  FWorker->Await(FTranslating);
  try {
    FTranslating.get();
  } catch (...) {
    if (!FTranslationError) FTranslationError = std::current_exception();
  }
}

plat::TEmfRecordingCanvas& TPdfDocumentGDI::VCLCanvas() {
  TPdfPageGDI* page = DrawingPage();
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
  const TPdfPageGDI* page = DrawingPage();
  if (!page) return TSize{0, 0};
  if (page->Canvas) return page->RecordSize;
  const int ppi = ScreenLogPixels > 0 ? ScreenLogPixels : 96;
  return TSize{plat::MulDiv(page->PageWidth(), ppi, 72), plat::MulDiv(page->PageHeight(), ppi, 72)};
}

bool TPdfDocumentGDI::KeepRaw(std::vector<uint8_t>& emf) {
  if (FRawBudgetSpent) return false;
  if (FRawBytes > RawRecordingBudget || emf.size() > RawRecordingBudget - FRawBytes) {
    // A long document: the recordings kept as they are go packed too, so that it holds
    // no more than when every recording is packed.
    FRawBudgetSpent = true;
    PackKeptRecordings();
    return false;
  }
  emf.shrink_to_fit();  // the recording grew by doubling; what it keeps is what it counts
  FRawBytes += emf.size();
  return true;
}

void TPdfDocumentGDI::PackKeptRecordings() {
  TPdfPageWorker* worker = Worker(RawPages().size());
  for (TPdfPage* p : RawPages()) {
    auto* page = dynamic_cast<TPdfPageGDI*>(p);
    if (!page) continue;
    // Until now every finished recording was kept as it is: none is pending.
    for (TPdfKeptRecording& r : page->Recordings) {
      auto* raw = std::get_if<std::vector<uint8_t>>(&r);
      if (!raw) continue;
      if (!worker) {
        r = PdfPackRecording(*raw);
        continue;
      }
      page->PendingRecordings.push_back(
          worker->Submit([emf = std::move(*raw)] { return PdfPackRecording(emf); }).share());
    }
    if (worker)
      std::erase_if(page->Recordings,
                    [](const TPdfKeptRecording& r) { return std::holds_alternative<std::vector<uint8_t>>(r); });
  }
  FRawBytes = 0;
}

void TPdfDocumentGDI::CloseRecording(TPdfPageGDI& page) {
  if (!page.Canvas) return;
  std::vector<uint8_t> emf = page.Canvas->Finish();
  page.Canvas.reset();
  if (KeepRaw(emf)) {
    page.SettleRecordings(FWorker.get());  // after any of the page's recordings still being packed
    page.Recordings.emplace_back(std::move(emf));
    return;
  }
  if (TPdfPageWorker* worker = Worker(RawPages().size())) {
    std::shared_future<std::string> packed =
        worker->Submit([emf = std::move(emf)] { return PdfPackRecording(emf); }).share();
    page.PendingRecordings.push_back(packed);
    FPacking.push_back(std::move(packed));
    while (FPacking.size() > kMaxPackingPages) {
      worker->Await(FPacking.front());
      FPacking.pop_front();
    }
  } else {
    page.SettleRecordings(FWorker.get());
    page.Recordings.push_back(PdfPackRecording(emf));
  }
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
  PdfRenderMetaFile(Canvas(), plat::TBytes(emf.data(), emf.size()), page.RecordSize, RenderOptions(),
                    *FTranslationFonts);
}

void TPdfDocumentGDI::SaveToStream(std::ostream& out, int64_t forcedModDate) {
  if (TranslateFinishedPages) {
    if (!FDrawingPage) throw EPdfInvalidOperation("TPdfDocument.Document is null");
    AwaitTranslation();
    // A document of one page is translated here: a worker would have nothing to overlap.
    FTranslationThreadsChosen = true;
    if (FDrawingPage->Canvas || !FDrawingPage->AfterTranslation.empty()) {
      TranslateFinished(*FDrawingPage);  // the last page
      AwaitTranslation();
    }
    if (FTranslationError) std::rethrow_exception(FTranslationError);
    // Every page is translated: fonts are cut on both threads while the file is written.
    if (FWorker)
      for (const auto& font : Fonts()) font->PrepareFinish(*this, *FWorker);
    SetCurrentPage(*FDrawingPage);
    TPdfDocument::SaveToStream(out, forcedModDate);
    return;
  }
  TPdfPage* last = CurrentPage();
  if (!last) throw EPdfInvalidOperation("TPdfDocument.Document is null");
  SaveToStreamDirectBegin(out, forcedModDate);
  try {
    // Every page is closed before any is translated: drawing is over for all of them.
    for (TPdfPage* p : RawPages())
      if (auto* page = dynamic_cast<TPdfPageGDI*>(p)) CloseRecording(*page);
    FPacking.clear();  // every page's recordings are waited for below
    std::vector<TPdfPageGDI*> pages;
    for (TPdfPage* p : RawPages())
      if (auto* page = dynamic_cast<TPdfPageGDI*>(p)) pages.push_back(page);
    TPdfPageWorker* worker = Worker(pages.size());
    std::future<TRecordings> next;
    auto unpackOnWorker = [&](TPdfPageGDI& page) {
      std::vector<TPdfKeptRecording> kept = TakeRecordings(page, worker);
      if (AllRaw(kept)) {  // nothing to unpack: no job, no hand-over between threads
        std::promise<TRecordings> ready;
        ready.set_value(UnpackRecordings(std::move(kept)));
        next = ready.get_future();
        return;
      }
      next = worker->Submit([kept = std::move(kept)]() mutable { return UnpackRecordings(std::move(kept)); });
    };
    if (worker && !pages.empty()) unpackOnWorker(*pages[0]);
    // A page's objects are written once the next page is translated, so that its content
    // is compressed meanwhile. The first flush looks at every object; after it, only the
    // page's content and the objects its translation made can have become due
    // (everything else still waiting is kept for the end), so each later flush looks at
    // those alone, up to the first object the next page made.
    struct TDue {
      TPdfPageGDI* page;
      int made;
    };
    std::optional<TDue> due;
    bool first = true;
    auto flush = [&](const TDue& d, int to) {
      // The content is complete: it goes out with this flush instead of at the end.
      if (d.page->Contents) d.page->Contents->SaveAtTheEnd = false;
      FlushDueObjects(first ? 1 : d.made, first ? nullptr : d.page->Contents, to);
      first = false;
    };
    for (size_t i = 0; i < pages.size(); ++i) {
      TPdfPageGDI& page = *pages[i];
      if (worker) worker->Await(next);
      TRecordings emfs = worker ? next.get() : UnpackRecordings(TakeRecordings(page, nullptr));
      if (worker && i + 1 < pages.size()) unpackOnWorker(*pages[i + 1]);
      const int made = NextObjectNumber();
      SetCurrentPage(page);
      for (std::vector<uint8_t>& emf : emfs) {
        Render(page, emf);
        std::vector<uint8_t>().swap(emf);
      }
      if (worker && page.Contents) page.Contents->CompressOn(*worker);
      if (due) flush(*due, made);
      due = TDue{&page, made};
    }
    if (due) flush(*due, -1);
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
  if (page && !pages.empty() && pages.back() == page && page->Canvas && page->Recordings.empty() &&
      page->PendingRecordings.empty()) {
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
