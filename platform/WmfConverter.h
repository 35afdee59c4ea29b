// Converts Windows metafiles (WMF, with or without the 22-byte placeable header) into
// EMF records of the kinds page drawing writes and the PDF translation reads, so that
// every metafile picture is kept and played as EMF.
//
// The converted picture uses MM_ANISOTROPIC with the WMF's own window origin and
// extent and a viewport of the picture's size in 0.01 mm (its device unit); the WMF's map
// mode and viewport records are replaced by that setup. Objects keep the WMF rule
// (each new object takes the lowest free slot). 8-bit text is converted to UTF-16 in
// the code page of the selected font's character set. Records without an EMF
// counterpart that matters for drawing (escapes, palette animation, ROP2) are dropped.
#pragma once

#include <string>
#include <vector>

#include "platform/EmfBytes.h"
#include "platform/Geometry.h"

namespace plat {

// Upper bound on the objects a WMF may declare.
inline constexpr uint16_t kMaxWmfObjects = 4096;

struct TWmfInfo {
  bool Placeable = false;
  TRect BoundingBox;          // placeable header's box in metafile units
  uint16_t UnitsPerInch = 0;  // from the placeable header, 1440 when absent or 0
};

// True when the data starts like a WMF (placeable key, or a memory metafile header).
bool IsWmf(TBytes data);

// Converts a WMF. `width` and `height`, when positive, give the picture size in
// 0.01 mm for a WMF without placeable header (RTF gives it beside the data); otherwise
// the size comes from the placeable box or the first window extent, read at
// `UnitsPerInch`. Gives an empty vector with a message on damaged data.
std::vector<uint8_t> ConvertWmfToEmf(TBytes wmf, std::string* error = nullptr, TWmfInfo* info = nullptr,
                                     int32_t width = 0, int32_t height = 0);

}  // namespace plat
