// The page worker and what runs on it: jobs in order with their results and errors,
// packed recordings that report any damage, and documents that come out the same byte
// for byte with and without the worker.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "PdfTestUtil.h"
#include "pdf/PdfDocumentGDI.h"
#include "pdf/PdfErrors.h"
#include "pdf/PdfImage.h"
#include "pdf/PdfPageRecording.h"
#include "pdf/PdfPageWorker.h"

using namespace pdftest;

namespace {

TEST(PdfPageWorker, RunsJobsInOrderAndHandsBackResultsAndErrors) {
  auto counter = std::make_shared<std::atomic<int>>(0);
  std::vector<std::future<int>> order;
  {
    TPdfPageWorker worker;
    for (int i = 0; i < 200; ++i) order.push_back(worker.Submit([counter] { return counter->fetch_add(1); }));
    auto failed = worker.Submit([]() -> int { throw EPdfError("broken job"); });
    auto after = worker.Submit([] { return std::string("still running"); });
    for (int i = 0; i < 200; ++i) EXPECT_EQ(order[static_cast<size_t>(i)].get(), i);
    EXPECT_THROW(failed.get(), EPdfError);
    EXPECT_EQ(after.get(), "still running");
    // Jobs still queued when the worker goes are dropped without waiting for them.
    for (int i = 0; i < 1000; ++i) worker.Submit([counter] { return counter->fetch_add(1); });
  }
  EXPECT_LE(counter->load(), 1200);
}

// Keeps the worker's thread in a job until Release, so that queued jobs run on the
// thread that awaits them.
class TWorkerHold {
 public:
  explicit TWorkerHold(TPdfPageWorker& worker) : FWorker(worker) {
    auto started = std::make_shared<std::promise<void>>();
    FHeld = worker.Submit([opened = FGate->get_future().share(), started] {
      started->set_value();
      opened.wait();
      return 1;
    });
    started->get_future().wait();  // the worker holds this job, not the caller
  }
  // Lets the held job end; its result.
  int Release() {
    FGate->set_value();
    FWorker.Await(FHeld);
    return FHeld.get();
  }

