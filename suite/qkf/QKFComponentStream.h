// The binary component-streaming format that QKF files use for style sheets and
// tables: a value-type byte before every value, little-endian data after it.
// Properties are name/value pairs; collections are runs of items, each a list of
// properties ended by a zero byte.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

enum TQKFValueType : uint8_t {
  vaNull = 0,
  vaList = 1,
  vaInt8 = 2,
  vaInt16 = 3,
  vaInt32 = 4,
  vaExtended = 5,
  vaString = 6,
  vaIdent = 7,
  vaFalse = 8,
  vaTrue = 9,
  vaBinary = 10,
  vaSet = 11,
  vaLString = 12,
  vaNil = 13,
  vaCollection = 14,
  vaSingle = 15,
  vaCurrency = 16,
  vaDate = 17,
  vaWString = 18,
  vaInt64 = 19,
  vaUTF8String = 20,
  vaDouble = 21,
};

// A stream that does not hold what its reader expects.
class EQKFStreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TQKFStreamWriter {
 public:
  std::string& Data() { return FData; }

  void WriteValueType(TQKFValueType t) { FData.push_back(static_cast<char>(t)); }
  void WriteInteger(int64_t v);
  void WriteBoolean(bool v) { WriteValueType(v ? vaTrue : vaFalse); }
  void WriteIdent(std::string_view ident);
  // 8-bit text when every character is ASCII, else UTF-16.
  void WriteString(std::u16string_view s);
  void WriteAnsiString(std::string_view s);
  void WriteSet(const std::vector<std::string_view>& idents);
  void WriteBinary(std::string_view bytes);
  void WritePropName(std::string_view name);
  void WriteListBegin() { WriteValueType(vaList); }
  void WriteEnd() { FData.push_back('\0'); }
  void WriteRaw(std::string_view bytes) { FData.append(bytes); }

 private:
  void WriteLE(uint64_t v, int bytes);
  std::string FData;
};

// Reads values from a byte range; every failure raises EQKFStreamError.
class TQKFStreamReader {
 public:
  explicit TQKFStreamReader(std::string_view data) : FData(data) {}

  size_t Remaining() const { return FData.size() - FPos; }
  bool AtEnd() const { return FPos >= FData.size(); }
  TQKFValueType PeekValueType() const;
  TQKFValueType ReadValueType();
  // Reads a zero byte ending a list, an item or a collection; true when there was one.
  bool EndOfList();
  void ReadListEnd();
  void ReadExpected(TQKFValueType t);
  bool IsIntegerType(TQKFValueType t) const { return t == vaInt8 || t == vaInt16 || t == vaInt32 || t == vaInt64; }
  int64_t ReadInteger();
  int64_t ReadIntegerOf(TQKFValueType t);
  bool ReadBoolean();
  std::string ReadIdentOf(TQKFValueType t);
  std::string ReadIdent();
  std::u16string ReadStringOf(TQKFValueType t);
  std::u16string ReadString();
  std::vector<std::string> ReadSetBody();
  std::string ReadBinary();
  std::string ReadPropName();
  std::string_view ReadBytes(size_t n);
  // Skips one value of type `t` (already read), nested lists and collections included.
  void SkipValueOf(TQKFValueType t, int depth = 0);
  void SkipValue() { SkipValueOf(ReadValueType()); }

 private:
  uint64_t ReadLE(int bytes);
  std::string_view FData;
  size_t FPos = 0;
};

// Checks that `data` is one whole collection: items of named properties whose values
// all lie within the data, nothing after it. Raises EQKFStreamError otherwise.
void QKFCheckCollection(std::string_view data, int maxItems);
