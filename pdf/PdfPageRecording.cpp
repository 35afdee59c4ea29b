#include "pdf/PdfPageRecording.h"

#include <zlib.h>

#include <algorithm>

#include "pdf/PdfDeflate.h"
#include "pdf/PdfErrors.h"

namespace {

uint32_t Crc(const void* data, size_t size) {
  uLong crc = crc32(0L, Z_NULL, 0);
  const auto* p = static_cast<const Bytef*>(data);
  while (size > 0) {
    const uInt n = static_cast<uInt>(std::min<size_t>(size, 1u << 30));
    crc = crc32(crc, p, n);
    p += n;
    size -= n;
  }
  return static_cast<uint32_t>(crc);
}

void PutU32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

uint32_t GetU32(std::string_view s, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(s[at + i])) << (8 * i);
  return v;
}

}  // namespace

std::string PdfPackRecording(const std::vector<uint8_t>& recording) {
  // Level 1: recordings are kept for a short while and compress well even so.
  std::string packed;
  PdfDeflateFast(std::string_view(reinterpret_cast<const char*>(recording.data()), recording.size()), packed);
  std::string out(8, '\0');
  out += packed;
  PutU32(out, 0, Crc(recording.data(), recording.size()));
  PutU32(out, 4, Crc(out.data() + 8, packed.size()));
  return out;
}

std::vector<uint8_t> PdfUnpackRecording(std::string_view packed) {
  if (packed.size() < 8) throw EPdfError("A page recording is damaged: it is too short");
  const std::string_view data = packed.substr(8);
  if (Crc(data.data(), data.size()) != GetU32(packed, 4))
    throw EPdfError("A page recording is damaged: the compressed data does not match its hash");
  std::vector<uint8_t> out;
  z_stream z{};
  if (inflateInit(&z) != Z_OK) throw EPdfError("A page recording cannot be decompressed");
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  int rc = Z_OK;
  uint8_t buf[16384];
  while (rc == Z_OK) {
    z.next_out = buf;
    z.avail_out = sizeof buf;
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc == Z_OK || rc == Z_STREAM_END) out.insert(out.end(), buf, buf + (sizeof buf - z.avail_out));
    if (rc == Z_BUF_ERROR && z.avail_in == 0) break;
  }
  inflateEnd(&z);
  if (rc != Z_STREAM_END) throw EPdfError("A page recording is damaged: its data does not decompress");
  if (Crc(out.data(), out.size()) != GetU32(packed, 0))
    throw EPdfError("A page recording is damaged: the recording does not match its hash");
  return out;
}
