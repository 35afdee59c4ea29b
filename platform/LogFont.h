// A logical font description with the fields of the original platform's LOGFONT, the
// key under which realised fonts are cached.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Weights, charsets and pitch values as the platform numbers them.
inline constexpr int32_t FW_NORMAL = 400;
inline constexpr int32_t FW_BOLD = 700;
inline constexpr uint8_t ANSI_CHARSET = 0;
inline constexpr uint8_t DEFAULT_CHARSET = 1;
inline constexpr uint8_t SYMBOL_CHARSET = 2;
inline constexpr uint8_t DEFAULT_PITCH = 0;
inline constexpr uint8_t FIXED_PITCH = 1;
inline constexpr uint8_t VARIABLE_PITCH = 2;

struct TLogFont {
  // Negative: character height (em) in pixels; positive: cell height; 0: a default.
  int32_t lfHeight = 0;
  int32_t lfWidth = 0;        // average character width, 0 = natural
  int32_t lfEscapement = 0;   // tenths of a degree
  int32_t lfOrientation = 0;  // tenths of a degree
  int32_t lfWeight = FW_NORMAL;
  uint8_t lfItalic = 0;
  uint8_t lfUnderline = 0;
  uint8_t lfStrikeOut = 0;
  uint8_t lfCharSet = DEFAULT_CHARSET;
  uint8_t lfOutPrecision = 0;
  uint8_t lfClipPrecision = 0;
  uint8_t lfQuality = 0;
  uint8_t lfPitchAndFamily = DEFAULT_PITCH;
  std::u16string lfFaceName;  // at most 31 characters are significant

  friend bool operator==(const TLogFont&, const TLogFont&) = default;
};

struct TLogFontHash {
  size_t operator()(const TLogFont& f) const noexcept {
    size_t h = std::hash<std::u16string>()(f.lfFaceName);
    auto mix = [&h](uint64_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
    mix(static_cast<uint32_t>(f.lfHeight));
    mix(static_cast<uint32_t>(f.lfWidth));
    mix(static_cast<uint32_t>(f.lfEscapement));
    mix(static_cast<uint32_t>(f.lfOrientation));
    mix(static_cast<uint32_t>(f.lfWeight));
    mix(f.lfItalic | f.lfUnderline << 8 | f.lfStrikeOut << 16 | static_cast<uint64_t>(f.lfCharSet) << 24 |
        static_cast<uint64_t>(f.lfPitchAndFamily) << 32 | static_cast<uint64_t>(f.lfQuality) << 40);
    return h;
  }
};
