// The converter window's logic, without any toolkit.
//
// `TForm1` owns the report helper and drives the whole workflow: page-size list and
// edits kept in step, opening a document into the page fields, paginating for the page
// setup, and saving the pages as a PDF file with named destinations for checkpoints
// and link annotations for internal hyperlinks. Its controls are reached through
// `IForm1View`; the suite and the PDF engine through `TConverterServices`.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/ConverterInterfaces.h"
#include "app/ConverterServices.h"
#include "app/Form1View.h"
#include "platform/Geometry.h"

namespace qkapp {

// Page geometry of one save, in screen pixels: the page size after orientation and the
// text area in page coordinates.
struct TPageInfo {
  TSize PageSize;
  TRect DocRect;
};

// One row of the page-size list: width and height in millimetres, portrait.
struct TPageSizeRow {
  int32_t Width, Height;
};
// Rows 0..4 of the page-size list ("A4", "A5", "A3", "Letter", "Legal").
inline constexpr TPageSizeRow PageSizeTable[5] = {{210, 297}, {148, 210}, {297, 420}, {216, 279}, {216, 356}};

// The page setup leaves no text area; nothing was paginated.
class EPageSetupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* kErrorCaption = "Error";
inline constexpr const char* kWarningCaption = "Warning";
inline constexpr const char* kLoadErrorMessage = "Error while loading file";
inline constexpr const char* kSaveErrorMessage = "Cannot save PDF";
inline constexpr const char* kNoTextAreaMessage =
    "The margins leave no room for text: left + right must be less than the page width, and top + bottom "
    "less than the page height";

// A message box text: the message, and the reason on a line of its own under it when
// there is one.
std::string WithReason(const std::string& message, const std::string& reason);

// What stopped the window's last open or save.
enum class TWorkflowFailure {
  None,
  NotAvailable,  // the build has no document suite or PDF engine (kConversionNotAvailable)
  Load,          // the document could not be loaded (kLoadErrorMessage)
  PageSetup,     // the margins leave no text area (kNoTextAreaMessage)
  Save,          // the PDF file could not be written (kSaveErrorMessage)
};

// How the window's last open or save ended, as a value: the error message box shows
// Message with Reason under it (WithReason).
struct TWorkflowResult {
  TWorkflowFailure Failure = TWorkflowFailure::None;
  std::string Message;
  std::string Reason;  // empty when the message stands alone
  bool Failed() const { return Failure != TWorkflowFailure::None; }
};

// True for a hyperlink target that a PDF reader may open: a web or mail address
// ("http:", "https:", "mailto:", "ftp:", any case). Other targets (files, scripts, paths)
// are never made clickable.
bool IsWebAddress(std::u16string_view target);

// The PDF document information of a loaded document: its title, author, subject,
// keywords and the program that wrote it (qkpdf when it names none), blanks trimmed.
TPdfDocumentInfo DocumentInfoOf(const TQKDocParameters& params);

class TForm1 {
 public:
  // The view must outlive the window. Missing services leave the window usable for its
  // page fields; opening and saving then report that conversion is not available.
  TForm1(IForm1View& view, TConverterServices services);
  ~TForm1();
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  // Event handlers, called by the view.
  void FormCreate();
  void btnOpenFileClick();
  void btnSavePDFClick();
  void cmbPageSizeClick();
  void txtPageSizeChange();
  void qkhDrawCheckpoint(IQKReportHelper& Sender, IQKDocumentData& QKData, int32_t ItemNo, int32_t X, int32_t Y);
  void qkhDrawHyperlink(IQKReportHelper& Sender, IQKDocumentData& QKData, int32_t ItemNo, const TRect& R);

