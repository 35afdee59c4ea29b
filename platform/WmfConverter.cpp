/*
 * Translates a Windows metafile (WMF) into an enhanced metafile (EMF). Run reads the optional
 * placeable header and the standard header, which gives the size of the object table. It then
 * fixes the picture's window and its viewport in hundredths of a millimetre. Each record is then
 * passed to Record, which sends it to a group handler that writes EMF records through FOut. A WMF
 * object slot s becomes EMF handle s + 1, and FSlots records what each slot holds. At the end of
 * the file, Run restores any unbalanced saved states and deletes the objects still alive before
 * finishing the EMF.
 */
#include "platform/WmfConverter.h"

#include <algorithm>

#include "platform/CodePages.h"
#include "platform/DeviceContext.h"
#include "platform/DibCodec.h"
#include "platform/EmfWriter.h"
#include "platform/LogFont.h"
#include "platform/Numbers.h"

namespace plat {

namespace {

// First four bytes of a placeable header; it is followed by a bounding box and units per inch, 22
// bytes in all.
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr uint16_t META_EOF = 0x0000, META_SETBKCOLOR = 0x0201, META_SETBKMODE = 0x0102, META_SETPOLYFILLMODE = 0x0106,
                   META_SETSTRETCHBLTMODE = 0x0107, META_SETTEXTCOLOR = 0x0209, META_SETTEXTALIGN = 0x012E,
                   META_SETWINDOWORG = 0x020B, META_SETWINDOWEXT = 0x020C, META_SAVEDC = 0x001E,
                   META_RESTOREDC = 0x0127, META_MOVETO = 0x0214, META_LINETO = 0x0213, META_RECTANGLE = 0x041B,
                   META_ELLIPSE = 0x0418, META_ROUNDRECT = 0x061C, META_POLYGON = 0x0324, META_POLYLINE = 0x0325,
                   META_POLYPOLYGON = 0x0538, META_CREATEPENINDIRECT = 0x02FA, META_CREATEBRUSHINDIRECT = 0x02FC,
                   META_CREATEFONTINDIRECT = 0x02FB, META_SELECTOBJECT = 0x012D, META_DELETEOBJECT = 0x01F0,
                   META_CREATEPALETTE = 0x00F7, META_CREATEPATTERNBRUSH = 0x01F9, META_DIBCREATEPATTERNBRUSH = 0x0142,
                   META_CREATEREGION = 0x06FF, META_TEXTOUT = 0x0521, META_EXTTEXTOUT = 0x0A32,
                   META_INTERSECTCLIPRECT = 0x0416, META_EXCLUDECLIPRECT = 0x0415, META_STRETCHDIB = 0x0F43,
                   META_DIBSTRETCHBLT = 0x0B41, META_DIBBITBLT = 0x0940, META_PATBLT = 0x061D,
                   META_SETDIBTODEV = 0x0D33;

// What a WMF object-table slot holds. Other marks palettes and regions, which take a slot but have
// no EMF object.
enum class TSlot : uint8_t { Free, Pen, Brush, Font, Other };

// Keeps one conversion's state: the input, the current record, the EMF being written, the object
// table and the charset of the selected font.
class TConverter {
 public:
  TConverter(TBytes data, std::string* error) : FData(data), FError(error) {}
  std::vector<uint8_t> Run(TWmfInfo* info, int32_t width, int32_t height);

