// The RTF reader: a byte-driven state machine that turns an RTF stream into events
// (text runs, pictures, table boundaries, notes, headers and footers, fields).
//
// Input. Bytes come through a window (FWin, kWindowSize bytes per refill) over a stream
// or a memory buffer; GetChar takes one, UngetChar gives the last one back once. The
// offset of the byte taken last is what errors and warnings report.
//
// Input modes (TRTFris, FRTFState.ris). risNorm reads ordinary bytes, braces and control
// words; risHex reads the two digits after \' (FHexHigh tells which one comes next,
// FHexVal keeps the high nibble); risBin hands the next cbBin bytes of \bin data to the
// current destination unread. A mode lasts for its data only and is reset when a group
// opens.
//
// Destinations (TRTFrds, FRTFState.rds). Every group has one: rdsNorm is document text,
// rdsSkip swallows the group, and the others collect a table (fonts, colours, styles,
// lists), a picture, an object, field instructions, document information or numbering
// text. A destination word (TQKRTFDestCode, SetDestination) sets it for the rest of the
// group; "\*" before an unknown word skips the group. When the group closes and the
// destination differs from the one outside, CloseDestination finishes what the group
// collected (adds the font, delivers the picture, runs the field instruction ...).
//
// Saved-state stack. "{" copies the whole reader state (destination, input mode,
// character, paragraph, section and row properties, field code) into SaveList[cGroup]
// and "}" restores it; the slots are reused, so a document allocates them once per
// depth. cGroup is the depth, bounded by kQKRTFMaxGroupDepth. Property words
// (TQKRTFPropCode, ApplyProperty) change only the current state, so they end with their
// group. Receivers read the saved states to find an enclosing field.
//
// Pending run. Text of one format collects in Text (8-bit, in the font's code page) or
// TextW (UTF-16, from \u); at most one of them holds text. A format change, a paragraph
// or line break, a group end or an event flushes it (AppendChar(0, ...) / FlushText) to
// OnNewText or OnNewUnicodeText with the position it starts at (Position: new paragraph,
// new line or continuing). Before a run is delivered the table nesting is brought up to
// the paragraph's (SyncTableNesting), which raises the table events.
//
// Held stand-ins. An INCLUDEPICTURE field whose file the receiver cannot insert may hand
// back a stand-in picture. The reader holds it (FInvalidFieldPicture) while the field's
// result is read: it replaces the result's first picture if that one is not inserted, is
// dropped if it is, and is delivered when the field ends if the result had no picture.
//
// Damage. Small damage is skipped with a warning (Tolerate) unless Strict is set; any
// other failure stops the read with a TQKRTFErrorCode and the offset where it stopped.
#include "suite/rtf/QKRTF.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <fstream>
#include <limits>

#include "platform/CodePages.h"
#include "suite/model/QKUnits.h"
#include "suite/rtf/QKRTFCharsetTables.h"

namespace {

// Only ASCII letters form control words; a byte of 0x80 or above is never a letter here.
constexpr bool IsLetter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }
constexpr int HexDigit(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
// Blank means space, CR or LF only; tab, form feed and vertical tab are not blanks for picture
// data.
constexpr bool IsBlank(uint8_t c) { return c == ' ' || c == '\n' || c == '\r'; }

}  // namespace

// The names are indexed by the enum's value, so their order has to follow TQKRTFErrorCode; a value
// past the list yields "?".
const char* QKRTFErrorCodeName(TQKRTFErrorCode code) {
  static constexpr const char* kNames[] = {"rtf_ec_OK",
                                           "rtf_ec_StackUnderflow",
                                           "rtf_ec_StackOverflow",
                                           "rtf_ec_UnmatchedBrace",
                                           "rtf_ec_InvalidHex",
                                           "rtf_ec_BadTable",
                                           "rtf_ec_Assertion",
                                           "rtf_ec_EndOfFile",
                                           "rtf_ec_FileOpenError",
                                           "rtf_ec_Exception",
                                           "rtf_ec_InvalidPicture",
                                           "rtf_ec_Aborted"};
  return code < std::size(kNames) ? kNames[code] : "?";
}

// Builds a message that names the failure and the byte offset. When the read ended with a picture
// still open, a missing closing brace is reported as truncated picture data. Invalid picture data
// at the input's last byte reads the same way, e.g. offset 99 in a 100-byte input. An inputSize of
// 0 (size unknown) never counts as the end.
std::string QKRTFErrorText(TQKRTFErrorCode code, uint64_t offset, uint64_t inputSize, bool endedInsidePicture) {
  const std::string at = " at byte " + std::to_string(offset);
  if (endedInsidePicture && code == rtf_ec_UnmatchedBrace) return "picture data truncated" + at;
  const bool atEnd = inputSize > 0 && offset + 1 >= inputSize;
  switch (code) {
    case rtf_ec_OK:
      return "no error";
    case rtf_ec_StackUnderflow:
      return "unbalanced braces (a closing brace too many)" + at;
    case rtf_ec_UnmatchedBrace:
      return "unbalanced braces (the file ends inside a group)" + at;
    case rtf_ec_StackOverflow:
      return "groups nested too deeply" + at;
    case rtf_ec_InvalidHex:
      return "invalid hexadecimal digit" + at;
    case rtf_ec_BadTable:
      return "damaged table" + at;
    case rtf_ec_Assertion:
      return "unexpected reader state" + at;
    case rtf_ec_EndOfFile:
      return "the file ends inside a control word" + at;
    case rtf_ec_FileOpenError:
      return "cannot open the file";
    case rtf_ec_Exception:
      return "the document cannot be read (damaged or too large)" + at;
    case rtf_ec_InvalidPicture:
      return atEnd ? "picture data truncated" + at : "invalid picture data" + at;
    case rtf_ec_Aborted:
      return "reading was stopped" + at;
  }
  // Reached only for a value outside the enum's listed cases.
  return "cannot read the RTF" + at;
}

TQKRTFReader::TQKRTFReader() { Clear(); }
TQKRTFReader::~TQKRTFReader() = default;

// Returns the reader to its state before a read: tables, group depth, current state, pending text
// and held pictures are emptied, and every input-mode flag goes back to its start value. Read
// calls it first, so one reader can read several documents. PixelsPerInch is taken from the screen
// only when it is not already positive, so a value set before the read survives.
void TQKRTFReader::Clear() {
  FTmpString.clear();
  FFieldBytes.clear();
  FLevelTextBytes.clear();
  FFontNameEnded = false;
  FStyleSheet.Clear();
  FFontTable.Clear();
  FColorTable.Clear();
  FListTable.Clear();
  FListOverrideTable.Clear();
  cGroup = 0;
  FRTFState.Reset();
  FRTFState.rds = rdsNorm;
  FRTFState.ris = risNorm;
  Text.clear();
  TextW.clear();
  Position = rtf_ts_NewPara;
  UseLastChar = false;
  FPicture.reset();
  FObject.reset();
  FMarkerProps.reset();
  FInvalidFieldPicture.reset();
  FCodePage = DefCodePage;
  SkipNext = 0;
  CurrentNestingLevel = 0;
  ForceEvenEmptyNewLine = ShpPictInserted = ObjectInserted = AfterTableRow = false;
  FWidowOrphanControl = false;
  fSkipDestIfUnk = false;
  FEndingCell = false;
  cbBin = 0;
  lParam = 0;
  PicHexVal = 0;
  PicHexStrt = true;
  FHexVal = 0;
  FHexHigh = true;
  if (PixelsPerInch <= 0) PixelsPerInch = GetScreenPixelsPerInch();
}

// ---------------------------------------------------------------------------------------
// Input

TQKRTFErrorCode TQKRTFReader::ReadFromStream(std::istream& stream) {
  // Measures the bytes from the current position to the end and restores the position. For a
  // stream that cannot seek the size stays 0, which turns progress off and keeps the error text
  // from treating any offset as the end. clear() drops a fail state that a refused seek may leave
  // behind.
  Stream = &stream;
  FMemory = {};
  StreamSize = 0;
  auto start = stream.tellg();
  if (start != std::istream::pos_type(-1) && stream.seekg(0, std::ios::end)) {
    auto end = stream.tellg();
    if (end != std::istream::pos_type(-1) && end >= start) StreamSize = static_cast<uint64_t>(end - start);
    stream.seekg(start);
  }
  stream.clear();
  // The window buffer is made on first use and kept for later reads; memory input never uses it.
  if (!FWindowBuf) FWindowBuf = std::make_unique<char[]>(kWindowSize);
  TQKRTFErrorCode ec = Read();
  // The stream is not kept after the read, so it only has to live for this call.
  Stream = nullptr;
  return ec;
}

// The window points straight into `data` without copying it, so the buffer must stay valid until
// Read returns; FMemory is emptied afterwards.
TQKRTFErrorCode TQKRTFReader::ReadFromBuffer(std::string_view data) {
  Stream = nullptr;
  FMemory = data;
  StreamSize = data.size();
  TQKRTFErrorCode ec = Read();
  FMemory = {};
  return ec;
}

// A path that does not exist or is not a regular file fails before opening, with FOpenError
// holding the filesystem error value (0 for an existing directory). errno is zeroed first so an
// open failure does not report a value left by an earlier call.
TQKRTFErrorCode TQKRTFReader::ReadFromFile(const std::filesystem::path& fileName) {
  FErrorOffset = 0;
  FOpenError = 0;
  std::error_code err;
  if (!std::filesystem::is_regular_file(fileName, err)) {
    FOpenError = err.value();
    return rtf_ec_FileOpenError;
  }
  errno = 0;
  std::ifstream f(fileName, std::ios::binary);
  if (!f) {
    FOpenError = errno;
    return rtf_ec_FileOpenError;
  }
  return ReadFromStream(f);
}

// Runs one whole parse: resets the reader, builds the plain-byte table, reports progress and turns
// any exception into rtf_ec_Exception with its message kept. The error offset is taken before the
// ending progress call, so it points at the byte where parsing stopped. An exception from that
// last call replaces only a successful result.
TQKRTFErrorCode TQKRTFReader::Read() {
  TQKRTFErrorCode ec;
  FErrorOffset = 0;
  FEndedInsidePicture = false;
  FExceptionText.clear();
  FWarnings.clear();
  try {
    Clear();
    FStreamPos = 0;
    FWin = nullptr;
    FWinPos = FWinLen = 0;
    // Plain bytes are gathered into a text run in one step by AppendSpan; backslash, braces, CR,
    // LF and NUL need the main loop, and so does a tab when tabs are delivered as separate runs.
    FPlainByte.fill(true);
    for (uint8_t b : {'\\', '{', '}', '\r', '\n', '\0'}) FPlainByte[b] = false;
    if (TabAsSeparateChar) FPlainByte['\t'] = false;
    // Progress is reported only with a handler and for an input of known size larger than
    // kProgressMinSize.
    FCallProgress = StreamSize > kProgressMinSize && OnProgress != nullptr;
    FProgress = 0;
    FProgressCounter = kProgressRefills;
    if (FCallProgress) OnProgress(*this, qkprtfprStarting, 0);
    SkipLeadingBomAndBlanks();
    ec = ParseInput();
  } catch (const std::exception& e) {
    ec = rtf_ec_Exception;
    FExceptionText = e.what();
  } catch (...) {
    ec = rtf_ec_Exception;
  }
  if (ec != rtf_ec_OK) FErrorOffset = TakenOffset();
  try {
    if (FCallProgress) OnProgress(*this, qkprtfprEnding, 0);
  } catch (const std::exception& e) {
    if (ec == rtf_ec_OK) {
      ec = rtf_ec_Exception;
      FExceptionText = e.what();
    }
  } catch (...) {
    if (ec == rtf_ec_OK) ec = rtf_ec_Exception;
  }
  return ec;
}

