/*
 * Buffers PDF output and formats numbers, strings, names, hex, colours and dates into it, handing
 * full buffers to a byte sink. TPdfWrite appends into FBuf up to FLen. Save passes those bytes to
 * FDest and adds their count to FFlushed, which starts at the caller's startPosition. Methods that
 * store into FBuf directly first call Reserve with their worst-case byte count. When the context
 * has encryption, string contents are encrypted before they are escaped or hex-coded. Dates are
 * UTC seconds since 1970, split through the civil-calendar helpers and clamped to four-digit
 * years.
 */
#include "pdf/PdfWrite.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "pdf/PdfEncryption.h"
#include "pdf/PdfErrors.h"
#include "pdf/PdfFont.h"
#include "platform/CodePages.h"
#include "platform/SystemColors.h"

namespace {

// Upper-case digits, shared by hex strings, #XX name escapes and four-digit codes.
constexpr char kHexDigits[] = "0123456789ABCDEF";

// "00" ... "99": two digits per division keep integer output cheap.
struct TDigitPairs {
  char pairs[200];
  // Built at compile time: pairs[2i] and pairs[2i+1] hold the tens and units digit of i.
  constexpr TDigitPairs() : pairs() {
    for (int i = 0; i < 100; ++i) {
      pairs[2 * i] = static_cast<char>('0' + i / 10);
      pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
};
constexpr TDigitPairs kPairs;

// Writes the decimal digits of v backwards ending at `end`; returns the first digit.
char* FormatUnsigned(uint64_t v, char* end) {
  // The caller's buffer needs room for up to 20 digits. Example: 12345 writes "45", then "23",
  // then the single '1', giving "12345".
  char* p = end;
  while (v >= 100) {
    unsigned idx = static_cast<unsigned>(v % 100) * 2;
    v /= 100;
    *--p = kPairs.pairs[idx + 1];
    *--p = kPairs.pairs[idx];
  }
  // Writes the last one or two digits; a value of 0 still yields "0".
  if (v >= 10) {
    unsigned idx = static_cast<unsigned>(v) * 2;
    *--p = kPairs.pairs[idx + 1];
    *--p = kPairs.pairs[idx];
  } else {
    *--p = static_cast<char>('0' + v);
  }
  return p;
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  // An era is a 400-year cycle of 146097 days; the subtraction makes the division round down for
  // negative z.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Years are counted from March, so mp is 0 for March through 11 for February; this puts the leap
  // day at the end of the year.
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  // Converts back to months 1-12; January and February belong to the next civil year.
  m = mp < 10 ? mp + 3 : mp - 9;
  if (m <= 2) ++y;
}

int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Mirrors CivilFromDays: January and February count in the previous March-based year.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

struct TCivilTime {
  int64_t year;
  unsigned month, day, hour, minute, second;
};

TCivilTime SplitTime(int64_t t) {
  // Rounds days down, so secs always falls in 0..86399. Example: t = -1 gives days -1 and secs
  // 86399, which is 1969-12-31 23:59:59.
  int64_t days = t >= 0 ? t / 86400 : -((-t + 86399) / 86400);
  int64_t secs = t - days * 86400;
  TCivilTime c{};
  CivilFromDays(days, c.year, c.month, c.day);
  c.hour = static_cast<unsigned>(secs / 3600);
  c.minute = static_cast<unsigned>(secs / 60 % 60);
  c.second = static_cast<unsigned>(secs % 60);
  // Four-digit years only: the date forms have no room for more.
  if (c.year < 0) c = {0, 1, 1, 0, 0, 0};
  if (c.year > 9999) c = {9999, 12, 31, 23, 59, 59};
  return c;
}

// Writes v modulo 100 as two digits with a leading zero; a year is written as two such calls.
void Put2(std::string& s, unsigned v) {
  s += static_cast<char>('0' + v / 10 % 10);
  s += static_cast<char>('0' + v % 10);
}

}  // namespace

void TPdfOStreamSink::Write(const char* data, size_t count) {
  FOut.write(data, static_cast<std::streamsize>(count));
  // A stream that fails on write is reported as EPdfError.
  if (!FOut) throw EPdfError("Cannot write the PDF output stream");
}

TPdfWrite::TPdfWrite(TPdfByteSink& dest, TPdfWriteContext* context, int64_t startPosition)
    : FDest(dest), FContext(context), FFlushed(startPosition) {}

void TPdfWrite::Save() {
  // FFlushed grows by every byte handed to the sink, so it tracks the output position from
  // startPosition.
  if (FLen == 0) return;
  size_t n = FLen;
  FLen = 0;
  FFlushed += static_cast<int64_t>(n);
  FDest.Write(FBuf.data(), n);
}

TPdfWrite& TPdfWrite::Add(char c) {
  Reserve(1);
  FBuf[FLen++] = c;
  return *this;
}

TPdfWrite& TPdfWrite::Add(const void* data, size_t count) {
  if (count == 0) return *this;
  // Data that does not fit flushes the buffer first. Blocks over half the buffer then go straight
  // to the sink. Smaller ones land in the emptied buffer.
  if (FLen + count > kBufferSize) {
    Save();
    if (count > kBufferSize / 2) {
      FFlushed += static_cast<int64_t>(count);
      FDest.Write(static_cast<const char*>(data), count);
      return *this;
    }
  }
  std::memcpy(FBuf.data() + FLen, data, count);
  FLen += count;
  return *this;
}

TPdfWrite& TPdfWrite::Add(std::string_view bytes) { return Add(bytes.data(), bytes.size()); }

TPdfWrite& TPdfWrite::Add(int64_t value) {
  Reserve(24);
  char tmp[24];
  char* end = tmp + sizeof tmp;
  // The magnitude is taken in unsigned arithmetic so the most negative value negates without
  // overflow. 24 bytes hold its 19 digits plus a sign.
  uint64_t mag = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  char* p = FormatUnsigned(mag, end);
  if (value < 0) *--p = '-';
  size_t n = static_cast<size_t>(end - p);
  std::memcpy(FBuf.data() + FLen, p, n);
  FLen += n;
  return *this;
}

TPdfWrite& TPdfWrite::Add(int32_t value) { return Add(static_cast<int64_t>(value)); }

TPdfWrite& TPdfWrite::AddWithSpace(int32_t value) { return Add(static_cast<int64_t>(value)).Add(' '); }

TPdfWrite& TPdfWrite::AddWithSpace(int64_t value) { return Add(value).Add(' '); }

// Fixed-width field, zero-padded; negatives become 0. Example: 42 with 10 digits gives "0000000042
// ", and 12345 with 3 digits gives "345 ".
TPdfWrite& TPdfWrite::Add(int64_t value, int digits) {
  if (digits < 1) digits = 1;
  if (digits > 20) digits = 20;
  char tmp[24];
  char* end = tmp + sizeof tmp;
  char* p = FormatUnsigned(value < 0 ? 0 : static_cast<uint64_t>(value), end);
  while (end - p < digits) *--p = '0';
  // A value wider than the field keeps its low digits so the line length never changes.
  p = end - digits;
  Add(p, static_cast<size_t>(digits));
  return Add(' ');
}

void TPdfWrite::AddRealTrimmed(double value) {
  if (!std::isfinite(value)) value = 0;
  // A whole number of quarters (a 96-ppi pixel is 0.75 point, so most positions are) is
  // exact in binary: its two decimals need no rounding and are written straight, as
  // to_chars writes them. (Minus zero keeps to_chars' "-0".)
  const double quarters = value * 4;
  // The 2^52 bound keeps the quarter count an exact integer. Example: 13.5 gives q = 54, so it
  // writes "13" and then ".5". -0.75 gives q = 3, written as "-0.75".
  if (std::fabs(quarters) < 0x1p52 && quarters == std::trunc(quarters) && !(value == 0 && std::signbit(value))) {
    const uint64_t q = static_cast<uint64_t>(std::fabs(quarters));
    char digits[24];
    char* end = digits + sizeof digits;
    char* p = end;
    // The p == end test writes at least one digit, so whole values below 1 start with "0".
    for (uint64_t whole = q / 4; p == end || whole > 0; whole /= 10) *--p = static_cast<char>('0' + whole % 10);
    if (value < 0) *--p = '-';
    Add(p, static_cast<size_t>(end - p));
    static constexpr std::string_view kQuarters[] = {"", ".25", ".5", ".75"};
    Add(kQuarters[q % 4]);
    return;
  }
  char tmp[400];
  // Other values are rounded to two decimals by to_chars; for example, 0.004 becomes "0.00" and
  // then "0".
  auto res = std::to_chars(tmp, tmp + sizeof tmp, value, std::chars_format::fixed, 2);
  size_t n = static_cast<size_t>(res.ptr - tmp);
  // "2.00" -> "2", "1.50" -> "1.5", "1.25" stays.
  if (tmp[n - 1] == '0') n -= (tmp[n - 2] == '0') ? 3 : 1;
  Add(tmp, n);
}

TPdfWrite& TPdfWrite::Add(double value) {
  Reserve(32);
  AddRealTrimmed(value);
  return *this;
}

TPdfWrite& TPdfWrite::AddWithSpace(double value) {
  Reserve(32);
  // Magnitudes under 0.01 are written as a bare 0. Otherwise a small negative such as -0.004 would
  // trim to "-0".
  if (!std::isfinite(value) || std::fabs(value) < 0.01) {
    FBuf[FLen++] = '0';
  } else {
    AddRealTrimmed(value);
  }
  return Add(' ');
}

TPdfWrite& TPdfWrite::AddWithSpace(double value, int decimals) {
  // Keeps every decimal without trimming: 1.5 with 3 decimals gives "1.500 ".
  if (!std::isfinite(value)) value = 0;
  if (decimals < 0) decimals = 0;
  if (decimals > 10) decimals = 10;
  char tmp[400];
  auto res = std::to_chars(tmp, tmp + sizeof tmp, value, std::chars_format::fixed, decimals);
  Add(tmp, static_cast<size_t>(res.ptr - tmp));
  return Add(' ');
}

TPdfWrite& TPdfWrite::AddHex(std::string_view bytes) {
  for (unsigned char b : bytes) {
    Reserve(2);
    FBuf[FLen++] = kHexDigits[b >> 4];
    FBuf[FLen++] = kHexDigits[b & 15];
  }
  return *this;
}

TPdfWrite& TPdfWrite::AddHex4(uint16_t v) {
  Reserve(4);
  // Big-endian, for example 0x00E9 gives "00E9".
  FBuf[FLen++] = kHexDigits[(v >> 12) & 15];
  FBuf[FLen++] = kHexDigits[(v >> 8) & 15];
  FBuf[FLen++] = kHexDigits[(v >> 4) & 15];
  FBuf[FLen++] = kHexDigits[v & 15];
  return *this;
}

TPdfWrite& TPdfWrite::AddToUnicodeHex(std::string_view bytes) {
  // Without a context the bytes are read as code page 1252.
  return AddUnicodeHex(plat::AnsiToUnicode(bytes, FContext ? FContext->CodePage : 1252));
}

TPdfWrite& TPdfWrite::AddUnicodeHex(std::u16string_view text) {
  // Each UTF-16 unit becomes four hex digits; a surrogate pair is written as two units.
  for (char16_t c : text) AddHex4(static_cast<uint16_t>(c));
  return *this;
}

TPdfWrite& TPdfWrite::AddUnicodeString(std::u16string_view text) {
  Add('<');
  // The text is UTF-16BE behind the FE FF mark. When encrypted, the mark and the text are
  // encrypted together before hex coding.
  if (Encrypted()) {
    std::string bytes;
    bytes.reserve(2 + text.size() * 2);
    bytes += '\xFE';
    bytes += '\xFF';
    for (char16_t c : text) {
      bytes += static_cast<char>(c >> 8);
      bytes += static_cast<char>(c & 0xFF);
    }
    auto* p = reinterpret_cast<uint8_t*>(bytes.data());
    FContext->Encryption->EncryptBuffer(p, p, bytes.size());
    AddHex(bytes);
  } else {
    Add("FEFF");
    AddUnicodeHex(text);
  }
  return Add('>');
}

TPdfWrite& TPdfWrite::AddEscape(std::string_view bytes) {
  for (unsigned char b : bytes) {
    Reserve(4);
    switch (b) {
      case 0:
        // NUL is the longest escape at four bytes, which sets the Reserve(4). Other control bytes
        // pass through raw.
        std::memcpy(&FBuf[FLen], "\\000", 4);
        FLen += 4;
        break;
      case 8:
        FBuf[FLen++] = '\\';
        FBuf[FLen++] = 'b';
        break;
      case 9:
        FBuf[FLen++] = '\\';
        FBuf[FLen++] = 't';
        break;
      case 10:
        FBuf[FLen++] = '\\';
        FBuf[FLen++] = 'n';
        break;
      case 12:
        FBuf[FLen++] = '\\';
        FBuf[FLen++] = 'f';
        break;
      case 13:
        FBuf[FLen++] = '\\';
        FBuf[FLen++] = 'r';
        break;
      case '(':
      case ')':
      case '\\':
        FBuf[FLen++] = '\\';
        FBuf[FLen++] = static_cast<char>(b);
        break;
      default:
        FBuf[FLen++] = static_cast<char>(b);
    }
  }
  return *this;
}

TPdfWrite& TPdfWrite::AddEscapeContent(std::string_view bytes) {
  // Encrypts a copy and escapes the result, since cipher bytes can be parentheses or backslashes.
  if (!Encrypted() || bytes.empty()) return AddEscape(bytes);
  std::string tmp(bytes);
  auto* p = reinterpret_cast<uint8_t*>(tmp.data());
  FContext->Encryption->EncryptBuffer(p, p, tmp.size());
  return AddEscape(tmp);
}

TPdfWrite& TPdfWrite::AddEscapeName(std::string_view name) {
  for (unsigned char b : name) {
    // Stops at the first NUL. Bytes outside 33-126 and delimiter characters become #XX; for
    // example, "A B" gives "A#20B".
    if (b == 0) break;
    Reserve(3);
    bool escape = b <= 32 || b >= 127;
    switch (b) {
      case '#':
      case '%':
      case '(':
      case ')':
      case '/':
      case '<':
      case '>':
      case '[':
      case ']':
      case '{':
      case '}':
        escape = true;
        break;
      default:
        break;
    }
    if (escape) {
      FBuf[FLen++] = '#';
      FBuf[FLen++] = kHexDigits[b >> 4];
      FBuf[FLen++] = kHexDigits[b & 15];
    } else {
      FBuf[FLen++] = static_cast<char>(b);
    }
  }
  return *this;
}

TPdfWrite& TPdfWrite::AddEscapeText(std::string_view bytes, TPdfFont* font) {
  for (unsigned char b : bytes) {
    // Stops at the first NUL, and marks each byte as used on the font before writing it.
    if (b == 0) break;
    if (font) font->MarkUsed(b);
    Reserve(2);
    if (b == '(' || b == ')' || b == '\\') {
      FBuf[FLen++] = '\\';
      FBuf[FLen++] = static_cast<char>(b);
    } else if (b == 160) {
      // Byte 160 is still marked used as 160, but a plain space byte is written.
      FBuf[FLen++] = ' ';
    } else {
      FBuf[FLen++] = static_cast<char>(b);
    }
  }
  return *this;
}

TPdfWrite& TPdfWrite::AddColorStr(TColor color) {
  // A negative colour looks up a system colour by its low byte. Components are written as
  // fractions: 255 gives "1" and 128 gives "0.5".
  auto c = color < 0 ? plat::SystemColorRGB(color & 0xFF) : static_cast<uint32_t>(color);
  AddWithSpace(GetRValue(c) / 255.0);
  AddWithSpace(GetGValue(c) / 255.0);
  return AddWithSpace(GetBValue(c) / 255.0);
}

TPdfWrite& TPdfWrite::AddRGB(const uint8_t* pixels, size_t step, size_t count) {
  for (size_t i = 0; i < count; ++i, pixels += step) {
    Reserve(3);
    // Source pixels are ordered blue, green, red, so bytes 2, 1, 0 give RGB output; step is the
    // distance between pixels.
    FBuf[FLen++] = static_cast<char>(pixels[2]);
    FBuf[FLen++] = static_cast<char>(pixels[1]);
    FBuf[FLen++] = static_cast<char>(pixels[0]);
  }
  return *this;
}

TPdfWrite& TPdfWrite::AddIso8601(int64_t unixSeconds) {
  // Writes YYYY-MM-DDTHH:MM:SS in UTC, without a zone suffix.
  TCivilTime c = SplitTime(unixSeconds);
  std::string s;
  s.reserve(19);
  Put2(s, static_cast<unsigned>(c.year / 100));
  Put2(s, static_cast<unsigned>(c.year % 100));
  s += '-';
  Put2(s, c.month);
  s += '-';
  Put2(s, c.day);
  s += 'T';
  Put2(s, c.hour);
  s += ':';
  Put2(s, c.minute);
  s += ':';
  Put2(s, c.second);
  return Add(s);
}

TPdfWrite& TPdfWrite::AddIntegerBin(int64_t value, int count) {
  // Writes the low count bytes big-endian: 0x1234 with a count of 3 gives 00 12 34.
  for (int i = count - 1; i >= 0; --i) Add(static_cast<char>((static_cast<uint64_t>(value) >> (8 * i)) & 0xFF));
  return *this;
}

std::string TPdfWrite::ToPDFString() {
  // Works only on a memory sink; buffered bytes are flushed so the returned copy is complete.
  auto* mem = dynamic_cast<TPdfMemorySink*>(&FDest);
  if (!mem) throw EPdfInvalidOperation("ToPDFString");
  Save();
  return mem->Data;
}

void TPdfWrite::ResetMemory() {
  auto* mem = dynamic_cast<TPdfMemorySink*>(&FDest);
  if (!mem) throw EPdfInvalidOperation("ResetMemory");
  // The position restarts at 0 rather than at the constructor's startPosition.
  FLen = 0;
  FFlushed = 0;
  mem->Data.clear();
}

std::string PdfDateString(int64_t unixSeconds) {
  TCivilTime c = SplitTime(unixSeconds);
  // Produces D:YYYYMMDDHHMMSSZ in UTC.
  std::string s = "D:";
  Put2(s, static_cast<unsigned>(c.year / 100));
  Put2(s, static_cast<unsigned>(c.year % 100));
  Put2(s, c.month);
  Put2(s, c.day);
  Put2(s, c.hour);
  Put2(s, c.minute);
  Put2(s, c.second);
  s += 'Z';
  return s;
}

int64_t ParsePdfDate(std::string_view t) {
  // Needs "D:" and 14 digits; anything after them is ignored. Malformed input returns 0, the same
  // value as the 1970 epoch.
  if (t.size() < 16 || t.substr(0, 2) != "D:") return 0;
  int v[6];
  const int widths[6] = {4, 2, 2, 2, 2, 2};
  size_t pos = 2;
  for (int i = 0; i < 6; ++i) {
    int x = 0;
    for (int k = 0; k < widths[i]; ++k) {
      char ch = t[pos++];
      if (ch < '0' || ch > '9') return 0;
      x = x * 10 + (ch - '0');
    }
    v[i] = x;
  }
  if (v[1] < 1 || v[1] > 12 || v[2] < 1 || v[2] > 31 || v[3] > 23 || v[4] > 59 || v[5] > 59) return 0;
  // Example: "D:19700102000000" gives day 1 times 86400, which is 86400.
  return DaysFromCivil(v[0], static_cast<unsigned>(v[1]), static_cast<unsigned>(v[2])) * 86400 + v[3] * 3600 +
         v[4] * 60 + v[5];
}
