// Integer geometry shared by every layer: device pixels, y growing downwards, right and
// bottom edges exclusive.
#pragma once

#include <cstdint>

#include "platform/Numbers.h"

// The one saturating cast is plat::SaturateToInt32; this name stays for the drawing code
// that uses it. Sizes of rectangles read from damaged files saturate instead of
// overflowing.
inline int32_t SaturateInt32(int64_t v) { return plat::SaturateToInt32(v); }

struct TPoint {
  int32_t X = 0, Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
  int32_t cx = 0, cy = 0;
  friend bool operator==(const TSize&, const TSize&) = default;
};

struct TRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  int32_t Width() const { return SaturateInt32(int64_t{Right} - Left); }
  int32_t Height() const { return SaturateInt32(int64_t{Bottom} - Top); }
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

inline TRect Bounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  return TRect{left, top, plat::SaturateToInt32(int64_t{left} + width), plat::SaturateToInt32(int64_t{top} + height)};
}