// Progress is checked once every kProgressRefills refills and reported only when the rounded
// percentage changes: with 3000 of 8000 bytes read, (300000 + 4000) / 8000 gives 38. The reported
// value is capped at 100.
bool TQKRTFReader::Refill() {
  if (FCallProgress && --FProgressCounter <= 0) {
    FProgressCounter = kProgressRefills;
    int pct = StreamSize ? static_cast<int>((FStreamPos * 100 + StreamSize / 2) / StreamSize) : 0;
    if (pct != FProgress) {
      FProgress = pct;
      OnProgress(*this, qkprtfprRunning, static_cast<uint8_t>(std::min(pct, 100)));
    }
  }
  FWinPos = 0;
  FWinLen = 0;
  // A stream fills the owned buffer; memory input instead points the window at the next slice of
  // the buffer. Afterwards FStreamPos is the offset just past the window.
  if (Stream) {
    Stream->read(FWindowBuf.get(), kWindowSize);
    FWinLen = static_cast<size_t>(std::max<std::streamsize>(Stream->gcount(), 0));
    FWin = reinterpret_cast<const uint8_t*>(FWindowBuf.get());
  } else if (FStreamPos < FMemory.size()) {
    FWinLen = std::min<size_t>(kWindowSize, FMemory.size() - FStreamPos);
    FWin = reinterpret_cast<const uint8_t*>(FMemory.data()) + FStreamPos;
  }
  FStreamPos += FWinLen;
  // A refill that yields no bytes means the input is exhausted and leaves the window empty.
  return FWinLen > 0;
}

// The window starts at FStreamPos - FWinLen, so adding FWinPos gives the bytes taken so far and
// the last taken byte is one before that. A window at 8192 with FWinPos 10 gives 8202 taken and
// offset 8201. With nothing taken the result is 0.
uint64_t TQKRTFReader::TakenOffset() const {
  // A pushed-back byte is not counted twice.
  const uint64_t consumed = FStreamPos - FWinLen + FWinPos - (UseLastChar ? 1 : 0);
  return consumed > 0 ? consumed - 1 : 0;
}

// Records minor damage and lets parsing go on, or in strict mode returns false so the caller
// fails. Warnings with the same text are merged: the first offset is kept and a count grows, so
// WarningTexts gives one line per kind of damage.
bool TQKRTFReader::Tolerate(const char* what) {
  if (Strict) return false;
  for (TWarning& w : FWarnings) {
    if (w.What == what) {
      ++w.Count;
      return true;
    }
  }
  FWarnings.push_back(TWarning{what, TakenOffset(), 1});
  return true;
}

// Each warning becomes one text, e.g. "invalid hexadecimal escape skipped at byte 120 (3 times)".
std::vector<std::string> TQKRTFReader::WarningTexts() const {
  std::vector<std::string> texts;
  for (const TWarning& w : FWarnings) {
    std::string t = w.What + " at byte " + std::to_string(w.Offset);
    if (w.Count > 1) t += " (" + std::to_string(w.Count) + " times)";
    texts.push_back(std::move(t));
  }
  return texts;
}

// Consumes bytes up to the brace matching one already taken, or to the end of the input. It
// changes neither cGroup nor the saved states, so the skipped group leaves nothing in the reader's
// state.
void TQKRTFReader::SkipGroup() {
  // The opening brace is taken. Escaped braces and backslashes do not count.
  int64_t depth = 1;
  while (depth > 0 && !AtEndOfInput()) {
    const uint8_t c = GetChar();
    if (c == '\\') {
      if (!AtEndOfInput()) GetChar();
    } else if (c == '{') {
      ++depth;
    } else if (c == '}') {
      --depth;
    }
  }
}

// Only the start of the first window is checked for the mark. Tab, form feed and vertical tab are
// skipped here as well as space, CR and LF.
void TQKRTFReader::SkipLeadingBomAndBlanks() {
  // A UTF-8 byte order mark, then white space, before the first group: not text.
  if (AtEndOfInput()) return;
  if (FWinLen - FWinPos >= 3 && FWin[FWinPos] == 0xEF && FWin[FWinPos + 1] == 0xBB && FWin[FWinPos + 2] == 0xBF)
    FWinPos += 3;
  while (!AtEndOfInput()) {
    const uint8_t c = FWin[FWinPos];
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\f' && c != '\v') break;
    ++FWinPos;
  }
}

// A pending pushed-back byte counts as input even at the window's end; otherwise the answer may
// trigger a refill, which is why callers ask before GetChar.
bool TQKRTFReader::AtEndOfInput() {
  if (UseLastChar || FWinPos < FWinLen) return false;
  return !Refill();
}

// A pushed-back byte is returned first. Past the end the result is 0, and 0 is stored as LastChar.
uint8_t TQKRTFReader::GetChar() {
  if (UseLastChar) {
    UseLastChar = false;
    return LastChar;
  }
  if (FWinPos >= FWinLen && !Refill()) return LastChar = 0;  // callers test AtEndOfInput first
  return LastChar = FWin[FWinPos++];
}

// ---------------------------------------------------------------------------------------
// Main loop

TQKRTFErrorCode TQKRTFReader::ParseInput() {
  // Takes one byte per turn and handles it by input mode. In binary mode every byte, braces
  // included, is data for the destination. Otherwise backslashes start control words, braces open
  // and close groups, and raw CR and LF are ignored as line layout. Closing the outermost group
  // ends the read at once, so anything after it is never read.
  for (;;) {
    if (AtEndOfInput()) return EndOfInput();
    uint8_t ch = GetChar();
    if (cGroup < 0) return rtf_ec_StackUnderflow;
    TQKRTFErrorCode ec = rtf_ec_OK;
    TQKRTFReaderState& st = FRTFState;
    if (st.ris == risBin) {
      ec = ProcessChar(ch);
    } else {
      switch (ch) {
        case '\n':
        case '\r':
          break;
        case '\\':
          ec = ReadControlWord();
          break;
        case '{':
          SkipNext = 0;
          ec = PushGroup();
          break;
        case '}':
          SkipNext = 0;
          ec = PopGroup();
          if (ec == rtf_ec_OK && cGroup == 0) return EndOfInput();
          break;
        default:
          if (st.ris == risNorm) {
            if (SkipNext > 0)
              --SkipNext;
            else if (st.rds == rdsNorm && FPlainByte[ch])
              ec = AppendSpan(ch);
            else
              ec = ProcessChar(ch);
          } else if (st.ris == risHex) {
            int d = HexDigit(ch);
            if (d < 0) {
              if (!Tolerate("invalid hexadecimal escape skipped")) return rtf_ec_InvalidHex;
              // The escape ends; the byte that broke it is read again as it stands.
              st.ris = risNorm;
              FHexHigh = true;
              UngetChar();
              continue;
            }
            // The first digit gives the high nibble and the second completes the byte: \'e9 gives
            // 0xE0 and then 0xE9. The finished byte counts as one fallback character for SkipNext.
            if (FHexHigh) {
              FHexVal = static_cast<uint8_t>(d << 4);
              FHexHigh = false;
            } else {
              uint8_t b = static_cast<uint8_t>(FHexVal | d);
              st.ris = risNorm;
              FHexHigh = true;
              if (SkipNext > 0)
                --SkipNext;
              else
                ec = ProcessChar(b);
            }
          } else {
            return rtf_ec_Assertion;
          }
      }
    }
    if (ec != rtf_ec_OK) return ec;
  }
}

// Runs at the end of the input and after the outermost group closes. In non-strict mode open
// groups are popped one by one, each adding to one counted warning. Then open tables are
// force-ended and, on success, pending text is delivered last.
TQKRTFErrorCode TQKRTFReader::EndOfInput() {
  if (cGroup > 0 && !Strict) {
    // A truncated file: its groups are closed as if their braces were there, so what it
    // holds (the text, a picture cut short, an open table) is kept.
    FEndedInsidePicture = FRTFState.rds == rdsPict;
    for (int i = cGroup; i > 0; --i) Tolerate("missing closing brace supplied at the end of the file");
    while (cGroup > 0) {
      const TQKRTFErrorCode ec = PopGroup();
      if (ec != rtf_ec_OK) return ec;
    }
  }
  UpdateMarker();
  for (int i = CurrentNestingLevel; i > 0; --i) RaiseTableEvent(qkf_tbl_TableForcedEnd);
  // Every open table was ended, so the receiver and the reader agree on level 0.
  CurrentNestingLevel = 0;
  // The colour table gains one entry when it opens and one per ";", so it ends with an extra entry
  // past the last ";"; that entry is removed here.
  FColorTable.RemoveLast();
  if (cGroup < 0) return rtf_ec_StackUnderflow;
  // Only strict mode gets here with groups still open. The read fails, and FEndedInsidePicture
  // lets the error text speak of truncated picture data.
  if (cGroup > 0) {
    FEndedInsidePicture = FRTFState.rds == rdsPict;
    return rtf_ec_UnmatchedBrace;
  }
  return AppendChar(0, true, true);
}

namespace {

// The letters of a control word as they are read: the first kQKRTFMaxKeywordLength kept
// with their hash, and whether there were more.
struct TControlWordLetters {
  char Buf[kQKRTFMaxKeywordLength];
  size_t Len = 0;
  // Set when letters past the buffer were dropped; the hash then covers only the kept prefix.
  bool TooLong = false;
  uint32_t Hash = kQKRTFHashSeed;
  void Keep(uint8_t c) {
    if (Len < sizeof Buf) {
      Buf[Len++] = static_cast<char>(c);
      Hash = QKRTFHashStep(Hash, c);
    } else {
      TooLong = true;
    }
  }
  std::string_view Word() const { return {Buf, Len}; }
  // A word longer than any known one is unknown; its hash must not match a prefix.
  uint32_t WordHash() const { return TooLong ? Hash ^ 0x9E3779B9u : Hash; }
};

// The digits of a control word's parameter as they are read.
struct TControlWordParam {
  // Digits accumulate in 64 bits; once the value passes INT32_MAX further digits are ignored.
  int64_t Value = 0;
  bool Overflow = false;
  void Add(uint8_t digit) {
    if (Overflow) return;
    Value = Value * 10 + (digit - '0');
    Overflow = Value > std::numeric_limits<int32_t>::max();
  }
  // A parameter that does not fit 32 bits reads as 0.
  int32_t Result(bool negative) const {
    // An overflowed parameter reads as 0: \fs99999999999 acts as \fs0, and so does a parameter of
    // -2147483648.
    const int64_t v = Overflow ? 0 : Value;
    return static_cast<int32_t>(negative ? -v : v);
  }
};

}  // namespace

