// Loads arbitrary bytes as RTF into a document with the converter's settings (reader,
// builder, styles, lists, notes, pictures, fields) and dumps the result.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "suite/model/CQKData.h"
#include "suite/model/QKDocDump.h"
#include "suite/model/QKStyle.h"
#include "suite/rtf/QKRTFBuilder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TQKStyle style;
  TCustomQKData doc(style);
  TQKRTFReaderProperties props;
  props.TextStyleMode = qkrsAddIfNeeded;
  props.ParaStyleMode = qkrsAddIfNeeded;
  props.ReadDocParameters = true;
  props.ReadFromBuffer(std::string_view(reinterpret_cast<const char*>(data), size), doc, false);
  (void)DumpQKData(doc);
  return 0;
}
