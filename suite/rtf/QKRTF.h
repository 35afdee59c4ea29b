// TQKRTFReader: a single-pass reader of Rich Text Format.
//
// The reader turns RTF bytes into notifications — text runs with the position at which
// they start, pictures, objects, table structure, notes, headers and footers, bookmarks,
// fields and the end of the style sheet — and keeps the whole formatting state of the
// current group in plain records (RTFState) that a receiver reads while it is notified.
// It creates no document content; the builder assigns the events and makes the items.
//
// A load never throws: every outcome is a TQKRTFErrorCode. Nothing in the input can make
// the reader allocate beyond a small multiple of the input size: group depth, table
// nesting, table entries and list levels are capped by named constants.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "suite/model/QKAbstractGraphic.h"
#include "suite/rtf/QKRTFKeywords.h"
#include "suite/rtf/QKRTFState.h"
#include "suite/rtf/QKRTFTables.h"

class TQKRTFReader;

using TQKRTFNewTextEvent = std::function<void(TQKRTFReader& Sender, std::string_view Text, TQKRTFPosition Position)>;
using TQKRTFNewUnicodeTextEvent =
    std::function<void(TQKRTFReader& Sender, std::u16string_view Text, TQKRTFPosition Position)>;
// RTFPicture holds the raw picture bytes and geometry; the receiver decodes them.
using TQKRTFNewPictureEvent =
    std::function<void(TQKRTFReader& Sender, TQKRTFPicture* RTFPicture, TQKRTFPosition Position,
                       const std::u16string& FileName, bool& Inserted)>;
using TQKRTFNewObjectEvent =
    std::function<void(TQKRTFReader& Sender, TQKRTFObject& RTFObject, TQKRTFPosition Position, bool& Inserted)>;
using TQKRTFNotifyEvent = std::function<void(TQKRTFReader& Sender)>;
using TQKRTFTableEvent = std::function<void(TQKRTFReader& Sender, TQKRTFTableEventKind WhatHappens, bool& Processed)>;
using TQKRTFHeaderFooterEvent =
    std::function<void(TQKRTFReader& Sender, TQKRTFHeaderFooterType HFType, bool Starting, bool& Supported)>;
using TQKRTFNoteEvent = std::function<void(TQKRTFReader& Sender, TQKRTFNoteEventType What, TQKRTFPosition Position)>;
using TQKRTFTranslateKeywordEvent = std::function<void(TQKRTFReader& Sender, std::string_view Keyword, int32_t Param,
                                                       bool fParam, std::string& Text, bool& DoDefault)>;
using TQKRTFProgressEvent = std::function<void(TQKRTFReader& Sender, TQKRTFProgressStage Stage, uint8_t PercentDone)>;
using TQKRTFBookmarkEvent = std::function<void(TQKRTFReader& Sender, const std::u16string& BookmarkName)>;
using TQKRTFNewSeqEvent =
    std::function<void(TQKRTFReader& Sender, TQKRTFPosition Position, const std::u16string& SeqName,
                       TQKRTFSeqType NumberingType, bool Reset, int32_t StartFrom)>;
// A picture file named by an INCLUDEPICTURE or IMPORT field; the receiver resolves and
// loads it and answers whether it inserted a picture. When it did not, it may hand back
// a stand-in picture (Placeholder): the reader holds it for the field and delivers it
// through OnFieldPlaceholder in place of the field result's first picture if that one
// is not inserted, drops it if it is, and delivers it when the field ends if the result
// had no picture.
using TQKRTFIncludePictureEvent =
    std::function<bool(TQKRTFReader& Sender, const std::u16string& FileName, TQKRTFPosition Position,
                       std::unique_ptr<TQKAbstractGraphic>& Placeholder)>;
// Delivers a held field stand-in picture; the receiver takes it (moves it out) and sets
// Inserted when it inserted it.
using TQKRTFFieldPlaceholderEvent = std::function<void(
    TQKRTFReader& Sender, std::unique_ptr<TQKAbstractGraphic>& Graphic, TQKRTFPosition Position, bool& Inserted)>;