// Returns false without consuming anything when a byte is pushed back, when the next byte is not a
// letter (a control symbol), or when the delimiter lies past the window. Otherwise the position
// jumps past the word, its parameter and a delimiting space, and LastChar becomes the last byte
// taken so that pushing back still works.
bool TQKRTFReader::ReadControlWordInWindow(TQKRTFErrorCode& ec) {
  // Most control words: read straight from the window, without a call per byte.
  if (UseLastChar) return false;
  const uint8_t* q = FWin + FWinPos;
  const uint8_t* const end = FWin + FWinLen;
  if (q == end || !IsLetter(*q)) return false;
  TControlWordLetters letters;
  for (; q < end && IsLetter(*q); ++q) letters.Keep(*q);
  bool negative = false, fParam = false;
  if (q < end && *q == '-') {
    negative = true;
    ++q;
  }
  TControlWordParam param;
  if (q < end && IsDigit(*q)) {
    fParam = true;
    for (; q < end && IsDigit(*q); ++q) param.Add(*q);
  }
  if (q == end) return false;  // the delimiter is past the window: read it the long way
  if (*q == ' ') ++q;          // a space ends the word and belongs to it
  LastChar = q[-1];
  FWinPos = static_cast<size_t>(q - FWin);
  // A '-' without digits is consumed but gives no parameter: lParam is 0 and fParam false.
  lParam = fParam ? param.Result(negative) : 0;
  ec = DispatchControlWord(letters.Word(), letters.WordHash(), lParam, fParam);
  return true;
}

// The slow path. A non-letter after the backslash forms a control symbol such as \{, \' or \* and
// is dispatched as a one-character word. A delimiter other than a space is handed back for the
// main loop: "\li-x" gives the word li without a parameter, consumes the '-' and returns 'x'. A
// word cut off by the end of the input is dispatched as read.
TQKRTFErrorCode TQKRTFReader::ReadControlWord() {
  lParam = 0;
  if (TQKRTFErrorCode ec; ReadControlWordInWindow(ec)) return ec;
  // A backslash as the input's last byte is an error.
  if (AtEndOfInput()) return rtf_ec_EndOfFile;
  uint8_t ch = GetChar();
  if (!IsLetter(ch)) {
    char sym = static_cast<char>(ch);
    std::string_view word(&sym, 1);
    return DispatchControlWord(word, QKRTFKeywordHash(word), 0, false);
  }
  TControlWordLetters letters;
  letters.Keep(ch);
  bool haveDelim = false;
  uint8_t d = 0;
  while (!AtEndOfInput()) {
    d = GetChar();
    if (!IsLetter(d)) {
      haveDelim = true;
      break;
    }
    letters.Keep(d);
  }
  bool negative = false, fParam = false;
  if (haveDelim && d == '-') {
    negative = true;
    haveDelim = false;
    if (!AtEndOfInput()) {
      d = GetChar();
      haveDelim = true;
    }
  }
  TControlWordParam param;
  if (haveDelim && IsDigit(d)) {
    fParam = true;
    haveDelim = false;
    param.Add(d);
    while (!AtEndOfInput()) {
      d = GetChar();
      if (!IsDigit(d)) {
        haveDelim = true;
        break;
      }
      param.Add(d);
    }
  }
  if (haveDelim && d != ' ') UngetChar();
  lParam = fParam ? param.Result(negative) : 0;
  return DispatchControlWord(letters.Word(), letters.WordHash(), lParam, fParam);
}

// Offers the word to OnTranslateKeyword first: text it supplies is processed as bytes of the
// current destination, and it may turn the default handling off. Otherwise the word is looked up
// by name and hash and acted on by its kind.
TQKRTFErrorCode TQKRTFReader::DispatchControlWord(std::string_view word, uint32_t hash, int32_t param, bool fParam) {
  if (OnTranslateKeyword) {
    std::string text;
    bool doDefault = true;
    OnTranslateKeyword(*this, word, param, fParam, text, doDefault);
    for (char c : text) {
      TQKRTFErrorCode ec = ProcessChar(static_cast<uint8_t>(c));
      if (ec != rtf_ec_OK) return ec;
    }
    if (!doDefault) return rtf_ec_OK;
  }
  const TQKRTFsymbol* sym = word.size() <= kQKRTFMaxKeywordLength ? QKRTFFindKeyword(word, hash) : nullptr;
  TQKRTFReaderState& st = FRTFState;
  if (!sym) {
    // An unknown word in document text may still be a character property the current properties
    // can parse; the pending run is flushed first so earlier text keeps the old format. Otherwise
    // an unknown word right after \* turns the group into a skipped one, and without \* it is
    // ignored.
    if (st.rds == rdsNorm && st.FCharProps.CanParseKeyword(word)) {
      TQKRTFErrorCode ec = AppendChar(0, false, true);
      if (ec != rtf_ec_OK) return ec;
      st.FCharProps.ParseKeyword(word, param, fParam);
    } else if (fSkipDestIfUnk) {
      st.rds = rdsSkip;
    }
    fSkipDestIfUnk = false;
    return rtf_ec_OK;
  }
  // \* applies only to the word right after it: the flag is cleared for every word, and \* itself
  // sets it again in HandleSpecialControl.
  fSkipDestIfUnk = false;
  switch (sym->Kwd) {
    case rtf_kwd_Char:
      if (SkipNext > 0) {
        --SkipNext;
        return rtf_ec_OK;
      }
      return ProcessChar(static_cast<uint8_t>(sym->Idx));
    case rtf_kwd_WideChar:
      if (SkipNext > 0) {
        --SkipNext;
        return rtf_ec_OK;
      }
      // With a Unicode receiver in document text the word's code goes out as UTF-16; otherwise its
      // 8-bit form (Idx) is used, and a word without one is dropped.
      if (st.rds == rdsNorm && OnNewUnicodeText) return ProcessUnicodeChar(static_cast<char16_t>(sym->DefValue));
      if (sym->Idx != 0) return ProcessChar(static_cast<uint8_t>(sym->Idx));
      return rtf_ec_OK;
    case rtf_kwd_Dest:
      return SetDestination(sym->Idx, 0);
    case rtf_kwd_Prop: {
      // Words marked UseDef always take their default, and a word written without a parameter
      // takes the default too.
      int32_t value = (sym->UseDef || !fParam) ? sym->DefValue : param;
      // A character property ends the pending run before it changes, so that run is delivered with
      // the format it was written in.
      if (st.rds == rdsNorm && (sym->AffectTo == rtf_af_CharProp || sym->AffectTo == rtf_af_BothProp)) {
        TQKRTFErrorCode ec = AppendChar(0, false, true);
        if (ec != rtf_ec_OK) return ec;
      }
      return ApplyProperty(sym->Idx, value);
    }
    case rtf_kwd_Spec:
      return HandleSpecialControl(sym->Idx);
  }
  // A symbol of an unknown kind means the keyword table is inconsistent.
  return rtf_ec_BadTable;
}

TQKRTFErrorCode TQKRTFReader::HandleSpecialControl(int32_t code) {
  TQKRTFReaderState& st = FRTFState;
  if ((st.rds == rdsSkip || st.rds == rdsUpr) && code != rtf_spec_bin) return rtf_ec_OK;
  switch (code) {
    case rtf_spec_bin:
      // The byte count only counts bytes as they come; nothing is reserved up front.
      cbBin = lParam;
      // \bin0 or a negative count leaves the input mode unchanged; \bin3 makes the next three
      // bytes data.
      if (cbBin > 0) st.ris = risBin;
      return rtf_ec_OK;
    case rtf_spec_hex:
      st.ris = risHex;
      FHexHigh = true;
      return rtf_ec_OK;
    case rtf_spec_star:
      fSkipDestIfUnk = true;
      return rtf_ec_OK;
    default:
      return rtf_ec_BadTable;
  }
}

// ---------------------------------------------------------------------------------------
// Groups

TQKRTFErrorCode TQKRTFReader::PushGroup() {
  // At the nesting limit the whole group is skipped (non-strict) without saving a state, so cGroup
  // stays the same.
  if (cGroup >= kQKRTFMaxGroupDepth) {
    if (!Tolerate("groups nested too deeply skipped")) return rtf_ec_StackOverflow;
    SkipGroup();
    return rtf_ec_OK;
  }
  // Bytes collected for a field instruction or level text are decoded now, with the font in effect
  // when they were read.
  FlushDecodeBuffers();
  size_t slot = static_cast<size_t>(cGroup);
  // A slot is appended only when the depth is new, so SaveList always has at least cGroup entries.
  if (SaveList.size() <= slot) SaveList.emplace_back();
  SaveList[slot].Assign(FRTFState);
  FRTFState.ris = risNorm;
  ++cGroup;
  // Each group inside the style sheet starts a new entry, a paragraph style numbered 0 until \s,
  // \cs, \ds or \ts sets it; when no entry can be added the group is skipped.
  if (FRTFState.rds == rdsStyleSheet) {
    TQKRTFStyleSheetEntry* e = FStyleSheet.Add();
    if (e) {
      e->FNumber = 0;
      e->FStyleType = rtf_sst_Par;
      FRTFState.rds = rdsStyleSheetEntry;
    } else {
      FRTFState.rds = rdsSkip;
    }
    FTmpString.clear();
  }
  return rtf_ec_OK;
}

// Decodes pending bytes, flushes pending text and completes the finished destination, and only
// then restores the saved state and lowers the depth. The order matters: the flush and
// CloseDestination still see the group's destination and properties, while the note and numbering
// steps after the restore see the outer ones.
TQKRTFErrorCode TQKRTFReader::PopGroup() {
  if (cGroup <= 0) return rtf_ec_StackUnderflow;
  FlushDecodeBuffers();
  TQKRTFReaderState& st = FRTFState;
  if (cGroup == 1) {
    // Closing the outermost group updates the marker and reports the end of parsing before the
    // final text is flushed.
    UpdateMarker();
    if (OnEndParsing) OnEndParsing(*this);
  }
  TQKRTFReaderState& saved = SaveList[static_cast<size_t>(cGroup - 1)];
  // The character and paragraph properties gathered inside a style-sheet entry's group become that
  // entry's format.
  if (st.rds == rdsStyleSheetEntry && saved.rds == rdsStyleSheet) {
    if (TQKRTFStyleSheetEntry* e = FStyleSheet.Last()) {
      e->FCharProps = st.FCharProps;
      e->FParaProps = st.FParaProps;
    }
  }
  bool hyperlink = false;
  // Leading blanks and control characters are ignored when testing for HYPERLINK. A hyperlink's
  // code is copied to the outer state so it stays visible while the field result is read.
  // FFieldInserted is copied so that the result is skipped when the instruction inserted content.
  if (st.rds == rdsFldInst) {
    std::u16string_view code = st.FFieldCode;
    while (!code.empty() && code.front() <= u' ') code.remove_prefix(1);
    hyperlink = code.starts_with(u"HYPERLINK");
    if (hyperlink) saved.FFieldCode = st.FFieldCode;
    saved.FFieldInserted = st.FFieldInserted;
  }
  bool leavingNote = st.FInNote && !saved.FInNote;
  // Leaving a note ends its last paragraph with a line break and then continues the outer
  // paragraph. The outermost group ends with a line break when ProcessFinalPar is set, and any
  // other group only flushes; none of these syncs table nesting.
  if (st.rds == rdsNorm) {
    TQKRTFErrorCode ec;
    if (leavingNote) {
      ec = AppendChar('\r', false, false);
      Position = rtf_ts_ContinuePara;
    } else if (ProcessFinalPar && cGroup == 1) {
      ec = AppendChar('\r', false, false);
    } else {
      ec = AppendChar(0, false, false);
    }
    if (ec != rtf_ec_OK) return ec;
  }
  // A destination is completed when the group changes destination. It is also completed when a
  // subgroup of an instruction closes with a non-hyperlink code that differs from the enclosing
  // group's, so an instruction written in a subgroup is interpreted when that subgroup ends.
  if (st.rds != saved.rds ||
      (st.rds == rdsFldInst && !hyperlink && !st.FFieldCode.empty() && st.FFieldCode != saved.FFieldCode)) {
    TQKRTFErrorCode ec = CloseDestination(st.rds, saved);
    if (ec != rtf_ec_OK) return ec;
  }
  // Leaving a header or footer ends its tables and reports its end to the receiver.
  if (st.FHFType != saved.FHFType && st.FHFType >= rtf_hf_Header && OnHeaderFooter) {
    CloseTables(0);
    bool supported = false;
    OnHeaderFooter(*this, st.FHFType, false, supported);
  }
  // Copied again because interpreting the instruction in CloseDestination can set the flag after
  // the copy above.
  if (st.rds == rdsFldInst && st.FFieldInserted) saved.FFieldInserted = true;
  TRTFrds oldRds = st.rds;
  TQKRTFSectionProperties sectionBefore;
  if (oldRds == rdsPNSecLvl) sectionBefore = st.FSectProps;
  st.Assign(saved);
  if (leavingNote) {
    // Tables opened inside the note are ended; the level then recorded is the outer paragraph's,
    // whose tables stay open without new start events.
    CloseTables(st.FParaProps.TableLevel());
    if (OnNote) OnNote(*this, rtf_ne_End, Position);
  }
  // The numbering defaults of a \pnseclvl group belong to the section around it: without
  // this they would vanish with the group that always encloses them.
  if (oldRds == rdsPNSecLvl && st.rds != rdsPNSecLvl) st.FSectProps.ShareDefMarkerPropsFrom(sectionBefore);
  // Numbering read in a \pn group moves into the outer paragraph's properties when the group ends
  // and is then released.
  if (oldRds == rdsPN && st.rds != rdsPN && FMarkerProps) {
    st.FParaProps.MarkerProps().Assign(*FMarkerProps, false);
    FMarkerProps.reset();
  }
  --cGroup;
  return rtf_ec_OK;
}

