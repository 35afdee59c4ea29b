/*
 * Bridges the workflow's interfaces to the document suite. TReportHelperAdapter owns a
 * TQKReportHelper and exposes its document through TDocumentView, which loads RTF or QKF only
 * after checking the file's first bytes. Canvases reach the suite as platform canvases, either
 * directly or through an optional resolver. Draw events are wrapped so that handlers receive this
 * adapter and a TDocumentData over the item's document. The free functions give the signature
 * check and the bounded head read that the loaders here and in QkfDocuments share.
 */
#include "app/SuiteAdapters.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <utility>

#include "app/QkfDocuments.h"
#include "platform/Canvas.h"
#include "platform/FontService.h"
#include "suite/model/QKErrors.h"
#include "suite/model/QKTable.h"
#include "suite/print/QKReportHelper.h"
#include "suite/qkf/QKF.h"
#include "suite/rtf/QKRTFBuilder.h"

namespace qkapp {

namespace {

// A zero-sized canvas at 96 pixels per inch.
class TReferenceCanvas : public TSuiteCanvas {
 public:
  plat::TCanvas& Canvas() override { return FCanvas; }

 private:
  plat::TCanvas FCanvas{TSize{0, 0}, 96};
};

// A non-owning view of one document, built afresh for each draw event and not kept beyond it.
class TDocumentData : public IQKDocumentData {
 public:
  explicit TDocumentData(TCustomQKData& data) : FData(data) {}
  const TQKCPInfo* GetItemCheckpoint(int32_t ItemNo) override { return FData.GetItemCheckpoint(ItemNo); }
  void GetCheckpointInfo(const TQKCPInfo* CheckpointData, std::u16string& Tag, std::u16string& Name,
                         bool& RaiseEvent) override {
    // A null checkpoint is refused with EQuilletError before the document sees it.
    if (!CheckpointData) throw EQuilletError("Invalid checkpoint");
    FData.GetCheckpointInfo(CheckpointData, Tag, Name, RaiseEvent);
  }
  std::u16string GetItemTag(int32_t ItemNo) override { return FData.GetItemTag(ItemNo); }

 private:
  TCustomQKData& FData;
};

class TDocumentView : public IQKDocumentView {
 public:
  explicit TDocumentView(TReportQuillet& view) : FView(view) {}

  void SetRTFTextStyleMode(TQKReaderStyleMode mode) override { FView.RTFTextStyleMode = mode; }
  void SetRTFParaStyleMode(TQKReaderStyleMode mode) override { FView.RTFParaStyleMode = mode; }
  void SetViewMargins(int32_t left, int32_t top, int32_t right, int32_t bottom) override {
    FView.LeftMargin = left;
    FView.TopMargin = top;
    FView.RightMargin = right;
    FView.BottomMargin = bottom;
  }
  void SetQKFOptions(uint32_t options) override { FView.QKFOptions = options; }
  void Clear() override {
    FView.Clear();
    // The section pages name items of the document just cleared: the next document,
    // whatever its kind, starts without them.
    if (TReportQKData* data = FView.RVData())
      if (TQKDocParameters* params = data->GetDocParameters(false)) params->Sections.clear();
  }

  // What every load starts with: no error or warning left from the last document, the
  // missing fonts counted afresh, the bytes handed over in advance when they are this file's,
  // and the format checked by the first bytes, whatever the file's name. Returns the document
  // to load into, or null with FError set.
  TReportQKData* BeginLoad(const std::string& fileName, bool (*looksRight)(std::string_view), const char* notThisFormat,
                           std::optional<std::string>& bytes) {
    FError.clear();
    FWarnings.clear();
    // Missing families recorded so far are discarded, so the save-time check reports only the
    // fonts that this document lacks.
    plat::TFontService::Default().TakeMissingFamilies();
    TReportQKData* data = FView.RVData();
    if (!data) {
      FError = "No style sheet is assigned to the document";
      return nullptr;
    }
    // Handed-over bytes serve only the next load, and only under their name; the reset below drops
    // them even when another name is loaded.
    if (FInput && FInput->first == fileName) bytes = std::move(FInput->second);
    FInput.reset();
    std::string head, why;
    if (bytes) {
      // Only the first kRtfSignatureBytes are checked, the same count that ReadFileHead reads from
      // a file.
      head = bytes->substr(0, kRtfSignatureBytes);
    } else if (!ReadFileHead(fileName, head, why)) {
      FError = fileName + ": " + why;
      return nullptr;
    }
    // The format check uses content alone, so a QKF file renamed .rtf is refused by LoadRTF.
    if (!looksRight(head)) {
      FError = fileName + ": " + notThisFormat;
      return nullptr;
    }
    return data;
  }

