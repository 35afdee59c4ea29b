/*
 * Implements the recording fakes that a test hands to the converter through FakeWorld::Services,
 * so the converter builds a report helper, a reference canvas and a PDF document that all write
 * into one FakeWorld. The test sets the world first: what a load returns, how many pages
 * formatting cuts, which events each page raises, and whether a save succeeds. After the run it
 * reads the Log and the Pdf record. The report helper owns its document view. DrawPageAt replays a
 * page's queued events through the handlers set earlier, so events reach the converter only after
 * SetOnDrawCheckpoint or SetOnDrawHyperlink has been called.
 */
#include "FakeConverter.h"

#include <algorithm>
#include <stdexcept>

#include "platform/CodePages.h"
#include "suite/model/QKErrors.h"

namespace qkapp::testing {

namespace {

std::string Str(int32_t v) { return std::to_string(v); }

class FakeView : public IQKDocumentView {
 public:
  explicit FakeView(FakeWorld& world) : W(world) {}
  void SetRTFTextStyleMode(TQKReaderStyleMode m) override { W.Log.push_back("RTFTextStyleMode=" + Str(m)); }
  void SetRTFParaStyleMode(TQKReaderStyleMode m) override { W.Log.push_back("RTFParaStyleMode=" + Str(m)); }
  void SetViewMargins(int32_t l, int32_t t, int32_t r, int32_t b) override {
    W.Log.push_back("ViewMargins(" + Str(l) + "," + Str(t) + "," + Str(r) + "," + Str(b) + ")");
  }
  void SetQKFOptions(uint32_t o) override { W.Log.push_back("QKFOptions=" + std::to_string(o)); }
  // Resetting the parameters and line count means LineCount reads 0 between a Clear and the next
  // load.
  void Clear() override {
    W.Log.push_back("Clear");
    FParams = TQKDocParameters();
    FLineCount = 0;
  }
  bool LoadRTF(const std::string& f) override { return Load("LoadRTF(" + f + ")"); }
  bool LoadQKF(const std::string& f) override { return Load("LoadQKF(" + f + ")"); }
  int32_t LineCount() override { return FLineCount; }
  const TQKDocParameters& DocParameters() override { return FParams; }
  // While LoadSucceeds is true the result is empty, whatever LoadError holds.
  std::string LastLoadError() const override { return W.LoadSucceeds ? std::string() : W.LoadError; }

 private:
  // Both load calls end here: the call is logged and the world's parameters and line count are
  // copied whether or not the load succeeds, so a failed load still leaves that document in the
  // view.
  bool Load(const std::string& call) {
    W.Log.push_back(call);
    FParams = W.LoadedParams;
    FLineCount = W.LoadedLineCount;
    return W.LoadSucceeds;
  }
  FakeWorld& W;
  TQKDocParameters FParams;
  int32_t FLineCount = 0;
};

class FakeReportHelper : public IQKReportHelper {
 public:
  explicit FakeReportHelper(FakeWorld& world) : W(world), FView(world) {}
  IQKDocumentView& Quillet() override { return FView; }
  void SetPreviewCorrection(bool v) override { W.Log.push_back(std::string("PreviewCorrection=") + (v ? "1" : "0")); }
  void SetNoMetafiles(bool v) override { W.Log.push_back(std::string("NoMetafiles=") + (v ? "1" : "0")); }
  void SetMetafileCompatibility(bool v) override {
    W.Log.push_back(std::string("MetafileCompatibility=") + (v ? "1" : "0"));
  }
  void AssignNewStyle() override { W.Log.push_back("AssignNewStyle"); }
  void SetOnDrawCheckpoint(TQKDrawCheckpointEvent h) override {
    W.Log.push_back("OnDrawCheckpoint");
    FOnCheckpoint = std::move(h);
  }
  void SetOnDrawHyperlink(TQKDrawHyperlinkEvent h) override {
    W.Log.push_back("OnDrawHyperlink");
    FOnHyperlink = std::move(h);
  }
  void SetHeaderFooterLayout(const TQKHeaderFooterLayout& layout) override { W.HeaderFooterLayout = layout; }
  void Init(ICanvas& canvas, int32_t pageWidth) override {
    // The cast assumes the canvas came from these fakes (the "screen" reference canvas or the
    // PDF's "page" canvas), and logging its Name shows which one was used. Resetting FCut makes
    // each Init start cutting pages from zero.
    W.Log.push_back("Init(" + static_cast<FakeCanvas&>(canvas).Name + "," + Str(pageWidth) + ")");
    FCut = 0;
  }
  bool FormatNextPage(int32_t maxHeight) override {
    W.Log.push_back("FormatNextPage(" + Str(maxHeight) + ")");
    // After Init this returns true PagesToCut times and then false. With PagesToCut 2 the calls
    // give true, true, false, and GetPagesCount then reports 2; maxHeight is only logged.
    if (FCut >= W.PagesToCut) return false;
    ++FCut;
    return true;
  }
  int32_t GetPagesCount() override { return FCut; }
  void ReleasePagesBefore(int32_t pageNo) override { W.Log.push_back("ReleasePagesBefore(" + Str(pageNo) + ")"); }
  void DrawPageAt(int32_t left, int32_t top, int32_t pageNo, ICanvas& canvas, bool preview, int32_t height) override {
    W.Log.push_back("DrawPageAt(" + Str(left) + "," + Str(top) + "," + Str(pageNo) + "," +
                    static_cast<FakeCanvas&>(canvas).Name + "," + (preview ? "1" : "0") + "," + Str(height) + ")");
    // The draw is logged before the throw, so the log still shows the attempt on the failing page.
    if (pageNo == W.ThrowOnPage) throw std::runtime_error("drawing failed on page " + Str(pageNo));
    // operator[] inserts an empty list for a page with no events, so nothing is raised for it.
    // Each event's Data must point to a live FakeDocumentData.
    for (const FakeDrawEvent& e : W.PageEvents[pageNo]) {
      if (e.What == FakeDrawEvent::Kind::Checkpoint) {
        if (FOnCheckpoint) FOnCheckpoint(*this, *e.Data, e.ItemNo, e.X, e.Y);
      } else if (FOnHyperlink) {
        FOnHyperlink(*this, *e.Data, e.ItemNo, e.R);
      }
    }
  }

