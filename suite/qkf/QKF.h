// QKF, the suite's own document format: a document, its style sheet, its page
// parameters and its background as a sequence of records. Each record is a header
// line of space-separated fields followed by a counted number of data lines (text,
// hexadecimal, length-prefixed binary or UTF-16).
//
// Reading and writing work on whole files held in memory. Everything read is
// untrusted: every count, length, index and nesting level is checked before use, and
// a damaged file fails with "Error while loading file" and a reason naming its line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "suite/model/QKAbstractGraphic.h"
#include "suite/model/QKStyleTypes.h"

class TCustomQKData;

// Reading and writing options, bit by bit (the set a view keeps as QKFOptions).
enum TQKFOption : int32_t {
  qkfoSavePicturesBody,
  qkfoSaveControlsBody,
  qkfoIgnoreUnknownPicFmt,
  qkfoIgnoreUnknownCtrls,
  qkfoIgnoreUnknownCtrlProperties,
  qkfoConvUnknownStylesToZero,
  qkfoConvLargeImageIdxToZero,
  qkfoSaveBinary,
  qkfoUseStyleNames,
  qkfoSaveBack,
  qkfoLoadBack,
  qkfoSaveTextStyles,
  qkfoSaveParaStyles,
  qkfoSaveLayout,
  qkfoLoadLayout,
  qkfoSaveDocProperties,
  qkfoLoadDocProperties,
  qkfoCanChangeUnits,
  qkfoSaveStyleTemplatesOnlyNames,
  qkfoSaveDocObjects,
  qkfoLoadDocObjects,
};
constexpr uint32_t QKFOpt(TQKFOption o) { return 1u << o; }
constexpr bool QKFHas(uint32_t options, TQKFOption o) { return (options & QKFOpt(o)) != 0; }

// A view's default options.
inline constexpr uint32_t kQKFDefaultOptions = 1671299;
static_assert(kQKFDefaultOptions ==
              (QKFOpt(qkfoSavePicturesBody) | QKFOpt(qkfoSaveControlsBody) | QKFOpt(qkfoSaveBinary) |
               QKFOpt(qkfoSaveDocProperties) | QKFOpt(qkfoLoadDocProperties) | QKFOpt(qkfoSaveDocObjects) |
               QKFOpt(qkfoLoadDocObjects)));
// What `qkpdf --to qkf` writes: everything a reader needs to rebuild the document.
inline constexpr uint32_t kQKFWholeDocumentOptions =
    QKFOpt(qkfoSavePicturesBody) | QKFOpt(qkfoSaveBack) | QKFOpt(qkfoSaveTextStyles) | QKFOpt(qkfoSaveParaStyles) |
    QKFOpt(qkfoSaveDocProperties) | QKFOpt(qkfoLoadBack) | QKFOpt(qkfoLoadDocProperties) |
    QKFOpt(qkfoConvUnknownStylesToZero) | QKFOpt(qkfoIgnoreUnknownPicFmt) | QKFOpt(qkfoIgnoreUnknownCtrls) |
    QKFOpt(qkfoIgnoreUnknownCtrlProperties) | QKFOpt(qkfoConvLargeImageIdxToZero);

// What a load converted or skipped, bit by bit (QKFWarnings).
enum TQKFWarning : int32_t {
  qkfwUnknownPicFmt,
  qkfwUnknownCtrls,
  qkfwConvUnknownStyles,
  qkfwConvLargeImageIdx,
  qkfwConvToUnicode,
  qkfwConvFromUnicode,
  qkfwInvalidPicture,
  qkfwUnknownStyleProperties,
  qkfwUnknownCtrlProperties,
  qkfwConvUnits,
};
constexpr uint32_t QKFWarn(TQKFWarning w) { return 1u << w; }
// "qkfwConvUnits, qkfwConvToUnicode" for the bits set.
std::string QKFWarningNames(uint32_t warnings);

// How style records are read when a load inserts into an existing document.
enum TQKFReaderStyleMode : int32_t { qkf_sIgnore, qkf_sInsertMap, qkf_sInsertMerge };

enum TBackgroundStyle : int32_t {
  bsNoBitmap,
  bsStretched,
  bsTiled,
  bsTiledAndScrolled,
  bsCentered,
  bsTopLeft,
  bsTopRight,
  bsBottomLeft,
  bsBottomRight,
};

// The layout record (kept for the caller; the converter ignores it).
struct TQKLayoutInfo {
  bool Loaded = false;
  int32_t LeftMargin = 0, RightMargin = 0, TopMargin = 0, BottomMargin = 0;
  int32_t MinTextWidth = 0, MaxTextWidth = 0;
  uint8_t BiDiMode = 0;
  int32_t FirstParaAborted = 0, LastParaAborted = 0, FirstMarkerListNo = -1, FirstMarkerLevel = 0;
};