  bool LoadRTF(const std::string& fileName) override {
    std::optional<std::string> bytes;
    TReportQKData* data = BeginLoad(fileName, LooksLikeRtf, kNotRtfMessage, bytes);
    if (!data) return false;
    try {
      TQKRTFReaderProperties props;
      props.TextStyleMode = FView.RTFTextStyleMode;
      props.ParaStyleMode = FView.RTFParaStyleMode;
      props.ReadDocParameters = true;
      // The view's six header documents become the targets for the RTF's headers and footers;
      // without page headers no targets are set.
      if (TQKPageHeaders* headers = FView.Headers()) {
        props.HeaderQKData = &headers->Document(qkhfHeader);
        props.FooterQKData = &headers->Document(qkhfFooter);
        props.FirstPageHeaderQKData = &headers->Document(qkhfFirstPageHeader);
        props.FirstPageFooterQKData = &headers->Document(qkhfFirstPageFooter);
        props.EvenPagesHeaderQKData = &headers->Document(qkhfEvenPagesHeader);
        props.EvenPagesFooterQKData = &headers->Document(qkhfEvenPagesFooter);
      }
      // Strict reading follows SetStrictLoading and is off until it is set.
      props.Strict = FStrict;
      // Bytes handed over in advance (standard input) have no folder: nothing is
      // included from beside them.
      const TQKRTFErrorCode ec = bytes ? props.ReadFromBuffer(*bytes, *data, false)
                                       : props.ReadFromFile(std::filesystem::path(fileName), *data, false);
      // Warnings are kept whether or not the read succeeds.
      FWarnings = std::move(props.Warnings);
      if (ec == rtf_ec_OK) return true;
      // A file-open error already explains itself; other codes get the "cannot read the RTF: "
      // prefix.
      FError = fileName + ": " + (ec == rtf_ec_FileOpenError ? "" : "cannot read the RTF: ") + props.ErrorText();
    } catch (const std::exception& e) {
      FError = fileName + ": " + e.what();
    }
    return false;
  }
  bool LoadQKF(const std::string& fileName) override {
    std::optional<std::string> bytes;
    TReportQKData* data = BeginLoad(fileName, LooksLikeQKF, kNotQKFMessage, bytes);
    if (!data) return false;
    try {
      TQKFLoadSettings settings;
      settings.Options = FView.QKFOptions;
      // Each header kind's document is offered under its QKF name, in kind order.
      if (TQKPageHeaders* headers = FView.Headers())
        for (int kind = 0; kind < kQKHeaderFooterKinds; ++kind) {
          const std::string name = kQKFHeaderFooterNames[kind];
          settings.ExtraDocuments.emplace_back(std::u16string(name.begin(), name.end()),
                                               &headers->Document(static_cast<TQKHeaderFooterKind>(kind)));
        }
      const TQKFLoadResult r = bytes ? LoadQKFFromBytes(*data, *bytes, settings)
                                     : LoadQKFFromFile(*data, std::filesystem::path(fileName), settings);
      // The warning flags are turned into names and reported as one warning.
      if (r.Warnings) FWarnings.push_back("converted while loading: " + QKFWarningNames(r.Warnings));
      // The background record gives the document's colour.
      if (r.ColorLoaded) data->GetQKStyle().Color = r.Color;
      // The colour was applied before this check, so a failed load that read the background still
      // changes the style's colour.
      if (r.Ok) return true;
      FError = fileName + ": " + r.Error;
    } catch (const std::exception& e) {
      FError = fileName + ": " + e.what();
    }
    return false;
  }
  std::string LastLoadError() const override { return FError; }
  void SetStrictLoading(bool strict) override { FStrict = strict; }
  std::vector<std::string> LoadWarnings() const override { return FWarnings; }
  void SetInputBytes(const std::string& name, std::string bytes) override { FInput.emplace(name, std::move(bytes)); }
  int32_t LineCount() override { return FView.LineCount(); }
  // Without a document, the view's own empty parameter set is returned, so callers always get a
  // reference.
  const TQKDocParameters& DocParameters() override {
    if (TReportQKData* data = FView.RVData()) return *data->GetDocParameters(true);
    return FNoParameters;
  }
  const std::string& LastError() const { return FError; }

