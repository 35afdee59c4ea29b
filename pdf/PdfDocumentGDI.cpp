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
      FFonts(fonts ? *fonts : plat::TFontService::Default()) {
  PdfUseTrueTypeFonts(*this, FFonts);
}

TPdfDocumentGDI::~TPdfDocumentGDI() = default;

TPdfPageWorker* TPdfDocumentGDI::Worker(size_t pages) {
  if (FWorker || FWorkerRefused) return FWorker.get();
  const bool wanted =
      PageThreads >= 2 ||
      (PageThreads == 0 && TPdfPageWorker::AutomaticWorkerFor(static_cast<int>(std::min<size_t>(pages, 1 << 20))));
  if (!wanted) return nullptr;
  try {
    FWorker = std::make_unique<TPdfPageWorker>();
  } catch (const std::system_error&) {
    FWorkerRefused = true;  // the same work, on this thread
  }
  return FWorker.get();
}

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
