// Little-endian byte access for the binary formats of the platform layer (EMF, WMF, DIB,
// icon directories). Readers never index past the span they are given: every accessor
// takes the span and answers 0 when the field lies outside it, and callers check sizes
// with Fits() before they rely on a field.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace plat {

using TBytes = std::span<const uint8_t>;

// True when [offset, offset + length) lies inside a buffer of `size` bytes, computed
// without overflow.
constexpr bool Fits(uint64_t size, uint64_t offset, uint64_t length) {
  return offset <= size && length <= size - offset;
}

inline uint16_t ReadU16(TBytes b, size_t off) {
  if (!Fits(b.size(), off, 2)) return 0;
  return static_cast<uint16_t>(b[off] | b[off + 1] << 8);
}
inline int16_t ReadI16(TBytes b, size_t off) { return static_cast<int16_t>(ReadU16(b, off)); }
inline uint32_t ReadU32(TBytes b, size_t off) {
  if (!Fits(b.size(), off, 4)) return 0;
  return static_cast<uint32_t>(b[off]) | static_cast<uint32_t>(b[off + 1]) << 8 |
         static_cast<uint32_t>(b[off + 2]) << 16 | static_cast<uint32_t>(b[off + 3]) << 24;
}
inline int32_t ReadI32(TBytes b, size_t off) { return static_cast<int32_t>(ReadU32(b, off)); }
inline float ReadF32(TBytes b, size_t off) {
  uint32_t u = ReadU32(b, off);
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

// Little-endian values written one after another into room made beforehand (see
// TByteWriter::Room): no check or growth per field.
class TBytePutter {
 public:
  explicit TBytePutter(uint8_t* at) : FAt(at) {}
  void U32(uint32_t v) {
    uint8_t* p = FAt;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(p, &v, 4);
    } else {
      for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
    }
    FAt = p + 4;
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void F32(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    U32(u);
  }
  void U16s(std::u16string_view values) {
    uint8_t* p = FAt;  // a local pointer: stores through uint8_t* could alias the member
    if constexpr (std::endian::native == std::endian::little) {
      if (!values.empty()) std::memcpy(p, values.data(), values.size() * 2);
      p += values.size() * 2;
    } else {
      for (char16_t v : values) {
        p[0] = static_cast<uint8_t>(v & 0xFF);
        p[1] = static_cast<uint8_t>(v >> 8);
        p += 2;
      }
    }
    FAt = p;
  }
  void I32s(std::span<const int32_t> values) {
    if constexpr (std::endian::native == std::endian::little) {
      if (!values.empty()) std::memcpy(FAt, values.data(), values.size() * 4);
      FAt += values.size() * 4;
    } else {
      for (int32_t v : values) I32(v);
    }
  }
  void Zeros(size_t n) {
    std::memset(FAt, 0, n);
    FAt += n;
  }

 private:
  uint8_t* FAt;
};

// An append-only little-endian byte buffer with patching of earlier fields.
class TByteWriter {
 public:
  void U8(uint8_t v) { FData.push_back(v); }
  void U16(uint16_t v) {
    FData.push_back(v & 0xFF);
    FData.push_back(v >> 8);
  }
  void U32(uint32_t v) { Room(4).U32(v); }
  // Many values at once: one growth of the buffer instead of one check per byte (a text
  // record's characters and advances are most of a page's recording).
  void U16s(std::u16string_view values) { Room(values.size() * 2).U16s(values); }
  void I32s(std::span<const int32_t> values) { Room(values.size() * 4).I32s(values); }
  void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void F32(float f) { Room(4).F32(f); }
  void Bytes(TBytes b) { FData.insert(FData.end(), b.begin(), b.end()); }
  void Zeros(size_t n) { FData.insert(FData.end(), n, 0); }
  // Pads with zero bytes up to a multiple of four.
  void Align4() {
    while (FData.size() % 4) FData.push_back(0);
  }
  void PatchU32(size_t off, uint32_t v) {
    for (int i = 0; i < 4; ++i) FData[off + i] = (v >> (8 * i)) & 0xFF;
  }
  void PatchU16(size_t off, uint16_t v) {
    FData[off] = v & 0xFF;
    FData[off + 1] = v >> 8;
  }
  // `n` more bytes at the end, to be written through the putter: a record whose size is
  // known grows the buffer once. The caller writes all `n` of them.
  TBytePutter Room(size_t n) {
    const size_t at = FData.size();
    FData.resize(at + n);
    return TBytePutter(FData.data() + at);
  }
  size_t Size() const { return FData.size(); }
  std::vector<uint8_t>& Data() { return FData; }
  const std::vector<uint8_t>& Data() const { return FData; }

 private:
  std::vector<uint8_t> FData;
};

}  // namespace plat