 private:
  TReportQuillet& FView;
  std::string FError;
  std::vector<std::string> FWarnings;
  bool FStrict = false;
  std::optional<std::pair<std::string, std::string>> FInput;  // name, bytes
  TQKDocParameters FNoParameters;
};

class TReportHelperAdapter : public IQKReportHelper {
 public:
  // FView is built from FHelper's quillet; this works because FHelper is declared before FView and
  // so is constructed first.
  explicit TReportHelperAdapter(TSuiteCanvasResolver resolver)
      : FResolver(std::move(resolver)), FView(FHelper.Quillet()) {}

  IQKDocumentView& Quillet() override { return FView; }
  void SetPreviewCorrection(bool value) override { FHelper.PreviewCorrection = value; }
  void SetNoMetafiles(bool value) override { FHelper.NoMetafiles = value; }
  void SetMetafileCompatibility(bool value) override { FHelper.MetafileCompatibility = value; }
  void AssignNewStyle() override { FHelper.AssignNewStyle(); }
  // An empty handler clears the suite event; otherwise the wrapper captures this adapter and hands
  // it, not the suite helper, to the handler.
  void SetOnDrawCheckpoint(TQKDrawCheckpointEvent handler) override {
    if (!handler) {
      FHelper.OnDrawCheckpoint = nullptr;
      return;
    }
    // A TDocumentData is built on the stack for each call and lives only for that call.
    FHelper.OnDrawCheckpoint = [this, handler = std::move(handler)](TQKReportHelper&, TCustomQKData& data, int itemNo,
                                                                    int32_t x, int32_t y) {
      TDocumentData doc(data);
      handler(*this, doc, itemNo, x, y);
    };
  }
  void SetOnDrawHyperlink(TQKDrawHyperlinkEvent handler) override {
    if (!handler) {
      FHelper.OnDrawHyperlink = nullptr;
      return;
    }
    FHelper.OnDrawHyperlink = [this, handler = std::move(handler)](TQKReportHelper&, TCustomQKData& data, int itemNo,
                                                                   const TRect& r) {
      TDocumentData doc(data);
      handler(*this, doc, itemNo, r);
    };
  }
  // Copies the seven layout fields one by one into the helper's settings.
  void SetHeaderFooterLayout(const TQKHeaderFooterLayout& layout) override {
    TQKHeaderFooterSettings& s = FHelper.HeaderFooterSettings();
    s.Enabled = layout.Enabled;
    s.TopMargin = layout.TopMargin;
    s.BottomMargin = layout.BottomMargin;
    s.HeaderY = layout.HeaderY;
    s.FooterY = layout.FooterY;
    s.TitlePage = layout.TitlePage;
    s.FacingPages = layout.FacingPages;
  }
  // Each area is converted field by field to the suite's type, and the list is handed over as a
  // whole.
  void SetSectionAreas(const std::vector<TQKSectionTextArea>& areas) override {
    std::vector<TQKSectionArea> own;
    for (const TQKSectionTextArea& a : areas)
      own.push_back(TQKSectionArea{a.FirstItemNo, a.Width, a.Height, a.TopMargin, a.BottomMargin});
    FHelper.SetSectionAreas(std::move(own));
  }
  int32_t GetPageSection(int32_t pageNo) override { return FHelper.GetPageSection(pageNo); }
  void Init(ICanvas& canvas, int32_t pageWidth) override { FHelper.Init(Resolve(canvas), pageWidth); }
  bool InitForDrawingInOrder(ICanvas& canvas, int32_t pageWidth) override {
    return FHelper.InitForDrawingInOrder(Resolve(canvas), pageWidth);
  }
  bool FormatNextPage(int32_t maxHeight) override { return FHelper.FormatNextPage(maxHeight); }
  int32_t GetPagesCount() override { return FHelper.GetPagesCount(); }
  void DrawPageAt(int32_t left, int32_t top, int32_t pageNo, ICanvas& canvas, bool preview, int32_t height) override {
    FHelper.DrawPageAt(left, top, pageNo, Resolve(canvas), preview, height);
  }
  void ReleasePagesBefore(int32_t pageNo) override { FHelper.ReleasePagesBefore(pageNo); }

