// Feeds arbitrary lines to the document-parameter reader of QKF files.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/Errors.h"
#include "suite/model/QKDocParams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  TQKDocParameters p;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    try {
      p.ReadProperyFromString(text.substr(pos, end - pos), (size & 1) != 0);
    } catch (const plat::EConvertError&) {
      // a malformed value is a failed load, not a crash
    }
    pos = end + 1;
  }
  std::string out;
  p.SaveToQKF(out);
  return 0;
}