  // Opens a file chosen without the open dialog (given on the command line, dropped on
  // the window): the open workflow after the dialog, with `filterIndex` as the
  // dialog's filter.
  void OpenFile(const std::string& fileName, int32_t filterIndex);
  // The filter for a file chosen without the dialog: QKF for ".qkf", else RTF.
  static int32_t FilterIndexForFile(const std::string& fileName);
  // Loads refuse damaged documents instead of repairing them with warnings.
  void SetStrictLoading(bool strict) { FStrictLoading = strict; }
  // Whether the pages print the document's headers and footers (on by default).
  void SetPrintHeadersAndFooters(bool on) { FPrintHeadersAndFooters = on; }
  bool PrintHeadersAndFooters() const { return FPrintHeadersAndFooters; }
  // Whether a save may free each page's formatting once the page is drawn (off by
  // default). Only for a caller that saves once per opening, as the command line does:
  // the dialog saves the same document again and again.
  void SetReleaseDrawnPages(bool on) { FReleaseDrawnPages = on; }

  // The report helper (`qkh`); null when the build has no document suite.
  IQKReportHelper* ReportHelper() { return qkh.get(); }
  // The page geometry of the last save.
  const TPageInfo& PageInfo() const { return FPageInfo; }
  // How the last open or save ended (no failure while none ran or after a cancelled dialog).
  const TWorkflowResult& LastResult() const { return FLastResult; }

 private:
  void SetupReportHelper(IQKReportHelper& helper);
  // Millimetre edit -> screen pixels; the edit is rewritten in its canonical form.
  int32_t GetEditPixels(TForm1Edit edit);
  // Document length (in the document's units) -> millimetre edit, rounded.
  void SetEditLength(TForm1Edit edit, long double length);
  // Computes the page geometry and paginates. Throws EPageSetupError, before
  // paginating, when the margins leave no text area. With drawInOrder the pages may be
  // left to be cut while they are drawn (see IQKReportHelper::InitForDrawingInOrder):
  // true when they are.
  bool PreparePages(ICanvas& canvas, TPageInfo& pageInfo, bool drawInOrder = false);
  // The pages of the document's sections for the helper: a section with the document's
  // page takes `base` (the page fields); any other keeps its own size and margins.
  void PrepareSectionPages(const TPageInfo& base);
  // The page that page pageNo (from 1) of the last pagination is drawn on.
  const TPageInfo& PageOf(int32_t pageNo);
  // Sets the PDF document's size for pages made from now on: a section's size in points,
  // or (0, 0) for the page fields' size.
  void SetPdfPageSize(const TSize& points);
  void UpdatePageSizeCombo();
  // Where the document's headers and footers go on pages of `pageInfo`.
  TQKHeaderFooterLayout HeaderFooterLayout(const TPageInfo& pageInfo);
  void DrawPdfPage(int32_t pageNo);
  // Sets an edit's text as a program change: when the text differs, the edit's change
  // handler runs, as it does for typing.
  void SetEditTextChanged(TForm1Edit edit, const std::string& text);
  // Records the failure as the last result and shows its message box.
  void Fail(TWorkflowFailure failure, const std::string& message, const std::string& reason = {});
  // One warning message box for `warnings` (nothing when there are none).
  void ShowWarnings(const std::vector<std::string>& warnings);

  IForm1View& FView;
  TConverterServices FServices;
  std::unique_ptr<IQKReportHelper> qkh;
  std::unique_ptr<ICanvas> FCanvas;  // the window's reference canvas
  bool FChangingPageSize = false;
  bool FStrictLoading = false;
  bool FPrintHeadersAndFooters = true;
  TWorkflowResult FLastResult;
  bool FReleaseDrawnPages = false;
  TPageInfo FPageInfo;
  // The pages of the document's sections (the helper's section areas, in order), and
  // the page being drawn (FPageInfo or one of them).
  std::vector<TPageInfo> FSectionPages;
  std::vector<TSize> FSectionPoints;  // their PDF sizes in points; (0, 0): the fields' size
  TPageInfo FDrawingPage;
  std::unique_ptr<IPdfDocumentGDI> FPdfDoc;  // exists only during a save
  // State of the save in progress: the resolution, the page being drawn, the names
  // given to destinations so far and the checkpoints skipped.
  int32_t FPpi = 96;
  int32_t FDrawingPageNo = 0;
  std::set<std::u16string> FBookmarkNames;
  std::map<std::u16string, std::string> FDuplicateWarnings;  // the first warning for each name
  std::string FNamelessWarning;
  std::vector<std::string> FSaveWarnings;
};

}  // namespace qkapp