 private:
  FakeWorld& W;
  FakeView FView;
  TQKDrawCheckpointEvent FOnCheckpoint;
  TQKDrawHyperlinkEvent FOnHyperlink;
  int32_t FCut = 0;
};

class FakePdf : public IPdfDocumentGDI {
 public:
  // R aliases world.Pdf and is reset here, so each new PDF starts with a clean record that stays
  // readable after the fake is destroyed (Destroyed marks that).
  FakePdf(FakeWorld& world, const TPdfDocumentOptions& options) : W(world), R(world.Pdf) {
    R = FakePdfRecord{};
    R.Options = options;
    W.Log.push_back("NewPdf");
  }
  ~FakePdf() override {
    R.Destroyed = true;
    W.Log.push_back("FreePdf");
  }
  void SetScreenLogPixels(int32_t ppi) override { R.ScreenLogPixels = ppi; }
  // Setting either dimension by hand marks the paper size as user-defined.
  void SetDefaultPageWidth(uint32_t p) override {
    FWidth = p;
    R.PaperSize = psUserDefined;
    W.Log.push_back("DefaultPageWidth=" + std::to_string(p));
  }
  void SetDefaultPageHeight(uint32_t p) override {
    FHeight = p;
    R.PaperSize = psUserDefined;
    W.Log.push_back("DefaultPageHeight=" + std::to_string(p));
  }
  void SetDefaultPaperSize(TPDFPaperSize size) override {
    // Rows are indexed by the size value and hold width then height in portrait. psUserDefined
    // keeps the current dimensions and only records the size.
    static constexpr uint32_t kSizes[5][2] = {{595, 842}, {419, 595}, {842, 1190}, {612, 792}, {612, 1008}};
    R.PaperSize = size;
    if (size != psUserDefined) {
      FWidth = kSizes[size][0];
      FHeight = kSizes[size][1];
    }
    W.Log.push_back("DefaultPaperSize=" + Str(size));
  }
  void SetDefaultPageLandscape(bool landscape) override {
    // The swap happens only when the requested orientation differs from the current one. From
    // 595x842, landscape true gives 842<595 false, which differs from true, so the page becomes
    // 842x595. A second call with true sees 595<842 true and leaves it as it is.
    if (landscape != (FHeight < FWidth)) std::swap(FWidth, FHeight);
    W.Log.push_back(std::string("DefaultPageLandscape=") + (landscape ? "1" : "0"));
  }
  void AddPage() override {
    // Each page keeps the size in effect when it is added, so later size changes affect only later
    // pages.
    R.Pages.push_back({FWidth, FHeight});
    W.Log.push_back("AddPage");
  }
  ICanvas& VCLCanvas() override { return FCanvas; }
  void CreateBookMark(float top, const std::string& name) override {
    // Names are checked by a linear scan. The page number stored is the count of pages added so
    // far, so after the first AddPage it is 1, and a bookmark made before any page gets 0.
    const bool taken = std::any_of(R.Bookmarks.begin(), R.Bookmarks.end(),
                                   [&](const FakePdfRecord::Bookmark& b) { return b.Name == name; });
    if (name.empty() || taken) throw std::invalid_argument("Duplicated or void bookmark name \"" + name + "\"");
    R.Bookmarks.push_back({static_cast<int32_t>(R.Pages.size()), top, name});
  }
  void CreateLink(const TPdfRect& rect, const std::string& name, TPdfAnnotationBorder border, int32_t width) override {
    // Link names are not checked against the bookmarks, so a link may name a destination that is
    // made later.
    R.Links.push_back({static_cast<int32_t>(R.Pages.size()), rect, name, border, width});
  }
  void CreateUriLink(const TPdfRect& rect, const std::string& uri) override {
    R.UriLinks.push_back({static_cast<int32_t>(R.Pages.size()), rect, uri});
  }
  void SetDocumentInfo(const TPdfDocumentInfo& info) override { R.Info = info; }
  std::vector<std::string> Warnings() const override { return W.PdfWarnings; }
  bool SaveToFile(const std::string& fileName) override {
    W.Log.push_back("SaveToFile(" + fileName + ")");
    R.SavedFiles.push_back(fileName);
    return W.SaveSucceeds;
  }
  std::string LastError() const override { return W.SaveSucceeds ? std::string() : W.SaveError; }