// ---------------------------------------------------------------------------------------
// Destinations

TQKRTFErrorCode TQKRTFReader::SetDestination(int32_t code, int32_t value) {
  // Changes the current group's destination; in a skipped group nothing changes, and codes not
  // handled below skip the group.
  TQKRTFReaderState& st = FRTFState;
  if (st.rds == rdsUpr) {
    // Inside \upr only \ud counts: its group reads as the group outside \upr.
    if (code == rtf_dest_ud) {
      for (int i = cGroup - 1; i >= 0; --i)
        if (SaveList[static_cast<size_t>(i)].rds != rdsUpr) {
          st.rds = SaveList[static_cast<size_t>(i)].rds;
          break;
        }
    }
    return rtf_ec_OK;
  }
  if (st.rds == rdsSkip) return rtf_ec_OK;
  // Buffered bytes are decoded before the destination changes, so they stay with the destination
  // they were read in.
  FlushDecodeBuffers();
  switch (code) {
    case rtf_dest_Unchanged:
      return rtf_ec_OK;
    case rtf_dest_Skip:
      st.rds = rdsSkip;
      return rtf_ec_OK;
    // The contents of \nesttableprops are read as document text.
    case rtf_dest_nesttableprops:
      st.rds = rdsNorm;
      return rtf_ec_OK;
    case rtf_dest_upr:
      st.rds = rdsUpr;
      return rtf_ec_OK;
    case rtf_dest_shppict:
    case rtf_dest_nonshppict:
    case rtf_dest_pict:
      return OpenPictureDestination(code);
    case rtf_dest_object:
    case rtf_dest_objdata:
    case rtf_dest_result:
      OpenObjectDestination(code);
      return rtf_ec_OK;
    case rtf_dest_fonttbl:
    case rtf_dest_stylesheet:
    case rtf_dest_colortbl:
    case rtf_dest_s:
    case rtf_dest_cs:
    case rtf_dest_ds:
    case rtf_dest_ts:
      OpenTableDestination(code, value);
      return rtf_ec_OK;
    case rtf_dest_info:
    case rtf_dest_author:
    case rtf_dest_title:
    case rtf_dest_doccomm:
    case rtf_dest_subject:
    case rtf_dest_keywords:
    case rtf_dest_generator:
      OpenInfoDestination(code);
      return rtf_ec_OK;
    case rtf_dest_bkmkstart:
    case rtf_dest_field:
    case rtf_dest_fldinst:
    case rtf_dest_fldrslt:
      return OpenFieldDestination(code);
    case rtf_dest_header:
    case rtf_dest_footer:
    case rtf_dest_headerl:
    case rtf_dest_footerl:
    case rtf_dest_headerr:
    case rtf_dest_footerr:
    case rtf_dest_headerf:
    case rtf_dest_footerf:
      OpenHeaderFooter(code);
      return rtf_ec_OK;
    case rtf_dest_footnote:
      return OpenFootnote();
    case rtf_dest_pntxta:
    case rtf_dest_pntxtb:
    case rtf_dest_pn:
    case rtf_dest_pnseclvl:
      OpenNumberingDestination(code, value);
      return rtf_ec_OK;
    case rtf_dest_listtable:
    case rtf_dest_list:
    case rtf_dest_listname:
    case rtf_dest_listlevel:
    case rtf_dest_leveltext:
    case rtf_dest_levelnumbers:
    case rtf_dest_listoverridetable:
    case rtf_dest_listoverride:
    case rtf_dest_lfolevel:
      OpenListDestination(code);
      return rtf_ec_OK;
    default:
      st.rds = rdsSkip;
      return rtf_ec_OK;
  }
}

// A \pict inside an open picture is an error. Without a picture handler no picture object is made,
// so the data is read and dropped.
TQKRTFErrorCode TQKRTFReader::OpenPictureDestination(int32_t code) {
  TQKRTFReaderState& st = FRTFState;
  switch (code) {
    case rtf_dest_shppict:
      st.rds = rdsShpPict;
      break;
    case rtf_dest_nonshppict:
      // The \nonshppict alternative is skipped when the preceding \shppict picture was inserted.
      st.rds = ShpPictInserted ? rdsSkip : rdsNorm;
      break;
    default:  // rtf_dest_pict
      if (FPicture) return rtf_ec_InvalidPicture;
      if (OnNewPicture) {
        FPicture = std::make_unique<TQKRTFPicture>();
        FPicture->FShpPict = st.rds == rdsShpPict;
      }
      st.rds = rdsPict;
      // A new picture's hex data starts with a high nibble.
      PicHexStrt = true;
      PicHexVal = 0;
      break;
  }
  return rtf_ec_OK;
}

// Object data is collected only inside \object and only with a handler; a \result group is read as
// text unless the object was inserted.
void TQKRTFReader::OpenObjectDestination(int32_t code) {
  TQKRTFReaderState& st = FRTFState;
  switch (code) {
    case rtf_dest_object:
      if (OnNewObject) {
        FObject = std::make_unique<TQKRTFObject>();
        st.rds = rdsObject;
      } else {
        st.rds = rdsNorm;
      }
      break;
    case rtf_dest_objdata:
      if (st.rds == rdsObject) {
        st.rds = rdsObjData;
        ObjectInserted = false;
        PicHexStrt = true;
        // Object hex data also starts with a high nibble, and ObjectInserted is cleared until the
        // receiver answers.
        PicHexVal = 0;
      } else {
        st.rds = rdsSkip;
      }
      break;
    default:  // rtf_dest_result
      st.rds = ObjectInserted ? rdsSkip : rdsNorm;
      break;
  }
}

// Font, style and colour tables are emptied when their destination opens, so a repeated table
// replaces the earlier one.
void TQKRTFReader::OpenTableDestination(int32_t code, int32_t value) {
  TQKRTFReaderState& st = FRTFState;
  switch (code) {
    case rtf_dest_fonttbl:
      FFontTable.Clear();
      FTmpString.clear();
      FFontNameEnded = false;
      st.rds = rdsFontTable;
      break;
    case rtf_dest_stylesheet:
      FStyleSheet.Clear();
      // Read also without a handler: paragraph style names decide headings.
      st.rds = rdsStyleSheet;
      break;
    case rtf_dest_colortbl:
      FColorTable.Clear();
      FColorTable.Add();
      st.rds = rdsColorTable;
      break;
    default: {  // \s, \cs, \ds, \ts of a style-sheet entry
      static constexpr TQKRTFStyleSheetType kTypes[] = {rtf_sst_Par, rtf_sst_Char, rtf_sst_Sect, rtf_sst_Table};
      if (TQKRTFStyleSheetEntry* e = FStyleSheet.Last()) {
        e->FNumber = value;
        // The four style words index kTypes by their distance from rtf_dest_s, so their codes must
        // be consecutive in that order; `value` is the style number.
        e->FStyleType = kTypes[code - rtf_dest_s];
        FStyleSheet.NumbersChanged();
      }
      st.rds = rdsStyleSheetEntry;
      FTmpString.clear();
      break;
    }
  }
}

// \info and \generator are taken anywhere; the other info words count only where the destination
// is \info and skip their group elsewhere.
void TQKRTFReader::OpenInfoDestination(int32_t code) {
  TQKRTFReaderState& st = FRTFState;
  switch (code) {
    case rtf_dest_info:
      st.rds = rdsInfo;
      return;
    case rtf_dest_generator:
      st.rds = rdsGenerator;
      FTmpString.clear();
      return;
    default:
      break;
  }
  // \author, \title, \doccomm, \subject and \keywords count only inside \info.
  if (st.rds != rdsInfo) {
    st.rds = rdsSkip;
    return;
  }
  switch (code) {
    case rtf_dest_author:
      st.rds = rdsAuthor;
      break;
    case rtf_dest_title:
      st.rds = rdsTitle;
      break;
    case rtf_dest_doccomm:
      st.rds = rdsDocComm;
      break;
    case rtf_dest_subject:
      st.rds = rdsSubject;
      break;
    default:  // rtf_dest_keywords
      st.rds = rdsKeywords;
      break;
  }
  FTmpString.clear();
}

// Bookmark and field starts flush pending text first, so they fall at the right place in the text.
TQKRTFErrorCode TQKRTFReader::OpenFieldDestination(int32_t code) {
  TQKRTFReaderState& st = FRTFState;
  switch (code) {
    case rtf_dest_bkmkstart: {
      TQKRTFErrorCode ec = AppendChar(0, true, true);
      if (ec != rtf_ec_OK) return ec;
      st.FBmkStartName.clear();
      st.rds = rdsBmkStart;
      FTmpString.clear();
      break;
    }
    case rtf_dest_field: {
      TQKRTFErrorCode ec = AppendChar(0, true, true);
      if (ec != rtf_ec_OK) return ec;
      st.rds = rdsField;
      break;
    }
    case rtf_dest_fldinst:
      if (st.rds == rdsField) {
        st.FFieldCode.clear();
        FFieldBytes.clear();
        st.FFieldInserted = false;
        st.FFieldPictureIncluded = false;
        FInvalidFieldPicture.reset();
        st.rds = rdsFldInst;
      }
      break;
    default:  // rtf_dest_fldrslt: skipped when the instruction inserted the field's content
      if (st.FFieldInserted) {
        st.rds = rdsSkip;
        // The flag is cleared so that a later result is not skipped.
        st.FFieldInserted = false;
      } else {
        st.rds = rdsNorm;
      }
      break;
  }
  return rtf_ec_OK;
}

