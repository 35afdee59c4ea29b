// What the converter workflow needs of the document suite and of the PDF engine.
//
// The workflow (`TForm1`) reaches the report helper, its hidden document view, the
// documents that raise drawing events and the PDF document only through these
// operations. The suite and the engine implement them behind adapters; tests implement
// them with recording fakes. Every operation here keeps the meaning, the argument order
// and the units of the component it stands for; nothing is added that the workflow
// does not call.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pdf/PdfDocument.h"
#include "platform/Geometry.h"
#include "suite/model/QKDocParams.h"
#include "suite/model/QKReaderStyleMode.h"

// The suite's checkpoint record. The workflow never looks inside it: it only hands a
// checkpoint back to the document that gave it out.
struct TQKCPInfo;

namespace plat {
class TCanvas;
}

namespace qkapp {

// The PDF engine's own value types, used as they are across the boundary: paper sizes in
// the order of the converter's page-size list, annotation borders, and rectangles in PDF
// points with y measured upwards from the bottom of the page.
using ::TPDFPaperSize;
using enum ::TPDFPaperSize;
using ::TPdfAnnotationBorder;
using enum ::TPdfAnnotationBorder;
using ::TPdfRect;

// A canvas as the report helper sees it: the reference canvas that pagination measures
// with, or the recording canvas of one PDF page. The workflow never draws on it itself;
// the helper draws on the platform canvas it stands for.
class ICanvas {
 public:
  virtual ~ICanvas() = default;
  // The platform canvas this canvas stands for; null for a stand-in without one.
  virtual plat::TCanvas* PlatformCanvas() { return nullptr; }
};

// The QKF reading options the converter sets on its view, as the bit set the view keeps
// (bit n = option of ordinal n): ignore unknown picture formats (2), unknown controls (3)
// and unknown control properties (4); convert unknown styles (5) and large image indices
// (6) to zero; load the background (10) and the document properties (16). Layout records
// and document objects are ignored, so the file's units never replace the style sheet's.
inline constexpr uint32_t kConverterQKFOptions =
    (1u << 2) | (1u << 3) | (1u << 4) | (1u << 5) | (1u << 6) | (1u << 10) | (1u << 16);
static_assert(kConverterQKFOptions == 66684);

// A document or sub-document (`TCustomQKData`) that raised a drawing event.
class IQKDocumentData {
 public:
  virtual ~IQKDocumentData() = default;
  // The checkpoint attached before item ItemNo, or null when it has none.
  virtual const TQKCPInfo* GetItemCheckpoint(int32_t ItemNo) = 0;
  // The tag, name and raise-event flag of a checkpoint of this document. A null
  // checkpoint raises EQuilletError.
  virtual void GetCheckpointInfo(const TQKCPInfo* CheckpointData, std::u16string& Tag, std::u16string& Name,
                                 bool& RaiseEvent) = 0;
  // The tag of item ItemNo (a hyperlink's target).
  virtual std::u16string GetItemTag(int32_t ItemNo) = 0;
};

// The report helper's hidden document view (`TReportQuillet`), which holds the loaded
// document.
class IQKDocumentView {
 public:
  virtual ~IQKDocumentView() = default;
  // `RTFReadProperties.TextStyleMode` and `ParaStyleMode`.
  virtual void SetRTFTextStyleMode(TQKReaderStyleMode mode) = 0;
  virtual void SetRTFParaStyleMode(TQKReaderStyleMode mode) = 0;
  // The view's margins in screen pixels (`LeftMargin`, `TopMargin`, `RightMargin`,
  // `BottomMargin`).
  virtual void SetViewMargins(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
  // `QKFOptions`, the whole set at once.
  virtual void SetQKFOptions(uint32_t options) = 0;

  // Empties the document.
  virtual void Clear() = 0;
  // Load a file into the (cleared) document. A failed load reports false and never
  // throws; whatever was read before the failure stays.
  virtual bool LoadRTF(const std::string& fileName) = 0;
  virtual bool LoadQKF(const std::string& fileName) = 0;
  // Why the last load failed (the file, the action and the reason); empty after a
  // success or when the view cannot tell.
  virtual std::string LastLoadError() const { return {}; }
  // Strict loads fail on small damage that other loads skip with a warning.
  virtual void SetStrictLoading(bool strict) { (void)strict; }
  // What the last load skipped, one sentence each; empty when nothing was.
  virtual std::vector<std::string> LoadWarnings() const { return {}; }
  // Number of lines (paragraphs and line breaks) of the document; 0 when empty.
  virtual int32_t LineCount() = 0;
  // Page size, margins (lengths in `Units`) and orientation of the document.
  virtual const TQKDocParameters& DocParameters() = 0;
  // The next LoadRTF of `name` reads `bytes` instead of a file (standard input); a view
  // that only reads files ignores it.
  virtual void SetInputBytes(const std::string& name, std::string bytes) {
    (void)name;
    (void)bytes;
  }
};

// `OnDrawCheckpoint`: a checkpoint was drawn at (X, Y), pixels relative to the text area.
class IQKReportHelper;
using TQKDrawCheckpointEvent =
    std::function<void(IQKReportHelper& Sender, IQKDocumentData& QKData, int32_t ItemNo, int32_t X, int32_t Y)>;
// `OnDrawHyperlink`: a hyperlink was drawn in R, pixels relative to the text area.
using TQKDrawHyperlinkEvent =
    std::function<void(IQKReportHelper& Sender, IQKDocumentData& QKData, int32_t ItemNo, const TRect& R)>;

// Where the document's headers and footers go on the pages of the next pagination,
// in pixels of the reference canvas. Disabled: the pages show the body alone.
struct TQKHeaderFooterLayout {
  bool Enabled = false;
  int32_t TopMargin = 0, BottomMargin = 0;  // page edge to the text area
  int32_t HeaderY = 0, FooterY = 0;         // page edge to the header's top / the footer's bottom
  bool TitlePage = false;                   // the first page has headers and footers of its own
  bool FacingPages = false;                 // even pages have headers and footers of their own
};

// The text area of the pages of one section of the document, from item FirstItemNo of
// the loaded document on, in pixels of the reference canvas.
struct TQKSectionTextArea {
  int32_t FirstItemNo = 0;
  int32_t Width = 0, Height = 0;
  int32_t TopMargin = 0, BottomMargin = 0;  // page edges to the text area
};

// The report helper (`TQKReportHelper`): paginates the view's document for a canvas and
// draws its pages one at a time.
class IQKReportHelper {
 public:
  virtual ~IQKReportHelper() = default;
  // The owned document view (`Quillet`).
  virtual IQKDocumentView& Quillet() = 0;