 private:
  // Stores the message and returns false, so a check can be written as `return Fail(...)`.
  bool Fail(const std::string& what) {
    if (FError) *FError = what;
    return false;
  }
  // 16-bit parameter i of the current record (0 outside it: sizes are checked first).
  int16_t P(size_t i) const { return ReadI16(FRec, 6 + 2 * i); }
  // Parameters follow the 6-byte record header: a 32-bit size in words and the 16-bit function.
  uint16_t PU(size_t i) const { return ReadU16(FRec, 6 + 2 * i); }
  // A 32-bit value stored as two parameters, the low word first.
  uint32_t P32(size_t i) const { return static_cast<uint32_t>(PU(i)) | static_cast<uint32_t>(PU(i + 1)) << 16; }
  size_t Params() const { return (FRec.size() - 6) / 2; }
  // Fails the whole conversion when the record holds fewer than n parameters, so P(i) with i < n
  // reads real data.
  bool Need(size_t n) { return Params() >= n || Fail("WMF record too short"); }
  bool Record(uint16_t fn);
  // The steps of Record, one for each kind of record.
  bool ShapeRecord(uint16_t fn);
  bool ObjectRecord(uint16_t fn);
  bool CreateFontRecord();
  bool TextRecord(uint16_t fn);
  bool BitmapRecord(uint16_t fn);
  // Takes the lowest free slot, as WMF object numbering requires. Returns -1 when the table is
  // full, and callers then drop the object but go on.
  int NewSlot(TSlot kind);
  bool Text(TPoint p, uint32_t options, const TRect& rect, TBytes str, const std::vector<int32_t>& dxBytes);
  bool Dib(size_t paramOffset, const TRect& dest, int32_t xs, int32_t ys, int32_t cxs, int32_t cys, uint32_t rop);
  std::vector<TPoint> Points(size_t firstParam, size_t count) const {
    std::vector<TPoint> pts;
    pts.reserve(count);
    for (size_t i = 0; i < count; ++i) pts.push_back(TPoint{P(firstParam + 2 * i), P(firstParam + 2 * i + 1)});
    return pts;
  }

