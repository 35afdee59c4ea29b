// EMF record numbers, fixed sizes and typed views of the records page drawing writes
// and the PDF translation reads (the published EMF format, [MS-EMF] section 2.3).
//
// Each Parse function checks every size, count and offset of its record against the
// record's own bytes and gives false for damaged records; a successful parse never
// leaves a span or index outside the record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/CanvasXForm.h"
#include "platform/EmfBytes.h"
#include "platform/Geometry.h"
#include "platform/LogFont.h"

namespace plat {

// Record types.
inline constexpr uint32_t EMR_HEADER = 1, EMR_POLYBEZIER = 2, EMR_POLYGON = 3, EMR_POLYLINE = 4, EMR_POLYBEZIERTO = 5,
                          EMR_POLYLINETO = 6, EMR_POLYPOLYLINE = 7, EMR_POLYPOLYGON = 8, EMR_SETWINDOWEXTEX = 9,
                          EMR_SETWINDOWORGEX = 10, EMR_SETVIEWPORTEXTEX = 11, EMR_SETVIEWPORTORGEX = 12,
                          EMR_SETBRUSHORGEX = 13, EMR_EOF = 14, EMR_SETPIXELV = 15, EMR_SETMAPPERFLAGS = 16,
                          EMR_SETMAPMODE = 17, EMR_SETBKMODE = 18, EMR_SETPOLYFILLMODE = 19, EMR_SETROP2 = 20,
                          EMR_SETSTRETCHBLTMODE = 21, EMR_SETTEXTALIGN = 22, EMR_SETTEXTCOLOR = 24, EMR_SETBKCOLOR = 25,
                          EMR_OFFSETCLIPRGN = 26, EMR_MOVETOEX = 27, EMR_SETMETARGN = 28, EMR_EXCLUDECLIPRECT = 29,
                          EMR_INTERSECTCLIPRECT = 30, EMR_SCALEVIEWPORTEXTEX = 31, EMR_SCALEWINDOWEXTEX = 32,
                          EMR_SAVEDC = 33, EMR_RESTOREDC = 34, EMR_SETWORLDTRANSFORM = 35,
                          EMR_MODIFYWORLDTRANSFORM = 36, EMR_SELECTOBJECT = 37, EMR_CREATEPEN = 38,
                          EMR_CREATEBRUSHINDIRECT = 39, EMR_DELETEOBJECT = 40, EMR_ANGLEARC = 41, EMR_ELLIPSE = 42,
                          EMR_RECTANGLE = 43, EMR_ROUNDRECT = 44, EMR_ARC = 45, EMR_CHORD = 46, EMR_PIE = 47,
                          EMR_SELECTPALETTE = 48, EMR_CREATEPALETTE = 49, EMR_LINETO = 54, EMR_ARCTO = 55,
                          EMR_POLYDRAW = 56, EMR_SETARCDIRECTION = 57, EMR_SETMITERLIMIT = 58, EMR_BEGINPATH = 59,
                          EMR_ENDPATH = 60, EMR_CLOSEFIGURE = 61, EMR_FILLPATH = 62, EMR_STROKEANDFILLPATH = 63,
                          EMR_STROKEPATH = 64, EMR_FLATTENPATH = 65, EMR_WIDENPATH = 66, EMR_SELECTCLIPPATH = 67,
                          EMR_ABORTPATH = 68, EMR_GDICOMMENT = 70, EMR_FILLRGN = 71, EMR_FRAMERGN = 72,
                          EMR_INVERTRGN = 73, EMR_PAINTRGN = 74, EMR_EXTSELECTCLIPRGN = 75, EMR_BITBLT = 76,
                          EMR_STRETCHBLT = 77, EMR_MASKBLT = 78, EMR_PLGBLT = 79, EMR_SETDIBITSTODEVICE = 80,
                          EMR_STRETCHDIBITS = 81, EMR_EXTCREATEFONTINDIRECTW = 82, EMR_EXTTEXTOUTA = 83,
                          EMR_EXTTEXTOUTW = 84, EMR_POLYBEZIER16 = 85, EMR_POLYGON16 = 86, EMR_POLYLINE16 = 87,
                          EMR_POLYBEZIERTO16 = 88, EMR_POLYLINETO16 = 89, EMR_POLYPOLYLINE16 = 90,
                          EMR_POLYPOLYGON16 = 91, EMR_POLYDRAW16 = 92, EMR_CREATEMONOBRUSH = 93,
                          EMR_CREATEDIBPATTERNBRUSHPT = 94, EMR_EXTCREATEPEN = 95, EMR_SETICMMODE = 98,
                          EMR_ALPHABLEND = 114, EMR_TRANSPARENTBLT = 116, EMR_GRADIENTFILL = 118;

// Stock objects: the top bit set on a handle index.
inline constexpr uint32_t ENHMETA_STOCK_OBJECT = 0x80000000u;
inline constexpr uint32_t WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, DKGRAY_BRUSH = 3, BLACK_BRUSH = 4,
                          NULL_BRUSH = 5, WHITE_PEN = 6, BLACK_PEN = 7, NULL_PEN = 8, SYSTEM_FONT = 13,
                          DEFAULT_GUI_FONT = 17;

inline constexpr uint32_t ENHMETA_SIGNATURE = 0x464D4520;  // " EMF"
inline constexpr uint32_t kEmfHeaderSize = 108;            // with both header extensions

// Raster operations, text options, clip modes and DIB colour usage.
inline constexpr uint32_t SRCCOPY = 0x00CC0020, PATCOPY = 0x00F00021;
inline constexpr uint32_t ETO_OPAQUE = 0x2, ETO_CLIPPED = 0x4, ETO_GLYPH_INDEX = 0x10, ETO_RTLREADING = 0x80;
inline constexpr uint32_t RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5;
inline constexpr uint32_t DIB_RGB_COLORS = 0;
// Pen and brush styles.
inline constexpr uint32_t PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5;
inline constexpr uint32_t BS_SOLID = 0, BS_NULL = 1, BS_HATCHED = 2;

struct TEmfHeader {
  TRect Bounds;  // inclusive device-pixel bounds of everything drawn
  TRect Frame;   // inclusive picture frame in 0.01 mm
  uint32_t Bytes = 0;
  uint32_t Records = 0;
  uint16_t Handles = 0;  // size of the handle table, index 0 included
  TSize Device;          // reference device in pixels
  TSize Millimeters;     // reference device in millimetres
  TSize Micrometers;     // the same in micrometres (0 when the header has no extension 2)
};

struct TEmfPoly {
  TRect Bounds;
  std::vector<TPoint> Points;
  std::vector<uint32_t> Counts;  // figures of poly-poly records; one entry otherwise
};

struct TEmfText {
  TRect Bounds;
  uint32_t GraphicsMode = 1;
  float XScale = 0, YScale = 0;
  TPoint Reference;
  uint32_t Options = 0;
  TRect Rect;
  std::u16string Text;      // 8-bit records are widened byte by byte
  std::vector<int32_t> Dx;  // one advance per character; empty without an array
};

// The bitmap records (BITBLT, STRETCHBLT, STRETCHDIBITS, SETDIBITSTODEVICE,
// TRANSPARENTBLT) in one shape.
struct TEmfBitmapRecord {
  TRect Bounds;
  int32_t XDest = 0, YDest = 0, CxDest = 0, CyDest = 0;
  int32_t XSrc = 0, YSrc = 0, CxSrc = 0, CySrc = 0;
  uint32_t Rop = 0;  // raster operation (TRANSPARENTBLT: the transparent colour)
  uint32_t Usage = DIB_RGB_COLORS;
  TXForm XFormSrc;
  uint32_t BkColorSrc = 0;
  TBytes Bmi, Bits;  // empty when the record has no source bitmap
  bool HasBitmap() const { return !Bmi.empty(); }
};

struct TEmfPen {
  uint32_t Handle = 0, Style = 0, Color = 0;
  int32_t Width = 0;
};

struct TEmfBrush {
  uint32_t Handle = 0, Style = 0, Color = 0, Hatch = 0;
};

struct TEmfFont {
  uint32_t Handle = 0;
  TLogFont Font;
};

struct TEmfRegion {
  TRect Bounds;
  uint32_t Mode = RGN_COPY;
  std::vector<TRect> Rects;
  bool Empty = true;  // no region data: the clip is removed
};

// Record fields common to many records.
TRect ReadRectL(TBytes rec, size_t off);

bool ParseHeader(TBytes rec, TEmfHeader& out);
bool ParsePoly(TBytes rec, TEmfPoly& out);
// False, leaving `out` as it was, when the record's characters or advances do not fit in it.
bool ParseText(TBytes rec, TEmfText& out);
bool ParseBitmap(TBytes rec, TEmfBitmapRecord& out);
bool ParsePen(TBytes rec, TEmfPen& out);
bool ParseBrush(TBytes rec, TEmfBrush& out);
bool ParseFont(TBytes rec, TEmfFont& out);
// EXTSELECTCLIPRGN and FILLRGN (the brush handle goes to `brush`).
bool ParseRegion(TBytes rec, TEmfRegion& out, uint32_t* brush = nullptr);
// GDICOMMENT: the comment bytes.
bool ParseComment(TBytes rec, TBytes& data);

// Checks the layout of one record of any type: the fixed size of simple records, and
// the full parse of the variable ones. Unknown types pass.
bool ValidateRecord(uint32_t type, TBytes rec);

// The name of a record type ("EMR_LINETO"), "EMR_<n>" for unknown types.
std::string RecordName(uint32_t type);

}  // namespace plat
