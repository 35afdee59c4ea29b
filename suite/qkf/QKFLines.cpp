/*
 * Implements the line reader that walks a QKF stream held in memory, the tokenizer for
 * space-separated header fields, and the hex, quoting and string encodings that the reader and
 * writer share. Each line takes two calls in order: ReadLine returns the line in the current Mode
 * and leaves its terminator unread, then FinishLine consumes that terminator and moves Mode on to
 * the next form. Header lines are split by TQKFHeaderTokens. Each successful read there consumes
 * one field and at most one following space; a failed read leaves the position where it was.
 */
#include "suite/qkf/QKFLines.h"

#include <cstring>

#include "platform/CodePages.h"
#include "suite/model/QKDocParams.h"

namespace {

// Little-endian: p[0] is the least significant byte, so 05 00 00 00 gives 5. The caller must make
// sure four bytes can be read.
uint32_t ReadLE32(const char* p) {
  return static_cast<uint32_t>(static_cast<uint8_t>(p[0])) | static_cast<uint32_t>(static_cast<uint8_t>(p[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(p[2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(p[3])) << 24;
}

// Bytes 0x29 0x20 are U+2029 in UTF-16LE. The result is false when fewer than two bytes remain at
// pos.
bool IsParagraphSeparatorAt(std::string_view data, size_t pos) {
  return pos + 1 < data.size() && static_cast<uint8_t>(data[pos]) == 0x29 &&
         static_cast<uint8_t>(data[pos + 1]) == 0x20;
}

}  // namespace

// A text line stops at NUL, CR, LF or the end of the data, and FPos is left on the terminator for
// FinishLine. When FPos already sits on a terminator, the line is empty.
bool TQKFLineReader::ReadLine(std::string_view& line, std::string& error) {
  switch (Mode) {
    case rmText:
    case rmBeforeBinary:
    case rmBeforeUnicode:
    case rmAfterUnicode: {
      size_t end = FPos;
      while (end < FData.size() && FData[end] != '\0' && FData[end] != '\r' && FData[end] != '\n') ++end;
      line = FData.substr(FPos, end - FPos);
      FPos = end;
      return true;
    }
    case rmBinary: {
      // FPos never passes the size, so this subtraction cannot wrap.
      if (FData.size() - FPos < 4) {
        error = "the data ends inside the length of a binary block";
        return false;
      }
      const uint32_t n = ReadLE32(FData.data() + FPos);
      // The length is compared with the bytes that follow it, not added to FPos, so a huge n
      // cannot overflow. For example, with 10 bytes left and n = 7, 7 > 6 fails.
      if (n > FData.size() - FPos - 4) {
        error = "a binary block is longer than the data that follows (" + std::to_string(n) + " bytes)";
        return false;
      }
      line = FData.substr(FPos + 4, n);
      // No terminator follows a binary block; in rmBinary, FinishLine only switches back to text.
      FPos += 4 + static_cast<size_t>(n);
      return true;
    }
    case rmUnicode: {
      // Steps one UTF-16 unit (two bytes) at a time and stops before U+2029 or a zero unit.
      size_t end = FPos;
      while (end + 1 < FData.size() && !IsParagraphSeparatorAt(FData, end) && (FData[end] != 0 || FData[end + 1] != 0))
        end += 2;
      // When the scan ran out of data, the line is cut to an even byte count. With FPos = 0 and 7
      // bytes, end becomes 6 and the odd last byte is left unread.
      if (end + 1 >= FData.size()) end = FData.size() - ((FData.size() - FPos) % 2);
      line = FData.substr(FPos, end - FPos);
      FPos = end;
      return true;
    }
  }
  // Reached only for a Mode value outside the enum.
  error = "unknown read mode";
  return false;
}

bool TQKFLineReader::FinishLine(std::string& error) {
  switch (Mode) {
    case rmText:
      // Accepts CR LF, CR, LF or nothing. A NUL is not skipped, so the next read makes no
      // progress, and Run reports that.
      if (FPos < FData.size() && FData[FPos] == '\r') ++FPos;
      if (FPos < FData.size() && FData[FPos] == '\n') ++FPos;
      return true;
    case rmBeforeBinary:
    case rmBeforeUnicode:
      // Exactly CR LF is required here, because the next block's bytes begin right after it.
      if (FData.size() - FPos < 2 || FData[FPos] != '\r' || FData[FPos + 1] != '\n') {
        error = Mode == rmBeforeBinary ? "a line before binary data does not end with CR LF"
                                       : "a line before UTF-16 text does not end with CR LF";
        return false;
      }
      FPos += 2;
      Mode = Mode == rmBeforeBinary ? rmBinary : rmUnicode;
      return true;
    case rmBinary:
      Mode = rmText;
      return true;
    case rmUnicode:
      // The mode stays rmUnicode, so further lines of the same record are read as UTF-16 too. A
      // zero unit is not consumed.
      if (IsParagraphSeparatorAt(FData, FPos)) FPos += 2;
      return true;
    case rmAfterUnicode:
      if (IsParagraphSeparatorAt(FData, FPos)) FPos += 2;
      Mode = rmText;
      return true;
  }
  return true;
}

void TQKFHeaderTokens::SkipSeparator() {
  // Only one space is skipped, so a second space starts an empty field.
  if (FPos < FLine.size() && FLine[FPos] == ' ') ++FPos;
}

// Digits build up in 64 bits and stop once above 2^31, so long digit runs cannot overflow.
// "-2147483648" is accepted, while "2147483648" passes the loop and is refused after the sign is
// applied. On failure FPos does not move.
bool TQKFHeaderTokens::ReadInt(int32_t& value) {
  size_t p = FPos;
  bool neg = false;
  if (p < FLine.size() && FLine[p] == '-') {
    neg = true;
    ++p;
  }
  const size_t digits = p;
  int64_t v = 0;
  while (p < FLine.size() && FLine[p] >= '0' && FLine[p] <= '9') {
    v = v * 10 + (FLine[p] - '0');
    if (v > int64_t{INT32_MAX} + 1) return false;
    ++p;
  }
  if (p == digits) return false;
  // A field such as "12x" is refused rather than read as 12.
  if (p < FLine.size() && FLine[p] != ' ') return false;
  if (neg) v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return false;
  value = static_cast<int32_t>(v);
  FPos = p;
  SkipSeparator();
  return true;
}

// Inner doubled quotes give one quote: "a""b" reads as a"b. A string with no closing quote, or a
// closing quote not followed by a space or the end, fails and leaves FPos unchanged.
bool TQKFHeaderTokens::ReadQuoted(std::string& value) {
  if (!PeekQuote()) return false;
  value.clear();
  size_t p = FPos + 1;
  while (p < FLine.size()) {
    if (FLine[p] == '"') {
      if (p + 1 < FLine.size() && FLine[p + 1] == '"') {
        value.push_back('"');
        p += 2;
        continue;
      }
      ++p;
      if (p < FLine.size() && FLine[p] != ' ') return false;
      FPos = p;
      SkipSeparator();
      return true;
    }
    value.push_back(FLine[p++]);
  }
  return false;
}

std::string_view TQKFHeaderTokens::ReadWord() {
  size_t end = FPos;
  while (end < FLine.size() && FLine[end] != ' ') ++end;
  // The word is empty when FPos is at the end or on a space.
  std::string_view w = FLine.substr(FPos, end - FPos);
  FPos = end;
  SkipSeparator();
  return w;
}

std::string QKFEncodeHex(std::string_view bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.resize(bytes.size() * 2);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    // High nibble first: byte 0x3C gives "3C".
    out[2 * i] = kHex[b >> 4];
    out[2 * i + 1] = kHex[b & 0xF];
  }
  return out;
}

namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}
}  // namespace

bool QKFDecodeHex(std::string_view hex, std::string& bytes) {
  if (hex.size() % 2 != 0) return false;
  // The output is sized before the digits are checked, so on failure `bytes` holds a partly
  // decoded prefix.
  bytes.resize(hex.size() / 2);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const int hi = HexDigit(hex[2 * i]), lo = HexDigit(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes[i] = static_cast<char>(hi << 4 | lo);
  }
  return true;
}

// Inner quotes are doubled, so a"b becomes "a""b", which ReadQuoted reads back.
std::string QKFQuote(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

std::string QKFEncodeString(std::u16string_view s, bool utf8) {
  // Line breaks are escaped after the conversion to bytes; QKFDecodeString undoes the two steps in
  // reverse order.
  return EscapeLineBreaks(utf8 ? plat::Utf16ToUtf8(s) : plat::UnicodeToAnsi(s, 0));
}

std::u16string QKFDecodeString(std::string_view s, bool utf8) {
  const std::string bytes = UnescapeLineBreaks(s);
  return utf8 ? plat::Utf8ToUtf16(bytes) : plat::AnsiToUnicode(bytes, 0);
}

// Low byte first for each code unit. A surrogate pair passes through as two separate units.
std::string QKFUtf16Bytes(std::u16string_view s) {
  std::string out(s.size() * 2, '\0');
  for (size_t i = 0; i < s.size(); ++i) {
    out[2 * i] = static_cast<char>(s[i] & 0xFF);
    out[2 * i + 1] = static_cast<char>(s[i] >> 8);
  }
  return out;
}
