// The recording canvas: every drawing call and state change becomes EMF records in
// memory (EmfWriter.h), in the layout the PDF translation and any EMF reader expect.
//
// Records written:
// - state records (text colour, background mode and colour, text alignment, mapping,
//   world transform) only when the value really changes;
// - pens, brushes and fonts created when a drawing call needs one that differs from
//   the object selected, selected, and deleted once neither the current state nor a
//   saved state uses them; a clear pen or brush is the stock NULL_PEN / NULL_BRUSH;
// - text as EXTTEXTOUTW with one advance per character (the font's advances when the
//   caller gives none) and bounds no wider than the advances;
// - fills as BITBLT with PATCOPY and no source bitmap;
// - lines (MOVETOEX, LINETO), rectangles, ellipses, round rectangles, POLYGON16 and
//   POLYLINE16 (32-bit forms when a point does not fit in 16 bits);
// - clip regions (intersection with several rectangles, exclusion, union, selection)
//   as one EXTSELECTCLIPRGN (RGN_COPY) carrying the resulting device rectangles; a
//   clip that leaves nothing visible is one empty rectangle, never "no region";
// - a hatched brush as CREATEBRUSHINDIRECT (BS_HATCHED, HS_FDIAGONAL), its origin as
//   SETBRUSHORGEX; a geometric pen as EXTCREATEPEN (PS_GEOMETRIC, square end caps);
//   the graphics mode is device state only (EMF has no record for it: its world
//   transform records always apply);
// - a constant-alpha fill as ALPHABLEND of a one-pixel source stretched over the
//   rectangle;
// - bitmaps as STRETCHDIBITS with their DIB;
// - INTERSECTCLIPRECT, EXTSELECTCLIPRGN, SAVEDC, RESTOREDC, GDICOMMENT; EOF.
//
// The character extra is folded into the advances; no SETTEXTCHARACTEREXTRA record
// is written.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Canvas.h"
#include "platform/EmfWriter.h"

namespace plat {

class TEmfRecordingCanvas : public TCanvas {
 public:
  explicit TEmfRecordingCanvas(TSize size, int pixelsPerInch = 96, TFontService* fonts = nullptr);
  ~TEmfRecordingCanvas() override;

  // Balances open saves, releases every object and gives the finished metafile. The
  // canvas records nothing afterwards.
  std::vector<uint8_t> Finish();
  bool Finished() const { return FFinished; }

  void SetTextColor(TColor c) override;
  void SetBkMode(int mode) override;
  void SetBkColor(TColor c) override;
  void SetTextAlign(uint32_t align) override;
  void SetMapMode(int mode) override;
  void SetWindowOrg(TPoint p) override;
  void SetWindowExt(TSize s) override;
  void SetViewportOrg(TPoint p) override;
  void SetViewportExt(TSize s) override;
  void SetWorldTransform(const TXForm& x) override;
  void ModifyWorldTransform(const TXForm& x, int mode) override;
  void IntersectClipRect(const TRect& r) override;
  void SelectClipRect(const TRect* r) override;
  int SaveDC() override;
  bool RestoreDC(int which) override;
  void IntersectClipRegion(const std::vector<TRect>& logical) override;
  void SelectClipRegion(const std::vector<TRect>& device, bool none) override;
  void UnionClipRegion(const std::vector<TRect>& device) override;
  void ExcludeClipRect(const TRect& r) override;
  void SetBrushOrg(TPoint p) override;
  void AlphaFill(const TRect& r, TColor color, uint8_t opacity) override;

  void MoveTo(TPoint p) override;
  void LineTo(TPoint p) override;
  void Rectangle(const TRect& r) override;
  void Ellipse(const TRect& r) override;
  void RoundRect(const TRect& r, TSize corner) override;
  void Polygon(const std::vector<TPoint>& points) override;
  void Polyline(const std::vector<TPoint>& points) override;
  void FillRect(const TRect& r) override;
  void ExtTextOut(TPoint p, uint32_t options, const TRect* rect, std::u16string_view text, const int32_t* dx) override;
  void StretchDraw(const TRect& dest, const TBitmap& bmp) override;
  void GdiComment(TBytes data) override;

  // Writes raw records into the recording (the metafile player uses this); the caller
  // is responsible for their meaning. Objects the canvas selected are forgotten, so the
  // next drawing call selects its own again.
  TEmfWriter& Writer() { return FWriter; }
  void ForgetSelection();
  // Reserves a free handle slot (and releases it) for records written through Writer().
  uint32_t AllocHandle();
  void FreeHandle(uint32_t h);
  // Adds a device rectangle to the recording's bounds.
  void AddBounds(const TRect& device);

 private:
  struct TSelection {
    uint32_t Pen = 0, Brush = 0, Font = 0;  // handles, stock handles have the top bit
    std::optional<TPen> PenValue;
    std::optional<TBrush> BrushValue;
    std::optional<TLogFont> FontValue;
  };
  bool Live() const { return !FFinished; }
  void EnsurePen();
  void EnsureBrush();
  void EnsureFont();
  void Select(uint32_t& slot, uint32_t handle);
  void Retain(uint32_t h);
  void Release(uint32_t h);
  void AddLogicalBounds(const TRect& logical);
  void RecordClip();
  std::vector<TPoint> Points(const std::vector<TPoint>& pts, bool& small) const;

  TEmfWriter FWriter;
  bool FFinished = false;
  std::vector<uint32_t> FRefs;  // reference counts by handle (index 0 unused)
  uint32_t FMaxHandle = 0;
  TSelection FSel;
  std::vector<TSelection> FSaved;
  bool FHasBounds = false;
  TRect FBounds;
  std::vector<int32_t> FAdvances;  // a text's advances measured here, reused
};

// Writes bytes to a file (for .emf inspection); false with a message on failure.
bool WriteBytesToFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error = nullptr);

}  // namespace plat
