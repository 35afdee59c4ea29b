// Device-independent bitmaps (DIB): the BITMAPINFO header with its colour table, and
// the bit array. Every header version is read: BITMAPCOREHEADER (12 bytes), the OS/2
// 2.x header (16 to 64 bytes), BITMAPINFOHEADER (40) and its V2, V3, V4 and V5
// extensions (52, 56, 108, 124); 1, 4, 8, 16, 24 and 32 bits per pixel; BI_RGB, RLE8,
// RLE4, BI_BITFIELDS and BI_ALPHABITFIELDS; bottom-up and top-down rows.
//
// Results: 1-, 4- and 8-bit pictures stay indexed with their palette; 16- and 24-bit
// pictures become 24 bits; 32-bit pictures keep 32 bits with alpha (255 where the file
// carries no alpha).
#pragma once

#include <string>

#include "platform/Bitmap.h"
#include "platform/EmfBytes.h"

namespace plat {

// The header fields a caller needs before decoding (sizes to check, the palette to
// skip in a packed DIB).
struct TDibInfo {
  uint32_t HeaderSize = 0;
  int32_t Width = 0;
  int32_t Height = 0;  // positive: bottom-up rows; negative: top-down
  uint16_t BitCount = 0;
  uint32_t Compression = 0;
  uint32_t ColorsUsed = 0;  // entries in the colour table
  uint32_t MasksSize = 0;   // bytes of colour masks after the header (BI_BITFIELDS)
  uint32_t PaletteEntrySize = 4;
  uint32_t TableBytes() const { return MasksSize + ColorsUsed * PaletteEntrySize; }
  uint32_t InfoBytes() const { return HeaderSize + TableBytes(); }
};

// Reads and checks a DIB header; the colour table is not required to be present.
bool ReadDibInfo(TBytes header, TDibInfo& info, std::string* error = nullptr);

// Decodes a DIB whose BITMAPINFO (header, masks, colour table) and bit array are given
// separately, as EMF bitmap records store them. The bit array must hold every row.
bool ReadDib(TBytes info, TBytes bits, TBitmap& out, std::string* error = nullptr);

// Decodes a packed DIB: the BITMAPINFO directly followed by the bits (the clipboard
// and RTF \dibitmap form).
bool ReadPackedDib(TBytes data, TBitmap& out, std::string* error = nullptr);

// Encodes a bitmap as BITMAPINFOHEADER (+ colour table for indexed formats) and a
// bottom-up bit array.
void WriteDib(const TBitmap& bmp, TByteWriter& info, TByteWriter& bits);

}  // namespace plat
