/*
 * Walks JPEG segments from the start-of-image marker through a bounds-checked cursor, skipping
 * each segment by its length field until an SOF0–SOF3 header gives the frame. TReader is the only
 * access to the bytes, so each read reports failure at the end instead of running past it. An
 * Adobe APP14 segment seen before the frame sets the inverted flag for a four-component frame.
 */
#include "pdf/PdfJpeg.h"

#include <cstring>

namespace {

constexpr uint8_t kMarkerPrefix = 0xFF;

// Reads big-endian 16-bit values and bytes, failing instead of reading past the end.
class TReader {
 public:
  explicit TReader(std::span<const uint8_t> d) : FData(d) {}
  bool Byte(uint8_t& b) {
    if (FPos >= FData.size()) return false;
    b = FData[FPos++];
    return true;
  }
  bool Word(uint16_t& w) {
    if (FData.size() - FPos < 2 || FPos > FData.size()) return false;
    w = static_cast<uint16_t>(FData[FPos] << 8 | FData[FPos + 1]);
    FPos += 2;
    return true;
  }
  bool Skip(size_t n) {
    if (n > FData.size() - FPos) return false;
    FPos += n;
    return true;
  }
  size_t Pos() const { return FPos; }
  std::span<const uint8_t> Rest(size_t n) const { return FData.subspan(FPos, std::min(n, FData.size() - FPos)); }

 private:
  std::span<const uint8_t> FData;
  size_t FPos = 0;
};

// TEM, RST0–RST7, SOI and EOI carry no length field, so only the next byte is read after them.
bool IsStandalone(uint8_t m) { return m == 0x01 || (m >= 0xD0 && m <= 0xD9); }

}  // namespace

std::optional<TPdfJpegFrame> PdfJpegFrame(std::span<const uint8_t> data) {
  if (data.size() < 9 || data[0] != 0xFF || data[1] != 0xD8) return std::nullopt;
  TReader r(data);
  r.Skip(2);
  bool adobe = false;
  uint8_t c = 0;
  if (!r.Byte(c)) return std::nullopt;
  // Each pass needs c to be the 0xFF that starts a marker; any other byte between segments ends
  // the scan with no frame.
  for (int count = 0; count < kMaxJpegMarkers && c == kMarkerPrefix; ++count) {
    uint8_t m = 0;
    if (!r.Byte(m)) return std::nullopt;
    while (m == kMarkerPrefix)  // fill bytes before a marker code
      if (!r.Byte(m)) return std::nullopt;
    if (IsStandalone(m)) {
      if (m == 0xD9) return std::nullopt;  // end of image before any frame
      if (!r.Byte(c)) return std::nullopt;
      continue;
    }
    uint16_t length = 0;
    if (!r.Word(length) || length < 2) return std::nullopt;
    if (m >= 0xC0 && m <= 0xC3) {
      uint8_t precision = 0, components = 0;
      uint16_t h = 0, w = 0;
      if (!r.Byte(precision) || !r.Word(h) || !r.Word(w) || !r.Byte(components)) return std::nullopt;
      if (w == 0 || h == 0 || components == 0) return std::nullopt;
      TPdfJpegFrame f;
      f.Width = w;
      f.Height = h;
      f.Components = components;
      f.AdobeInverted = adobe && components == 4;
      return f;
    }
    // Seven covers the length word and the five-byte identifier; Rest only peeks, so the Skip
    // below still starts right after the length.
    if (m == 0xEE && length >= 7) {
      auto id = r.Rest(5);
      if (id.size() == 5 && std::memcmp(id.data(), "Adobe", 5) == 0) adobe = true;
    }
    if (!r.Skip(length - 2u) || !r.Byte(c)) return std::nullopt;
  }
  return std::nullopt;
}
