#include "pdf/PdfDeflate.h"

#include <libdeflate.h>

#include <new>

#include "pdf/PdfErrors.h"

namespace {

constexpr int kLevel = 7;
// The code zlib gives a compression that ran out of output space.
constexpr int kNoRoom = -5;

// One compressor per thread and level, kept for the thread's life: a document writes a
// content stream per page, and setting up a compressor for each one made the heap grow
// and shrink page after page. A compressor keeps no state from one buffer to the next,
// so every stream compresses as with a new one.
class TCompressor {
 public:
  explicit TCompressor(int level) : FCompressor(libdeflate_alloc_compressor(level)) {}
  ~TCompressor() {
    if (FCompressor) libdeflate_free_compressor(FCompressor);
  }
  TCompressor(const TCompressor&) = delete;
  TCompressor& operator=(const TCompressor&) = delete;

  void Compress(std::string_view data, std::string& out) {
    if (!FCompressor) throw std::bad_alloc();
    out.resize(libdeflate_zlib_compress_bound(FCompressor, data.size()));
    const size_t produced = libdeflate_zlib_compress(FCompressor, data.data(), data.size(), out.data(), out.size());
    if (produced == 0) throw EPdfError("Error " + std::to_string(kNoRoom) + " during zip/deflate process");
    out.resize(produced);
  }

 private:
  libdeflate_compressor* FCompressor;
};

}  // namespace

void PdfDeflate(std::string_view data, std::string& out) {
  thread_local TCompressor compressor(kLevel);
  compressor.Compress(data, out);
}

void PdfDeflateFast(std::string_view data, std::string& out) {
  thread_local TCompressor compressor(1);
  compressor.Compress(data, out);
}
