// A bounded scan of JPEG markers (ITU T.81, B.1) for the frame header that an image
// XObject needs: size, component count and whether Adobe's APP14 marker says that CMYK
// samples are stored inverted. Nothing is decoded; every read is checked against the
// end of the data, so damaged or hostile bytes give "no frame" and never a crash.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

struct TPdfJpegFrame {
  int32_t Width = 0, Height = 0;
  int Components = 0;
  bool AdobeInverted = false;  // an APP14 "Adobe" segment precedes a 4-component frame
};

// Markers read before giving up (a real file has a few dozen).
inline constexpr int kMaxJpegMarkers = 4096;

// The first baseline, extended, progressive or lossless frame header (SOF0...SOF3), or
// nothing: fewer than 9 bytes, no SOI, a segment length below 2, a segment past the
// end, a zero size or component count, or no such frame before the end.
std::optional<TPdfJpegFrame> PdfJpegFrame(std::span<const uint8_t> data);
