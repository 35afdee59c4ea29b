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

}  // namespace

void PdfDeflate(std::string_view data, std::string& out) {
  z_stream zs{};
  int rc = deflateInit2(&zs, kLevel, Z_DEFLATED, MAX_WBITS, kMemLevel, Z_DEFAULT_STRATEGY);
  if (rc != Z_OK) Fail(rc);
  out.resize(deflateBound(&zs, static_cast<uLong>(data.size())));
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  rc = deflate(&zs, Z_FINISH);
  size_t produced = zs.total_out;
  deflateEnd(&zs);
  if (rc != Z_STREAM_END) Fail(rc);
  out.resize(produced);
}