// Eight destination words map onto six kinds, \headerr and \footerr reading as \header and
// \footer. A kind is read only the first time it appears, and only when the receiver reports it
// supported; otherwise the group is skipped.
void TQKRTFReader::OpenHeaderFooter(int32_t code) {
  TQKRTFReaderState& st = FRTFState;
  static constexpr TQKRTFHeaderFooterType kKinds[] = {rtf_hf_Header, rtf_hf_Footer, rtf_hf_HeaderL, rtf_hf_FooterL,
                                                      rtf_hf_Header, rtf_hf_Footer, rtf_hf_HeaderF, rtf_hf_FooterF};
  TQKRTFHeaderFooterType kind = kKinds[code - rtf_dest_header];
  // The first header or footer of a kind is read; a repeated one is skipped.
  if (FHFRead[kind]) {
    st.rds = rdsSkip;
    return;
  }
  st.FHFType = kind;
  FHFRead[kind] = true;
  bool supported = false;
  if (OnHeaderFooter) OnHeaderFooter(*this, kind, true, supported);
  if (!supported) st.rds = rdsSkip;
}

// A note opens only with a note handler, outside another note and in the main text. Pending text
// is flushed and the receiver told the note starts. The note body then begins as a new paragraph
// outside any table; the outer nesting comes back when the group closes.
TQKRTFErrorCode TQKRTFReader::OpenFootnote() {
  TQKRTFReaderState& st = FRTFState;
  if (!OnNote || st.FInNote || st.FHFType != rtf_hf_MainText) {
    st.rds = rdsSkip;
    return rtf_ec_OK;
  }
  TQKRTFErrorCode ec = AppendChar(0, false, true);
  if (ec != rtf_ec_OK) return ec;
  OnNote(*this, rtf_ne_Start, Position);
  Position = rtf_ts_NewPara;
  st.rds = rdsNorm;
  st.FFieldCode.clear();
  FFieldBytes.clear();
  st.FParaProps.FInTable = false;
  st.FParaProps.FNestingLevel = 0;
  st.FInNote = true;
  CurrentNestingLevel = 0;
  return rtf_ec_OK;
}

// \pntxta and \pntxtb count only inside \pn. Each \pn starts fresh numbering properties, replacing
// any not yet applied.
void TQKRTFReader::OpenNumberingDestination(int32_t code, int32_t value) {
  TQKRTFReaderState& st = FRTFState;
  switch (code) {
    case rtf_dest_pntxta:
    case rtf_dest_pntxtb:
      st.rds = st.rds == rdsPN ? (code == rtf_dest_pntxta ? rdsPNTextAfter : rdsPNTextBefore) : rdsSkip;
      break;
    case rtf_dest_pn:
      st.rds = rdsPN;
      FMarkerProps = std::make_unique<TQKRTFMarkerProperties>();
      break;
    default:  // rtf_dest_pnseclvl
      FCurPNSecLvl = value;
      st.rds = rdsPNSecLvl;
      break;
  }
}

// Each list level is accepted only inside its parent: \list in \listtable, \listlevel in \list,
// \leveltext and \levelnumbers in \listlevel, and the same for overrides. \listname out of place
// changes nothing; any other word out of place, or an entry that cannot be added, skips its group.
void TQKRTFReader::OpenListDestination(int32_t code) {
  TQKRTFReaderState& st = FRTFState;
  switch (code) {
    case rtf_dest_listtable:
      FListTable.Clear();
      st.rds = rdsListTable;
      break;
    case rtf_dest_list:
      st.rds = (st.rds == rdsListTable && FListTable.Add()) ? rdsList : rdsSkip;
      break;
    case rtf_dest_listname:
      if (st.rds == rdsList) st.rds = rdsListName;
      break;
    case rtf_dest_listlevel:
      if (st.rds == rdsList) {
        TQKRTFList97* list = FListTable.Last();
        st.rds = (list && list->AddLevel()) ? rdsListLevel : rdsSkip;
      } else {
        st.rds = rdsSkip;
      }
      break;
    case rtf_dest_leveltext:
    case rtf_dest_levelnumbers:
      st.rds = st.rds == rdsListLevel ? (code == rtf_dest_leveltext ? rdsListLevelText : rdsListLevelNumbers) : rdsSkip;
      break;
    case rtf_dest_listoverridetable:
      FListOverrideTable.Clear();
      st.rds = rdsLOTable;
      break;
    case rtf_dest_listoverride:
      st.rds = (st.rds == rdsLOTable && FListOverrideTable.Add()) ? rdsLO : rdsSkip;
      break;
    default:  // rtf_dest_lfolevel
      if (st.rds == rdsLO) {
        TQKRTFListOverride97* lo = FListOverrideTable.Last();
        st.rds = (lo && lo->AddNew()) ? rdsLOLevel : rdsSkip;
      } else {
        st.rds = rdsSkip;
      }
      break;
  }
}

// Maps an info destination to the document property it fills; any other destination gives null.
std::u16string* TQKRTFReader::InfoText(TRTFrds rds) {
  switch (rds) {
    case rdsAuthor:
      return &FDocProps.FAuthor;
    case rdsTitle:
      return &FDocProps.FTitle;
    case rdsDocComm:
      return &FDocProps.FComments;
    case rdsSubject:
      return &FDocProps.FSubject;
    case rdsKeywords:
      return &FDocProps.FKeywords;
    case rdsGenerator:
      return &FDocProps.FGenerator;
    default:
      return nullptr;
  }
}

// Decodes the collected bytes with the current font's code page and empties the buffer.
std::u16string TQKRTFReader::TakeTmpString() {
  std::u16string s = AnsiToUnicode(FTmpString, GetCurrentCodePage());
  FTmpString.clear();
  return s;
}

void TQKRTFReader::FinishFontName() {
  if (FFontTable.Count() == 0) {
    FTmpString.clear();
    return;
  }
  TQKRTFFont& f = FFontTable[FFontTable.Count() - 1];
  // A font name is in the font's own charset, whatever font is current.
  plat::AppendAnsiToUnicode(f.Name, FTmpString,
                            plat::CharsetToCodePage(f.Charset, static_cast<int>(DocumentCodePage())));
  FTmpString.clear();
}

// Completes what a group collected while the group's own state is still current.
TQKRTFErrorCode TQKRTFReader::CloseDestination(TRTFrds rds, TQKRTFReaderState& saved) {
  (void)saved;
  switch (rds) {
    case rdsFontTable:
      // The last font's name is completed before the charset suffixes are removed from the names.
      FinishFontName();
      FFontTable.RemoveCharsetSuffixes();
      break;
    case rdsStyleSheet:
      FStyleSheet.CalculateLinks();
      if (OnStyleSheet) OnStyleSheet(*this);
      break;
    case rdsStyleSheetEntry:
      if (TQKRTFStyleSheetEntry* e = FStyleSheet.Last()) e->FName += TakeTmpString();
      FTmpString.clear();
      break;
    case rdsPict: {
      TQKRTFErrorCode ec = AppendChar(0, false, true);
      if (ec != rtf_ec_OK) return ec;
      return CompletePicture();
    }
    case rdsObject:
      FObject.reset();
      break;
    case rdsObjData:
      return DeliverObject();
    case rdsBmkStart:
      FRTFState.FBmkStartName += TakeTmpString();
      if (OnBookmarkStart) OnBookmarkStart(*this, FRTFState.FBmkStartName);
      FRTFState.FBmkStartName.clear();
      break;
    case rdsAuthor:
    case rdsTitle:
    case rdsDocComm:
    case rdsSubject:
    case rdsKeywords:
    case rdsGenerator:
      *InfoText(rds) += TakeTmpString();
      break;
    case rdsField: {
      // A stand-in still held: the field result had no picture, so it shows instead.
      bool aborted = false;
      if (FInvalidFieldPicture) {
        TQKRTFErrorCode ec = AppendChar(0, false, true);
        if (ec != rtf_ec_OK) return ec;
        bool inserted = false;
        aborted = !DeliverFieldPlaceholder(inserted);
      }
      FInvalidFieldPicture.reset();
      FRTFState.FFieldCode.clear();
      FFieldBytes.clear();
      FRTFState.FFieldPictureIncluded = false;
      AfterTableRow = false;
      if (aborted) return rtf_ec_Aborted;
      break;
    }
    case rdsFldInst:
      return InterpretFieldInstruction();
    case rdsListLevelText:
    case rdsListLevelNumbers:
      // Worked case: level numbers 02 01 03 followed by ';' hold four bytes and are cut to 1 + 2 =
      // 3.
      if (TQKRTFListLevel97* lv = LastListLevel()) {
        // The first character gives the length of what follows; the rest (";") goes.
        if (rds == rdsListLevelText && !lv->FText.empty())
          lv->FText.resize(std::min<size_t>(lv->FText.size(), 1 + static_cast<size_t>(lv->FText[0])));
        if (rds == rdsListLevelNumbers && !lv->FNumbers.empty())
          lv->FNumbers.resize(std::min<size_t>(lv->FNumbers.size(), 1 + static_cast<uint8_t>(lv->FNumbers[0])));
      }
      break;
    default:
      break;
  }
  return rtf_ec_OK;
}

// Hands a finished picture to the receiver, or drops it when the field's included picture already
// stands in for it. Goal sizes become the suggested size only when both are non-zero. An inserted
// \shppict picture makes the following \nonshppict be skipped.
TQKRTFErrorCode TQKRTFReader::CompletePicture() {
  std::unique_ptr<TQKRTFPicture> pic = std::move(FPicture);
  TQKRTFErrorCode ec = rtf_ec_OK;
  if (FRTFState.FFieldPictureIncluded) {
    // the field already inserted its own picture
  } else if (!pic) {
    // With a handler, a picture group that ends without a picture object is an error.
    if (OnNewPicture) ec = rtf_ec_InvalidPicture;
  } else if (OnNewPicture) {
    pic->CompleteDIBHeader();
    if (pic->FPicWGoalTw != 0 && pic->FPicHGoalTw != 0) {
      pic->SuggestedWidthTw = pic->FPicWGoalTw;
      pic->SuggestedHeightTw = pic->FPicHGoalTw;
    }
    FRTFState.FParaProps.Finalize();
    SyncTableNesting(true);
    bool inserted = false;
    try {
      OnNewPicture(*this, pic.get(), Position, std::u16string(), inserted);
    } catch (...) {
      FInvalidFieldPicture.reset();
      return rtf_ec_Aborted;
    }
    if (pic->FShpPict) ShpPictInserted = inserted;
    if (inserted) Position = rtf_ts_ContinuePara;
    // The field's stand-in replaces a first picture of its result that was not inserted.
    if (!inserted && FInvalidFieldPicture && !DeliverFieldPlaceholder(inserted)) {
      FInvalidFieldPicture.reset();
      return rtf_ec_Aborted;
    }
  }
  FInvalidFieldPicture.reset();
  AfterTableRow = false;
  return ec;
}

bool TQKRTFReader::DeliverFieldPlaceholder(bool& inserted) {
  inserted = false;
  std::unique_ptr<TQKAbstractGraphic> g = std::move(FInvalidFieldPicture);
  if (!OnFieldPlaceholder || !g) return true;
  FRTFState.FParaProps.Finalize();
  SyncTableNesting(true);
  try {
    OnFieldPlaceholder(*this, g, Position, inserted);
  } catch (...) {
    return false;
  }
  if (inserted) Position = rtf_ts_ContinuePara;
  return true;
}

// The receiver sets ObjectInserted, which decides whether the following \result group is skipped;
// the paragraph continues whatever it answers.
TQKRTFErrorCode TQKRTFReader::DeliverObject() {
  TQKRTFErrorCode ec = AppendChar(0, false, true);
  if (ec != rtf_ec_OK) return ec;
  if (OnNewObject && FObject) {
    FRTFState.FParaProps.Finalize();
    try {
      OnNewObject(*this, *FObject, Position, ObjectInserted);
    } catch (...) {
      return rtf_ec_Aborted;
    }
    Position = rtf_ts_ContinuePara;
  }
  AfterTableRow = false;
  return rtf_ec_OK;
}

