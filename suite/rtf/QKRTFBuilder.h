// TQKRTFReaderProperties: loads RTF into a document. It runs a TQKRTFReader and turns
// its notifications into items — text with text and paragraph styles found in or added
// to the style sheet, tabs, pictures, notes, sequence and page fields, checkpoints for
// bookmarks, hyperlink tags, page breaks — and finally the document parameters.
//
// Tables are not built yet: the table event stays unassigned, so the reader delivers
// the text of tables as paragraphs. Headers and footers are skipped (no target).
//
// A load never throws; the result is the reader's error code. Items inserted before a
// failure stay in the document.
#pragma once

#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <string>
#include <string_view>

#include "suite/rtf/QKRTF.h"
#include "suite/rtf/QKRTFStyleMaker.h"

class TCustomQKData;
class TQKStyle;

enum TQKReaderUnicode : uint8_t { qkruMixed, qkruNoUnicode, qkruOnlyUnicode };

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
  bool IgnorePictures = false, IgnoreNotes = false, IgnoreFields = false, IgnoreSequences = false,
       IgnoreTables = false, IgnoreBookmarks = false;
  bool UseHypertextStyles = false;
  bool SkipHiddenText = true;
  bool LineBreaksAsParagraphs = false;
  bool ReadDocParameters = false;
  bool ExtractMetafileBitmaps = true;
  TQKRTFHighlightConvert ConvertHighlight = rtf_hl_ColorTable;
  bool StoreImagesFileNames = false;
  bool BasePathLinks = true;
  bool UseCharsetForUnicode = false;
  uint8_t CharsetForUnicode = 1;
  std::u16string BasePath;  // folder of the document; relative links and pictures resolve against it

  int32_t TextStyleNo() const { return FTextStyleNo; }
  int32_t ParaStyleNo() const { return FParaStyleNo; }
  // Raise std::invalid_argument "Value must not be negative" for a negative value.
  void SetTextStyleNo(int32_t v);
  void SetParaStyleNo(int32_t v);

  // Results of the last load.
  TQKRTFErrorCode ErrorCode = rtf_ec_OK;
  bool FailedBecauseOfProtect = false;
  int32_t HeaderYMM = -1, FooterYMM = -1;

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