  TQKReportHelper& Helper() { return FHelper; }
  TDocumentView& View() { return FView; }

 private:
  // A canvas that exposes a platform canvas is used as it is; otherwise the resolver is asked, if
  // there is one.
  plat::TCanvas& Resolve(ICanvas& canvas) {
    if (plat::TCanvas* own = canvas.PlatformCanvas()) return *own;
    if (FResolver)
      if (plat::TCanvas* c = FResolver(canvas)) return *c;
    // This reaches the callers of Init, InitForDrawingInOrder and DrawPageAt.
    throw std::invalid_argument("The canvas is not one the document suite can draw on");
  }

  TSuiteCanvasResolver FResolver;
  TQKReportHelper FHelper;
  TDocumentView FView;
};

}  // namespace

std::unique_ptr<IQKReportHelper> CreateSuiteReportHelper(TSuiteCanvasResolver resolver) {
  return std::make_unique<TReportHelperAdapter>(std::move(resolver));
}

// Without a resolver, only canvases that expose a platform canvas can be drawn on.
std::unique_ptr<IQKReportHelper> CreateSuiteReportHelper() { return CreateSuiteReportHelper(nullptr); }

std::unique_ptr<ICanvas> CreateReferenceCanvas() { return std::make_unique<TReferenceCanvas>(); }

std::string SuiteLastLoadError(IQKDocumentView& view) { return view.LastLoadError(); }

// Skips a UTF-8 byte order mark, then spaces, tabs, line breaks, form feeds and vertical tabs, and
// then needs "{\rtf"; "  \r\n{\rtf1" passes, while "x{\rtf1" or an empty head fails.
bool LooksLikeRtf(std::string_view head) {
  if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
  while (!head.empty() && (head[0] == ' ' || head[0] == '\t' || head[0] == '\r' || head[0] == '\n' || head[0] == '\f' ||
                           head[0] == '\v'))
    head.remove_prefix(1);
  return head.starts_with("{\\rtf");
}

// Reads at most kRtfSignatureBytes from the start of the file; a shorter file gives a shorter head
// and an empty file an empty head, both as success.
bool ReadFileHead(const std::string& path, std::string& head, std::string& error) {
  struct stat st {};
  // stat comes first, so folders and other non-regular files are refused with their own message
  // and never opened; symbolic links are followed.
  if (stat(path.c_str(), &st) != 0) {
    error = std::string("cannot open the file: ") + std::strerror(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? "cannot open the file: it is a folder" : "cannot open the file: not a regular file";
    return false;
  }
  // O_NOCTTY keeps a terminal from becoming the controlling terminal, and O_CLOEXEC keeps the
  // descriptor out of child processes.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = std::string("cannot open the file: ") + std::strerror(errno);
    return false;
  }
  head.resize(kRtfSignatureBytes);
  size_t got = 0;
  while (got < head.size()) {
    const ssize_t n = read(fd, head.data() + got, head.size() - got);
    // An interrupted read is retried; a short read just continues the loop.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::string("cannot read the file: ") + std::strerror(errno);
      close(fd);
      return false;
    }
    // End of file ends the loop before the buffer is full.
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  // The head is trimmed to the bytes actually read.
  head.resize(got);
  return true;
}

// The view reads these bytes instead of the file of that name on its next load.
void SuiteSetInputBytes(IQKDocumentView& view, const std::string& name, std::string bytes) {
  view.SetInputBytes(name, std::move(bytes));
}

}  // namespace qkapp
