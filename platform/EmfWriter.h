// Writes EMF records into memory in the published binary layout. The header is
// written first with placeholders and completed by Finish(), which also appends the
// EOF record. The writer knows nothing of device-context state: the recording canvas,
// the metafile player and the WMF converter decide what to write.
#pragma once

#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "platform/EmfRecords.h"

namespace plat {

class TEmfWriter {
 public:
  // Starts the metafile with its header record.
  TEmfWriter();

  // A record whose body is a list of 32-bit fields.
  void Fields(uint32_t type, std::initializer_list<uint32_t> fields);
  void Point(uint32_t type, TPoint p) { Fields(type, {static_cast<uint32_t>(p.X), static_cast<uint32_t>(p.Y)}); }
  void Rect(uint32_t type, const TRect& r);
  void XForm(uint32_t type, const TXForm& x, std::initializer_list<uint32_t> trailing = {});
  void CreatePen(uint32_t handle, uint32_t style, int32_t width, uint32_t color);
  void CreateBrush(uint32_t handle, uint32_t style, uint32_t color, uint32_t hatch = 0);
  void CreateFont(uint32_t handle, const TLogFont& font);
  void Poly(uint32_t type, const TRect& bounds, const std::vector<TPoint>& points);
  void PolyPoly(uint32_t type, const TRect& bounds, const std::vector<uint32_t>& counts,
                const std::vector<TPoint>& points);
  // EXTTEXTOUTW with the string and, when `dx` is not empty, one advance per character.
  void ExtTextOutW(const TRect& bounds, TPoint ref, uint32_t options, const TRect& rect, std::u16string_view text,
                   std::span<const int32_t> dx);
  // A BITBLT without source: a fill of the destination with the selected brush.
  void PatBlt(const TRect& bounds, const TRect& dest, uint32_t rop = PATCOPY);
  // STRETCHDIBITS of a DIB (BITMAPINFO and bits as given).
  void StretchDIBits(const TRect& bounds, const TRect& dest, int32_t xSrc, int32_t ySrc, int32_t cxSrc, int32_t cySrc,
                     TBytes bmi, TBytes bits, uint32_t rop = SRCCOPY);
  // EXTSELECTCLIPRGN: a region made of rectangles (device units), or no region at all
  // (removes the clip) when `rects` is empty and the mode is RGN_COPY.
  void ExtSelectClipRgn(uint32_t mode, const std::vector<TRect>& rects);
  void GdiComment(TBytes data);
  // Copies a record unchanged (the metafile player re-emits records it does not alter).
  void Raw(TBytes record);

  // Completes the header (bounds, frame, handle count, device sizes) and appends EOF.
  // `micrometers` defaults to the millimetres times 1000.
  std::vector<uint8_t> Finish(const TRect& bounds, const TRect& frame, uint16_t handles, TSize device,
                              TSize millimeters, TSize micrometers = TSize{});

  size_t RecordCount() const { return FRecords; }
  size_t Size() const { return FOut.Size(); }

 private:
  void Points(uint32_t type, const std::vector<TPoint>& points);
  size_t Begin(uint32_t type);
  void End(size_t start);
  void RectL(const TRect& r);
  static void PutRectL(TBytePutter& p, const TRect& r);
  TByteWriter FOut;
  size_t FRecords = 0;
};

}  // namespace plat