 private:
  TPdfPageWorker& FWorker;
  std::shared_ptr<std::promise<void>> FGate = std::make_shared<std::promise<void>>();
  std::future<int> FHeld;
};

TEST(PdfPageWorker, AwaitingRunsQueuedJobsWhenTheWorkerIsBusy) {
  TPdfPageWorker worker;
  TWorkerHold hold(worker);
  auto first = worker.Submit([] { return std::this_thread::get_id(); });
  auto second = worker.Submit([] { return std::this_thread::get_id(); });
  // The worker is held by the first job: the caller runs the queued ones itself, in order.
  worker.Await(second);
  EXPECT_EQ(first.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  EXPECT_EQ(first.get(), std::this_thread::get_id());
  EXPECT_EQ(second.get(), std::this_thread::get_id());
  EXPECT_EQ(hold.Release(), 1);
}

// A finished job's captures (a page's whole recording) must not live on with its result
// until the page is saved.
TEST(PdfPageWorker, AJobsCapturesGoOnceItHasRunThoughItsResultIsKept) {
  TPdfPageWorker worker;
  TWorkerHold hold(worker);
  auto recording = std::make_shared<std::vector<uint8_t>>(1 << 16, uint8_t{7});
  std::weak_ptr<std::vector<uint8_t>> watch = recording;
  auto result = worker.Submit([recording = std::move(recording)] { return recording->size(); }).share();
  worker.Await(result);  // run on this thread: the worker is held
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(result.get(), size_t{1} << 16);
  hold.Release();
}

TEST(PdfPageRecording, RoundTripsAndReportsDamageAnywhere) {
  std::vector<uint8_t> recording(5000);
  for (size_t i = 0; i < recording.size(); ++i) recording[i] = static_cast<uint8_t>(i * 7 % 13);
  const std::string packed = PdfPackRecording(recording);
  EXPECT_EQ(PdfUnpackRecording(packed), recording);
  EXPECT_TRUE(PdfUnpackRecording(PdfPackRecording({})).empty());
  // The recording's hash, the hash of the rest, the size (which must never drive an
  // allocation when damaged), the compressed data and its end.
  for (size_t at : {size_t{0}, size_t{5}, size_t{8}, size_t{11}, size_t{12}, packed.size() - 1}) {
    SCOPED_TRACE(at);
    std::string damaged = packed;
    damaged[at] = static_cast<char>(damaged[at] ^ 0x40);
    try {
      PdfUnpackRecording(damaged);
      ADD_FAILURE() << "no error";
    } catch (const EPdfError& e) {
      EXPECT_NE(std::string(e.what()).find("damaged"), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(PdfUnpackRecording(packed.substr(0, 11)), EPdfError);
  EXPECT_THROW(PdfUnpackRecording(packed.substr(0, packed.size() - 3)), EPdfError);
}

TLogFont Font(const char16_t* face, int32_t height, bool bold = false) {
  TLogFont f;
  f.lfHeight = height;
  f.lfWeight = bold ? 700 : 400;
  f.lfFaceName = face;
  return f;
}

// Draws pages `first` to `first` + `pages` - 1 of text in three fonts, lines, a link and
// a bookmark on `doc`.
void DrawPages(TPdfDocumentGDI& doc, int pages, int first = 0) {
  for (int p = first; p < first + pages; ++p) {
    doc.AddPage();
    auto& c = doc.VCLCanvas();
    c.SetFont(Font(u"Arial", -20, true));
    c.TextOut({60, 60}, u"Page " + std::u16string(1, static_cast<char16_t>(u'A' + p % 26)));
    doc.OnDrawnPage([&doc, p] { doc.CreateBookMark(60, "page" + std::to_string(p)); });
    for (int line = 0; line < 40; ++line) {
      c.SetFont(Font(line % 3 == 0 ? u"Times New Roman" : line % 3 == 1 ? u"Arial" : u"Courier New", -13));
      c.TextOut({60, 100 + 24 * line}, u"Line " + std::u16string(1, static_cast<char16_t>(u'a' + line % 26)) +
                                           u" of a page: caf\u00E9, \u20AC 12, \u0391\u03B2, text that repeats.");
      c.MoveTo({60, 118 + 24 * line});
      c.LineTo({700, 118 + 24 * line});
    }
    if (p > 0)
      doc.OnDrawnPage([&doc, p] { doc.CreateLink(TPdfRect{60, 60, 200, 80}, "page" + std::to_string(p - 1)); });
  }
}

// The bytes of a document drawn by DrawPages with `threads` threads, keeping `rawBudget`
// bytes of recordings unpacked, its pages translated at the end or as they finish.
std::string MakeDocument(int threads, int pages, bool compress = true, size_t rawBudget = kPdfRawRecordingBudget,
                         bool translateFinished = false) {
  TPdfDocumentGDI doc(true, 0, false, nullptr, FixedEnv());
  doc.PageThreads = threads;
  doc.RawRecordingBudget = rawBudget;
  doc.TranslateFinishedPages = translateFinished;
  if (!compress) doc.CompressionMethod = cmNone;
  DrawPages(doc, pages);
  return SaveBytes(doc);
}

TEST(PdfDocumentGDIThreads, TheFileIsTheSameWithOneTwoOrAutomaticThreads) {
  for (const auto& [pages, compress] : {std::pair{1, true}, {3, true}, {12, true}, {12, false}}) {
    SCOPED_TRACE(std::to_string(pages) + (compress ? " pages, compressed" : " pages"));
    const std::string one = MakeDocument(1, pages, compress);
    EXPECT_EQ(MakeDocument(2, pages, compress), one);
    EXPECT_EQ(MakeDocument(0, pages, compress), one);
    if (pages == 12 && compress) {
      const std::string path = WriteTemp("threads.pdf", one);
      if (!HaveTool("qpdf") || !HaveTool("pdftotext")) GTEST_SKIP() << "PDF tools not installed";
      EXPECT_EQ(QpdfCheck(path).status, 0);
      const std::string text = RunTool("pdftotext '" + path + "' -").output;
      EXPECT_NE(text.find("Page L"), std::string::npos);
      EXPECT_NE(text.find("caf\xC3\xA9, \xE2\x82\xAC 12, \xCE\x91\xCE\xB2"), std::string::npos) << text.substr(0, 500);
    }
  }
}

// Recordings kept as they are, all packed, or packed from the middle of the document on:
// the same file with one thread or two.
TEST(PdfDocumentGDIThreads, TheFileIsTheSameWhateverTheRecordingsKeptUnpacked) {
  const std::string all = MakeDocument(1, 12);
  for (int threads : {1, 2}) {
    for (size_t budget : {size_t{0}, size_t{1}, size_t{20000}, size_t{60000}}) {
      SCOPED_TRACE(std::to_string(threads) + " threads, budget " + std::to_string(budget));
      EXPECT_EQ(MakeDocument(threads, 12, true, budget), all);
    }
  }
}

TEST(PdfDocumentGDIThreads, ADamagedRecordingFailsTheSaveWithAWorker) {
  TPdfDocumentGDI doc(false, 0, false, nullptr, FixedEnv());
  doc.PageThreads = 2;
  doc.RawRecordingBudget = 0;
  for (int p = 0; p < 3; ++p) {
    doc.AddPage();
    doc.VCLCanvas().SetFont(Font(u"Arial", -16));
    doc.VCLCanvas().TextOut({10, 10}, u"x");
  }
  doc.AddPage();
  auto* second = dynamic_cast<TPdfPageGDI*>(doc.RawPages()[1]);
  ASSERT_NE(second, nullptr);
  second->SettleRecordings();
  ASSERT_EQ(second->Recordings.size(), 1u);
  std::get<std::string>(second->Recordings[0])[20] ^= 1;
  const std::string path = (TempDir() / "damaged-threads.pdf").string();
  EXPECT_FALSE(doc.SaveToFile(path));
  EXPECT_NE(doc.LastError().find("damaged"), std::string::npos) << doc.LastError();
  EXPECT_FALSE(std::filesystem::exists(path));
}

// Pages translated as they finish (on the worker, with the font service's companion,
// while the next page is drawn): the same file with one thread, two or the automatic
// choice, and the same pages as when they are translated at the end.
TEST(PdfDocumentGDIThreads, PagesTranslatedAsTheyFinishGiveTheSameFileWithOneOrTwoThreads) {
  for (const auto& [pages, compress] : {std::pair{1, true}, {2, true}, {12, true}, {12, false}}) {
    SCOPED_TRACE(std::to_string(pages) + (compress ? " pages, compressed" : " pages"));
    const std::string one = MakeDocument(1, pages, compress, kPdfRawRecordingBudget, true);
    EXPECT_EQ(MakeDocument(2, pages, compress, kPdfRawRecordingBudget, true), one);
    EXPECT_EQ(MakeDocument(0, pages, compress, kPdfRawRecordingBudget, true), one);
    if (pages != 12 || !compress) continue;
    if (!HaveTool("qpdf") || !HaveTool("pdftotext")) GTEST_SKIP() << "PDF tools not installed";
    const std::string path = WriteTemp("finished.pdf", one);
    EXPECT_EQ(QpdfCheck(path).status, 0);
    const std::string atTheEnd = WriteTemp("at-the-end.pdf", MakeDocument(1, pages));
    const std::string text = RunTool("pdftotext '" + path + "' -").output;
    EXPECT_EQ(text, RunTool("pdftotext '" + atTheEnd + "' -").output);
    EXPECT_NE(text.find("caf\xC3\xA9, \xE2\x82\xAC 12, \xCE\x91\xCE\xB2"), std::string::npos) << text.substr(0, 500);
    // Every page's link and destination are there, made with the page's translation.
    const std::string json = RunTool("qpdf --json=2 '" + path + "'").output;
    size_t links = 0;
    for (size_t at = json.find("\"/Subtype\": \"/Link\""); at != std::string::npos;
         at = json.find("\"/Subtype\": \"/Link\"", at + 1))
      ++links;
    EXPECT_EQ(links, 11u);
    EXPECT_NE(json.find("page11"), std::string::npos);
  }
}

// Two documents at once on one font service: the second finds the companion lent and
// translates on its own thread; both files are as each would be alone.
TEST(PdfDocumentGDIThreads, TwoDocumentsAtOnceShareNoCompanion) {
  const std::string alone = MakeDocument(2, 5, true, kPdfRawRecordingBudget, true);
  TPdfDocumentGDI first(true, 0, false, nullptr, FixedEnv()), second(true, 0, false, nullptr, FixedEnv());
  for (TPdfDocumentGDI* doc : {&first, &second}) {
    doc->PageThreads = 2;
    doc->TranslateFinishedPages = true;
  }
  DrawPages(first, 2);  // the first translation lends the companion out
  DrawPages(second, 5);
  DrawPages(first, 3, 2);
  EXPECT_EQ(SaveBytes(second), alone);
  EXPECT_EQ(SaveBytes(first), alone);
}

// What fails while a page is translated on the worker fails the save, naming the
// cause, and the file is not written; the document can still be destroyed at any time.
TEST(PdfDocumentGDIThreads, AFailedTranslationOnTheWorkerFailsTheSave) {
  for (int threads : {1, 2}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    TPdfDocumentGDI doc(false, 0, false, nullptr, FixedEnv());
    doc.PageThreads = threads;
    doc.TranslateFinishedPages = true;
    DrawPages(doc, 3);
    doc.OnDrawnPage([&doc] { doc.CreateBookMark(10, "page0"); });  // page 3 repeats page 1's name
    DrawPages(doc, 2, 3);
    const std::string path = (TempDir() / "failed-translation.pdf").string();
    EXPECT_FALSE(doc.SaveToFile(path));
    EXPECT_NE(doc.LastError().find("Duplicated or void bookmark name \"page0\""), std::string::npos) << doc.LastError();
    EXPECT_FALSE(std::filesystem::exists(path));
  }
  TPdfDocumentGDI unsaved(false, 0, false, nullptr, FixedEnv());
  unsaved.PageThreads = 2;
  unsaved.TranslateFinishedPages = true;
  DrawPages(unsaved, 4);  // destroyed with a translation in flight
}

// A page's pictures are complete once the page is translated: until the file is written
// they are kept compressed, not as pixels (a hundred large pictures took 1.8 GB when they
// were kept as pixels).
TEST(PdfDocumentGDIThreads, PicturesOfATranslatedPageAreKeptCompressed) {
  plat::TBitmap bmp;
  ASSERT_TRUE(bmp.SetSize(1200, 1200, plat::TPixelFormat::pf24bit));
  for (int32_t y = 0; y < 1200; ++y)
    for (int32_t x = 0; x < 1200; ++x) bmp.SetPixelRGB(x, y, (x / 100 + y / 100) % 2 ? 0x2040C0 : 0xF0E0D0);
  std::string files[2];
  for (int threads : {1, 2}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    TPdfDocumentGDI doc(false, 0, false, nullptr, FixedEnv());
    doc.PageThreads = threads;
    doc.TranslateFinishedPages = true;
    doc.AddPage();
    doc.VCLCanvas().StretchDraw(TRect{20, 20, 620, 620}, bmp);
    doc.AddPage();
    doc.AddPage();  // page 1's translation has been awaited
    size_t images = 0;
    for (int i = 1; i < doc.Xref().Count(); ++i)
      if (auto* image = dynamic_cast<TPdfImage*>(doc.Xref().Entry(i).Value.get())) {
        ++images;
        EXPECT_GT(image->KeptBytes(), 0u);
        EXPECT_LT(image->KeptBytes(), size_t{1200} * 1200 * 3 / 50);
      }
    EXPECT_EQ(images, 1u);
    files[threads - 1] = SaveBytes(doc);
  }
  EXPECT_EQ(files[1], files[0]);
  if (!HaveTool("pdfimages")) GTEST_SKIP() << "pdfimages not installed";
  const std::string list = RunTool("pdfimages -list '" + WriteTemp("picture.pdf", files[0]) + "'").output;
  EXPECT_NE(list.find("1200  1200"), std::string::npos) << list;
}

}  // namespace
