/*
 * Encodes and decodes the tagged binary stream. TQKFStreamWriter appends a type byte and then a
 * little-endian payload to a growing string. TQKFStreamReader walks a string_view with a position:
 * every read checks the bytes left first and raises EQKFStreamError instead of reading past the
 * end. SkipValueOf lets a reader pass over any value, with recursion into lists and collections
 * bounded by kMaxSkipDepth. QKFCheckCollection uses these reads to check that a whole stored
 * collection is well formed before anything else relies on it.
 */
#include "suite/qkf/QKFComponentStream.h"

#include "platform/CodePages.h"

namespace {
// Bounds the recursion of SkipValueOf, so deeply nested data fails with an error rather than
// exhausting the stack.
constexpr int kMaxSkipDepth = 64;
}

void TQKFStreamWriter::WriteLE(uint64_t v, int bytes) {
  // Lowest byte first. Example: 0x1234 in 2 bytes is written as 0x34, 0x12.
  for (int i = 0; i < bytes; ++i) FData.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void TQKFStreamWriter::WriteInteger(int64_t v) {
  // Picks the smallest width that holds the value. Example: 100 takes vaInt8, 300 or -129 takes
  // vaInt16, 70000 takes vaInt32.
  if (v >= INT8_MIN && v <= INT8_MAX) {
    WriteValueType(vaInt8);
    WriteLE(static_cast<uint64_t>(v), 1);
  } else if (v >= INT16_MIN && v <= INT16_MAX) {
    WriteValueType(vaInt16);
    WriteLE(static_cast<uint64_t>(v), 2);
  } else if (v >= INT32_MIN && v <= INT32_MAX) {
    WriteValueType(vaInt32);
    WriteLE(static_cast<uint64_t>(v), 4);
  } else {
    WriteValueType(vaInt64);
    WriteLE(static_cast<uint64_t>(v), 8);
  }
}

void TQKFStreamWriter::WriteIdent(std::string_view ident) {
  WriteValueType(vaIdent);
  WritePropName(ident);
}

void TQKFStreamWriter::WritePropName(std::string_view name) {
  // The length is one byte, so longer names are cut to 255 characters.
  const size_t n = std::min<size_t>(name.size(), 255);
  FData.push_back(static_cast<char>(n));
  FData.append(name.substr(0, n));
}

void TQKFStreamWriter::WriteAnsiString(std::string_view s) {
  // Below 256 bytes the length fits vaString's one-byte prefix; longer text takes vaLString with a
  // 4-byte length.
  if (s.size() < 256) {
    WriteValueType(vaString);
    FData.push_back(static_cast<char>(s.size()));
  } else {
    WriteValueType(vaLString);
    WriteLE(s.size(), 4);
  }
  FData.append(s);
}

void TQKFStreamWriter::WriteString(std::u16string_view s) {
  bool ascii = true;
  for (char16_t c : s)
    if (c >= 0x80) ascii = false;
  if (ascii) {
    std::string a(s.begin(), s.end());
    WriteAnsiString(a);
    return;
  }
  // The length counts UTF-16 units, not bytes; each unit follows as 2 bytes.
  WriteValueType(vaWString);
  WriteLE(s.size(), 4);
  for (char16_t c : s) WriteLE(c, 2);
}

void TQKFStreamWriter::WriteSet(const std::vector<std::string_view>& idents) {
  WriteValueType(vaSet);
  // An empty name would be written as a zero byte, which ReadSetBody takes as the end of the set.
  for (std::string_view id : idents)
    if (!id.empty()) WritePropName(id);
  FData.push_back('\0');
}

void TQKFStreamWriter::WriteBinary(std::string_view bytes) {
  WriteValueType(vaBinary);
  WriteLE(bytes.size(), 4);
  FData.append(bytes);
}

uint64_t TQKFStreamReader::ReadLE(int bytes) {
  // Checks before reading. Each byte goes through uint8_t so a negative char does not sign-extend
  // into the higher bits.
  if (Remaining() < static_cast<size_t>(bytes)) throw EQKFStreamError("the stream ends inside a value");
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(static_cast<uint8_t>(FData[FPos + i])) << (8 * i);
  FPos += static_cast<size_t>(bytes);
  return v;
}

std::string_view TQKFStreamReader::ReadBytes(size_t n) {
  if (Remaining() < n) throw EQKFStreamError("the stream ends inside a value");
  // The result views the reader's data and stays valid only as long as that data.
  std::string_view s = FData.substr(FPos, n);
  FPos += n;
  return s;
}

TQKFValueType TQKFStreamReader::PeekValueType() const {
  if (AtEnd()) throw EQKFStreamError("the stream ends early");
  return static_cast<TQKFValueType>(static_cast<uint8_t>(FData[FPos]));
}

TQKFValueType TQKFStreamReader::ReadValueType() {
  TQKFValueType t = PeekValueType();
  ++FPos;
  return t;
}

// Consumes the zero byte only when it is there; otherwise the next value is left unread.
bool TQKFStreamReader::EndOfList() {
  if (PeekValueType() != vaNull) return false;
  ++FPos;
  return true;
}

void TQKFStreamReader::ReadListEnd() {
  if (!EndOfList()) throw EQKFStreamError("a list does not end where expected");
}

void TQKFStreamReader::ReadExpected(TQKFValueType t) {
  if (ReadValueType() != t) throw EQKFStreamError("the stream holds a value of another type than expected");
}

int64_t TQKFStreamReader::ReadIntegerOf(TQKFValueType t) {
  switch (t) {
    case vaInt8:
      // The signed casts restore negative values. Example: the byte 0xFF as vaInt8 reads as -1.
      return static_cast<int8_t>(ReadLE(1));
    case vaInt16:
      return static_cast<int16_t>(ReadLE(2));
    case vaInt32:
      return static_cast<int32_t>(ReadLE(4));
    case vaInt64:
      return static_cast<int64_t>(ReadLE(8));
    default:
      throw EQKFStreamError("an integer was expected");
  }
}

int64_t TQKFStreamReader::ReadInteger() { return ReadIntegerOf(ReadValueType()); }

bool TQKFStreamReader::ReadBoolean() {
  TQKFValueType t = ReadValueType();
  if (t == vaTrue) return true;
  if (t == vaFalse) return false;
  // Also accepts any integer type, nonzero meaning true.
  return ReadIntegerOf(t) != 0;
}

std::string TQKFStreamReader::ReadPropName() {
  // A zero length gives an empty name, which set and list readers take as an end marker.
  const size_t n = static_cast<uint8_t>(ReadBytes(1)[0]);
  return std::string(ReadBytes(n));
}

std::string TQKFStreamReader::ReadIdentOf(TQKFValueType t) {
  switch (t) {
    case vaIdent:
      return ReadPropName();
    case vaFalse:
      return "False";
    case vaTrue:
      return "True";
    case vaNil:
      return "nil";
    case vaNull:
      return "Null";
    default:
      throw EQKFStreamError("an identifier was expected");
  }
}

std::string TQKFStreamReader::ReadIdent() { return ReadIdentOf(ReadValueType()); }

std::u16string TQKFStreamReader::ReadStringOf(TQKFValueType t) {
  switch (t) {
    case vaString: {
      const size_t n = static_cast<uint8_t>(ReadBytes(1)[0]);
      // Both 8-bit forms convert through plat::AnsiToUnicode with code page 0.
      return plat::AnsiToUnicode(ReadBytes(n), 0);
    }
    case vaLString: {
      const uint64_t n = ReadLE(4);
      if (n > Remaining()) throw EQKFStreamError("a string is longer than the stream");
      return plat::AnsiToUnicode(ReadBytes(static_cast<size_t>(n)), 0);
    }
    case vaUTF8String: {
      const uint64_t n = ReadLE(4);
      if (n > Remaining()) throw EQKFStreamError("a string is longer than the stream");
      return plat::Utf8ToUtf16(ReadBytes(static_cast<size_t>(n)));
    }
    case vaWString: {
      const uint64_t n = ReadLE(4);
      // Checked against half the bytes left before the string is allocated. Example: a count of
      // 0x7FFFFFFF with 10 bytes left fails at once instead of allocating.
      if (n > Remaining() / 2) throw EQKFStreamError("a string is longer than the stream");
      std::u16string s(static_cast<size_t>(n), u'\0');
      for (auto& c : s) c = static_cast<char16_t>(ReadLE(2));
      return s;
    }
    default:
      throw EQKFStreamError("a string was expected");
  }
}

std::u16string TQKFStreamReader::ReadString() { return ReadStringOf(ReadValueType()); }

std::vector<std::string> TQKFStreamReader::ReadSetBody() {
  std::vector<std::string> out;
  for (;;) {
    std::string id = ReadPropName();
    if (id.empty()) return out;
    out.push_back(std::move(id));
  }
}

std::string TQKFStreamReader::ReadBinary() {
  ReadExpected(vaBinary);
  const uint64_t n = ReadLE(4);
  if (n > Remaining()) throw EQKFStreamError("a binary value is longer than the stream");
  return std::string(ReadBytes(static_cast<size_t>(n)));
}

// Each type is skipped by its known payload size. vaString and vaIdent share the one-byte length
// prefix that ReadPropName reads.
void TQKFStreamReader::SkipValueOf(TQKFValueType t, int depth) {
  if (depth > kMaxSkipDepth) throw EQKFStreamError("values are nested too deeply");
  switch (t) {
    case vaNull:
    case vaFalse:
    case vaTrue:
    case vaNil:
      return;
    case vaList:
      while (!EndOfList()) SkipValueOf(ReadValueType(), depth + 1);
      return;
    case vaInt8:
      ReadBytes(1);
      return;
    case vaInt16:
      ReadBytes(2);
      return;
    case vaInt32:
    case vaSingle:
      ReadBytes(4);
      return;
    case vaExtended:
      ReadBytes(10);
      return;
    case vaCurrency:
    case vaDate:
    case vaInt64:
    case vaDouble:
      ReadBytes(8);
      return;
    case vaString:
    case vaIdent:
      ReadPropName();
      return;
    case vaBinary:
    case vaLString:
    case vaUTF8String: {
      const uint64_t n = ReadLE(4);
      if (n > Remaining()) throw EQKFStreamError("a value is longer than the stream");
      ReadBytes(static_cast<size_t>(n));
      return;
    }
    case vaWString: {
      const uint64_t n = ReadLE(4);
      if (n > Remaining() / 2) throw EQKFStreamError("a value is longer than the stream");
      ReadBytes(static_cast<size_t>(n) * 2);
      return;
    }
    case vaSet:
      ReadSetBody();
      return;
    case vaCollection:
      while (!EndOfList()) {
        // A collection item may start with an integer order value before its property list.
        if (IsIntegerType(PeekValueType())) ReadInteger();
        ReadExpected(vaList);
        while (!EndOfList()) {
          ReadPropName();
          SkipValueOf(ReadValueType(), depth + 1);
        }
      }
      return;
  }
  // Reached for any type byte the switch does not name, including values outside the enum.
  throw EQKFStreamError("unknown value type " + std::to_string(static_cast<int>(t)));
}

void QKFCheckCollection(std::string_view data, int maxItems) {
  TQKFStreamReader r(data);
  r.ReadExpected(vaCollection);
  int count = 0;
  while (!r.EndOfList()) {
    // Counting before the item is read fails a stream of too many items without walking all of
    // them.
    if (++count > maxItems) throw EQKFStreamError("too many items in a collection");
    if (r.IsIntegerType(r.PeekValueType())) r.ReadInteger();  // the item's order value
    r.ReadExpected(vaList);
    while (!r.EndOfList()) {
      r.ReadPropName();
      r.SkipValue();
    }
  }
  // A valid collection must use up the data exactly.
  if (!r.AtEnd()) throw EQKFStreamError("bytes follow the end of the collection");
}
