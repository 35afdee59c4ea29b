// Colours as the document model stores them: 0x00BBGGRR; 0xFF0000nn is system colour nn.
#pragma once

#include <cstdint>

using TColor = int32_t;

// Both values lie above 0x00FFFFFF, so they never equal an RGB colour, and their top byte is not
// 0xFF, so IsSystemColor rejects them.
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clMaroon = 0x000080;

// Tests only the top byte; for 0xFF00000F the low byte, 0x0F, is the system-colour index.
inline constexpr bool IsSystemColor(TColor c) { return (static_cast<uint32_t>(c) & 0xFF000000u) == 0xFF000000u; }
inline constexpr uint8_t GetRValue(uint32_t c) { return c & 0xFF; }
inline constexpr uint8_t GetGValue(uint32_t c) { return (c >> 8) & 0xFF; }
// Red is the low byte and blue is byte 2, matching 0x00BBGGRR; clBlue gives a blue value of 255.
inline constexpr uint8_t GetBValue(uint32_t c) { return (c >> 16) & 0xFF; }
inline constexpr uint32_t RGB(uint8_t r, uint8_t g, uint8_t b) {
  return r | (g << 8) | (static_cast<uint32_t>(b) << 16);
}
