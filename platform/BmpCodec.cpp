/*
 * Reads and writes BMP files by handling only the 14-byte file header, handing the DIB header,
 * colour table and pixel bits to the DIB codec.
 */
#include "platform/BmpCodec.h"

#include "platform/DibCodec.h"

namespace plat {

bool DecodeBmp(TBytes data, TBitmap& out, std::string* error) {
  // 14 bytes of file header plus 12, the size of the smallest DIB header.
  if (data.size() < 14 + 12 || data[0] != 'B' || data[1] != 'M') {
    if (error) *error = "not a BMP file";
    return false;
  }
  TBytes dib = data.subspan(14);
  TDibInfo info;
  if (!ReadDibInfo(dib, info, error)) return false;
  uint64_t tableEnd = 14 + static_cast<uint64_t>(info.InfoBytes());
  if (tableEnd > data.size()) {
    if (error) *error = "BMP colour table truncated";
    return false;
  }
  // Bytes 10 to 13 hold the bits offset; one that points into the header and table or past the end
  // falls back to tableEnd.
  uint64_t bitsOff = ReadU32(data, 10);
  if (bitsOff < tableEnd || bitsOff >= data.size()) bitsOff = tableEnd;
  return ReadDib(data.subspan(14, tableEnd - 14), data.subspan(bitsOff), out, error);
}

std::vector<uint8_t> EncodeBmp(const TBitmap& bmp) {
  TByteWriter info, bits, file;
  WriteDib(bmp, info, bits);
  file.U8('B');
  file.U8('M');
  // File size, then a reserved zero, then the bits offset, which is the end of the header and
  // table.
  file.U32(static_cast<uint32_t>(14 + info.Size() + bits.Size()));
  file.U32(0);
  file.U32(static_cast<uint32_t>(14 + info.Size()));
  file.Bytes(info.Data());
  file.Bytes(bits.Data());
  return std::move(file.Data());
}

}  // namespace plat
