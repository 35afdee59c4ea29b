// TQKRTFReaderProperties: loads RTF into a document. It runs a TQKRTFReader and turns
// its notifications into items — text with text and paragraph styles found in or added
// to the style sheet, tabs, pictures, notes, sequence and page fields, checkpoints for
// bookmarks, hyperlink tags, page breaks — headers and footers into the documents set
// for them, and finally the document parameters.
//
// Tables are built row by row into table items (QKRTFTableBuilder.h); with
// IgnoreTables their text arrives as paragraphs.
//
// A load never throws; the result is the reader's error code. Items inserted before a
// failure stay in the document.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "suite/rtf/QKRTF.h"
#include "suite/rtf/QKRTFStyleMaker.h"

class TCustomQKData;
class TCustomQKItemInfo;
class TQKGraphic;
class TQKStyle;

enum TQKReaderUnicode : uint8_t { qkruMixed, qkruNoUnicode, qkruOnlyUnicode };

// Host hooks of a load (all optional).
//
// A picture about to become an item: the handler may make the item itself (Item) and
// take the graphic (move it out of Graphic; what is left is freed). Graphic is empty for
// a picture that could not be decoded. Once assigned, pictures become only what it makes.
using TQKRTFCustomImageItemEvent = std::function<void(TCustomQKData& QKData, std::unique_ptr<TQKGraphic>& Graphic,
                                                      bool Hypertext, std::unique_ptr<TCustomQKItemInfo>& Item,
                                                      const TQKRTFPicture* RTFPicture, const std::u16string& FileName)>;
// A picture file named by an INCLUDEPICTURE field, offered to the host before the
// document's folder is searched. FileName is the name as the field writes it (the host
// must not trust it). The host may give the graphic, or a stand-in with Invalid set:
// the stand-in shows only when the field result brings no picture of its own.
using TQKRTFImportPictureEvent =
    std::function<void(const std::u16string& FileName, std::unique_ptr<TQKGraphic>& Graphic, bool& Invalid)>;

class TQKRTFReaderProperties {
 public:
  TQKRTFReaderProperties();
  ~TQKRTFReaderProperties();
  TQKRTFReaderProperties(const TQKRTFReaderProperties&) = delete;
  TQKRTFReaderProperties& operator=(const TQKRTFReaderProperties&) = delete;

  // Options (kept across loads).
  TQKReaderUnicode UnicodeMode = qkruOnlyUnicode;
  TQKReaderStyleMode TextStyleMode = qkrsUseClosest;
  TQKReaderStyleMode ParaStyleMode = qkrsUseClosest;
  bool IgnorePictures = false, IgnoreNotes = false, IgnoreFields = false, IgnoreSequences = false, IgnoreTables = false,
       IgnoreBookmarks = false;
  bool UseHypertextStyles = false;
  bool SkipHiddenText = true;
  bool LineBreaksAsParagraphs = false;
  bool ReadDocParameters = false;
  // Fail on small damage instead of skipping it with a warning (TQKRTFReader::Strict).
  bool Strict = false;
  bool ExtractMetafileBitmaps = true;
  TQKRTFHighlightConvert ConvertHighlight = rtf_hl_ColorTable;
  bool StoreImagesFileNames = false;
  bool BasePathLinks = true;
  bool UseCharsetForUnicode = false;
  // Tables: one padding value instead of horizontal and vertical; a table without a
  // width gets the width of its column grid; tables hide their grid lines.
  bool UseSingleCellPadding = false;
  bool ExplicitTableWidth = false;
  bool AutoHideTableGridLines = false;
  uint8_t CharsetForUnicode = 1;
  std::u16string BasePath;  // folder of the document; relative links and pictures resolve against it

  int32_t TextStyleNo() const { return FTextStyleNo; }
  int32_t ParaStyleNo() const { return FParaStyleNo; }
  // Raise std::invalid_argument "Value must not be negative" for a negative value.
  void SetTextStyleNo(int32_t v);
  void SetParaStyleNo(int32_t v);

  // Items that would start a paragraph start a line instead when false.
  bool AllowNewPara = true;

  // Hooks (see above and QKRTFStyleMaker.h) and the optional style comparer (borrowed;
  // it must outlive the loads).
  TQKRTFCustomImageItemEvent OnCustomImageItem;
  TQKRTFAllowUseStyleEvent OnAllowUseStyle;
  TQKRTFImportPictureEvent OnImportPicture;
  TQKRTFStyleComparer* StyleComparer = nullptr;

