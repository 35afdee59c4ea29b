/*
 * Checks and decodes EMF records held in byte spans. ValidateRecord is the reader's per-record
 * test. It rejects a record shorter than the fixed part FixedSize gives for its type. For types
 * with variable parts it runs the same parser a consumer uses and discards the result. Offsets and
 * counts read from a record are compared with the record's size before the data they point to is
 * read, with products computed in 64 bits. Types without a fixed size pass unchecked. RecordName
 * gives the readable names used in error messages and dumps.
 */
#include "platform/EmfRecords.h"

#include "platform/DibCodec.h"

namespace plat {

namespace {

// Size of a record's fixed part, for the records that have one; 0 for unknown types.
uint32_t FixedSize(uint32_t type) {
  // The sizes include the 8-byte type and size fields. EMR_LINETO, for example, is 8 plus a point
  // of two 32-bit values, 16 in all. Poly types are absent here and give 0; ValidateRecord tests
  // them before calling this.
  switch (type) {
    case EMR_HEADER:
      return 88;
    case EMR_EOF:
      return 20;
    case EMR_SETWINDOWEXTEX:
    case EMR_SETWINDOWORGEX:
    case EMR_SETVIEWPORTEXTEX:
    case EMR_SETVIEWPORTORGEX:
    case EMR_SETBRUSHORGEX:
    case EMR_MOVETOEX:
    case EMR_LINETO:
    case EMR_OFFSETCLIPRGN:
      return 16;
    case EMR_SETPIXELV:
      return 20;
    case EMR_SETMAPPERFLAGS:
    case EMR_SETMAPMODE:
    case EMR_SETBKMODE:
    case EMR_SETPOLYFILLMODE:
    case EMR_SETROP2:
    case EMR_SETSTRETCHBLTMODE:
    case EMR_SETTEXTALIGN:
    case EMR_SETTEXTCOLOR:
    case EMR_SETBKCOLOR:
    case EMR_RESTOREDC:
    case EMR_SELECTOBJECT:
    case EMR_DELETEOBJECT:
    case EMR_SELECTPALETTE:
    case EMR_SETARCDIRECTION:
    case EMR_SETMITERLIMIT:
    case EMR_SETICMMODE:
    case EMR_SELECTCLIPPATH:
      return 12;
    case EMR_SETMETARGN:
    case EMR_SAVEDC:
    case EMR_BEGINPATH:
    case EMR_ENDPATH:
    case EMR_CLOSEFIGURE:
    case EMR_FLATTENPATH:
    case EMR_WIDENPATH:
    case EMR_ABORTPATH:
      return 8;
    case EMR_EXCLUDECLIPRECT:
    case EMR_INTERSECTCLIPRECT:
    case EMR_SCALEVIEWPORTEXTEX:
    case EMR_SCALEWINDOWEXTEX:
    case EMR_ELLIPSE:
    case EMR_RECTANGLE:
    case EMR_FILLPATH:
    case EMR_STROKEANDFILLPATH:
    case EMR_STROKEPATH:
    case EMR_CREATEBRUSHINDIRECT:
      return 24;
    case EMR_SETWORLDTRANSFORM:
    case EMR_ROUNDRECT:
      return 32;
    case EMR_MODIFYWORLDTRANSFORM:
      return 36;
    case EMR_CREATEPEN:
    case EMR_ANGLEARC:
      return 28;
    case EMR_ARC:
    case EMR_CHORD:
    case EMR_PIE:
    case EMR_ARCTO:
      return 40;
    case EMR_EXTCREATEFONTINDIRECTW:
      return 104;
    case EMR_EXTCREATEPEN:
      return 52;
    case EMR_GDICOMMENT:
      return 12;
    case EMR_EXTSELECTCLIPRGN:
      return 16;
    case EMR_FILLRGN:
      return 32;
    case EMR_BITBLT:
      return 100;
    case EMR_STRETCHBLT:
    case EMR_TRANSPARENTBLT:
      return 108;
    case EMR_STRETCHDIBITS:
      return 80;
    case EMR_SETDIBITSTODEVICE:
      return 76;
    case EMR_EXTTEXTOUTA:
    case EMR_EXTTEXTOUTW:
      return 60;
    case EMR_GRADIENTFILL:
      return 36;
    default:
      return 0;
  }
}

bool IsPolyType(uint32_t t) {
  // Relies on the standard EMR_ numbering, in which the 32-bit and the 16-bit poly records form
  // two contiguous ranges.
  return (t >= EMR_POLYBEZIER && t <= EMR_POLYPOLYGON) || (t >= EMR_POLYBEZIER16 && t <= EMR_POLYPOLYGON16);
}
// Meaningful only for types IsPolyType has accepted, since any larger type number also passes.
bool IsPoly16(uint32_t t) { return t >= EMR_POLYBEZIER16; }
bool IsPolyPoly(uint32_t t) {
  return t == EMR_POLYPOLYLINE || t == EMR_POLYPOLYGON || t == EMR_POLYPOLYLINE16 || t == EMR_POLYPOLYGON16;
}

TXForm ReadXForm(TBytes rec, size_t off) {
  return TXForm{ReadF32(rec, off),      ReadF32(rec, off + 4),  ReadF32(rec, off + 8),
                ReadF32(rec, off + 12), ReadF32(rec, off + 16), ReadF32(rec, off + 20)};
}

// Checks a BITMAPINFO and its bits placed at offsets inside the record.
bool TakeDib(TBytes rec, uint32_t fixed, uint32_t offBmi, uint32_t cbBmi, uint32_t offBits, uint32_t cbBits,
             TEmfBitmapRecord& out) {
  // A zero-size BITMAPINFO returns true without checking the bits fields, and out keeps no bitmap
  // spans.
  if (cbBmi == 0) return true;  // no source bitmap
  // The info must start past the fixed part so it cannot overlap the record's fields. The bits
  // offset has no such lower bound.
  if (offBmi < fixed || !Fits(rec.size(), offBmi, cbBmi) || !Fits(rec.size(), offBits, cbBits)) return false;
  TBytes bmi = rec.subspan(offBmi, cbBmi), bits = rec.subspan(offBits, cbBits);
  TDibInfo info;
  if (!ReadDibInfo(bmi, info)) return false;
  // Compression values 1 and 2 skip the length test. For all others the bits must cover
  // BytesPerScanline times |Height|; a top-down DIB with height -5 needs five scanlines.
  if (info.Compression != 1 && info.Compression != 2) {
    int64_t need = BytesPerScanline(info.Width, info.BitCount) *
                   (info.Height < 0 ? -static_cast<int64_t>(info.Height) : info.Height);
    if (need > static_cast<int64_t>(cbBits)) return false;
  }
  out.Bmi = bmi;
  out.Bits = bits;
  return true;
}

}  // namespace

TRect ReadRectL(TBytes rec, size_t off) {
  return TRect{ReadI32(rec, off), ReadI32(rec, off + 4), ReadI32(rec, off + 8), ReadI32(rec, off + 12)};
}

bool ParseHeader(TBytes rec, TEmfHeader& out) {
  // The signature sits at offset 40 of the 88-byte fixed part.
  if (rec.size() < 88 || ReadU32(rec, 0) != EMR_HEADER || ReadU32(rec, 40) != ENHMETA_SIGNATURE) return false;
  out.Bounds = ReadRectL(rec, 8);
  out.Frame = ReadRectL(rec, 24);
  out.Bytes = ReadU32(rec, 48);
  out.Records = ReadU32(rec, 52);
  out.Handles = ReadU16(rec, 56);
  // The description string, when present, must lie inside the record.
  uint32_t nDesc = ReadU32(rec, 60), offDesc = ReadU32(rec, 64);
  // The description is UTF-16, two bytes per character, and the product is taken in 64 bits so a
  // huge nDesc cannot wrap.
  if (nDesc != 0 && !Fits(rec.size(), offDesc, static_cast<uint64_t>(nDesc) * 2)) return false;
  out.Device = TSize{ReadI32(rec, 72), ReadI32(rec, 76)};
  out.Millimeters = TSize{ReadI32(rec, 80), ReadI32(rec, 84)};
  // This field lies past the 88-byte base header, so it is read only when the record has at least
  // 108 bytes and is zero otherwise.
  out.Micrometers = rec.size() >= 108 ? TSize{ReadI32(rec, 100), ReadI32(rec, 104)} : TSize{};
  return true;
}

bool ParsePoly(TBytes rec, TEmfPoly& out) {
  const uint32_t type = ReadU32(rec, 0);
  // 28 bytes hold type, size, bounds and the first count.
  if (!IsPolyType(type) || rec.size() < 28) return false;
  const uint64_t ptSize = IsPoly16(type) ? 4 : 8;
  out.Bounds = ReadRectL(rec, 8);
  out.Points.clear();
  out.Counts.clear();
  size_t pos;
  uint32_t total;
  // In the poly-poly layout, nPolys is at 24 and the total point count at 28, then nPolys 32-bit
  // counts, then the points.
  if (IsPolyPoly(type)) {
    if (rec.size() < 32) return false;
    uint32_t nPolys = ReadU32(rec, 24);
    total = ReadU32(rec, 28);
    // The counts array is checked before any count is read.
    if (!Fits(rec.size(), 32, static_cast<uint64_t>(nPolys) * 4)) return false;
    uint64_t sum = 0;
    for (uint32_t i = 0; i < nPolys; ++i) {
      out.Counts.push_back(ReadU32(rec, 32 + i * 4u));
      sum += out.Counts.back();
    }
    // The counts must add up to the total exactly: counts 3 and 4 pass with total 7 and fail with
    // 8. The sum is 64-bit so many large counts cannot wrap.
    if (sum != total) return false;
    pos = 32 + static_cast<size_t>(nPolys) * 4;
  } else {
    total = ReadU32(rec, 24);
    out.Counts.push_back(total);
    pos = 28;
  }
  // ptSize is 64-bit, so total * ptSize is computed without 32-bit wrap.
  if (!Fits(rec.size(), pos, total * ptSize)) return false;
  out.Points.reserve(total);
  for (uint32_t i = 0; i < total; ++i, pos += ptSize) {
    if (ptSize == 4)
      out.Points.push_back(TPoint{ReadI16(rec, pos), ReadI16(rec, pos + 2)});
    else
      out.Points.push_back(TPoint{ReadI32(rec, pos), ReadI32(rec, pos + 4)});
  }
  return true;
}

namespace {

// Where a text record keeps its characters and advances; false when the record is too
// short for its fields or they do not fit in it.
struct TTextParts {
  uint32_t Count = 0, OffString = 0, OffDx = 0, Options = 0;
  size_t DxField = 72;
  bool Wide = true;
};

// With ETO_NO_RECT the 16-byte rectangle is absent, so the advance offset field moves from 72 to
// 56.
constexpr uint32_t ETO_NO_RECT = 0x100, ETO_PDY = 0x2000;  // ETO_PDY: a y advance follows each x advance

bool FindTextParts(TBytes rec, TTextParts& p) {
  const uint32_t type = ReadU32(rec, 0);
  if ((type != EMR_EXTTEXTOUTW && type != EMR_EXTTEXTOUTA) || rec.size() < 60) return false;
  p.Options = ReadU32(rec, 52);
  // For example, with the flag set the record needs only the 60-byte fixed part. Without it, the
  // rectangle at 56 and offDx at 72 require 76 bytes.
  p.DxField = (p.Options & ETO_NO_RECT) ? 56 : 72;
  if (p.DxField == 72 && rec.size() < 76) return false;
  p.Count = ReadU32(rec, 44);
  p.OffString = ReadU32(rec, 48);
  p.OffDx = ReadU32(rec, p.DxField);
  p.Wide = type == EMR_EXTTEXTOUTW;
  // With no characters, the string and advance offsets are not checked.
  if (p.Count == 0) return true;
  // The characters must begin after the offDx field so they cannot overlap the fixed fields. Wide
  // text takes two bytes per character.
  if (p.OffString < p.DxField + 4 || !Fits(rec.size(), p.OffString, uint64_t{p.Count} * (p.Wide ? 2 : 1))) return false;
  // offDx 0 means the record carries no advances.
  if (p.OffDx == 0) return true;
  // With ETO_PDY each entry holds x and y, 8 bytes instead of 4.
  const uint64_t per = (p.Options & ETO_PDY) ? 8 : 4;
  return p.OffDx >= p.DxField + 4 && Fits(rec.size(), p.OffDx, uint64_t{p.Count} * per);
}

}  // namespace

bool ParseText(TBytes rec, TEmfText& out) {
  TTextParts p;
  if (!FindTextParts(rec, p)) return false;
  out.Bounds = ReadRectL(rec, 8);
  out.GraphicsMode = ReadU32(rec, 24);
  out.XScale = ReadF32(rec, 28);
  out.YScale = ReadF32(rec, 32);
  out.Reference = TPoint{ReadI32(rec, 36), ReadI32(rec, 40)};
  out.Options = p.Options;
  out.Rect = p.DxField == 56 ? TRect{} : ReadRectL(rec, 56);
  const size_t n = p.Count;
  out.Text.resize(n);
  out.Dx.clear();
  if (n == 0) return true;
  // FindTextParts has checked that both arrays lie inside the record.
  const uint8_t* chars = rec.data() + p.OffString;
  if (p.Wide) {
    // Each UTF-16 unit is built from two little-endian bytes, so no alignment of the offset is
    // assumed.
    for (size_t i = 0; i < n; ++i) out.Text[i] = static_cast<char16_t>(chars[2 * i] | chars[2 * i + 1] << 8);
  } else {
    // Single-byte characters are widened one to one, with no code page conversion.
    for (size_t i = 0; i < n; ++i) out.Text[i] = chars[i];
  }
  if (p.OffDx != 0) {
    const size_t per = (p.Options & ETO_PDY) ? 8 : 4;
    const uint8_t* dx = rec.data() + p.OffDx;
    out.Dx.resize(n);
    // Only the x advance is read; with ETO_PDY the pointer steps 8 bytes, skipping each y.
    for (size_t i = 0; i < n; ++i, dx += per)
      out.Dx[i] = static_cast<int32_t>(static_cast<uint32_t>(dx[0]) | static_cast<uint32_t>(dx[1]) << 8 |
                                       static_cast<uint32_t>(dx[2]) << 16 | static_cast<uint32_t>(dx[3]) << 24);
  }
  return true;
}

bool ParseBitmap(TBytes rec, TEmfBitmapRecord& out) {
  const uint32_t type = ReadU32(rec, 0);
  const uint32_t fixed = FixedSize(type);
  // out is reset first, so a failed parse leaves no fields from an earlier record.
  out = TEmfBitmapRecord{};
  if (fixed == 0 || rec.size() < fixed) return false;
  out.Bounds = ReadRectL(rec, 8);
  out.XDest = ReadI32(rec, 24);
  out.YDest = ReadI32(rec, 28);
  switch (type) {
    case EMR_BITBLT:
    case EMR_STRETCHBLT:
    case EMR_TRANSPARENTBLT:
      out.CxDest = ReadI32(rec, 32);
      out.CyDest = ReadI32(rec, 36);
      out.Rop = ReadU32(rec, 40);
      out.XSrc = ReadI32(rec, 44);
      out.YSrc = ReadI32(rec, 48);
      out.XFormSrc = ReadXForm(rec, 52);
      out.BkColorSrc = ReadU32(rec, 76);
      out.Usage = ReadU32(rec, 80);
      if (type == EMR_BITBLT) {
        // BITBLT has no source extent fields, so the source size equals the destination size.
        out.CxSrc = out.CxDest;
        out.CySrc = out.CyDest;
      } else {
        out.CxSrc = ReadI32(rec, 100);
        out.CySrc = ReadI32(rec, 104);
      }
      // These three types keep offBmi, cbBmi, offBits and cbBits at offsets 84 to 96.
      return TakeDib(rec, fixed, ReadU32(rec, 84), ReadU32(rec, 88), ReadU32(rec, 92), ReadU32(rec, 96), out);
    case EMR_STRETCHDIBITS:
    case EMR_SETDIBITSTODEVICE:
      out.XSrc = ReadI32(rec, 32);
      out.YSrc = ReadI32(rec, 36);
      out.CxSrc = ReadI32(rec, 40);
      out.CySrc = ReadI32(rec, 44);
      out.Usage = ReadU32(rec, 64);
      if (type == EMR_STRETCHDIBITS) {
        out.Rop = ReadU32(rec, 68);
        out.CxDest = ReadI32(rec, 72);
        out.CyDest = ReadI32(rec, 76);
      } else {
        // SETDIBITSTODEVICE has no raster operation or destination extent: it copies at source
        // size with SRCCOPY.
        out.Rop = SRCCOPY;
        out.CxDest = out.CxSrc;
        out.CyDest = out.CySrc;
      }
      return TakeDib(rec, fixed, ReadU32(rec, 48), ReadU32(rec, 52), ReadU32(rec, 56), ReadU32(rec, 60), out);
    default:
      return false;
  }
}

bool ParsePen(TBytes rec, TEmfPen& out) {
  const uint32_t type = ReadU32(rec, 0);
  if (type == EMR_CREATEPEN && rec.size() >= 28) {
    // Both pen forms fill the same four fields in the same order: handle, style, colour, width.
    // Here the width is the x of the point at offset 16, and its y at 20 is not read.
    out = TEmfPen{ReadU32(rec, 8), ReadU32(rec, 12), ReadU32(rec, 24), ReadI32(rec, 16)};
    return true;
  }
  if (type == EMR_EXTCREATEPEN && rec.size() >= 52) {
    uint32_t entries = ReadU32(rec, 48);
    // The style entries must fit after the 52-byte fixed part.
    if (!Fits(rec.size(), 52, static_cast<uint64_t>(entries) * 4)) return false;
    uint32_t offBmi = ReadU32(rec, 12), cbBmi = ReadU32(rec, 16), offBits = ReadU32(rec, 20), cbBits = ReadU32(rec, 24);
    // A pattern bitmap, when present, must lie inside the record; it is not decoded here.
    if (cbBmi && (!Fits(rec.size(), offBmi, cbBmi) || !Fits(rec.size(), offBits, cbBits))) return false;
    out = TEmfPen{ReadU32(rec, 8), ReadU32(rec, 28), ReadU32(rec, 40), static_cast<int32_t>(ReadU32(rec, 32))};
    return true;
  }
  return false;
}

bool ParseBrush(TBytes rec, TEmfBrush& out) {
  if (ReadU32(rec, 0) != EMR_CREATEBRUSHINDIRECT || rec.size() < 24) return false;
  // The handle sits at 8 and the brush style, colour and hatch at 12, 16 and 20.
  out = TEmfBrush{ReadU32(rec, 8), ReadU32(rec, 12), ReadU32(rec, 16), ReadU32(rec, 20)};
  return true;
}

bool ParseFont(TBytes rec, TEmfFont& out) {
  if (ReadU32(rec, 0) != EMR_EXTCREATEFONTINDIRECTW || rec.size() < 104) return false;
  out.Handle = ReadU32(rec, 8);
  TLogFont& f = out.Font;
  const size_t o = 12;
  f.lfHeight = ReadI32(rec, o);
  f.lfWidth = ReadI32(rec, o + 4);
  f.lfEscapement = ReadI32(rec, o + 8);
  f.lfOrientation = ReadI32(rec, o + 12);
  f.lfWeight = ReadI32(rec, o + 16);
  // The single-byte LOGFONT fields are read directly; the 104-byte minimum covers them and the
  // face name.
  f.lfItalic = rec[o + 20];
  f.lfUnderline = rec[o + 21];
  f.lfStrikeOut = rec[o + 22];
  f.lfCharSet = rec[o + 23];
  f.lfOutPrecision = rec[o + 24];
  f.lfClipPrecision = rec[o + 25];
  f.lfQuality = rec[o + 26];
  f.lfPitchAndFamily = rec[o + 27];
  f.lfFaceName.clear();
  // The face name is up to 32 UTF-16 units starting at offset 40. It stops at the first NUL, and a
  // full 32 units without NUL are all kept.
  for (size_t i = 0; i < 32; ++i) {
    char16_t c = ReadU16(rec, o + 28 + i * 2);
    if (c == 0) break;
    f.lfFaceName.push_back(c);
  }
  return true;
}

bool ParseRegion(TBytes rec, TEmfRegion& out, uint32_t* brush) {
  const uint32_t type = ReadU32(rec, 0);
  size_t dataOff;
  uint32_t cb;
  out = TEmfRegion{};
  if (type == EMR_EXTSELECTCLIPRGN && rec.size() >= 16) {
    cb = ReadU32(rec, 8);
    out.Mode = ReadU32(rec, 12);
    dataOff = 16;
  } else if (type == EMR_FILLRGN && rec.size() >= 32) {
    out.Bounds = ReadRectL(rec, 8);
    cb = ReadU32(rec, 24);
    if (brush) *brush = ReadU32(rec, 28);
    dataOff = 32;
  } else {
    return false;
  }
  // A zero-size region is accepted only for EXTSELECTCLIPRGN and returns the reset value. Only a
  // region with data sets Empty to false.
  if (cb == 0) return type == EMR_EXTSELECTCLIPRGN;
  // The region data must hold its 32-byte header before the count at 8 and the bounds at 16 are
  // read.
  if (cb < 32 || !Fits(rec.size(), dataOff, cb)) return false;
  TBytes rgn = rec.subspan(dataOff, cb);
  uint32_t count = ReadU32(rgn, 8);
  // Rectangles start at 32, 16 bytes each; two rectangles need cb of at least 64.
  if (!Fits(rgn.size(), 32, static_cast<uint64_t>(count) * 16)) return false;
  // A clip takes its bounds from the region header. FILLRGN keeps the record bounds read above.
  if (type == EMR_EXTSELECTCLIPRGN) out.Bounds = ReadRectL(rgn, 16);
  out.Rects.reserve(count);
  for (uint32_t i = 0; i < count; ++i) out.Rects.push_back(ReadRectL(rgn, 32 + i * 16u));
  out.Empty = false;
  return true;
}

bool ParseComment(TBytes rec, TBytes& data) {
  if (ReadU32(rec, 0) != EMR_GDICOMMENT || rec.size() < 12) return false;
  uint32_t cb = ReadU32(rec, 8);
  // The comment data follows the 12-byte fixed part.
  if (!Fits(rec.size(), 12, cb)) return false;
  data = rec.subspan(12, cb);
  return true;
}

bool ValidateRecord(uint32_t type, TBytes rec) {
  // Poly types are handled first because FixedSize gives 0 for them.
  if (IsPolyType(type)) {
    TEmfPoly p;
    return ParsePoly(rec, p);
  }
  if (type == EMR_POLYDRAW || type == EMR_POLYDRAW16) {
    if (rec.size() < 28) return false;
    // POLYDRAW holds the points followed by one type byte per point, hence n * (pt + 1). Three
    // 16-bit points need 15 bytes after offset 28.
    uint64_t n = ReadU32(rec, 24), pt = type == EMR_POLYDRAW ? 8 : 4;
    return Fits(rec.size(), 28, n * (pt + 1));
  }
  const uint32_t fixed = FixedSize(type);
  // Types with no known fixed part are accepted on the reader's generic size checks alone.
  if (fixed == 0) return true;
  if (rec.size() < fixed) return false;
  switch (type) {
    case EMR_HEADER: {
      TEmfHeader h;
      return ParseHeader(rec, h);
    }
    case EMR_EXTTEXTOUTA:
    case EMR_EXTTEXTOUTW: {
      TTextParts parts;  // what ParseText checks, without copying the text
      return FindTextParts(rec, parts);
    }
    case EMR_BITBLT:
    case EMR_STRETCHBLT:
    case EMR_TRANSPARENTBLT:
    case EMR_STRETCHDIBITS:
    case EMR_SETDIBITSTODEVICE: {
      TEmfBitmapRecord b;
      return ParseBitmap(rec, b);
    }
    case EMR_EXTCREATEPEN: {
      TEmfPen p;
      return ParsePen(rec, p);
    }
    case EMR_EXTSELECTCLIPRGN:
    case EMR_FILLRGN: {
      TEmfRegion r;
      return ParseRegion(rec, r);
    }
    case EMR_GDICOMMENT: {
      TBytes d;
      return ParseComment(rec, d);
    }
    case EMR_GRADIENTFILL: {
      uint64_t nVer = ReadU32(rec, 24), nTri = ReadU32(rec, 28), mode = ReadU32(rec, 32);
      // Vertices are 16 bytes each, followed by the entries. Mode 2 makes each entry 12 bytes; any
      // other mode makes it 8.
      uint64_t per = mode == 2 ? 12 : 8;
      if (!Fits(rec.size(), 36, nVer * 16)) return false;
      // The second start offset 36 + nVer * 16 is computed in 64 bits.
      return Fits(rec.size(), 36 + nVer * 16, nTri * per);
    }
    default:
      return true;
  }
}

std::string RecordName(uint32_t type) {
  static const std::pair<uint32_t, const char*> kNames[] = {
      {EMR_HEADER, "HEADER"},
      {EMR_POLYGON, "POLYGON"},
      {EMR_POLYLINE, "POLYLINE"},
      {EMR_SETWINDOWEXTEX, "SETWINDOWEXTEX"},
      {EMR_SETWINDOWORGEX, "SETWINDOWORGEX"},
      {EMR_SETVIEWPORTEXTEX, "SETVIEWPORTEXTEX"},
      {EMR_SETVIEWPORTORGEX, "SETVIEWPORTORGEX"},
      {EMR_EOF, "EOF"},
      {EMR_SETMAPMODE, "SETMAPMODE"},
      {EMR_SETBKMODE, "SETBKMODE"},
      {EMR_SETPOLYFILLMODE, "SETPOLYFILLMODE"},
      {EMR_SETSTRETCHBLTMODE, "SETSTRETCHBLTMODE"},
      {EMR_SETTEXTALIGN, "SETTEXTALIGN"},
      {EMR_SETTEXTCOLOR, "SETTEXTCOLOR"},
      {EMR_SETBKCOLOR, "SETBKCOLOR"},
      {EMR_MOVETOEX, "MOVETOEX"},
      {EMR_SETMETARGN, "SETMETARGN"},
      {EMR_EXCLUDECLIPRECT, "EXCLUDECLIPRECT"},
      {EMR_INTERSECTCLIPRECT, "INTERSECTCLIPRECT"},
      {EMR_SAVEDC, "SAVEDC"},
      {EMR_RESTOREDC, "RESTOREDC"},
      {EMR_SETWORLDTRANSFORM, "SETWORLDTRANSFORM"},
      {EMR_MODIFYWORLDTRANSFORM, "MODIFYWORLDTRANSFORM"},
      {EMR_SELECTOBJECT, "SELECTOBJECT"},
      {EMR_CREATEPEN, "CREATEPEN"},
      {EMR_CREATEBRUSHINDIRECT, "CREATEBRUSHINDIRECT"},
      {EMR_DELETEOBJECT, "DELETEOBJECT"},
      {EMR_ELLIPSE, "ELLIPSE"},
      {EMR_RECTANGLE, "RECTANGLE"},
      {EMR_ROUNDRECT, "ROUNDRECT"},
      {EMR_SELECTPALETTE, "SELECTPALETTE"},
      {EMR_LINETO, "LINETO"},
      {EMR_GDICOMMENT, "GDICOMMENT"},
      {EMR_FILLRGN, "FILLRGN"},
      {EMR_EXTSELECTCLIPRGN, "EXTSELECTCLIPRGN"},
      {EMR_BITBLT, "BITBLT"},
      {EMR_STRETCHBLT, "STRETCHBLT"},
      {EMR_SETDIBITSTODEVICE, "SETDIBITSTODEVICE"},
      {EMR_STRETCHDIBITS, "STRETCHDIBITS"},
      {EMR_EXTCREATEFONTINDIRECTW, "EXTCREATEFONTINDIRECTW"},
      {EMR_EXTTEXTOUTA, "EXTTEXTOUTA"},
      {EMR_EXTTEXTOUTW, "EXTTEXTOUTW"},
      {EMR_POLYGON16, "POLYGON16"},
      {EMR_POLYLINE16, "POLYLINE16"},
      {EMR_POLYPOLYLINE16, "POLYPOLYLINE16"},
      {EMR_POLYPOLYGON16, "POLYPOLYGON16"},
      {EMR_EXTCREATEPEN, "EXTCREATEPEN"},
      {EMR_SETICMMODE, "SETICMMODE"},
      {EMR_TRANSPARENTBLT, "TRANSPARENTBLT"},
      {EMR_GRADIENTFILL, "GRADIENTFILL"},
  };
  // The table is searched linearly; a type listed twice would get the first name found.
  for (const auto& [t, n] : kNames)
    if (t == type) return std::string("EMR_") + n;
  // Types without a name give their number instead, for example "EMR_999".
  return "EMR_" + std::to_string(type);
}

}  // namespace plat