using TQKRTFNewPageNumberEvent =
    std::function<void(TQKRTFReader& Sender, TQKRTFPosition Position, TQKRTFPageNumberType NumberingType)>;

class TQKRTFReader {
 public:
  static constexpr size_t kWindowSize = 4096;          // bytes per stream read
  static constexpr int kProgressRefills = 500;         // window refills between progress checks
  static constexpr uint64_t kProgressMinSize = 20480;  // smaller inputs report no progress

  TQKRTFReader();
  ~TQKRTFReader();
  TQKRTFReader(const TQKRTFReader&) = delete;
  TQKRTFReader& operator=(const TQKRTFReader&) = delete;

  // Events; an unassigned event changes what the reader does (see each).
  TQKRTFNewTextEvent OnNewText;                // unassigned: 8-bit text is dropped
  TQKRTFNewUnicodeTextEvent OnNewUnicodeText;  // unassigned: \u is ignored, fallbacks read as text
  TQKRTFNewPictureEvent OnNewPicture;          // unassigned: pictures are parsed, not delivered
  TQKRTFNewObjectEvent OnNewObject;            // unassigned: \object is read through its \result
  TQKRTFNotifyEvent OnUpdateMarker;
  TQKRTFTableEvent OnTable;
  TQKRTFNotifyEvent OnRequiredPageBreak;
  // A section ended (\sect, after its paragraph ended): the next section's properties,
  // read next, tell how it starts.
  TQKRTFNotifyEvent OnSectionEnd;
  TQKRTFHeaderFooterEvent OnHeaderFooter;  // unassigned: headers and footers are skipped
  TQKRTFNoteEvent OnNote;                  // unassigned: \footnote groups are skipped
  TQKRTFTranslateKeywordEvent OnTranslateKeyword;
  TQKRTFProgressEvent OnProgress;
  TQKRTFNotifyEvent OnEndParsing;
  TQKRTFBookmarkEvent OnBookmarkStart;
  TQKRTFNewSeqEvent OnNewSeq;  // unassigned: the field result is read
  TQKRTFNewPageNumberEvent OnNewPageNumber, OnNewPageCount;
  TQKRTFNotifyEvent OnStyleSheet;                  // unassigned: the style sheet is skipped
  TQKRTFIncludePictureEvent OnIncludePicture;      // unassigned: the field result is read
  TQKRTFFieldPlaceholderEvent OnFieldPlaceholder;  // unassigned: stand-ins are dropped

  // Settings, kept across reads.
  uint32_t DefCodePage = 0;
  TQKRTFHighlightConvert ConvertHighlight = rtf_hl_FixedColors;
  bool ExtractMetafileBitmaps = true;
  int32_t PixelsPerInch = 0;
  bool ProcessFinalPar = false;
  std::u16string BasePath;
  bool TabAsSeparateChar = false;
  bool SkipHiddenText = false;
  // Small damage (an invalid hexadecimal escape, a stray character in picture data, groups
  // nested beyond the limit, a file that ends inside a group) is skipped with a warning,
  // as word processors do; with Strict the read fails on it instead.
  bool Strict = false;

  // What was skipped in the last read: one warning for each kind of damage, naming the
  // first byte where it was met and how often it was met.
  struct TWarning {
    std::string What;     // "invalid hexadecimal escape skipped"
    uint64_t Offset = 0;  // the first place, from 0
    uint64_t Count = 0;
  };
  const std::vector<TWarning>& Warnings() const { return FWarnings; }
  // The warnings as sentences: "invalid hexadecimal escape skipped at byte 12 (3 times)".
  std::vector<std::string> WarningTexts() const;