// ---------------------------------------------------------------------------------------
// Characters

TQKRTFListLevel97* TQKRTFReader::LastListLevel() {
  TQKRTFList97* list = FListTable.Last();
  return list ? list->LastLevel() : nullptr;
}

void TQKRTFReader::FlushDecodeBuffers() {
  // Instruction and level text are decoded as whole strings so that a double-byte
  // character whose two bytes arrive as separate \'hh escapes stays one character.
  if (!FFieldBytes.empty()) {
    plat::AppendAnsiToUnicode(FRTFState.FFieldCode, FFieldBytes, static_cast<int>(GetCurrentCodePage()));
    FFieldBytes.clear();
  }
  if (!FLevelTextBytes.empty()) {
    if (TQKRTFListLevel97* lv = LastListLevel())
      plat::AppendAnsiToUnicode(lv->FText, FLevelTextBytes, static_cast<int>(GetCurrentCodePage()));
    FLevelTextBytes.clear();
  }
}

// Routes one decoded byte to the current destination: text, a table name, picture or object data,
// info text, a field instruction, numbering text or list data; other destinations drop it. In
// binary mode each byte also counts down the \bin length.
TQKRTFErrorCode TQKRTFReader::ProcessChar(uint8_t ch) {
  TQKRTFReaderState& st = FRTFState;
  TQKRTFErrorCode ec = rtf_ec_OK;
  switch (st.rds) {
    case rdsNorm:
      // With a marker handler a paragraph or line break updates the marker on both sides of the
      // break.
      if ((ch == '\n' || ch == '\r') && OnUpdateMarker) {
        UpdateMarker();
        ec = AppendChar(ch, true, true);
        UpdateMarker();
      } else {
        ec = AppendChar(ch, true, true);
      }
      break;
    case rdsFontTable:
      // The name ends at ";"; anything after it up to the next \f is not part of it.
      if (ch == ';')
        FFontNameEnded = true;
      else if (FFontTable.Count() > 0 && !FFontNameEnded)
        FTmpString.push_back(static_cast<char>(ch));
      break;
    case rdsColorTable:
      if (ch == ';') FColorTable.Add();
      break;
    case rdsStyleSheetEntry:
      if (ch != ';') FTmpString.push_back(static_cast<char>(ch));
      break;
    case rdsPict:
      if (FPicture) {
        if (st.ris == risBin)
          FPicture->FData.push_back(static_cast<char>(ch));
        else
          ec = ReadPictureHex(ch);
      }
      break;
    case rdsObjData:
      if (FObject) {
        if (st.ris == risBin) {
          FObject->FData.push_back(static_cast<char>(ch));
        } else {
          // Object hex data is read a pair of digits at a time, PicHexStrt carrying an unfinished
          // pair to the next byte; a space here counts as damage.
          int d = HexDigit(ch);
          if (d < 0) return Tolerate("invalid character in object data skipped") ? rtf_ec_OK : rtf_ec_InvalidPicture;
          if (PicHexStrt) {
            PicHexVal = static_cast<uint8_t>(d << 4);
            PicHexStrt = false;
          } else {
            FObject->FData.push_back(static_cast<char>(PicHexVal | d));
            PicHexStrt = true;
          }
        }
      }
      break;
    case rdsBmkStart:
    case rdsAuthor:
    case rdsTitle:
    case rdsDocComm:
    case rdsSubject:
    case rdsKeywords:
    case rdsGenerator:
      FTmpString.push_back(static_cast<char>(ch));
      break;
    case rdsFldInst:
      FFieldBytes.push_back(static_cast<char>(ch));
      break;
    case rdsPNTextAfter:
      if (FMarkerProps) FMarkerProps->FTextAfter.push_back(static_cast<char>(ch));
      break;
    case rdsPNTextBefore:
      if (FMarkerProps) FMarkerProps->FTextBefore.push_back(static_cast<char>(ch));
      break;
    case rdsListName:
      if (TQKRTFList97* list = FListTable.Last()) list->FName.push_back(static_cast<char>(ch));
      break;
    case rdsListLevelText:
      FLevelTextBytes.push_back(static_cast<char>(ch));
      break;
    case rdsListLevelNumbers:
      if (TQKRTFListLevel97* lv = LastListLevel()) lv->FNumbers.push_back(static_cast<char>(ch));
      break;
    default:
      break;
  }
  // After \bin3 three bytes pass here before the mode returns to normal.
  if (st.ris == risBin && --cbBin < 1) st.ris = risNorm;
  return ec;
}

// Decodes hex picture data: the first byte comes from the main loop, then bytes are read on until
// one is neither a digit nor a blank, such as the closing '}', which the main loop reads next.
// Output goes through a 1024-byte buffer appended in chunks. An unfinished pair carries over:
// "a1b" gives 0xA1 and keeps 'b' as the next high nibble.
TQKRTFErrorCode TQKRTFReader::ReadPictureHex(uint8_t first) {
  std::string& data = FPicture->FData;
  char buf[1024];
  size_t n = 0;
  auto take = [&](int d) {
    if (PicHexStrt) {
      PicHexVal = static_cast<uint8_t>(d << 4);
      PicHexStrt = false;
      return;
    }
    buf[n++] = static_cast<char>(PicHexVal | d);
    PicHexStrt = true;
    if (n == sizeof buf) {
      data.append(buf, n);
      n = 0;
    }
  };
  int d = HexDigit(first);
  if (d >= 0)
    take(d);
  else if (!IsBlank(first) && !Tolerate("invalid character in picture data skipped"))
    return rtf_ec_InvalidPicture;
  while (!AtEndOfInput()) {
    // Fast path over the window; the general path handles a pushed-back byte.
    if (!UseLastChar) {
      while (FWinPos < FWinLen) {
        uint8_t c = FWin[FWinPos];
        int h = HexDigit(c);
        if (h >= 0)
          take(h);
        else if (!IsBlank(c))
          break;
        ++FWinPos;
      }
      if (FWinPos < FWinLen) break;  // the main loop reads that byte next
      continue;
    }
    uint8_t c = GetChar();
    int h = HexDigit(c);
    if (h >= 0)
      take(h);
    else if (!IsBlank(c)) {
      // The pushed-back byte goes to the main loop, as the stop byte does on the fast path.
      UngetChar();
      break;
    }
  }
  data.append(buf, n);
  // A run of blanks alone (between the words of a picture group) is not an error.
  return rtf_ec_OK;
}

TQKRTFErrorCode TQKRTFReader::HandleUnicodeWord(int32_t param) {
  TQKRTFReaderState& st = FRTFState;
  char16_t code = static_cast<char16_t>(static_cast<uint32_t>(param) & 0xFFFF);
  int32_t skip = st.FCharProps.FSkipAnsiCount;
  switch (st.rds) {
    case rdsNorm:
      // Without a Unicode receiver the character is ignored and its fallback bytes are read as
      // text.
      if (!OnNewUnicodeText) return rtf_ec_OK;
      SkipNext = skip;
      return ProcessUnicodeChar(code);
    case rdsFontTable:
    case rdsStyleSheetEntry:
    case rdsBmkStart:
    case rdsAuthor:
    case rdsTitle:
    case rdsDocComm:
    case rdsSubject:
    case rdsKeywords:
    case rdsGenerator:
    case rdsFldInst:
    case rdsListLevelText:
      SkipNext = skip;
      return ProcessUnicodeChar(code);
    case rdsPNTextAfter:
    case rdsPNTextBefore:
      // In numbering text with a font named symbol (compared after lowering A-Z), a character from
      // 0xF000 to 0xF0FF is read as its low byte.
      if (FMarkerProps && FFontTable.IsValidIndex(FMarkerProps->FFontIndex) && code >= 0xF000 && code <= 0xF0FF) {
        std::u16string name = FFontTable[FMarkerProps->FFontIndex].Name;
        for (auto& c : name)
          if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
        if (name == u"symbol") {
          SkipNext = skip;
          return ProcessChar(static_cast<uint8_t>(code & 0xFF));
        }
      }
      [[fallthrough]];
    default: {
      // Elsewhere a character without a fallback count is dropped; otherwise it is converted to
      // the document's 8-bit code page and processed as bytes, and its fallback bytes are skipped.
      if (skip < 1) return rtf_ec_OK;
      SkipNext = skip;
      std::u16string one(1, code);
      for (char c : UnicodeToAnsi(one)) {
        TQKRTFErrorCode ec = ProcessChar(static_cast<uint8_t>(c));
        if (ec != rtf_ec_OK) return ec;
      }
      return rtf_ec_OK;
    }
  }
}

// Adds one UTF-16 character to the current destination. In text a pending 8-bit run is flushed
// first, so Text and TextW never hold text together, and a code of 0 adds nothing. In the name and
// info destinations the collected bytes are decoded first, so the character lands after them.
TQKRTFErrorCode TQKRTFReader::ProcessUnicodeChar(char16_t code) {
  TQKRTFReaderState& st = FRTFState;
  switch (st.rds) {
    case rdsNorm: {
      SyncTableNesting(true);
      if ((SkipHiddenText && st.FCharProps.FHidden) || !OnNewUnicodeText) return rtf_ec_OK;
      if (!Text.empty()) {
        TQKRTFErrorCode ec = AppendChar(0, false, false);
        if (ec != rtf_ec_OK) return ec;
      }
      if (code != 0) TextW.push_back(code);
      return rtf_ec_OK;
    }
    case rdsFontTable:
      if (code != u';' && FFontTable.Count() > 0 && !FFontNameEnded) {
        FinishFontName();
        FFontTable[FFontTable.Count() - 1].Name.push_back(code);
      }
      return rtf_ec_OK;
    case rdsStyleSheetEntry:
      if (TQKRTFStyleSheetEntry* e = FStyleSheet.Last()) {
        e->FName += TakeTmpString();
        e->FName.push_back(code);
      }
      return rtf_ec_OK;
    case rdsBmkStart:
      st.FBmkStartName += TakeTmpString();
      st.FBmkStartName.push_back(code);
      return rtf_ec_OK;
    case rdsAuthor:
    case rdsTitle:
    case rdsDocComm:
    case rdsSubject:
    case rdsKeywords:
    case rdsGenerator: {
      std::u16string& s = *InfoText(st.rds);
      s += TakeTmpString();
      s.push_back(code);
      return rtf_ec_OK;
    }
    case rdsFldInst:
      FlushDecodeBuffers();
      st.FFieldCode.push_back(code);
      return rtf_ec_OK;
    case rdsListLevelText:
      FlushDecodeBuffers();
      if (TQKRTFListLevel97* lv = LastListLevel()) lv->FText.push_back(code);
      return rtf_ec_OK;
    default:
      return rtf_ec_OK;
  }
}

// ---------------------------------------------------------------------------------------
// Text runs

TQKRTFErrorCode TQKRTFReader::AppendSpan(uint8_t first) {
  // Same as AppendChar(b, true, true) for every byte of a run of ordinary bytes, done once.
  size_t start = FWinPos, end = start;
  while (end < FWinLen && FPlainByte[FWin[end]]) ++end;
  // `first` was already taken by GetChar. The run extends only over plain bytes left in this
  // window, and the window moves past them even when hidden text is dropped.
  FWinPos = end;
  SyncTableNesting(true);
  if (SkipHiddenText && FRTFState.FCharProps.FHidden) return rtf_ec_OK;
  // Pending Unicode text is delivered before 8-bit bytes are added, so the two buffers never both
  // hold text.
  if (!TextW.empty()) {
    TQKRTFErrorCode ec = AppendChar(0, false, false);
    if (ec != rtf_ec_OK) return ec;
  }
  Text.push_back(static_cast<char>(first));
  Text.append(reinterpret_cast<const char*>(FWin) + start, end - start);
  return rtf_ec_OK;
}