  // FRec is the current record, header included; it is a view into FData.
  TBytes FData, FRec;
  std::string* FError;
  TEmfWriter FOut;
  std::vector<TSlot> FSlots;
  // The charset of the font created in each slot, so that selecting a font sets FCharset, which
  // decodes later text bytes.
  std::vector<uint8_t> FSlotCharset;
  uint8_t FCharset = DEFAULT_CHARSET;
  // Number of saves not yet restored; it keeps restores in range and lets Run balance them at the
  // end.
  int FSaveDepth = 0;
};

int TConverter::NewSlot(TSlot kind) {
  for (size_t i = 0; i < FSlots.size(); ++i)
    if (FSlots[i] == TSlot::Free) {
      FSlots[i] = kind;
      return static_cast<int>(i);
    }
  return -1;
}

bool TConverter::Text(TPoint p, uint32_t options, const TRect& rect, TBytes str, const std::vector<int32_t>& dxBytes) {
  const int cp = CharsetToCodePage(FCharset);
  std::u16string text;
  std::vector<int32_t> dx;
  // Characters are converted one by one (one or two bytes) so that each keeps the
  // advances of its bytes.
  for (size_t i = 0; i < str.size();) {
    // A lead byte of the code page takes the next byte with it, unless it is the last byte of the
    // string.
    size_t n = (i + 1 < str.size() && IsLeadByte(cp, str[i])) ? 2 : 1;
    std::u16string u = AnsiToUnicode(std::string_view(reinterpret_cast<const char*>(str.data() + i), n), cp);
    int32_t adv = 0;
    // The advances of all of the character's bytes are summed onto its first UTF-16 unit. For
    // example, a two-byte character with advances 8 and 8 becomes one unit with advance 16. Any
    // further units, such as a surrogate half, get 0.
    for (size_t k = i; k < i + n && k < dxBytes.size(); ++k) adv += dxBytes[k];
    for (size_t k = 0; k < u.size(); ++k) {
      text.push_back(u[k]);
      dx.push_back(k == 0 ? adv : 0);
    }
    i += n;
  }
  // Without advances in the record, the EMF gets none either; the zeros pushed above are thrown
  // away.
  if (dxBytes.empty()) dx.clear();
  FOut.ExtTextOutW(TRect{0, 0, -1, -1}, p, options, rect, text, dx);
  return true;
}

// The DIB begins at parameter paramOffset and runs to the end of the record.
bool TConverter::Dib(size_t paramOffset, const TRect& dest, int32_t xs, int32_t ys, int32_t cxs, int32_t cys,
                     uint32_t rop) {
  const size_t off = 6 + 2 * paramOffset;
  if (off > FRec.size()) return Fail("WMF bitmap record too short");
  TBytes dib = FRec.subspan(off);
  TDibInfo info;
  std::string why;
  if (!ReadDibInfo(dib, info, &why)) return Fail("WMF bitmap: " + why);
  // InfoBytes (header plus colour table) must fit before the record is split into info and bits.
  if (info.InfoBytes() > dib.size()) return Fail("WMF bitmap colour table truncated");
  TBytes bmi = dib.first(info.InfoBytes()), bits = dib.subspan(info.InfoBytes());
  // The DIB is decoded into a throwaway bitmap only to prove it readable, so a damaged bitmap
  // fails the conversion instead of being copied into the EMF.
  TBitmap check;
  if (!ReadDib(bmi, bits, check, &why)) return Fail("WMF bitmap: " + why);
  FOut.StretchDIBits(TRect{0, 0, -1, -1}, dest, xs, ys, cxs, cys, bmi, bits, rop);
  return true;
}

bool TConverter::Record(uint16_t fn) {
  switch (fn) {
    case META_SETBKCOLOR:
      // The COLORREF is copied unchanged as one 32-bit field.
      return Need(2) && (FOut.Fields(EMR_SETBKCOLOR, {P32(0)}), true);
    case META_SETTEXTCOLOR:
      return Need(2) && (FOut.Fields(EMR_SETTEXTCOLOR, {P32(0)}), true);
    case META_SETBKMODE:
      return Need(1) && (FOut.Fields(EMR_SETBKMODE, {PU(0)}), true);
    case META_SETPOLYFILLMODE:
      return Need(1) && (FOut.Fields(EMR_SETPOLYFILLMODE, {PU(0)}), true);
    case META_SETSTRETCHBLTMODE:
      return Need(1) && (FOut.Fields(EMR_SETSTRETCHBLTMODE, {PU(0)}), true);
    case META_SETTEXTALIGN:
      return Need(1) && (FOut.Fields(EMR_SETTEXTALIGN, {PU(0)}), true);
    case META_SETWINDOWORG:
      // WMF stores y before x, hence P(1) is x and P(0) is y; the same holds for the other point
      // records.
      return Need(2) && (FOut.Point(EMR_SETWINDOWORGEX, TPoint{P(1), P(0)}), true);
    case META_SETWINDOWEXT:
      return Need(2) && (FOut.Point(EMR_SETWINDOWEXTEX, TPoint{P(1), P(0)}), true);
    case META_SAVEDC:
      ++FSaveDepth;
      FOut.Fields(EMR_SAVEDC, {});
      return true;
    case META_RESTOREDC: {
      if (!Need(1)) return false;
      int32_t n = P(0);
      // A negative n restores that many levels, capped at the depth. A positive n names an
      // absolute level: at depth 3, n = 2 restores 2 levels. Out-of-range values restore nothing,
      // and no EMF record is written.
      int levels = n < 0 ? std::min<int>(-n, FSaveDepth) : (n > 0 && n <= FSaveDepth ? FSaveDepth - n + 1 : 0);
      if (levels > 0) {
        FSaveDepth -= levels;
        // Written as a relative count (-levels), which the depth check above keeps valid.
        FOut.Fields(EMR_RESTOREDC, {static_cast<uint32_t>(-levels)});
      }
      return true;
    }
    case META_INTERSECTCLIPRECT:
      // Rectangle parameters are stored bottom, right, top, left, so P(3) is the left edge.
      return Need(4) && (FOut.Rect(EMR_INTERSECTCLIPRECT, TRect{P(3), P(2), P(1), P(0)}), true);
    case META_EXCLUDECLIPRECT:
      return Need(4) && (FOut.Rect(EMR_EXCLUDECLIPRECT, TRect{P(3), P(2), P(1), P(0)}), true);
    case META_MOVETO:
    case META_LINETO:
    case META_RECTANGLE:
    case META_ELLIPSE:
    case META_ROUNDRECT:
    case META_POLYGON:
    case META_POLYLINE:
    case META_POLYPOLYGON:
      return ShapeRecord(fn);
    case META_CREATEPENINDIRECT:
    case META_CREATEBRUSHINDIRECT:
    case META_DIBCREATEPATTERNBRUSH:
    case META_CREATEPATTERNBRUSH:
    case META_CREATEPALETTE:
    case META_CREATEREGION:
    case META_CREATEFONTINDIRECT:
    case META_SELECTOBJECT:
    case META_DELETEOBJECT:
      return ObjectRecord(fn);
    case META_TEXTOUT:
    case META_EXTTEXTOUT:
      return TextRecord(fn);
    case META_PATBLT:
    case META_STRETCHDIB:
    case META_DIBSTRETCHBLT:
    case META_DIBBITBLT:
    case META_SETDIBTODEV:
      return BitmapRecord(fn);
    default:
      // Returning true lets the conversion go on past them.
      return true;  // records without a counterpart that matters are dropped
  }
}

// Lines, rectangles, ellipses and polygons.
bool TConverter::ShapeRecord(uint16_t fn) {
  switch (fn) {
    case META_MOVETO:
      return Need(2) && (FOut.Point(EMR_MOVETOEX, TPoint{P(1), P(0)}), true);
    case META_LINETO:
      return Need(2) && (FOut.Point(EMR_LINETO, TPoint{P(1), P(0)}), true);
    case META_RECTANGLE:
      return Need(4) && (FOut.Rect(EMR_RECTANGLE, TRect{P(3), P(2), P(1), P(0)}), true);
    case META_ELLIPSE:
      return Need(4) && (FOut.Rect(EMR_ELLIPSE, TRect{P(3), P(2), P(1), P(0)}), true);
    case META_ROUNDRECT:
      if (!Need(6)) return false;
      // The six values are emitted in reverse of their stored order, as for rectangles.
      FOut.Fields(EMR_ROUNDRECT,
                  {static_cast<uint32_t>(P(5)), static_cast<uint32_t>(P(4)), static_cast<uint32_t>(P(3)),
                   static_cast<uint32_t>(P(2)), static_cast<uint32_t>(P(1)), static_cast<uint32_t>(P(0))});
      return true;
    case META_POLYGON:
    case META_POLYLINE: {
      if (!Need(1)) return false;
      size_t n = PU(0);
      // Each point takes two parameters after the count; for n = 3 the record needs 7.
      if (!Need(1 + 2 * n)) return false;
      FOut.Poly(fn == META_POLYGON ? EMR_POLYGON16 : EMR_POLYLINE16, TRect{0, 0, -1, -1}, Points(1, n));
      return true;
    }
    case META_POLYPOLYGON: {
      if (!Need(1)) return false;
      size_t polys = PU(0);
      // Each polygon's vertex count is checked first, and then the points for all of them
      // together.
      if (!Need(1 + polys)) return false;
      std::vector<uint32_t> counts;
      size_t total = 0;
      for (size_t i = 0; i < polys; ++i) {
        counts.push_back(PU(1 + i));
        total += counts.back();
      }
      if (!Need(1 + polys + 2 * total)) return false;
      FOut.PolyPoly(EMR_POLYPOLYGON16, TRect{0, 0, -1, -1}, counts, Points(1 + polys, total));
      return true;
    }
    default:
      return true;
  }
}

// Pens, brushes and fonts: created in the first free slot of the object table, selected, deleted.
bool TConverter::ObjectRecord(uint16_t fn) {
  switch (fn) {
    case META_CREATEPENINDIRECT: {
      if (!Need(5)) return false;
      int s = NewSlot(TSlot::Pen);
      // Style, width from parameter 1, and colour from parameters 3 and 4; parameter 2 is not
      // read.
      if (s >= 0) FOut.CreatePen(static_cast<uint32_t>(s + 1), PU(0), P(1), P32(3));
      return true;
    }
    case META_CREATEBRUSHINDIRECT: {
      if (!Need(4)) return false;
      int s = NewSlot(TSlot::Brush);
      // Style, 32-bit colour, then hatch.
      if (s >= 0) FOut.CreateBrush(static_cast<uint32_t>(s + 1), PU(0), P32(1), PU(3));
      return true;
    }
    case META_DIBCREATEPATTERNBRUSH:
    case META_CREATEPATTERNBRUSH: {
      // A pattern becomes a solid grey brush: the translation reads solid brushes only.
      int s = NewSlot(TSlot::Brush);
      // 0x808080 is a mid grey in either byte order.
      if (s >= 0) FOut.CreateBrush(static_cast<uint32_t>(s + 1), BS_SOLID, 0x808080);
      return true;
    }
    case META_CREATEPALETTE:
    case META_CREATEREGION:
      NewSlot(TSlot::Other);  // takes a slot; nothing to draw with
      return true;
    case META_CREATEFONTINDIRECT:
      return CreateFontRecord();
    case META_SELECTOBJECT: {
      if (!Need(1)) return false;
      size_t s = PU(0);
      // Selecting an empty or Other slot, or a number past the table, is ignored.
      if (s >= FSlots.size() || FSlots[s] == TSlot::Free || FSlots[s] == TSlot::Other) return true;
      if (FSlots[s] == TSlot::Font) FCharset = FSlotCharset[s];
      FOut.Fields(EMR_SELECTOBJECT, {static_cast<uint32_t>(s + 1)});
      return true;
    }
    case META_DELETEOBJECT: {
      if (!Need(1)) return false;
      size_t s = PU(0);
      if (s >= FSlots.size() || FSlots[s] == TSlot::Free) return true;
      // The slot is freed in every case, but only slots that created an EMF object emit a delete.
      if (FSlots[s] != TSlot::Other) FOut.Fields(EMR_DELETEOBJECT, {static_cast<uint32_t>(s + 1)});
      FSlots[s] = TSlot::Free;
      return true;
    }
    default:
      return true;
  }
}

bool TConverter::CreateFontRecord() {
  // Five 16-bit fields (height to weight, 10 bytes) and eight single bytes make 9 parameters; the
  // face name follows.
  if (!Need(9)) return false;
  int s = NewSlot(TSlot::Font);
  if (s < 0) return true;
  TLogFont f;
  f.lfHeight = P(0);
  f.lfWidth = P(1);
  f.lfEscapement = P(2);
  f.lfOrientation = P(3);
  f.lfWeight = P(4);
  // The byte fields start after the five 16-bit fields at byte 6 + 10; Need(9) guarantees their 8
  // bytes.
  TBytes b = FRec.subspan(6 + 10);
  f.lfItalic = b[0];
  f.lfUnderline = b[1];
  f.lfStrikeOut = b[2];
  f.lfCharSet = b[3];
  f.lfOutPrecision = b[4];
  f.lfClipPrecision = b[5];
  f.lfQuality = b[6];
  f.lfPitchAndFamily = b[7];
  std::string face;
  // The face name is at most 32 bytes and stops at a NUL or at the record's end.
  for (size_t i = 8; i < b.size() && i < 8 + 32 && b[i]; ++i) face.push_back(static_cast<char>(b[i]));
  // The name of a symbol-charset font is decoded as code page 1252 rather than through its
  // charset.
  f.lfFaceName = AnsiToUnicode(face, f.lfCharSet == SYMBOL_CHARSET ? 1252 : CharsetToCodePage(f.lfCharSet));
  FSlotCharset[static_cast<size_t>(s)] = f.lfCharSet;
  FOut.CreateFont(static_cast<uint32_t>(s + 1), f);
  return true;
}

// Text at a point, with or without a clipping or opaque rectangle and advances.
bool TConverter::TextRecord(uint16_t fn) {
  switch (fn) {
    case META_TEXTOUT: {
      if (!Need(1)) return false;
      // The string is padded to whole words: n = 5 takes 6 bytes, 3 parameters. For n = 5 the y
      // and x then sit at parameters 4 and 5.
      size_t n = PU(0), padded = (n + 1) & ~size_t{1};
      if (!Need(1 + padded / 2 + 2)) return false;
      TBytes str = FRec.subspan(8, n);
      size_t after = 1 + padded / 2;
      return Text(TPoint{P(after + 1), P(after)}, 0, TRect{}, str, {});
    }
    case META_EXTTEXTOUT: {
      if (!Need(4)) return false;
      const TPoint p{P(1), P(0)};
      const size_t n = PU(2);
      const uint16_t options = PU(3);
      size_t next = 4;
      TRect rect{};
      // The rectangle is present only with one of these options, and it is stored left, top,
      // right, bottom, not reversed.
      if (options & (ETO_OPAQUE | ETO_CLIPPED)) {
        if (!Need(8)) return false;
        rect = TRect{P(4), P(5), P(6), P(7)};
        next = 8;
      }
      const size_t padded = (n + 1) & ~size_t{1};
      if (!Need(next + padded / 2)) return false;
      TBytes str = FRec.subspan(6 + 2 * next, n);
      std::vector<int32_t> dx;
      const size_t dxAt = next + padded / 2;
      // Advances are used only when the record holds one for each byte; otherwise the text goes
      // out without them.
      if (Params() >= dxAt + n)
        for (size_t i = 0; i < n; ++i) dx.push_back(P(dxAt + i));
      return Text(p, options & (ETO_OPAQUE | ETO_CLIPPED), rect, str, dx);
    }
    default:
      return true;
  }
}

// Bitmaps and pattern fills.
bool TConverter::BitmapRecord(uint16_t fn) {
  switch (fn) {
    case META_PATBLT:
      if (!Need(6)) return false;
      // The 32-bit raster operation comes first, then height, width, y and x.
      FOut.PatBlt(TRect{0, 0, -1, -1}, Bounds(P(5), P(4), P(3), P(2)), P32(0));
      return true;
    case META_STRETCHDIB:
      if (!Need(11)) return false;
      return Dib(11, Bounds(P(10), P(9), P(8), P(7)), P(6), P(5), P(4), P(3), P32(0));
    case META_DIBSTRETCHBLT:
      // The high byte of a WMF function is its base parameter count. For example, 0x0B41 gives 11,
      // plus 3 header words makes 14 words. A record of exactly that size carries no bitmap.
      if (FRec.size() / 2 == static_cast<size_t>((fn >> 8) + 3)) {  // no bitmap: a pattern fill
        if (!Need(10)) return false;
        FOut.PatBlt(TRect{0, 0, -1, -1}, Bounds(P(9), P(8), P(7), P(6)), P32(0));
        return true;
      }
      if (!Need(10)) return false;
      return Dib(10, Bounds(P(9), P(8), P(7), P(6)), P(5), P(4), P(3), P(2), P32(0));
    case META_DIBBITBLT:
      if (FRec.size() / 2 == static_cast<size_t>((fn >> 8) + 3)) {
        if (!Need(8)) return false;
        FOut.PatBlt(TRect{0, 0, -1, -1}, Bounds(P(7), P(6), P(5), P(4)), P32(0));
        return true;
      }
      if (!Need(8)) return false;
      // A plain blit does not stretch, so the source size is the destination's width and height.
      return Dib(8, Bounds(P(7), P(6), P(5), P(4)), P(3), P(2), P(5), P(4), P32(0));
    case META_SETDIBTODEV:
      if (!Need(9)) return false;
      // The source size is again the destination size, and the bits are copied as they are.
      return Dib(9, Bounds(P(8), P(7), P(6), P(5)), P(4), P(3), P(6), P(5), SRCCOPY);
    default:
      return true;
  }
}

std::vector<uint8_t> TConverter::Run(TWmfInfo* infoOut, int32_t width, int32_t height) {
  TWmfInfo info;
  size_t pos = 0;
  if (ReadU32(FData, 0) == kPlaceableKey) {
    if (FData.size() < 22) return Fail("WMF placeable header truncated"), std::vector<uint8_t>{};
    info.Placeable = true;
    info.BoundingBox = TRect{ReadI16(FData, 6), ReadI16(FData, 8), ReadI16(FData, 10), ReadI16(FData, 12)};
    info.UnitsPerInch = ReadU16(FData, 14);
    pos = 22;
  }
  // Without a placeable header, the units default to 1440 per inch.
  if (info.UnitsPerInch == 0) info.UnitsPerInch = 1440;
  if (infoOut) *infoOut = info;
  if (!Fits(FData.size(), pos, 18)) return Fail("WMF header truncated"), std::vector<uint8_t>{};
  const uint16_t type = ReadU16(FData, pos), headerWords = ReadU16(FData, pos + 2);
  // Type 1 or 2 with a 9-word header is what IsWmf also accepts.
  if ((type != 1 && type != 2) || headerWords != 9) return Fail("not a Windows metafile"), std::vector<uint8_t>{};
  const uint16_t objects = ReadU16(FData, pos + 10);
  // Capping the table bounds FSlots and FSlotCharset and keeps objects + 1 within 16 bits.
  if (objects > kMaxWmfObjects) return Fail("too many WMF objects"), std::vector<uint8_t>{};
  FSlots.assign(objects, TSlot::Free);
  FSlotCharset.assign(objects, DEFAULT_CHARSET);
  pos += 18;

  // The picture's size and its window: the placeable box, else the first window
  // records, else the size the caller knows.
  TPoint org{0, 0};
  TSize ext{0, 0};
  if (info.Placeable) {
    org = TPoint{std::min(info.BoundingBox.Left, info.BoundingBox.Right),
                 std::min(info.BoundingBox.Top, info.BoundingBox.Bottom)};
    ext = TSize{std::abs(info.BoundingBox.Width()), std::abs(info.BoundingBox.Height())};
  } else {
    bool haveOrg = false;
    // This scan only reads records, to find the first window extent and origin; the main loop
    // below validates them again.
    for (size_t p = pos; Fits(FData.size(), p, 6);) {
      uint64_t words = ReadU32(FData, p);
      uint16_t fn = ReadU16(FData, p + 4);
      if (words < 3 || !Fits(FData.size(), p, words * 2) || fn == META_EOF) break;
      if (fn == META_SETWINDOWEXT && words >= 5 && ext.cx == 0)
        ext = TSize{std::abs(ReadI16(FData, p + 8)), std::abs(ReadI16(FData, p + 6))};
      if (fn == META_SETWINDOWORG && words >= 5 && !haveOrg) {
        org = TPoint{ReadI16(FData, p + 8), ReadI16(FData, p + 6)};
        haveOrg = true;
      }
      p += words * 2;
    }
  }
  // Window units to hundredths of a millimetre. For example, an extent of 1440 at 1440 per inch
  // gives 2540, one inch. A size from the caller is taken as it is.
  int64_t mmW = width > 0 ? width : static_cast<int64_t>(ext.cx) * 2540 / info.UnitsPerInch;
  int64_t mmH = height > 0 ? height : static_cast<int64_t>(ext.cy) * 2540 / info.UnitsPerInch;
  if (mmW <= 0 || mmH <= 0) mmW = mmH = 2540;  // no size anywhere: one inch square
  // Without a window extent, one is made at 1440 per inch from the size, so 2540 becomes 1440.
  if (ext.cx == 0 || ext.cy == 0)
    ext = TSize{static_cast<int32_t>(mmW * 1440 / 2540), static_cast<int32_t>(mmH * 1440 / 2540)};
  // The converted picture's device unit is 0.01 mm, so that small pictures keep their
  // precision (whole pixels at 96 per inch would round a 0.7 mm picture to 2 pixels).
  mmW = std::min<int64_t>(mmW, INT32_MAX / 16);
  mmH = std::min<int64_t>(mmH, INT32_MAX / 16);
  const int32_t pxW = static_cast<int32_t>(mmW), pxH = static_cast<int32_t>(mmH);

  // With an anisotropic map, the whole window fills the viewport of pxW by pxH device units, so
  // the picture scales to its size on both axes.
  FOut.Fields(EMR_SETMAPMODE, {MM_ANISOTROPIC});
  FOut.Point(EMR_SETWINDOWORGEX, org);
  FOut.Point(EMR_SETWINDOWEXTEX, TPoint{ext.cx, ext.cy});
  FOut.Point(EMR_SETVIEWPORTORGEX, TPoint{0, 0});
  FOut.Point(EMR_SETVIEWPORTEXTEX, TPoint{pxW, pxH});

  bool sawEof = false;
  while (Fits(FData.size(), pos, 6)) {
    const uint64_t words = ReadU32(FData, pos);
    const uint16_t fn = ReadU16(FData, pos + 4);
    // A record smaller than its own header, or longer than the data, ends the conversion with an
    // error.
    if (words < 3 || !Fits(FData.size(), pos, words * 2))
      return Fail("WMF record size outside the data"), std::vector<uint8_t>{};
    FRec = FData.subspan(pos, words * 2);
    pos += words * 2;
    if (fn == META_EOF) {
      sawEof = true;
      break;
    }
    // Record has already stored the error.
    if (!Record(fn)) return {};
  }
  if (!sawEof) return Fail("WMF without its end record"), std::vector<uint8_t>{};
  // Saves the file never restored are closed here, so the EMF's saved states are balanced.
  while (FSaveDepth > 0) {
    FOut.Fields(EMR_RESTOREDC, {static_cast<uint32_t>(-1)});
    --FSaveDepth;
  }
  // Objects still alive are deleted. Other slots made no EMF object, so they are skipped.
  for (size_t s = 0; s < FSlots.size(); ++s)
    if (FSlots[s] != TSlot::Free && FSlots[s] != TSlot::Other)
      FOut.Fields(EMR_DELETEOBJECT, {static_cast<uint32_t>(s + 1)});
  return FOut.Finish(TRect{0, 0, pxW - 1, pxH - 1},
                     TRect{0, 0, static_cast<int32_t>(mmW) - 1, static_cast<int32_t>(mmH) - 1},
                     static_cast<uint16_t>(objects + 1), TSize{pxW, pxH},
                     TSize{static_cast<int32_t>(mmW / 100), static_cast<int32_t>(mmH / 100)},
                     TSize{static_cast<int32_t>(mmW * 10), static_cast<int32_t>(mmH * 10)});
}

}  // namespace

bool IsWmf(TBytes data) {
  if (ReadU32(data, 0) == kPlaceableKey) return true;
  // A plain WMF starts with type 1 or 2 and a header of 9 words.
  return data.size() >= 18 && (ReadU16(data, 0) == 1 || ReadU16(data, 0) == 2) && ReadU16(data, 2) == 9;
}

// The converter holds one file's state, so a fresh one is made for each call.
std::vector<uint8_t> ConvertWmfToEmf(TBytes wmf, std::string* error, TWmfInfo* info, int32_t width, int32_t height) {
  return TConverter(wmf, error).Run(info, width, height);
}

}  // namespace plat
