// The line level of QKF files: the reader's line forms (text, binary, UTF-16), the
// tokens of header lines, hexadecimal data and the encoding of stored strings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// How the next line of a QKF file is read.
enum TQKFReadMode : int32_t {
  rmText,           // a text line; then CR and LF are skipped
  rmBeforeBinary,   // a text line that must end with CR LF; then rmBinary
  rmBinary,         // a 4-byte length and that many bytes; then rmText
  rmBeforeUnicode,  // a text line that must end with CR LF; then rmUnicode
  rmUnicode,        // UTF-16LE units up to U+2029, a zero unit or the end of data
  rmAfterUnicode,   // skip one U+2029; then rmText
};

// Consumes a QKF file held in memory line by line. Every length read from the data
// is checked against the bytes that remain.
class TQKFLineReader {
 public:
  explicit TQKFLineReader(std::string_view data) : FData(data) {}

  TQKFReadMode Mode = rmText;

  bool AtEnd() const { return FPos >= FData.size(); }
  size_t Position() const { return FPos; }
  // Reads the current line in the current mode; false (with `error`) when the data
  // does not hold the line the mode asks for.
  bool ReadLine(std::string_view& line, std::string& error);
  // The trailing step of the mode, run after every line.
  bool FinishLine(std::string& error);

 private:
  std::string_view FData;
  size_t FPos = 0;
};

// Fields of a header line, separated by single spaces.
class TQKFHeaderTokens {
 public:
  explicit TQKFHeaderTokens(std::string_view line) : FLine(line) {}

  bool AtEnd() const { return FPos >= FLine.size(); }
  std::string_view Rest() const { return FLine.substr(FPos < FLine.size() ? FPos : FLine.size()); }
  // An optional "-" and decimal digits ended by a space or the end; within 32 bits.
  bool ReadInt(int32_t& value);
  // A double-quoted string with doubled inner quotes, ended by a space or the end.
  bool ReadQuoted(std::string& value);
  // Characters up to the next space.
  std::string_view ReadWord();
  bool PeekQuote() const { return FPos < FLine.size() && FLine[FPos] == '"'; }

 private:
  void SkipSeparator();
  std::string_view FLine;
  size_t FPos = 0;
};

// Two uppercase digits per byte.
std::string QKFEncodeHex(std::string_view bytes);
// Either case; false for an odd count or a character that is not a digit.
bool QKFDecodeHex(std::string_view hex, std::string& bytes);
// "..." with inner quotes doubled.
std::string QKFQuote(std::string_view s);

// Stored strings: UTF-8 (or the ANSI code page) with CR -> byte 1, LF -> byte 2.
std::string QKFEncodeString(std::u16string_view s, bool utf8);
std::u16string QKFDecodeString(std::string_view s, bool utf8);

// UTF-16LE bytes of a text.
std::string QKFUtf16Bytes(std::u16string_view s);

// Names of an item's "name=value" lines, in the order of the item's extra integer and
// string properties (the first of each is property 1). Reader and writer share them.
inline constexpr const char* kQKFExtraIntPropNames[] = {
    "vshift",      "vshiftabs", "width",       "height",        "transparent",   "tmode",   "tcolor", "minheightonpage",
    "spacing",     "resizable", "unremovable", "nohtmlsize",    "ainterval",     "visible", "hidden", "shared",
    "borderwidth", "color",     "bordercolor", "outerhspacing", "outervspacing", "valign"};
inline constexpr const char* kQKFExtraStrPropNames[] = {"hint", "alt", "filename", "tag"};
