// A drawing canvas over a device-context state, with pen, brush and font objects as
// the original toolkit's canvas offers them. This base class answers every query
// (resolution, clip box, current state, text metrics and extents through the font
// service) and draws nothing: it is the measuring canvas. The recording canvas
// (EmfRecorder.h) derives from it and writes each drawing call as EMF records.
//
// Drawing calls take logical coordinates; colours are TColor values (system colours
// are resolved through the system-colour table; clNone draws nothing where a colour
// is needed).
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Color.h"
#include "platform/DeviceContext.h"
#include "platform/EmfBytes.h"
#include "platform/FontMetrics.h"
#include "platform/LogFont.h"

namespace plat {

class TFontService;
class TFontInstance;

enum class TPenStyle : uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };
// bsFDiagonal: forward-diagonal hatch lines in the brush colour over the background
// colour (opaque background mode), anchored at the brush origin.
enum class TBrushStyle : uint8_t { bsSolid, bsClear, bsFDiagonal };

struct TPen {
  TColor Color = clBlack;
  int32_t Width = 1;
  TPenStyle Style = TPenStyle::psSolid;
  // A geometric pen with square end caps (false: a cosmetic pen, round caps).
  bool Geometric = false;
  friend bool operator==(const TPen&, const TPen&) = default;
};

struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = TBrushStyle::bsSolid;
  friend bool operator==(const TBrush&, const TBrush&) = default;
};

// GetDeviceCaps indices answered by the canvas.
inline constexpr int HORZSIZE = 4, VERTSIZE = 6, HORZRES = 8, VERTRES = 10, BITSPIXEL = 12, LOGPIXELSX = 88,
                     LOGPIXELSY = 90;

class TCanvas;

// Something that draws itself scaled into a rectangle of a canvas (a picture). The
// picture handler's graphics implement it; the canvas only needs this much of them.
class TDrawable {
 public:
  virtual ~TDrawable() = default;
  virtual bool IsEmpty() const = 0;
  virtual int32_t Width() const = 0;  // pixels at the reference resolution
  virtual int32_t Height() const = 0;
  virtual void Draw(TCanvas& canvas, const TRect& dest) const = 0;
};

class TCanvas {
 public:
  // A canvas of `size` device pixels at `pixelsPerInch`. Text is measured through
  // `fonts` (the process-wide font service when null).
  explicit TCanvas(TSize size = TSize{0, 0}, int pixelsPerInch = 96, TFontService* fonts = nullptr);
  virtual ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  // Objects used by the next drawing call.
  TPen& Pen() { return FPen; }
  TBrush& Brush() { return FBrush; }
  const TLogFont& Font() const { return FFont; }
  void SetFont(const TLogFont& font) { FFont = font; }

  // Device-context state.
  const TDeviceContextState& State() const { return FDC.State(); }
  const TDeviceContext& DC() const { return FDC; }
  virtual void SetTextColor(TColor c);
  virtual void SetBkMode(int mode);
  virtual void SetBkColor(TColor c);
  virtual void SetTextAlign(uint32_t align);
  virtual void SetTextCharacterExtra(int32_t extra);
  virtual void SetMapMode(int mode);
  virtual void SetWindowOrg(TPoint p);
  virtual void SetWindowExt(TSize s);
  virtual void SetViewportOrg(TPoint p);
  virtual void SetViewportExt(TSize s);
  virtual void SetWorldTransform(const TXForm& x);
  // MWT_IDENTITY, MWT_LEFTMULTIPLY (x applied first), MWT_RIGHTMULTIPLY, MWT_SET.
  virtual void ModifyWorldTransform(const TXForm& x, int mode);
  virtual void IntersectClipRect(const TRect& r);
  // Replaces the clip by one logical rectangle, or removes it when `r` is null.
  virtual void SelectClipRect(const TRect* r);
  // SaveDC gives the new depth, or 0 when the save stack is full (then nothing is
  // saved). RestoreDC(-1) restores the newest save; false when no such save is open.
  virtual int SaveDC();
  virtual bool RestoreDC(int which);
  // Clip regions. A region is a list of device rectangles (their union). Intersects
  // the clip with the union of logical rectangles; an empty list clips everything.
  virtual void IntersectClipRegion(const std::vector<TRect>& logical);
  // Replaces the clip by device rectangles, or removes it when `none`.
  virtual void SelectClipRegion(const std::vector<TRect>& device, bool none);
  // Adds device rectangles to the clip (no clip stays no clip).
  virtual void UnionClipRegion(const std::vector<TRect>& device);
  // Takes a logical rectangle out of the clip (out of the whole surface without one).
  virtual void ExcludeClipRect(const TRect& r);
  // GM_COMPATIBLE or GM_ADVANCED; other values are ignored.
  virtual void SetGraphicsMode(int mode);
  virtual void SetBrushOrg(TPoint p);