// Adds one byte to the pending 8-bit run, or with 0, CR or LF delivers the run and sets the next
// position. `sync` first brings the table nesting up to date, and `closeAllowed` lets that step
// end tables. Hidden text is dropped when SkipHiddenText is set.
TQKRTFErrorCode TQKRTFReader::AppendChar(uint8_t ch, bool closeAllowed, bool sync) {
  if (sync) SyncTableNesting(closeAllowed);
  if (SkipHiddenText && FRTFState.FCharProps.FHidden) return rtf_ec_OK;
  // A tab is delivered as a run of its own: the text before it is flushed, the tab sent alone, and
  // the next text starts a new run.
  if (TabAsSeparateChar && ch == '\t') {
    TQKRTFErrorCode ec = AppendChar(0, false, false);
    if (ec != rtf_ec_OK) return ec;
    Text.assign(1, '\t');
    return AppendChar(0, false, false);
  }
  if (ch == 0 || ch == '\n' || ch == '\r') return FlushText(ch);
  if (!TextW.empty()) {
    TQKRTFErrorCode ec = AppendChar(0, false, false);
    if (ec != rtf_ec_OK) return ec;
  }
  Text.push_back(static_cast<char>(ch));
  return rtf_ec_OK;
}

// Delivers the pending run. An empty run goes out only when a break ends a paragraph or line not
// yet started, so empty paragraphs reach the receiver. Unicode text goes to OnNewUnicodeText.
// 8-bit text goes to OnNewText, with high bytes of charset 254 and 77 fonts first mapped through
// kQKRTFPc437To1252 and kQKRTFMacRomanTo1252.
TQKRTFErrorCode TQKRTFReader::FlushText(uint8_t breakChar) {
  bool delivered = false;
  if (!Text.empty() || !TextW.empty() || (Position != rtf_ts_ContinuePara && breakChar != 0)) {
    FRTFState.FParaProps.Finalize();
    try {
      if (OnNewUnicodeText && !TextW.empty()) {
        OnNewUnicodeText(*this, TextW, Position);
        delivered = true;
      } else if (OnNewText) {
        int fi = FRTFState.FCharProps.FFontIndex;
        if (FFontTable.IsValidIndex(fi)) {
          int cs = FFontTable[fi].Charset;
          const uint8_t* table = cs == 254 ? kQKRTFPc437To1252 : cs == 77 ? kQKRTFMacRomanTo1252 : nullptr;
          if (table)
            for (char& c : Text)
              if (static_cast<uint8_t>(c) >= 0x80) c = static_cast<char>(table[static_cast<uint8_t>(c) - 0x80]);
        }
        if (!Text.empty() || Position != rtf_ts_ContinuePara) {
          OnNewText(*this, Text, Position);
          delivered = true;
        }
      }
    } catch (...) {
      // A receiver that throws aborts the read, and the run is discarded.
      Text.clear();
      TextW.clear();
      return rtf_ec_Aborted;
    }
    Text.clear();
    TextW.clear();
    AfterTableRow = false;
  }
  // LF makes the next run start a paragraph and CR a line; without a break the position becomes
  // continuing only when something was delivered.
  if (breakChar == '\n')
    Position = rtf_ts_NewPara;
  else if (breakChar == '\r')
    Position = rtf_ts_NewLine;
  else if (delivered)
    Position = rtf_ts_ContinuePara;
  return rtf_ec_OK;
}

// ---------------------------------------------------------------------------------------
// Tables

bool TQKRTFReader::RaiseTableEvent(TQKRTFTableEventKind kind) {
  // Updates the marker, then asks the receiver, which may answer false to refuse. AfterTableRow
  // records whether the last event ended a row or table; a later delivery clears it.
  UpdateMarker();
  bool processed = true;
  if (OnTable) OnTable(*this, kind, processed);
  AfterTableRow = kind == qkf_tbl_TableEnd || kind == qkf_tbl_TableForcedEnd || kind == qkf_tbl_RowEnd;
  return processed;
}

// Brings the receiver's table nesting to the paragraph's level, one start per missing level: going
// from 1 to 3 raises two starts. Ending tables needs closeAllowed and no NoTableEv mark. It stops
// at the first end the receiver refuses, recording the level it reached.
void TQKRTFReader::SyncTableNesting(bool closeAllowed) {
  const TQKRTFParaProperties& p = FRTFState.FParaProps;
  int level = p.TableLevel();
  if (level > CurrentNestingLevel) {
    for (int i = CurrentNestingLevel; i < level; ++i) RaiseTableEvent(qkf_tbl_TableStart);
    CurrentNestingLevel = level;
  } else if (closeAllowed && level < CurrentNestingLevel && !p.NoTableEv) {
    int newLevel = CurrentNestingLevel;
    while (newLevel > level) {
      if (!RaiseTableEvent(qkf_tbl_TableEnd)) break;
      --newLevel;
    }
    CurrentNestingLevel = newLevel;
  }
}

// Ends every open table level, stopping at a refusal, then records downTo as the current level
// whatever was ended.
void TQKRTFReader::CloseTables(int downTo) {
  for (int i = CurrentNestingLevel; i > 0; --i)
    if (!RaiseTableEvent(qkf_tbl_TableEnd)) break;
  CurrentNestingLevel = downTo;
}

// A paragraph's marker takes the current character properties before the receiver is called.
void TQKRTFReader::UpdateMarker() {
  if (!OnUpdateMarker) return;
  TQKRTFReaderState& st = FRTFState;
  if (st.FParaProps.HasMarker()) st.FParaProps.MarkerProps().UpdateFrom(st.FCharProps);
  OnUpdateMarker(*this);
}

// Syncs nesting and flushes the cell's text with a line break while FEndingCell is set for the
// receiver. The next text then starts a new paragraph, and only after that is CellEnd raised.
TQKRTFErrorCode TQKRTFReader::EndCell() {
  SyncTableNesting(true);
  FEndingCell = true;
  TQKRTFErrorCode ec = AppendChar('\r', true, true);
  FEndingCell = false;
  if (ec != rtf_ec_OK) return ec;
  Position = rtf_ts_NewPara;
  RaiseTableEvent(qkf_tbl_CellEnd);
  return rtf_ec_OK;
}

// Pending text is dropped, not delivered, before RowEnd is raised.
TQKRTFErrorCode TQKRTFReader::EndRow() {
  FRTFState.RowProps().Finalize();
  SyncTableNesting(true);
  Text.clear();
  TextW.clear();
  RaiseTableEvent(qkf_tbl_RowEnd);
  return rtf_ec_OK;
}

// ---------------------------------------------------------------------------------------
// Code pages and lookups

std::u16string TQKRTFReader::AnsiToUnicode(std::string_view s, uint32_t codePage) const {
  return plat::AnsiToUnicode(s, static_cast<int>(codePage));
}

// Converts with the document's code page rather than the current font's, dropping non-spacing
// marks.
std::string TQKRTFReader::UnicodeToAnsi(std::u16string_view s) const {
  plat::UnicodeToAnsiOptions opt;
  opt.discardNonSpacing = true;
  return plat::UnicodeToAnsi(s, static_cast<int>(FCodePage), nullptr, opt);
}

// The document's code page when supported, otherwise the system ANSI page.
uint32_t TQKRTFReader::DocumentCodePage() const {
  int cp = plat::ResolveCodePage(static_cast<int>(FCodePage));
  return plat::IsSupportedCodePage(cp) ? static_cast<uint32_t>(cp) : static_cast<uint32_t>(plat::kSystemAnsiCodePage);
}

// The code page for 8-bit text in the current font: its charset's page, DefCodePage without a
// valid font, or the document's page when the charset gives 0. A symbol charset in a double-byte
// document reads as 1252.
uint32_t TQKRTFReader::GetCurrentCodePage() const {
  int fi = FRTFState.FCharProps.FFontIndex;
  int cs = FFontTable.IsValidIndex(fi) ? FFontTable[fi].Charset : -1;
  int cp = cs >= 0 ? plat::CharsetToCodePage(cs, 0) : static_cast<int>(DefCodePage);
  if (cp != 0) return static_cast<uint32_t>(cp);
  uint32_t doc = DocumentCodePage();
  // Symbol text is single-byte whatever the document's page.
  if (cs == plat::kSymbolCharset && plat::IsDoubleByteCodePage(static_cast<int>(doc))) return 1252;
  return doc;
}

// Charsets 254 and 77 report 1252 because FlushText maps their text to 1252 before delivery.
uint32_t TQKRTFReader::GetCurrentRunCodePage() const {
  int fi = FRTFState.FCharProps.FFontIndex;
  if (FFontTable.IsValidIndex(fi) && (FFontTable[fi].Charset == 254 || FFontTable[fi].Charset == 77)) return 1252;
  return GetCurrentCodePage();
}

// A paragraph's own on or off setting wins; otherwise the document-wide setting applies.
bool TQKRTFReader::GetWidowOrphanControl(const TQKRTFParaProperties& p) const {
  if (p.FWidowOrphanControl == rtf_woc_On) return true;
  if (p.FWidowOrphanControl == rtf_woc_Off) return false;
  return FWidowOrphanControl;
}

// An index outside the colour table gives `unchanged`.
TColor TQKRTFReader::ColorValue(int32_t index, TColor unchanged) const {
  return FColorTable.IsValidIndex(index) ? FColorTable[index] : unchanged;
}

// The lookup also takes the state's default font number.
int32_t TQKRTFReader::FontIndexOf(int32_t number) const {
  return FFontTable.GetFontIndex(number, FRTFState.DefFontNumber);
}

// Finds the first argument after the keyword: from index 1, the first character that is neither a
// space nor a backslash and follows a space. For "SEQ Figure \* ARABIC" that is index 4, giving
// "Figure" with a one-based startIndex of 5 and a len of 6; len counts raw text, quotes included.
// Without ignorePrefixes, a backslash not followed by a backslash or quote before the argument
// yields an empty value.
std::u16string TQKRTFReader::GetFieldCommandValueEx(std::u16string_view s, int& startIndex, bool ignorePrefixes,
                                                    int& len) {
  startIndex = 0;
  len = 0;
  if (s.size() < 2) return {};
  size_t start = std::u16string_view::npos;
  for (size_t i = 1; i < s.size(); ++i) {
    char16_t c = s[i];
    if (c == u'\\' && !ignorePrefixes) {
      char16_t next = i + 1 < s.size() ? s[i + 1] : 0;
      if (next != u'\\' && next != u'"') return {};
    }
    if (c != u' ' && c != u'\\' && s[i - 1] == u' ') {
      start = i;
      break;
    }
  }
  // No argument, e.g. a lone keyword, gives an empty value with start and length 0.
  if (start == std::u16string_view::npos) return {};
  size_t end = s.size();
  // A quoted value runs to the first space after its closing quote, where a quote after a
  // backslash does not close; without a closing quote it runs to the end.
  if (s[start] == u'"') {
    size_t close = std::u16string_view::npos;
    for (size_t i = start + 1; i < s.size(); ++i)
      if (s[i] == u'"' && s[i - 1] != u'\\') {
        close = i;
        break;
      }
    if (close != std::u16string_view::npos) {
      size_t sp = s.find(u' ', close);
      end = sp == std::u16string_view::npos ? s.size() : sp;
    }
  } else {
    size_t sp = s.find(u' ', start);
    end = sp == std::u16string_view::npos ? s.size() : sp;
  }
  std::u16string value(s.substr(start, end - start));
  startIndex = static_cast<int>(start) + 1;
  len = static_cast<int>(value.size());
  // A value that starts with a quote loses its first and last characters.
  if (value.size() > 1 && value.front() == u'"') value = value.substr(1, value.size() - 2);
  return value;
}

