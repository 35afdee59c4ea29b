/*
 * Packs a finished page recording into a 12-byte header followed by fast-compressed zlib data, and
 * unpacks it with three checks: the header hash, an exact decompressed size and the recording's
 * own CRC-32.
 */
#include "pdf/PdfPageRecording.h"

#include <libdeflate.h>

#include <limits>
#include <memory>
#include <new>

#include "pdf/PdfDeflate.h"
#include "pdf/PdfErrors.h"

namespace {

constexpr size_t kHeaderSize = 12;

uint32_t Crc(const void* data, size_t size) { return libdeflate_crc32(0, data, size); }

void PutU32(std::string& s, size_t at, uint32_t v) {
  // The value is stored least significant byte first, so 0x01020304 is written as 04 03 02 01.
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

uint32_t GetU32(std::string_view s, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(s[at + i])) << (8 * i);
  return v;
}

struct TDecompressorFree {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

}  // namespace

std::string PdfPackRecording(const std::vector<uint8_t>& recording) {
  if (recording.size() > std::numeric_limits<uint32_t>::max())
    throw EPdfError("A page recording is too large to keep (4 GiB or more)");
  // Level 1: recordings are kept for a short while and compress well even so.
  std::string packed;
  PdfDeflateFast(std::string_view(reinterpret_cast<const char*>(recording.data()), recording.size()), packed);
  // The header is reserved as zero bytes first and filled in once the compressed data follows it.
  std::string out(kHeaderSize, '\0');
  out += packed;
  PutU32(out, 0, Crc(recording.data(), recording.size()));
  PutU32(out, 8, static_cast<uint32_t>(recording.size()));
  // The header hash is computed last, over the size field at offset 8 plus the compressed data, so
  // the size must already be written.
  PutU32(out, 4, Crc(out.data() + 8, out.size() - 8));
  return out;
}

std::vector<uint8_t> PdfUnpackRecording(std::string_view packed) {
  if (packed.size() < kHeaderSize) throw EPdfError("A page recording is damaged: it is too short");
  // The hash covers the size too, so a damaged size never drives the allocation below.
  if (Crc(packed.data() + 8, packed.size() - 8) != GetU32(packed, 4))
    throw EPdfError("A page recording is damaged: the compressed data does not match its hash");
  const std::string_view data = packed.substr(kHeaderSize);
  // Each thread keeps one decompressor for its whole life and frees it at thread exit, so repeated
  // unpacks allocate nothing.
  thread_local std::unique_ptr<libdeflate_decompressor, TDecompressorFree> decompressor(
      libdeflate_alloc_decompressor());
  if (!decompressor) throw std::bad_alloc();
  // The size comes from the header and is read only after the header hash has matched.
  std::vector<uint8_t> out(GetU32(packed, 8));
  size_t produced = 0;
  const libdeflate_result rc =
      libdeflate_zlib_decompress(decompressor.get(), data.data(), data.size(), out.data(), out.size(), &produced);
  // Data that inflates to fewer bytes than recorded counts as damage, just like a decompression
  // error.
  if (rc != LIBDEFLATE_SUCCESS || produced != out.size())
    throw EPdfError("A page recording is damaged: its data does not decompress");
  if (Crc(out.data(), out.size()) != GetU32(packed, 0))
    throw EPdfError("A page recording is damaged: the recording does not match its hash");
  return out;
}
