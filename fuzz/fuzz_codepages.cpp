// Decodes arbitrary bytes in every code page and encodes the result back.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/CodePages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte chooses the code page, so empty input is skipped.
  if (size < 1) return 0;
  static const int kPages[] = {0,    1,    2,    874,  932,  936,  949,  950,  1250, 1251,
                               1252, 1253, 1254, 1255, 1256, 1257, 1258, 1361, 10000};
  // The byte value is taken modulo the 19 entries: 10 picks 1252, and 19 wraps to page 0.
  int cp = kPages[data[0] % (sizeof kPages / sizeof kPages[0])];
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  // The decoded text is encoded back to the same page and to UTF-8, and the raw bytes are also
  // read as UTF-8.
  std::u16string text = plat::AnsiToUnicode(bytes, cp);
  (void)plat::UnicodeToAnsi(text, cp);
  (void)plat::Utf16ToUtf8(text);
  (void)plat::Utf8ToUtf16(bytes);
  return 0;
}
