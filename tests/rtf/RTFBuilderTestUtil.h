// Test helper: loads an RTF snippet into a fresh document with the converter's style
// modes and returns the document dump.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "suite/model/CQKData.h"
#include "suite/model/QKDocDump.h"
#include "suite/model/QKStyle.h"
#include "suite/rtf/QKRTFBuilder.h"

namespace rtfbuild {

struct Loaded {
  std::unique_ptr<TQKStyle> Style = std::make_unique<TQKStyle>();
  std::unique_ptr<TCustomQKData> Data = std::make_unique<TCustomQKData>(*Style);
  TQKRTFErrorCode Code = rtf_ec_OK;
  std::string Dump() const { return DumpQKData(*Data); }
};

template <class Setup>
Loaded Load(std::string_view rtf, Setup setup) {
  Loaded l;
  TQKRTFReaderProperties p;
  p.TextStyleMode = qkrsAddIfNeeded;
  p.ParaStyleMode = qkrsAddIfNeeded;
  setup(p);
  l.Code = p.ReadFromBuffer(rtf, *l.Data, false);
  return l;
}

inline Loaded Load(std::string_view rtf) {
  return Load(rtf, [](TQKRTFReaderProperties&) {});
}

inline std::string Hex(const std::vector<uint8_t>& b) {
  static const char* h = "0123456789abcdef";
  std::string s;
  for (uint8_t c : b) {
    s.push_back(h[c >> 4]);
    s.push_back(h[c & 15]);
  }
  return s;
}

// A 2 x 2 24-bit DIB (BITMAPINFOHEADER and pixel rows) as \dibitmap carries it.
inline std::string TinyDib() {
  std::vector<uint8_t> d = {40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,
                            16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0};
  for (int i = 0; i < 16; ++i) d.push_back(static_cast<uint8_t>(i * 16));
  return Hex(d);
}

}  // namespace rtfbuild