  virtual void SetPreviewCorrection(bool value) = 0;
  virtual void SetNoMetafiles(bool value) = 0;
  // Draw so that the output is fit for recording into a metafile.
  virtual void SetMetafileCompatibility(bool value) = 0;
  // A new style sheet (`TQKStyle`), owned by the helper, becomes the view's `Style`.
  virtual void AssignNewStyle() = 0;
  virtual void SetOnDrawCheckpoint(TQKDrawCheckpointEvent handler) = 0;
  virtual void SetOnDrawHyperlink(TQKDrawHyperlinkEvent handler) = 0;

  // Headers and footers of the paginations from now on (a helper that has none ignores
  // the layout).
  virtual void SetHeaderFooterLayout(const TQKHeaderFooterLayout& layout) { (void)layout; }
  // Sections whose pages have text areas of their own, for the paginations from now on
  // (a helper without sections ignores them): the rest of the document takes the width
  // given to Init and the height given to FormatNextPage.
  virtual void SetSectionAreas(const std::vector<TQKSectionTextArea>& areas) { (void)areas; }
  // The section area (index into the areas) page pageNo is cut and drawn with; -1: the
  // width and height given to Init and FormatNextPage.
  virtual int32_t GetPageSection(int32_t pageNo) {
    (void)pageNo;
    return -1;
  }
  // Starts a pagination for the reference canvas and a text width in pixels.
  virtual void Init(ICanvas& canvas, int32_t pageWidth) = 0;
  // Init for a caller that draws every page once and in order while it cuts them: it
  // draws page p once FormatNextPage has begun page p + 1 or has nothing left, then
  // releases the pages before it. True when pages are cut that way (a long document's
  // lines are then laid out a few pages ahead of the cut); false when the document was
  // formatted whole as by Init, and all pages must be cut before one is drawn.
  virtual bool InitForDrawingInOrder(ICanvas& canvas, int32_t pageWidth) {
    Init(canvas, pageWidth);
    return false;
  }
  // Cuts one more page of at most maxHeight pixels; false when nothing was left.
  virtual bool FormatNextPage(int32_t maxHeight) = 0;
  // The number of formatted pages.
  virtual int32_t GetPagesCount() = 0;
  // Draws page pageNo (from 1) with the top-left corner of its text area at
  // (left, top) of the canvas, raising the two drawing events.
  virtual void DrawPageAt(int32_t left, int32_t top, int32_t pageNo, ICanvas& canvas, bool preview, int32_t height) = 0;
  // Frees what only pages before pageNo need, for a caller that draws every page once
  // and in order; those pages can no longer be drawn until the next Init.
  virtual void ReleasePagesBefore(int32_t pageNo) { (void)pageNo; }
};

// The document information of a PDF file, UTF-8; empty values are left out.
struct TPdfDocumentInfo {
  std::string Title, Author, Subject, Keywords, Creator;
};

// How the workflow creates its PDF document.
struct TPdfDocumentOptions {
  bool UseOutlines = false;
  int32_t CodePage = 0;  // 0: the system's ANSI code page
  bool PDFA1 = false;
};

// The PDF document that records its pages as metafiles (`TPdfDocumentGDI`). It exists
// only during one save.
class IPdfDocumentGDI {
 public:
  virtual ~IPdfDocumentGDI() = default;
  // Resolution of the recorded pages: one recorded pixel is 72 / ppi points.
  virtual void SetScreenLogPixels(int32_t ppi) = 0;
  // Size of pages created from now on, in points; either makes the paper size user
  // defined.
  virtual void SetDefaultPageWidth(uint32_t points) = 0;
  virtual void SetDefaultPageHeight(uint32_t points) = 0;
  // A standard size sets both defaults from the engine's table; psUserDefined keeps them.
  virtual void SetDefaultPaperSize(TPDFPaperSize size) = 0;
  // Swaps the two defaults when the requested orientation differs from the current one
  // (landscape: height < width).
  virtual void SetDefaultPageLandscape(bool landscape) = 0;
  // A new page with the default size, made current.
  virtual void AddPage() = 0;
  // The current page's recording canvas, created on first use.
  virtual ICanvas& VCLCanvas() = 0;
  // A named destination on the current page at `top` points (rounded by the engine).
  // An empty or repeated name raises EPdfInvalidValue.
  virtual void CreateBookMark(float top, const std::string& utf8Name) = 0;
  // A link annotation on the current page to a named destination, which may be created
  // later in the same document.
  virtual void CreateLink(const TPdfRect& rect, const std::string& utf8Name, TPdfAnnotationBorder border,
                          int32_t borderWidth) = 0;
  // Writes the file; false on any error.
  virtual bool SaveToFile(const std::string& fileName) = 0;
  // Why the last SaveToFile failed (file, action and the system's reason); empty when
  // the document cannot tell.
  virtual std::string LastError() const { return {}; }

  // A link annotation on the current page that opens a web or mail address.
  virtual void CreateUriLink(const TPdfRect& rect, const std::string& uri) {
    (void)rect;
    (void)uri;
  }
  // Title, author, subject, keywords and creator of the file.
  virtual void SetDocumentInfo(const TPdfDocumentInfo& info) { (void)info; }
  // What the last save found that the reader of the file should know (fonts that could
  // not be embedded, characters no installed font has), one line each.
  virtual std::vector<std::string> Warnings() const { return {}; }
};

}  // namespace qkapp