  void Clear();
  TQKRTFErrorCode ReadFromStream(std::istream& stream);
  TQKRTFErrorCode ReadFromBuffer(std::string_view data);
  TQKRTFErrorCode ReadFromFile(const std::filesystem::path& fileName);
  // After a failed read: the offset (from 0) of the byte the reader had just taken when
  // it stopped, and for rtf_ec_FileOpenError the system's error number (0 when the
  // path is not a regular file).
  uint64_t ErrorOffset() const { return FErrorOffset; }
  int OpenErrorNumber() const { return FOpenError; }
  // After rtf_ec_Exception: what the exception that stopped the read said (empty when it
  // said nothing).
  const std::string& ExceptionText() const { return FExceptionText; }
  // The input ended inside picture data (and so inside its group).
  bool EndedInsidePicture() const { return FEndedInsidePicture; }
  // The size of the input when it is known (0 otherwise).
  uint64_t InputSize() const { return StreamSize; }

  std::u16string AnsiToUnicode(std::string_view s, uint32_t codePage) const;
  std::string UnicodeToAnsi(std::u16string_view s) const;
  // The code page the document declares (\ansicpg, or 10000 for \mac, 437 for \pc, 850
  // for \pca); 1252 when it declares none or one that cannot be converted. It stands for
  // "the system's ANSI code page" wherever a font gives no character set of its own.
  uint32_t DocumentCodePage() const;
  // Code page of the current character font's charset (DefCodePage without a valid font);
  // never 0: the system's page is the document's.
  uint32_t GetCurrentCodePage() const;
  // Code page in which the 8-bit runs delivered for the current font are to be decoded:
  // runs in charsets 254 and 77 are already translated to Windows-1252 by the reader.
  uint32_t GetCurrentRunCodePage() const;
  bool GetWidowOrphanControl(const TQKRTFParaProperties& p) const;
  bool GetCurrentWidowOrphanControl() const { return GetWidowOrphanControl(FRTFState.FParaProps); }

  // The first argument of a field instruction, as in HYPERLINK "target" \o "tip" (gives
  // target). Positions are 1-based; startIndex and len are 0 when there is none. Without
  // ignorePrefixes a switch ("\l") met before the argument means there is none.
  static std::u16string GetFieldCommandValueEx(std::u16string_view instruction, int& startIndex, bool ignorePrefixes,
                                               int& len);
  static std::u16string GetFieldCommandValue(std::u16string_view instruction) {
    int start = 0, len = 0;
    return GetFieldCommandValueEx(instruction, start, true, len);
  }

  const TQKRTFStyleSheet& StyleSheet() const { return FStyleSheet; }
  const TQKRTFFontList& FontTable() const { return FFontTable; }
  const TQKRTFColorList& ColorTable() const { return FColorTable; }
  const TQKRTFListTable97& ListTable() const { return FListTable; }
  const TQKRTFListOverrideTable97& ListOverrideTable() const { return FListOverrideTable; }
  TQKRTFStyleSheet& StyleSheet() { return FStyleSheet; }
  TQKRTFListTable97& ListTable() { return FListTable; }
  TQKRTFListOverrideTable97& ListOverrideTable() { return FListOverrideTable; }
  const TQKRTFReaderState& RTFState() const { return FRTFState; }
  TQKRTFReaderState& RTFState() { return FRTFState; }
  const TQKRTFDocProperties& DocProps() const { return FDocProps; }
  uint32_t CodePage() const { return FCodePage; }
  bool WidowOrphanControl() const { return FWidowOrphanControl; }
  bool EndingCell() const { return FEndingCell; }
  // Number of groups open now (the saved states).
  int GroupDepth() const { return cGroup; }
  // The state saved when group `index` opened (0 = outermost, GroupDepth() - 1 = the
  // innermost); a receiver walks outward through them to find an enclosing field.
  const TQKRTFReaderState& SavedState(int index) const { return SaveList[static_cast<size_t>(index)]; }
  // Table nesting level announced to the receiver so far.
  int NestingLevel() const { return CurrentNestingLevel; }

 private:
  // Input.
  bool Refill();
  bool AtEndOfInput();
  uint8_t GetChar();
  void UngetChar() { UseLastChar = true; }
  TQKRTFErrorCode Read();
  void SkipLeadingBomAndBlanks();
  // The offset of the byte taken last.
  uint64_t TakenOffset() const;
  // Small damage of kind `what` met at the byte taken last: true (with a warning) when
  // the read goes on, false when it must fail (Strict).
  bool Tolerate(const char* what);
  // Skips the rest of a group opened beyond the nesting limit, its inner groups with it.
  void SkipGroup();