 private:
  FakeWorld& W;
  FakePdfRecord& R;
  // One canvas named "page" is returned for every page, so the log shows the same name for all of
  // them.
  FakeCanvas FCanvas{"page"};
  uint32_t FWidth = 595, FHeight = 842;
};

}  // namespace

// unique_ptr keeps each name's address stable as the vector grows. Adding a checkpoint twice for
// one item rebinds it to the new entry and keeps the old one stored.
void FakeDocumentData::AddCheckpoint(int32_t itemNo, std::u16string name) {
  FItemCheckpoints[itemNo] = FCheckpointNames.size();
  FCheckpointNames.push_back(std::make_unique<std::u16string>(std::move(name)));
}

const TQKCPInfo* FakeDocumentData::GetItemCheckpoint(int32_t ItemNo) {
  const auto it = FItemCheckpoints.find(ItemNo);
  if (it == FItemCheckpoints.end()) return nullptr;
  // The handle is the address of the stored name string, and GetCheckpointInfo casts it back. Only
  // handles from this same object can be read.
  return reinterpret_cast<const TQKCPInfo*>(FCheckpointNames[it->second].get());
}

void FakeDocumentData::GetCheckpointInfo(const TQKCPInfo* cp, std::u16string& Tag, std::u16string& Name,
                                         bool& RaiseEvent) {
  // A null handle throws. Otherwise Tag always comes back empty, RaiseEvent false and Name is the
  // stored name.
  if (!cp) throw EQuilletError("Parameter can't be NIL");
  Tag.clear();
  RaiseEvent = false;
  Name = *reinterpret_cast<const std::u16string*>(cp);
}

std::u16string FakeDocumentData::GetItemTag(int32_t ItemNo) {
  // The throwing list is checked before the tags, so an item that also has a tag still throws.
  if (std::find(FThrowingTags.begin(), FThrowingTags.end(), ItemNo) != FThrowingTags.end())
    throw EQuilletError("List index out of bounds");
  const auto it = FTags.find(ItemNo);
  return it == FTags.end() ? std::u16string() : it->second;
}

TConverterServices FakeWorld::Services() {
  TConverterServices s;
  // The factories capture this, so the world must outlive the services and every fake they create.
  s.CreateReportHelper = [this] { return std::make_unique<FakeReportHelper>(*this); };
  // The reference canvas is fresh for each call and does not touch the world.
  s.CreateReferenceCanvas = [] { return std::make_unique<FakeCanvas>("screen"); };
  s.CreatePdfDocument = [this](const TPdfDocumentOptions& o) { return std::make_unique<FakePdf>(*this, o); };
  return s;
}

std::string FakeWorld::LogText() const {
  std::string text;
  // Each entry ends with a newline, so an empty log gives an empty string.
  for (const std::string& line : Log) text += line + "\n";
  return text;
}

// Matches whole entries only: "AddPage" is found, but "Add" is not.
bool FakeWorld::Logged(const std::string& call) const { return std::find(Log.begin(), Log.end(), call) != Log.end(); }

}  // namespace qkapp::testing
