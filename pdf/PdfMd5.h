// MD5 message digest (RFC 1321).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

class TPdfMD5 {
 public:
  using TDigest = std::array<uint8_t, 16>;
  // The constructor calls Init, so a new object can take Update at once.
  TPdfMD5() { Init(); }
  void Init();
  void Update(const void* data, size_t count);
  void Update(std::string_view s) { Update(s.data(), s.size()); }
  TDigest Final();
  static TDigest Hash(const void* data, size_t count);

 private:
  void Transform(const uint8_t* block);
  uint32_t FState[4];
  uint64_t FBits = 0;
  // Bytes of an unfinished 64-byte block wait here until Transform can take a full block; FBufLen
  // counts them.
  uint8_t FBuffer[64];
  size_t FBufLen = 0;
};