  // Queries; nothing is recorded.
  TSize Size() const { return FSize; }
  int GetDeviceCaps(int index) const;
  TRect ClipBox() const;
  // Metrics of the current font; false when no font can be realised.
  bool GetTextMetrics(TTextMetric& tm) const;
  // Width (advances plus character extra) and cell height of a string.
  TSize TextExtent(std::u16string_view text) const;
  // One advance per UTF-16 code unit, character extra included; empty when no font can
  // be realised.
  std::vector<int32_t> TextAdvances(std::u16string_view text) const;

  // Drawing.
  virtual void MoveTo(TPoint p);
  virtual void LineTo(TPoint p);
  virtual void Rectangle(const TRect& r) { (void)r; }
  virtual void Ellipse(const TRect& r) { (void)r; }
  virtual void RoundRect(const TRect& r, TSize corner) { (void)r, (void)corner; }
  virtual void Polygon(const std::vector<TPoint>& points) { (void)points; }
  virtual void Polyline(const std::vector<TPoint>& points);
  // Fills with the brush, without outline.
  virtual void FillRect(const TRect& r) { (void)r; }
  // Text at (x, y) aligned by the text alignment. `dx` gives one advance per character
  // (null: the font's advances plus character extra). `rect` is the clip or opaque
  // rectangle of `options` (ETO_CLIPPED, ETO_OPAQUE).
  virtual void ExtTextOut(TPoint p, uint32_t options, const TRect* rect, std::u16string_view text, const int32_t* dx);
  void TextOut(TPoint p, std::u16string_view text) { ExtTextOut(p, 0, nullptr, text, nullptr); }
  // The whole bitmap scaled into `dest`.
  virtual void StretchDraw(const TRect& dest, const TBitmap& bmp) { (void)dest, (void)bmp; }
  void Draw(TPoint p, const TBitmap& bmp) { StretchDraw(Bounds(p.X, p.Y, bmp.Width(), bmp.Height()), bmp); }
  // `color` blended onto `r` with constant alpha `opacity` (0...255).
  virtual void AlphaFill(const TRect& r, TColor color, uint8_t opacity) { (void)r, (void)color, (void)opacity; }
  // A private comment for the reader of the recording.
  virtual void GdiComment(TBytes data) { (void)data; }

 protected:
  TDeviceContext& MutableDC() { return FDC; }
  std::shared_ptr<const TFontInstance> RealizedFont() const;

 private:
  TSize FSize;
  TFontService* FFonts;
  TDeviceContext FDC;
  TPen FPen;
  TBrush FBrush;
  TLogFont FFont;
  mutable std::shared_ptr<const TFontInstance> FRealized;
  mutable TLogFont FRealizedFor;
};

// Restores the canvas's device-context state when it leaves scope.
class TCanvasStateGuard {
 public:
  explicit TCanvasStateGuard(TCanvas& c) : FCanvas(c), FDepth(c.SaveDC()) {}
  ~TCanvasStateGuard() {
    if (FDepth > 0) FCanvas.RestoreDC(FDepth);
  }
  TCanvasStateGuard(const TCanvasStateGuard&) = delete;
  TCanvasStateGuard& operator=(const TCanvasStateGuard&) = delete;

 private:
  TCanvas& FCanvas;
  int FDepth;
};

}  // namespace plat