  // Parsing.
  TQKRTFErrorCode ParseInput();
  TQKRTFErrorCode EndOfInput();
  TQKRTFErrorCode ReadControlWord();
  // The same for a control word whose letters, parameter and delimiter all lie in the
  // window with no byte pushed back; false (nothing read) otherwise.
  bool ReadControlWordInWindow(TQKRTFErrorCode& ec);
  TQKRTFErrorCode DispatchControlWord(std::string_view word, uint32_t hash, int32_t param, bool fParam);
  TQKRTFErrorCode HandleSpecialControl(int32_t code);
  TQKRTFErrorCode PushGroup();
  TQKRTFErrorCode PopGroup();
  TQKRTFErrorCode SetDestination(int32_t code, int32_t value);
  // The steps of SetDestination, one for each family of destination words.
  TQKRTFErrorCode OpenPictureDestination(int32_t code);
  void OpenObjectDestination(int32_t code);
  void OpenTableDestination(int32_t code, int32_t value);
  void OpenInfoDestination(int32_t code);
  TQKRTFErrorCode OpenFieldDestination(int32_t code);
  void OpenHeaderFooter(int32_t code);
  TQKRTFErrorCode OpenFootnote();
  void OpenNumberingDestination(int32_t code, int32_t value);
  void OpenListDestination(int32_t code);
  TQKRTFErrorCode CloseDestination(TRTFrds rds, TQKRTFReaderState& saved);
  TQKRTFErrorCode ProcessChar(uint8_t ch);
  TQKRTFErrorCode ProcessUnicodeChar(char16_t code);
  TQKRTFErrorCode HandleUnicodeWord(int32_t param);
  TQKRTFErrorCode ReadPictureHex(uint8_t first);
  TQKRTFErrorCode ApplyProperty(int32_t code, int32_t value);
  TQKRTFErrorCode ApplyStyleEntryProperty(int32_t code, int32_t value);
  void ApplyPictureProperty(TQKRTFPicture& p, int32_t code, int32_t value);
  TQKRTFErrorCode ApplyCharProperty(int32_t code, int32_t value);
  // The look of the run: weight, slant, lines, size, colours, spacing, language.
  void ApplyCharFormat(TQKRTFCharProperties& cp, int32_t code, int32_t value);
  TQKRTFErrorCode ApplyBodyProperty(int32_t code, int32_t value);
  // The steps of ApplyBodyProperty; each answers whether the word was one of its own.
  bool ApplyParaProperty(int32_t code, int32_t value);
  bool ApplyTabOrBorderProperty(int32_t code, int32_t value);
  bool ApplySectionProperty(int32_t code, int32_t value);
  void ApplyDocProperty(int32_t code, int32_t value);
  TQKRTFErrorCode ApplyTableProperty(int32_t code, int32_t value);
  void ApplyRowProperty(TQKRTFRowProperties& row, int32_t code, int32_t value);
  bool ApplyCellProperty(TQKRTFRowProperties& row, int32_t code, int32_t value);
  void ApplyMarkerProperty(TQKRTFMarkerProperties& m, int32_t code, int32_t value);
  void ApplyListLevelProperty(TQKRTFListLevel97& lv, int32_t code, int32_t value);
  void ApplyBorderProperty(int32_t code, int32_t value);
  TQKRTFBorderSide* CurrentBorderSide();

  // Text runs.
  TQKRTFErrorCode AppendChar(uint8_t ch, bool closeAllowed, bool sync);
  TQKRTFErrorCode AppendSpan(uint8_t first);
  TQKRTFErrorCode FlushText(uint8_t breakChar);
  void SyncTableNesting(bool closeAllowed);
  bool RaiseTableEvent(TQKRTFTableEventKind kind);
  void CloseTables(int downTo);
  void UpdateMarker();
  TQKRTFErrorCode EndCell();
  TQKRTFErrorCode EndRow();

