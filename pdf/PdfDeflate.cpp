#include "pdf/PdfDeflate.h"

#include <zlib.h>

#include <new>

#include "pdf/PdfErrors.h"

namespace {

constexpr int kLevel = 7;
constexpr int kMemLevel = 8;

[[noreturn]] void Fail(int code) {
  if (code == Z_MEM_ERROR) throw std::bad_alloc();
  throw EPdfError("Error " + std::to_string(code) + " during zip/deflate process");
}

// One deflate state per thread, reset for every stream: a document writes a content
// stream per page, and setting up the state (some 270 KB at these settings) for each one
// made the heap grow and shrink page after page. A reset state compresses exactly as a
// new one does.
class TDeflater {
 public:
  explicit TDeflater(int level)
      : FInit(deflateInit2(&FStream, level, Z_DEFLATED, MAX_WBITS, kMemLevel, Z_DEFAULT_STRATEGY)) {}
  ~TDeflater() {
    if (FInit == Z_OK) deflateEnd(&FStream);
  }
  TDeflater(const TDeflater&) = delete;
  TDeflater& operator=(const TDeflater&) = delete;

  // The state, reset; raises when zlib could not set it up.
  z_stream& Reset() {
    if (FInit != Z_OK) Fail(FInit);
    const int rc = deflateReset(&FStream);
    if (rc != Z_OK) Fail(rc);
    return FStream;
  }

 private:
  z_stream FStream{};
  int FInit;
};

void Compress(TDeflater& deflater, std::string_view data, std::string& out) {
  z_stream& zs = deflater.Reset();
  out.resize(deflateBound(&zs, static_cast<uLong>(data.size())));
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&zs, Z_FINISH);
  const size_t produced = zs.total_out;
  if (rc != Z_STREAM_END) Fail(rc);
  out.resize(produced);
}

}  // namespace

void PdfDeflate(std::string_view data, std::string& out) {
  thread_local TDeflater deflater(kLevel);
  Compress(deflater, data, out);
}

void PdfDeflateFast(std::string_view data, std::string& out) {
  thread_local TDeflater deflater(1);
  Compress(deflater, data, out);
}