namespace {

// Trims every character up to U+0020 at both ends, control characters included.
std::u16string_view TrimBlanks(std::u16string_view s) {
  while (!s.empty() && s.front() <= u' ') s.remove_prefix(1);
  while (!s.empty() && s.back() <= u' ') s.remove_suffix(1);
  return s;
}

// The first of `names` that occurs after "\\* " (then after "\\*"), or -1.
int FindFormatSwitch(std::u16string_view text, std::initializer_list<std::u16string_view> names) {
  // The result is the index in `names`, not a position, and matching is case-sensitive. Every name
  // is tried with the spaced prefix first, so list order decides: "ArabicDash" must come before
  // its prefix "Arabic".
  for (std::u16string_view prefix : {std::u16string_view(u"\\* "), std::u16string_view(u"\\*")}) {
    int i = 0;
    for (std::u16string_view n : names) {
      if (text.find(std::u16string(prefix) + std::u16string(n)) != std::u16string_view::npos) return i;
      ++i;
    }
  }
  return -1;
}

}  // namespace

// Sequence, page number, page count and document-property fields become events of their
// own; the field result is then skipped. Picture inclusion and symbols are read as their
// result text.
TQKRTFErrorCode TQKRTFReader::InterpretFieldInstruction() {
  // Interprets a finished instruction: keywords are tested on an ASCII upper-cased copy, arguments
  // come from the original text. Each event raised marks the field inserted, so its result group
  // is skipped.
  FlushDecodeBuffers();
  TQKRTFReaderState& st = FRTFState;
  std::u16string_view instr = TrimBlanks(st.FFieldCode);
  std::u16string upper(instr);
  for (auto& c : upper)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  // Finalizes the paragraph properties, raises the event, continues the paragraph and marks the
  // field inserted; a receiver that throws aborts the read.
  auto deliver = [&](auto&& raise) -> TQKRTFErrorCode {
    st.FParaProps.Finalize();
    try {
      raise();
    } catch (...) {
      return rtf_ec_Aborted;
    }
    Position = rtf_ts_ContinuePara;
    st.FFieldInserted = true;
    return rtf_ec_OK;
  };
  // Maps the \* switch after PAGE or NUMPAGES to a page-number type, or the default when none is
  // found.
  auto pageFormat = [&](std::u16string_view rest) {
    static constexpr TQKRTFPageNumberType kTypes[] = {rtf_pntUpperRoman, rtf_pntLowerRoman,  rtf_pntUpperAlpha,
                                                      rtf_pntLowerAlpha, rtf_pntDecimalDash, rtf_pntDecimal};
    int i = FindFormatSwitch(rest, {u"ROMAN", u"roman", u"ALPHABETIC", u"alphabetic", u"ArabicDash", u"Arabic"});
    return i < 0 ? rtf_pntDefault : kTypes[i];
  };
  {
    std::u16string_view u = upper;
    if (!u.empty() && u.front() == u'\\') u.remove_prefix(1);
    // INCLUDEPICTURE and IMPORT are matched first, with or without a leading backslash.
    if (u.starts_with(u"INCLUDEPICTURE") || u.starts_with(u"IMPORT")) return InterpretIncludePicture(instr);
  }
  // SYMBOL's arguments start after the six keyword letters.
  if (upper.starts_with(u"SYMBOL")) return InterpretSymbol(instr.substr(6));
  // The sequence name is the first argument, and the switches follow it. For "SEQ Figure \*
  // ARABIC" start is 5 and len 6, so rest is " \* ARABIC" and the numbering stays decimal.
  if (upper == u"SEQ" || upper.starts_with(u"SEQ ")) {
    if (!OnNewSeq) return rtf_ec_OK;
    std::u16string_view afterKeyword = instr.substr(3);
    int start = 0, len = 0;
    std::u16string name = GetFieldCommandValueEx(instr, start, true, len);
    std::u16string_view rest = start > 0 ? instr.substr(static_cast<size_t>(start - 1 + len)) : afterKeyword;
    static constexpr TQKRTFSeqType kTypes[] = {rtf_seqLowerAlpha, rtf_seqUpperAlpha, rtf_seqLowerRoman,
                                               rtf_seqUpperRoman};
    int i = FindFormatSwitch(rest, {u"alphabetic", u"ALPHABETIC", u"roman", u"ROMAN"});
    TQKRTFSeqType numbering = i < 0 ? rtf_seqDecimal : kTypes[i];
    bool reset = false;
    int32_t startFrom = 0;
    // \r needs a following space, and at most nine digits are read so the value fits int32: "\r 5"
    // resets to 5.
    size_t r = rest.find(u"\\r ");
    if (r != std::u16string_view::npos) {
      size_t k = r + 3;
      int64_t v = 0;
      size_t digits = 0;
      while (k < rest.size() && rest[k] >= u'0' && rest[k] <= u'9' && digits < 9) {
        v = v * 10 + (rest[k++] - u'0');
        ++digits;
      }
      if (digits > 0) {
        reset = true;
        startFrom = static_cast<int32_t>(v);
      }
    }
    return deliver([&] { OnNewSeq(*this, Position, name, numbering, reset, startFrom); });
  }
  if (upper.starts_with(u"PAGE")) {
    if (!OnNewPageNumber) return rtf_ec_OK;
    TQKRTFPageNumberType format = pageFormat(instr.substr(4));
    return deliver([&] { OnNewPageNumber(*this, Position, format); });
  }
  if (upper.starts_with(u"NUMPAGES")) {
    if (!OnNewPageCount) return rtf_ec_OK;
    TQKRTFPageNumberType format = pageFormat(instr.substr(8));
    return deliver([&] { OnNewPageCount(*this, Position, format); });
  }
  if (upper.starts_with(u"DOCPROPERTY")) {
    int start = 0, len = 0;
    // DOCPROPERTY is handled only for the Pages property, which becomes a decimal page count.
    if (!OnNewPageCount || GetFieldCommandValueEx(instr, start, true, len) != u"Pages") return rtf_ec_OK;
    return deliver([&] { OnNewPageCount(*this, Position, rtf_pntDecimal); });
  }
  return rtf_ec_OK;
}

// INCLUDEPICTURE "name" / IMPORT name: the receiver resolves and loads the file. When it
// inserts a picture, the pictures of the field result are dropped (its text is read).
TQKRTFErrorCode TQKRTFReader::InterpretIncludePicture(std::u16string_view instr) {
  if (!OnIncludePicture) return rtf_ec_OK;
  if (!instr.empty() && instr.front() == u'\\') instr.remove_prefix(1);
  std::u16string name = GetFieldCommandValue(instr);
  if (name.empty()) return rtf_ec_OK;
  TQKRTFReaderState& st = FRTFState;
  st.FParaProps.Finalize();
  SyncTableNesting(true);
  bool inserted = false;
  std::unique_ptr<TQKAbstractGraphic> placeholder;
  try {
    inserted = OnIncludePicture(*this, name, Position, placeholder);
  } catch (...) {
    return rtf_ec_Aborted;
  }
  if (inserted) {
    Position = rtf_ts_ContinuePara;
    st.FFieldPictureIncluded = true;
  } else if (placeholder) {
    FInvalidFieldPicture = std::move(placeholder);
  }
  return rtf_ec_OK;
}

// SYMBOL code [\f "font"] [\s size] [\u]: one character in the named font and size. The
// field result is skipped only when a character was delivered; a code that is not a
// number, a font name without quotes or a code the event cannot take deliver nothing.
TQKRTFErrorCode TQKRTFReader::InterpretSymbol(std::u16string_view args) {
  constexpr int32_t kMaxSymbolSizeDouble = 3276;  // 1638 points, the largest font size
  args = TrimBlanks(args);
  size_t space = args.find(u' ');
  std::u16string_view codeText = args.substr(0, space);
  // At most six characters, all of them decimal digits.
  if (codeText.empty() || codeText.size() > 6) return rtf_ec_OK;
  int32_t code = 0;
  for (char16_t c : codeText) {
    if (c < u'0' || c > u'9') return rtf_ec_OK;
    code = code * 10 + (c - u'0');
  }
  std::u16string_view rest = space == std::u16string_view::npos ? std::u16string_view() : args.substr(space);
  TQKRTFCharProperties& cp = FRTFState.FCharProps;
  std::u16string fontName = cp.FFontName;
  int32_t sizeDouble = cp.FSizeDouble;
  size_t f = rest.find(u"\\f ");
  if (f != std::u16string_view::npos) {
    std::u16string_view q = TrimBlanks(rest.substr(f + 3));
    size_t close = q.size() > 1 && q.front() == u'"' ? q.find(u'"', 1) : std::u16string_view::npos;
    if (close == std::u16string_view::npos) return rtf_ec_OK;
    fontName = std::u16string(q.substr(1, close - 1));
  }
  size_t sz = rest.find(u"\\s ");
  if (sz != std::u16string_view::npos) {
    std::u16string_view v = TrimBlanks(rest.substr(sz + 3));
    v = v.substr(0, v.find(u' '));
    // The size is in points with an optional fraction and becomes half-points: "\s 10.5" gives
    // 21.5, truncated to 21, then clamped to 1..3276. A digit after the value has reached a
    // million, or any other character, leaves the field unread.
    double value = 0, scale = 0;
    bool digits = false;
    for (char16_t c : v) {
      if (c >= u'0' && c <= u'9' && value < 1e6) {
        digits = true;
        if (scale > 0) {
          value += (c - u'0') * scale;
          scale /= 10;
        } else {
          value = value * 10 + (c - u'0');
        }
      } else if (c == u'.' && scale == 0) {
        scale = 0.1;
      } else {
        return rtf_ec_OK;
      }
    }
    if (!digits) return rtf_ec_OK;
    sizeDouble = std::clamp(static_cast<int32_t>(value * 2 + 0.5), 1, kMaxSymbolSizeDouble);
  }
  bool wide = rest.find(u"\\u") != std::u16string_view::npos;
  if (wide ? (!OnNewUnicodeText || code > 0xFFFF) : (!OnNewText || code > 255)) return rtf_ec_OK;
  // Pending text is flushed with the current properties. The font name and size are then swapped
  // in for this one character and restored afterwards, also when the receiver throws.
  TQKRTFErrorCode ec = AppendChar(0, false, true);
  if (ec != rtf_ec_OK) return ec;
  std::u16string savedName = cp.FFontName;
  int32_t savedSize = cp.FSizeDouble;
  cp.FFontName = fontName;
  cp.FSizeDouble = sizeDouble;
  FRTFState.FParaProps.Finalize();
  try {
    if (wide) {
      std::u16string one(1, static_cast<char16_t>(code));
      OnNewUnicodeText(*this, one, Position);
    } else {
      std::string one(1, static_cast<char>(code));
      OnNewText(*this, one, Position);
    }
  } catch (...) {
    cp.FFontName = savedName;
    cp.FSizeDouble = savedSize;
    return rtf_ec_Aborted;
  }
  cp.FFontName = savedName;
  cp.FSizeDouble = savedSize;
  Position = rtf_ts_ContinuePara;
  FRTFState.FFieldInserted = true;
  return rtf_ec_OK;
}
