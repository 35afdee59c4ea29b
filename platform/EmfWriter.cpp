/*
 * Builds an EMF in memory by appending records to one byte buffer. Most records go through Begin,
 * which writes the type and a zero size and returns the record's start offset, then the body, then
 * End, which pads to four bytes, writes the real size and counts the record. The constructor
 * reserves a zeroed header at offset 0; Finish appends EOF and fills that header in place, so it
 * must be the last call. ExtTextOutW and Raw skip Begin and End and count their records
 * themselves.
 */
#include "platform/EmfWriter.h"

#include <algorithm>

namespace plat {

TEmfWriter::TEmfWriter() {
  // Begin writes 8 bytes and the zeros bring the header to kEmfHeaderSize (108); End then stores
  // 108 as its size.
  size_t s = Begin(EMR_HEADER);
  FOut.Zeros(kEmfHeaderSize - 8);
  End(s);
}

size_t TEmfWriter::Begin(uint32_t type) {
  size_t start = FOut.Size();
  FOut.U32(type);
  FOut.U32(0);
  return start;
}

// Padding comes before the size is written, so every size includes the padding and stays a
// multiple of four.
void TEmfWriter::End(size_t start) {
  FOut.Align4();
  FOut.PatchU32(start + 4, static_cast<uint32_t>(FOut.Size() - start));
  ++FRecords;
}

// Writes into space already reserved by Room, unlike RectL, which appends to the buffer;
// ExtTextOutW needs this form.
void TEmfWriter::PutRectL(TBytePutter& p, const TRect& r) {
  p.I32(r.Left);
  p.I32(r.Top);
  p.I32(r.Right);
  p.I32(r.Bottom);
}

void TEmfWriter::RectL(const TRect& r) {
  FOut.I32(r.Left);
  FOut.I32(r.Top);
  FOut.I32(r.Right);
  FOut.I32(r.Bottom);
}

void TEmfWriter::Fields(uint32_t type, std::initializer_list<uint32_t> fields) {
  size_t s = Begin(type);
  for (uint32_t f : fields) FOut.U32(f);
  End(s);
}

void TEmfWriter::Rect(uint32_t type, const TRect& r) {
  size_t s = Begin(type);
  RectL(r);
  End(s);
}

// The six matrix values go out as 32-bit floats in the order eM11, eM12, eM21, eM22, eDx, eDy,
// followed by any trailing 32-bit fields.
void TEmfWriter::XForm(uint32_t type, const TXForm& x, std::initializer_list<uint32_t> trailing) {
  size_t s = Begin(type);
  for (float f : {x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy}) FOut.F32(f);
  for (uint32_t f : trailing) FOut.U32(f);
  End(s);
}

void TEmfWriter::CreatePen(uint32_t handle, uint32_t style, int32_t width, uint32_t color) {
  // The zero after the width fills the second coordinate of the pen's width point, which the fixed
  // pen layout requires.
  Fields(EMR_CREATEPEN, {handle, style, static_cast<uint32_t>(width), 0, color});
}

void TEmfWriter::CreateBrush(uint32_t handle, uint32_t style, uint32_t color, uint32_t hatch) {
  Fields(EMR_CREATEBRUSHINDIRECT, {handle, style, color, hatch});
}

// The face name always takes 32 UTF-16 units: at most 31 characters are copied and the rest, at
// least the last unit, is zero, so the name is always terminated.
void TEmfWriter::CreateFont(uint32_t handle, const TLogFont& f) {
  size_t s = Begin(EMR_EXTCREATEFONTINDIRECTW);
  FOut.U32(handle);
  FOut.I32(f.lfHeight);
  FOut.I32(f.lfWidth);
  FOut.I32(f.lfEscapement);
  FOut.I32(f.lfOrientation);
  FOut.I32(f.lfWeight);
  for (uint8_t b : {f.lfItalic, f.lfUnderline, f.lfStrikeOut, f.lfCharSet, f.lfOutPrecision, f.lfClipPrecision,
                    f.lfQuality, f.lfPitchAndFamily})
    FOut.U8(b);
  for (size_t i = 0; i < 32; ++i) FOut.U16(i < 31 && i < f.lfFaceName.size() ? f.lfFaceName[i] : 0);
  End(s);
}

// The 16-bit record types (EMR_POLYBEZIER16 and up) store each point as two int16.
void TEmfWriter::Points(uint32_t type, const std::vector<TPoint>& points) {
  // For the 16-bit types the cast keeps only the low 16 bits, so their points must fit in int16.
  const bool small = type >= EMR_POLYBEZIER16;
  for (const TPoint& p : points) {
    if (small) {
      FOut.I16(static_cast<int16_t>(p.X));
      FOut.I16(static_cast<int16_t>(p.Y));
    } else {
      FOut.I32(p.X);
      FOut.I32(p.Y);
    }
  }
}

// Layout is bounds, point count, points; POLYLINE16 with 3 points is 8 + 16 + 4 + 12 = 40 bytes.
void TEmfWriter::Poly(uint32_t type, const TRect& bounds, const std::vector<TPoint>& points) {
  size_t s = Begin(type);
  RectL(bounds);
  FOut.U32(static_cast<uint32_t>(points.size()));
  Points(type, points);
  End(s);
}

// Two triangles give counts {3, 3}: figure count 2, total points 6, then the per-figure counts,
// then all six points.
void TEmfWriter::PolyPoly(uint32_t type, const TRect& bounds, const std::vector<uint32_t>& counts,
                          const std::vector<TPoint>& points) {
  size_t s = Begin(type);
  RectL(bounds);
  FOut.U32(static_cast<uint32_t>(counts.size()));
  FOut.U32(static_cast<uint32_t>(points.size()));
  for (uint32_t c : counts) FOut.U32(c);
  Points(type, points);
  End(s);
}

void TEmfWriter::ExtTextOutW(const TRect& bounds, TPoint ref, uint32_t options, const TRect& rect,
                             std::u16string_view text, std::span<const int32_t> dx) {
  // The most frequent record of a page: its size is known, so it is written at once.
  const uint32_t n = static_cast<uint32_t>(text.size());
  // The fixed part ends at byte 76: 8 header, 16 bounds, 4 mode, 8 scales, 8 reference, then 4
  // each for count, string offset and options, 16 clip rectangle and 4 advance offset.
  const uint32_t offString = 76;
  // Rounds the UTF-16 bytes up to four; 3 characters take 6 bytes, stored in 8.
  const uint32_t stringBytes = (n * 2 + 3) & ~3u;
  // At most one advance per character is written; extra entries in `dx` are dropped.
  const std::span<const int32_t> advances = dx.first(std::min<size_t>(dx.size(), n));
  const uint32_t size = offString + stringBytes + static_cast<uint32_t>(advances.size() * 4);
  // With 3 characters and 3 advances the record is 76 + 8 + 12 = 96 bytes, always a multiple of
  // four, so no padding follows.
  TBytePutter p = FOut.Room(size);
  p.U32(EMR_EXTTEXTOUTW);
  p.U32(size);
  PutRectL(p, bounds);
  p.U32(1);  // GM_COMPATIBLE
  p.F32(0);  // scales unused in compatible mode
  p.F32(0);
  p.I32(ref.X);
  p.I32(ref.Y);
  p.U32(n);
  p.U32(offString);
  p.U32(options);
  PutRectL(p, rect);
  // A zero advance offset tells readers the record has no advance array.
  p.U32(dx.empty() ? 0 : offString + stringBytes);
  p.U16s(text);
  // Fills the string padding; an odd count leaves 2 bytes.
  p.Zeros(stringBytes - n * 2);
  p.I32s(advances);
  ++FRecords;
}

// A 100-byte BITBLT whose source offsets and sizes are all zero, so a parser finds no bitmap.
void TEmfWriter::PatBlt(const TRect& bounds, const TRect& d, uint32_t rop) {
  size_t s = Begin(EMR_BITBLT);
  RectL(bounds);
  FOut.I32(d.Left);
  FOut.I32(d.Top);
  FOut.I32(d.Width());
  FOut.I32(d.Height());
  FOut.U32(rop);
  FOut.U32(0);
  FOut.U32(0);
  // Identity source transform.
  for (float f : {1.f, 0.f, 0.f, 1.f, 0.f, 0.f}) FOut.F32(f);
  FOut.U32(0);  // background colour of the source
  FOut.U32(0);  // usage
  FOut.Zeros(16);
  End(s);
}

void TEmfWriter::StretchDIBits(const TRect& bounds, const TRect& d, int32_t xSrc, int32_t ySrc, int32_t cxSrc,
                               int32_t cySrc, TBytes bmi, TBytes bits, uint32_t rop) {
  size_t s = Begin(EMR_STRETCHDIBITS);
  RectL(bounds);
  FOut.I32(d.Left);
  FOut.I32(d.Top);
  FOut.I32(xSrc);
  FOut.I32(ySrc);
  FOut.I32(cxSrc);
  FOut.I32(cySrc);
  // The fixed part is 80 bytes, so the BITMAPINFO starts right after it and the bits after it
  // rounded up to four; a 42-byte BITMAPINFO puts the bits at 80 + 44 = 124.
  const uint32_t offBmi = 80, cbBmi = static_cast<uint32_t>(bmi.size());
  const uint32_t offBits = offBmi + ((cbBmi + 3) & ~3u), cbBits = static_cast<uint32_t>(bits.size());
  FOut.U32(offBmi);
  FOut.U32(cbBmi);
  FOut.U32(offBits);
  FOut.U32(cbBits);
  FOut.U32(DIB_RGB_COLORS);
  FOut.U32(rop);
  FOut.I32(d.Width());
  FOut.I32(d.Height());
  FOut.Bytes(bmi);
  // This padding must match the rounding in offBits, or the bits would not start where the record
  // says.
  FOut.Align4();
  FOut.Bytes(bits);
  End(s);
}

void TEmfWriter::ExtSelectClipRgn(uint32_t mode, const std::vector<TRect>& rects) {
  size_t s = Begin(EMR_EXTSELECTCLIPRGN);
  // A zero region size with RGN_COPY is the 16-byte form that removes the clip.
  if (rects.empty() && mode == RGN_COPY) {
    FOut.U32(0);
    FOut.U32(mode);
    End(s);
    return;
  }
  // The bounding box starts from the first rectangle so that the zero rectangle is not merged in;
  // with no rectangles and another mode it stays zero.
  TRect box = rects.empty() ? TRect{} : rects.front();
  for (const TRect& r : rects) {
    box.Left = std::min(box.Left, r.Left);
    box.Top = std::min(box.Top, r.Top);
    box.Right = std::max(box.Right, r.Right);
    box.Bottom = std::max(box.Bottom, r.Bottom);
  }
  const uint32_t n = static_cast<uint32_t>(rects.size());
  // Region size is the 32-byte RGNDATAHEADER plus 16 per rectangle: 3 rectangles give 80.
  FOut.U32(32 + n * 16);
  FOut.U32(mode);
  FOut.U32(32);  // RGNDATAHEADER
  FOut.U32(1);   // RDH_RECTANGLES
  FOut.U32(n);
  FOut.U32(n * 16);
  RectL(box);
  for (const TRect& r : rects) RectL(r);
  End(s);
}

// End pads data whose length is not a multiple of four.
void TEmfWriter::GdiComment(TBytes data) {
  size_t s = Begin(EMR_GDICOMMENT);
  FOut.U32(static_cast<uint32_t>(data.size()));
  FOut.Bytes(data);
  End(s);
}

// The record is neither padded nor resized; its own size field stands.
void TEmfWriter::Raw(TBytes record) {
  FOut.Bytes(record);
  ++FRecords;
}

std::vector<uint8_t> TEmfWriter::Finish(const TRect& bounds, const TRect& frame, uint16_t handles, TSize device,
                                        TSize mm, TSize um) {
  // EOF with no palette: the offset 16 and last size 20 match this 20-byte record, which is
  // counted in `total` below.
  Fields(EMR_EOF, {0, 16, 20});
  const uint32_t total = static_cast<uint32_t>(FOut.Size());
  auto patchRect = [&](size_t off, const TRect& r) {
    FOut.PatchU32(off, static_cast<uint32_t>(r.Left));
    FOut.PatchU32(off + 4, static_cast<uint32_t>(r.Top));
    FOut.PatchU32(off + 8, static_cast<uint32_t>(r.Right));
    FOut.PatchU32(off + 12, static_cast<uint32_t>(r.Bottom));
  };
  // Header offsets: bounds at 8, frame at 24, signature at 40, version at 44, byte and record
  // counts at 48 and 52, handles at 56, device at 72, millimetres at 80. The description, palette
  // and pixel-format fields stay zero.
  patchRect(8, bounds);
  patchRect(24, frame);
  FOut.PatchU32(40, ENHMETA_SIGNATURE);
  FOut.PatchU32(44, 0x10000);
  FOut.PatchU32(48, total);
  FOut.PatchU32(52, static_cast<uint32_t>(FRecords));
  FOut.PatchU16(56, handles);
  FOut.PatchU32(72, static_cast<uint32_t>(device.cx));
  FOut.PatchU32(76, static_cast<uint32_t>(device.cy));
  FOut.PatchU32(80, static_cast<uint32_t>(mm.cx));
  FOut.PatchU32(84, static_cast<uint32_t>(mm.cy));
  // szlMicrometers (header extension 2)
  if (um.cx <= 0 || um.cy <= 0) um = TSize{mm.cx * 1000, mm.cy * 1000};
  FOut.PatchU32(100, static_cast<uint32_t>(um.cx));
  FOut.PatchU32(104, static_cast<uint32_t>(um.cy));
  return std::move(FOut.Data());
}

}  // namespace plat
