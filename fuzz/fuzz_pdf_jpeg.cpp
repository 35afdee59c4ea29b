// Feeds arbitrary bytes to the JPEG frame scan and the pass-through image, which embeds
// JPEG data into a PDF without decoding it.
#include <cstddef>
#include <cstdint>
#include <span>

#include "pdf/PdfDocument.h"
#include "pdf/PdfImage.h"
#include "pdf/PdfJpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  auto frame = PdfJpegFrame(bytes);
  if (frame && (frame->Width <= 0 || frame->Height <= 0 || frame->Components <= 0)) __builtin_trap();
  static TPdfDocument doc;
  auto image = TPdfImage::CreateJpegDirect(doc, bytes);
  if (image->Valid() != frame.has_value()) __builtin_trap();
  return 0;
}