  // Pictures, objects, fields.
  TQKRTFErrorCode CompletePicture();
  TQKRTFErrorCode DeliverObject();
  TQKRTFErrorCode InterpretFieldInstruction();
  TQKRTFErrorCode InterpretSymbol(std::u16string_view args);
  TQKRTFErrorCode InterpretIncludePicture(std::u16string_view instr);
  // Offers the held field stand-in to the receiver; false when the receiver threw.
  bool DeliverFieldPlaceholder(bool& inserted);
  void FlushDecodeBuffers();
  void FinishFontName();
  std::u16string TakeTmpString();
  // The document-information text a destination collects (\author, \title, ...), or null.
  std::u16string* InfoText(TRTFrds rds);
  TColor ColorValue(int32_t index, TColor unchanged) const;
  int32_t FontIndexOf(int32_t number) const;
  TQKRTFMarkerProperties* SectionMarker();
  TQKRTFListLevel97* LastListLevel();

  // Input window.
  std::istream* Stream = nullptr;
  std::string_view FMemory;
  uint64_t StreamSize = 0, FStreamPos = 0;
  std::unique_ptr<char[]> FWindowBuf;
  const uint8_t* FWin = nullptr;
  size_t FWinPos = 0, FWinLen = 0;
  uint8_t LastChar = 0;
  bool UseLastChar = false;
  std::array<bool, 256> FPlainByte{};
  uint64_t FErrorOffset = 0;
  std::vector<TWarning> FWarnings;
  int FOpenError = 0;
  bool FEndedInsidePicture = false;
  std::string FExceptionText;

  // Pending run: at most one of them is non-empty.
  std::string Text;
  std::u16string TextW;

  TQKRTFStyleSheet FStyleSheet;
  TQKRTFFontList FFontTable;
  TQKRTFColorList FColorTable;
  TQKRTFListTable97 FListTable;
  TQKRTFListOverrideTable97 FListOverrideTable;
  std::string FTmpString;       // raw bytes of a name or title being read
  bool FFontNameEnded = false;  // ";" closed the current font name
  std::string FFieldBytes;      // instruction bytes not yet decoded into FFieldCode
  std::string FLevelTextBytes;  // level-text bytes not yet decoded into the level's text
  TQKRTFReaderState FRTFState;
  std::vector<TQKRTFReaderState> SaveList;  // slots reused; cGroup of them are in use
  TQKRTFDocProperties FDocProps;
  std::unique_ptr<TQKRTFPicture> FPicture;
  std::unique_ptr<TQKRTFObject> FObject;
  std::unique_ptr<TQKRTFMarkerProperties> FMarkerProps;
  std::unique_ptr<TQKAbstractGraphic> FInvalidFieldPicture;  // stand-in held for the open field
  uint32_t FCodePage = 0;
  bool FWidowOrphanControl = false;
  int32_t SkipNext = 0;
  int32_t CurrentNestingLevel = 0;
  int32_t FCurPNSecLvl = 0;
  bool FCallProgress = false;
  int FProgress = -1, FProgressCounter = 0;
  bool ShpPictInserted = false, ObjectInserted = false;
  std::array<bool, 7> FHFRead{};
  bool ForceEvenEmptyNewLine = false, AfterTableRow = false;
  TQKRTFPosition Position = rtf_ts_NewPara;
  int32_t cGroup = 0;
  int32_t cbBin = 0;
  int32_t lParam = 0;
  uint8_t PicHexVal = 0;
  bool PicHexStrt = true;
  uint8_t FHexVal = 0;   // high nibble of a \'hh byte
  bool FHexHigh = true;  // the next \'hh digit is the high one
  bool fSkipDestIfUnk = false;
  bool FEndingCell = false;
};

const char* QKRTFErrorCodeName(TQKRTFErrorCode code);
// A short sentence for a failed read, with the byte offset where it has one:
// "unbalanced braces at byte 1234", "invalid hexadecimal digit at byte 42", "picture
// data truncated". `inputSize` (0 when unknown) tells a cut-off file from damaged data.
std::string QKRTFErrorText(TQKRTFErrorCode code, uint64_t offset, uint64_t inputSize = 0,
                           bool endedInsidePicture = false);
