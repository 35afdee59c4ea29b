// Test helper: loads an RTF snippet into a fresh document with the converter's style
// modes and returns the document dump.
#pragma once

#include <memory>
#include <string>
#include <string_view>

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

}  // namespace rtfbuild