  // Documents that receive headers and footers (borrowed; none by default, and then the
  // reader skips those groups). Each is cleared when a load starts. A target must not be
  // the loaded document itself (it is then ignored).
  TCustomQKData* HeaderQKData = nullptr;
  TCustomQKData* FooterQKData = nullptr;
  TCustomQKData* FirstPageHeaderQKData = nullptr;
  TCustomQKData* FirstPageFooterQKData = nullptr;
  TCustomQKData* EvenPagesHeaderQKData = nullptr;
  TCustomQKData* EvenPagesFooterQKData = nullptr;
  // The header (footer) of all pages for rtf_hf_MainText, rtf_hf_Header or
  // rtf_hf_Footer; of even pages for rtf_hf_HeaderL / rtf_hf_FooterL; of the first page
  // for rtf_hf_HeaderF / rtf_hf_FooterF.
  void SetHeader(TCustomQKData* data, TQKRTFHeaderFooterType kind);
  void SetFooter(TCustomQKData* data, TQKRTFHeaderFooterType kind);
  bool HasHeaderOrFooterQKData() const;
  TCustomQKData* GetHFQKData(TQKRTFHeaderFooterType kind) const;
  // Raises EQuilletError when the targets cannot take content loaded into `data`: with
  // style templates in use, a target must have the same templates (its own sheet's must
  // equal the document's) and the same UseStyleTemplates and insert mode. Loads make
  // this check first and fail with rtf_ec_Exception.
  void CheckHeaderFooterTargets(TCustomQKData& data) const;

  // Copies the reading options (not the hooks, targets or results) of `source`.
  void Assign(const TQKRTFReaderProperties& source);

  // Results of the last load.
  TQKRTFErrorCode ErrorCode = rtf_ec_OK;
  // Where the reader stopped (see TQKRTFReader::ErrorOffset), the input's size when
  // known, and the system's error number of a file that could not be opened.
  uint64_t ErrorOffset = 0, InputSize = 0;
  int OpenErrorNumber = 0;
  bool EndedInsidePicture = false;
  // After rtf_ec_Exception: what the exception said (empty when it said nothing).
  std::string ExceptionText;
  // What the last load skipped (TQKRTFReader::WarningTexts).
  std::vector<std::string> Warnings;
  // ErrorCode as a short sentence (QKRTFErrorText), with the system's reason for a
  // file that could not be opened and the exception's own words after rtf_ec_Exception.
  std::string ErrorText() const;
  bool FailedBecauseOfProtect = false;
  int32_t HeaderYMM = -1, FooterYMM = -1;
  // The reader while a load runs (for hooks); nullptr otherwise.
  TQKRTFReader* RTFReader() const { return FReader; }

  // Loads into `data` at its end. Without `insertMode`, an empty root document is
  // loaded as a whole (document parameters may be read); otherwise the content is
  // inserted. ReadFromFile sets BasePath to the file's folder.
  TQKRTFErrorCode ReadFromFile(const std::filesystem::path& fileName, TCustomQKData& data, bool insertMode);
  TQKRTFErrorCode ReadFromStream(std::istream& stream, TCustomQKData& data, bool insertMode);
  TQKRTFErrorCode ReadFromBuffer(std::string_view rtf, TCustomQKData& data, bool insertMode);

 private:
  class TLoad;
  template <class Run>
  TQKRTFErrorCode Load(TCustomQKData& data, bool insertMode, Run run);
  int32_t FTextStyleNo = 0, FParaStyleNo = 0;
  TQKRTFReader* FReader = nullptr;
};

// The settings the converter loads with (both style modes qkrsAddIfNeeded, document
// parameters read). True on success; otherwise `error` names the file and the problem.
bool LoadRTF(TCustomQKData& data, const std::filesystem::path& fileName, std::string* error);

// Loads a file into a fresh document and returns its dump (QKDocDump.h), for the
// command line's --dump. On failure Ok is false and Error names the file and problem.
struct TQKRTFDumpResult {
  bool Ok = false;
  std::string Text;
  std::string Error;
};
TQKRTFDumpResult LoadRTFForDump(const std::filesystem::path& fileName);