struct TQKFBackground {
  TBackgroundStyle Style = bsNoBitmap;
  TQKGraphicPtr Bitmap;
};

// Documents stored beside the main one (headers and footers), by name.
using TQKFExtraDocuments = std::vector<std::pair<std::u16string, TCustomQKData*>>;

struct TQKFLoadSettings {
  uint32_t Options = kQKFDefaultOptions;
  TQKFReaderStyleMode TextStylesReadMode = qkf_sInsertMerge;
  TQKFReaderStyleMode ParaStylesReadMode = qkf_sInsertMerge;
  // Filled from the file's extra-document records of the same names (each cleared first).
  TQKFExtraDocuments ExtraDocuments;
  // Controls and image-list items need a window toolkit this build does not have. Off
  // (the converter), they are left out as the options say; on, they are kept as
  // placeholders (a stored control's class name and data, an image-list item's list
  // tag and image indices, with their names and properties) that the writer writes
  // back unchanged and drawing passes over.
  bool KeepToolkitItems = false;
};

struct TQKFLoadResult {
  bool Ok = false;
  std::string Error;  // "Error while loading file: line 7: ..." when not Ok
  uint32_t Warnings = 0;
  bool ColorLoaded = false;
  TColor Color = clWindow;  // the document colour of the background record
  TQKFBackground Background;
  TQKLayoutInfo Layout;
  // The document objects of the file (a streamed collection, checked), with
  // qkfoLoadDocObjects; kept as stored so that a caller can write them back.
  std::string DocObjects;
};

// Clears `doc`, then reads `data` into it, replacing the style sheet's styles with
// the file's. Items read before a failure stay in the document.
TQKFLoadResult LoadQKFFromBytes(TCustomQKData& doc, std::string_view data, const TQKFLoadSettings& settings = {});
// The same from a file; an unreadable file fails with the reason.
TQKFLoadResult LoadQKFFromFile(TCustomQKData& doc, const std::filesystem::path& fileName,
                               const TQKFLoadSettings& settings = {});

// Reads `stream` into `doc` before item `index` (0 ... item count) without clearing
// it. The document's styles stay: the file's style records are merged into them
// (qkf_sInsertMerge: an equal style is reused, another appended) or mapped onto the
// most similar existing ones (qkf_sInsertMap), and the styles of the items read, their
// list references and their style templates are renumbered accordingly. Document-level
// records (properties, parameters, layout, background, document objects, extra
// documents) are left to whole loads. A first item that continues a paragraph joins
// the paragraph at `index`, and the paragraphs around the inserted items take the
// paragraph style of their first items. A load that fails leaves the document and its
// style sheet as they were.
TQKFLoadResult InsertQKFFromStream(TCustomQKData& doc, int index, std::string_view stream,
                                   const TQKFLoadSettings& settings = {});
// Appends; the first item read starts a paragraph of style `paraNo`, or with -1
// continues the document's last paragraph.
TQKFLoadResult AppendQKFFromStream(TCustomQKData& doc, int32_t paraNo, std::string_view stream,
                                   const TQKFLoadSettings& settings = {});

// True when the bytes can begin a QKF file: nothing at all, or a first line whose
// first two fields are integers.
bool LooksLikeQKF(std::string_view head);
inline constexpr const char* kNotQKFMessage =
    "not a QKF document (its first line is not a record header of two integers or more)";

struct TQKFSaveSettings {
  uint32_t Options = kQKFWholeDocumentOptions;
  bool Binary = false;  // binary lines and raw UTF-16 instead of hexadecimal
  TColor Color = clWindow;
  TQKFExtraDocuments ExtraDocuments;  // written after the styles when they hold items
  std::string DocObjects;             // written as they are with qkfoSaveDocObjects when not empty
  // Written with qkfoSaveLayout when Loaded (the full layout, with where the part
  // begins and ends).
  TQKLayoutInfo Layout;
  // Written with qkfoSaveBack beside Color: the style, and the bitmap (borrowed; it
  // must outlive the save) when there is one.
  TBackgroundStyle BackgroundStyle = bsNoBitmap;
  const TQKAbstractGraphic* BackgroundBitmap = nullptr;
};

// The document as a QKF file; nothing at all for a document without items.
std::string SaveQKFToString(const TCustomQKData& doc, const TQKFSaveSettings& settings = {});
// Writes the file through a temporary file renamed over the target; false with
// `error` on failure.
bool SaveQKFToFile(const TCustomQKData& doc, const std::filesystem::path& fileName, const TQKFSaveSettings& settings,
                   std::string& error);
