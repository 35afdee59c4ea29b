// The buffered byte writer behind everything the PDF engine writes, with the engine's
// exact number, string and name formats.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/Color.h"

class TPdfFont;
class TPdfEncryption;

// Where a writer's bytes go.
class TPdfByteSink {
 public:
  virtual ~TPdfByteSink() = default;
  // Appends the bytes; throws EPdfError when the destination refuses them.
  virtual void Write(const char* data, size_t count) = 0;
};

// An in-memory destination (stream contents, tests).
class TPdfMemorySink : public TPdfByteSink {
 public:
  void Write(const char* data, size_t count) override { Data.append(data, count); }
  std::string Data;
};

// A std::ostream destination; a stream in a failed state raises EPdfError.
class TPdfOStreamSink : public TPdfByteSink {
 public:
  explicit TPdfOStreamSink(std::ostream& out) : FOut(out) {}
  void Write(const char* data, size_t count) override;

 private:
  std::ostream& FOut;
};

// State shared by every writer of one document: the object being written (its number
// keys the encryption of its strings and streams), the encryption and the code page of
// byte text.
struct TPdfWriteContext {
  int32_t ObjectNumber = -1;
  int32_t GenerationNumber = 0;
  TPdfEncryption* Encryption = nullptr;
  int CodePage = 1252;
};

class TPdfWrite {
 public:
  static constexpr size_t kBufferSize = 512;

  // `context` may be null (no encryption, code page 1252). `startPosition` is the
  // destination's position when the writer is created.
  explicit TPdfWrite(TPdfByteSink& dest, TPdfWriteContext* context = nullptr, int64_t startPosition = 0);
  TPdfWrite(const TPdfWrite&) = delete;
  TPdfWrite& operator=(const TPdfWrite&) = delete;

  TPdfWriteContext* Context() const { return FContext; }
  bool Encrypted() const { return FContext && FContext->Encryption; }

  TPdfWrite& Add(char c);
  TPdfWrite& Add(const char* text) { return Add(std::string_view(text)); }
  TPdfWrite& Add(std::string_view bytes);
  TPdfWrite& Add(const void* data, size_t count);
  // Integer format: plain decimal, "-" for negatives.
  TPdfWrite& Add(int32_t value);
  TPdfWrite& Add(int64_t value);
  TPdfWrite& AddWithSpace(int32_t value);
  TPdfWrite& AddWithSpace(int64_t value);
  // The value zero-padded to exactly `digits` digits (negative counts as 0), then a space.
  TPdfWrite& Add(int64_t value, int digits);
  // Real format: two decimals with trailing zeros trimmed; magnitudes below 0.005 give 0.
  // NaN and infinities are written as 0.
  TPdfWrite& Add(double value);
  // Real format then one space; magnitudes below 0.01 give "0 ".
  TPdfWrite& AddWithSpace(double value);
  // Fixed notation with exactly `decimals` decimals, then one space.
  TPdfWrite& AddWithSpace(double value, int decimals);
  // Two upper-case hexadecimal digits per byte.
  TPdfWrite& AddHex(std::string_view bytes);
  TPdfWrite& AddHex4(uint16_t value);
  // The byte text converted from the document's code page to UTF-16BE hex digits.
  TPdfWrite& AddToUnicodeHex(std::string_view bytes);
  TPdfWrite& AddUnicodeHex(std::u16string_view text);
  // A whole Unicode text string "<FEFF...>"; in an encrypted document the bytes
  // FE FF and the UTF-16BE text are encrypted together and written as hex.
  TPdfWrite& AddUnicodeString(std::u16string_view text);
  // String escaping for "( )": \000, \b \t \n \f \r, and "\" before ( ) \.
  TPdfWrite& AddEscape(std::string_view bytes);
  // The bytes encrypted when the document is, then escaped.
  TPdfWrite& AddEscapeContent(std::string_view bytes);
  // Name escaping for after "/": delimiters, "#", space, controls and bytes >= 127 as #xx.
  TPdfWrite& AddEscapeName(std::string_view name);
  // Content-stream text: byte 0 ends the text; ( ) \ escaped; byte 160 as a space;
  // each byte is marked used in `font` (when given).
  TPdfWrite& AddEscapeText(std::string_view bytes, TPdfFont* font);
  // AddEscapeText of one byte other than 0, without marking it used; for loops that
  // write text a character at a time.
  void AddEscapeByte(uint8_t b) {
    Reserve(2);
    if (b == '(' || b == ')' || b == '\\') {
      FBuf[FLen++] = '\\';
      FBuf[FLen++] = static_cast<char>(b);
    } else {
      FBuf[FLen++] = b == 160 ? ' ' : static_cast<char>(b);
    }
  }
  // "r g b " of a colour 0x00BBGGRR; a negative colour is a system colour index.
  TPdfWrite& AddColorStr(TColor color);
  // For each pixel the three bytes reversed (BGR memory to RGB), advancing `step` bytes.
  TPdfWrite& AddRGB(const uint8_t* pixels, size_t step, size_t count);
  // "YYYY-MM-DDThh:mm:ss" of a UTC time in seconds since the Unix epoch.
  TPdfWrite& AddIso8601(int64_t unixSeconds);
  // The `count` low bytes of the value, most significant first.
  TPdfWrite& AddIntegerBin(int64_t value, int count);

  // Flushes the buffer to the destination.
  void Save();
  // Bytes written so far, counted from the start position.
  int64_t Position() const { return FFlushed + static_cast<int64_t>(FLen); }
  // Everything written, as one byte string (only for an in-memory destination).
  std::string ToPDFString();
  // Forgets everything written to an in-memory destination and starts at 0 again.
  void ResetMemory();

 private:
  void Reserve(size_t n) {
    if (FLen + n > kBufferSize) Save();
  }
  void AddRealTrimmed(double value);

  TPdfByteSink& FDest;
  TPdfWriteContext* FContext;
  int64_t FFlushed;
  std::array<char, kBufferSize> FBuf;
  size_t FLen = 0;
};

// "D:YYYYMMDDHHMMSSZ" of a UTC time in seconds since the Unix epoch.
std::string PdfDateString(int64_t unixSeconds);
// Parses "D:YYYYMMDDHHMMSS" (what follows the seconds is ignored); 0 when unparsable.
int64_t ParsePdfDate(std::string_view text);
