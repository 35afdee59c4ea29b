// The graphic interface: every measurement and every text drawing of the layout and
// drawing code goes through one TQKGraphicInterface, so that formatting never calls the
// font service or the canvas directly.
//
// The interface holds no state of its own; all state (font, character extra, text
// alignment) lives in the canvas passed to each call: the platform canvas, whose
// recording back end writes each text run as one EXTTEXTOUTW record with the characters
// in logical order and one advance per character. The base class implements the
// platform-neutral operations on top of the abstract ones: special-character
// adjustment, max fit, justification spread and distribution, range coordinates.
//
// Text is UTF-16; `Unicode` tells whether it came from Unicode text (false: 8-bit text
// already converted, for which special characters and clusters are not considered).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/Canvas.h"
#include "platform/FontMetrics.h"
#include "platform/Geometry.h"
#include "platform/LogFont.h"

// The suite names the platform's metrics records without the platform namespace.
using plat::TOutlineTextMetric;
using plat::TTextMetric;

// The text-alignment bit for right-to-left reading order (the canvas keeps it in its
// text alignment).
inline constexpr uint32_t kQKTextAlignRtlReading = 256;

// SpaceCount value that asks for distributed alignment instead of space expansion.
inline constexpr int32_t kQKDistributeSpacing = -100;

// Advances and edges of a string, one entry per character (UTF-16 code unit) or none.
class TCustomQKGlyphDXData {
 public:
  virtual ~TCustomQKGlyphDXData() = default;
  std::vector<int32_t> PDX;     // advance of each character in logical order, justified
  std::vector<int32_t> PXL;     // left edge of each character from the string's start
  std::vector<int32_t> PXR;     // right edge
  std::vector<int32_t> POrder;  // logical-to-visual order (right-to-left text only)
};

// Cached widths of the zero-width space, the soft hyphen and the word joiner in the
// current font; -1 = not measured yet.
struct TQKStringAdjRecord {
  int32_t ZWSWidth = -1, SHRWidth = -1, WJWidth = -1;
};

// A horizontal range covered by a character range.
struct TQKCoordRange {
  int32_t Left = 0, Right = 0;
  friend bool operator==(const TQKCoordRange&, const TQKCoordRange&) = default;
};

// Canvas text state saved by CopyCanvasFont.
struct TQKCanvasStoreFontParams {
  TLogFont Font;
  uint32_t Align = 0;
  int32_t CharExtra = 0;
};

// Window extent, window origin and world transform saved by ScaleCanvasTransform.
struct TQKCanvasStoreTransformParams {
  TSize wesz;
  TPoint wopt;
  plat::TXForm XForm;
};

// A saved clip region: the clip's device rectangles. With RgnValid false (see the clip
// operations) the canvas had no clip.
struct TQKClipRgn {
  std::vector<TRect> Rects;
};

// An image list: images of one size, drawn by index.
struct TQKImageList {
  std::vector<plat::TBitmap> Images;
};

// Resolutions of the canvases the interface creates.
inline constexpr int kQKScreenPixelsPerInch = 96;
inline constexpr int kQKPrinterPixelsPerInch = 300;
// Surface sizes of those canvases (a 1920 x 1080 screen; an A4 page at 300 ppi).
inline constexpr TSize kQKScreenCanvasSize{1920, 1080};
inline constexpr TSize kQKPrinterCanvasSize{2480, 3508};

// The special characters whose width is taken out of measurements (unless a call
// ignores them): soft hyphen, zero-width space, word joiner.
inline constexpr char16_t kSoftHyphen = 0x00AD;
inline constexpr char16_t kZeroWidthSpace = 0x200B;
inline constexpr char16_t kWordJoiner = 0x2060;
inline constexpr bool IsQKSpecialChar(char16_t c) {
  return c >= kSoftHyphen && (c == kSoftHyphen || c == kZeroWidthSpace || c == kWordJoiner);
}

class TQKGraphicInterface {
 public:
  virtual ~TQKGraphicInterface() = default;

  // ---- Abstract operations ----
  virtual void TextOut(plat::TCanvas& canvas, int32_t x, int32_t y, std::u16string_view str, bool unicode,
                       bool forMetafile) = 0;
  // Size of the string with the canvas's character extra (no special-character adjustment).
  virtual TSize TextSizeBasic(plat::TCanvas& canvas, std::u16string_view str, bool unicode, bool bidi) = 0;
  virtual bool GetOutlineTextMetrics(plat::TCanvas& canvas, TOutlineTextMetric& metrics) = 0;
  virtual bool GetTextMetrics(plat::TCanvas& canvas, TTextMetric& metrics) = 0;
  virtual bool FontHasLigationGlyphs(plat::TCanvas& canvas) = 0;
  virtual void SetTextAlign(plat::TCanvas& canvas, uint32_t flags) { canvas.SetTextAlign(flags); }
  virtual uint32_t GetTextAlign(plat::TCanvas& canvas) { return canvas.State().TextAlign; }
  virtual int32_t GetTextCharacterExtra(plat::TCanvas& canvas) { return canvas.State().CharExtra; }
  virtual void SetTextCharacterExtra(plat::TCanvas& canvas, int32_t extra) { canvas.SetTextCharacterExtra(extra); }
  // Max-fit measurement: how many characters fit in maxExtent (fit), the cumulative
  // extents when `coords` is given (str.size() entries), and the size of the fitting part.
  virtual void GetTextExtentExPoint(plat::TCanvas& canvas, std::u16string_view str, int32_t maxExtent, bool unicode,
                                    bool bidi, bool ignoreSpecialChars, int32_t* coords, int32_t& fit, TSize& size) = 0;
  // Whether GetTextExtentExPoint gives the cumulative extents (`coords`). One that cannot
  // (complex-script measuring) raises when asked; a caller that knows asks GetGlyphDX.
  virtual bool GivesCharacterCoordinates() const { return true; }
  virtual void SetLogFont(plat::TCanvas& canvas, const TLogFont& font) { canvas.SetFont(font); }
  virtual std::unique_ptr<TCustomQKGlyphDXData> GetGlyphDX(plat::TCanvas& canvas, std::u16string_view str,
                                                           int32_t spaceCount, int32_t extraSpaceWidth, bool unicode,
                                                           bool bidi, bool ignoreSpecialChars, bool needDX,
                                                           bool needCoords, int32_t leftNoExpIndex,
                                                           int32_t rightNoExpIndex) = 0;
  virtual void TextOutWithDX(plat::TCanvas& canvas, int32_t x, int32_t y, std::u16string_view str, bool unicode,
                             bool forMetafile, const TCustomQKGlyphDXData& data) = 0;
  virtual int32_t GetExpandableCharCount(plat::TCanvas& canvas, std::u16string_view str, bool unicode, bool bidi,
                                         bool ignoreSpecialChars) = 0;
  virtual void GetOutermostNonExpandableCharacters(plat::TCanvas& canvas, std::u16string_view str, bool unicode,
                                                   bool bidi, bool ignoreSpecialChars, bool left, bool right,
                                                   int32_t& leftIndex, int32_t& rightIndex) = 0;
  // Fills pcp[0..str.size()] with the x of each caret position, justification included.
  virtual bool GetCaretPositions(plat::TCanvas& canvas, std::u16string_view str, int32_t spaceCount,
                                 int32_t extraSpaceWidth, bool unicode, bool bidi, bool ignoreSpecialChars,
                                 int32_t* pcp, int32_t leftNoExpIndex, int32_t rightNoExpIndex) = 0;
  virtual bool DoesTextOutSupportSpacing(size_t length, bool bidi) = 0;
  virtual bool PreferMaxFit(plat::TCanvas& canvas, bool bidi, bool useFormatCanvas, size_t length,
                            int32_t estimFit) = 0;

  // ---- Drawing and device state, over the platform canvas ----
  virtual void FillRect(plat::TCanvas& canvas, const TRect& r) { canvas.FillRect(r); }
  // A solid fill in `color` (nothing for clNone); the canvas brush is left as it was.
  virtual void FillColorRect(plat::TCanvas& canvas, const TRect& r, TColor color);
  virtual void Polyline(plat::TCanvas& canvas, const std::vector<TPoint>& points) { canvas.Polyline(points); }
  virtual void Polygon(plat::TCanvas& canvas, const std::vector<TPoint>& points) { canvas.Polygon(points); }
  virtual void Ellipse(plat::TCanvas& canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    canvas.Ellipse(TRect{x1, y1, x2, y2});
  }
  virtual void Rectangle(plat::TCanvas& canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    canvas.Rectangle(TRect{x1, y1, x2, y2});
  }
  // No gradient: a solid brush of color1, then the rectangle.
  virtual void RectangleGradient(plat::TCanvas& canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TColor color1,
                                 TColor color2, bool vertical);
  virtual void MoveTo(plat::TCanvas& canvas, int32_t x, int32_t y) { canvas.MoveTo(TPoint{x, y}); }
  virtual void LineTo(plat::TCanvas& canvas, int32_t x, int32_t y) { canvas.LineTo(TPoint{x, y}); }
  virtual void Line(plat::TCanvas& canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    MoveTo(canvas, x1, y1);
    LineTo(canvas, x2, y2);
  }
  virtual void SetPen(plat::TCanvas& canvas, const plat::TPen& pen) { canvas.Pen() = pen; }
  // The opacity is ignored.
  virtual void SetBrush(plat::TCanvas& canvas, const plat::TBrush& brush, uint8_t opacity) {
    (void)opacity;
    canvas.Brush() = brush;
  }
  virtual void IntersectClipRect(plat::TCanvas& canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    canvas.IntersectClipRect(TRect{x1, y1, x2, y2});
  }
  virtual int SaveCanvasState(plat::TCanvas& canvas) { return canvas.SaveDC(); }
  virtual void RestoreCanvasState(plat::TCanvas& canvas, int state) { canvas.RestoreDC(state); }
  virtual int GetDeviceCaps(plat::TCanvas& canvas, int index) { return canvas.GetDeviceCaps(index); }
  virtual TPoint GetWindowOrgEx(plat::TCanvas& canvas) { return canvas.State().WindowOrg; }
  virtual TSize GetWindowExtEx(plat::TCanvas& canvas) { return canvas.State().WindowExt; }
  virtual TPoint GetViewportOrgEx(plat::TCanvas& canvas) { return canvas.State().ViewportOrg; }
  virtual TSize GetViewportExtEx(plat::TCanvas& canvas) { return canvas.State().ViewportExt; }
  virtual void SetWindowOrgEx(plat::TCanvas& canvas, int32_t x, int32_t y) { canvas.SetWindowOrg(TPoint{x, y}); }
  virtual void SetWindowExtEx(plat::TCanvas& canvas, int32_t x, int32_t y) { canvas.SetWindowExt(TSize{x, y}); }
  virtual void SetViewportOrgEx(plat::TCanvas& canvas, int32_t x, int32_t y) { canvas.SetViewportOrg(TPoint{x, y}); }
  virtual void SetViewportExtEx(plat::TCanvas& canvas, int32_t x, int32_t y) { canvas.SetViewportExt(TSize{x, y}); }
  virtual int GetMapMode(plat::TCanvas& canvas) { return canvas.State().MapMode; }
  virtual int SetMapMode(plat::TCanvas& canvas, int mode);
  virtual plat::TXForm GetWorldTransform(plat::TCanvas& canvas) { return canvas.State().WorldTransform; }
  virtual void SetWorldTransform(plat::TCanvas& canvas, const plat::TXForm& x) { canvas.SetWorldTransform(x); }
  // Applies `x` before the current transform.
  virtual void ModifyWorldTransform(plat::TCanvas& canvas, const plat::TXForm& x) {
    canvas.ModifyWorldTransform(x, plat::MWT_LEFTMULTIPLY);
  }
  virtual void DrawBitmap(plat::TCanvas& canvas, int32_t x, int32_t y, const plat::TBitmap& bmp) {
    canvas.Draw(TPoint{x, y}, bmp);
  }
  virtual void StretchDrawBitmap(plat::TCanvas& canvas, const TRect& r, const plat::TBitmap& bmp) {
    canvas.StretchDraw(r, bmp);
  }
  virtual void PrintBitmap(plat::TCanvas& canvas, const TRect& r, const plat::TBitmap& bmp) {
    StretchDrawBitmap(canvas, r, bmp);
  }
  // ---- Clipping ----
  virtual void ExcludeClipRect(plat::TCanvas& canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    canvas.ExcludeClipRect(TRect{x1, y1, x2, y2});
  }
  // Saves the clip into rgn (as GetClipRgn), then intersects it with the rectangle.
  virtual void IntersectClipRectEx(plat::TCanvas& canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                   TQKClipRgn& rgn, bool& rgnValid);
  // Copies the clip into rgn; rgnValid is false when the canvas has no clip.
  virtual void GetClipRgn(plat::TCanvas& canvas, TQKClipRgn& rgn, bool& rgnValid);
  // Saves the clip, then removes clipping.
  virtual void RemoveClipRgn(plat::TCanvas& canvas, TQKClipRgn& rgn, bool& rgnValid);
  // Selects rgn (no clipping when not valid) and frees it.
  virtual void RestoreClipRgn(plat::TCanvas& canvas, TQKClipRgn& rgn, bool& rgnValid);
  // Intersects the clip with rgn; an invalid rgn (the unclipped plane) changes nothing.
  virtual void IntersectClipRgn(plat::TCanvas& canvas, const TQKClipRgn& rgn, bool rgnValid);
  // Adds rgn to the clip when valid.
  virtual void UnionClipRgn(plat::TCanvas& canvas, const TQKClipRgn& rgn, bool rgnValid);
  virtual void FreeClipRgn(TQKClipRgn& rgn, bool& rgnValid);

  // ---- Graphics mode and transform ----
  // Returns the previous advanced state; leaving advanced mode first resets the world
  // transform to the identity.
  virtual bool SetGraphicsMode(plat::TCanvas& canvas, bool advanced);
  virtual bool IsAdvancedGraphicsMode(plat::TCanvas& canvas) {
    return canvas.State().GraphicsMode == plat::GM_ADVANCED;
  }

  // ---- More drawing ----
  // Background backColor, forward-diagonal hatch in foreColor, brush origin (xOrg, yOrg),
  // opaque background mode.
  virtual void SetDiagonalBrush(plat::TCanvas& canvas, TColor backColor, TColor foreColor, int32_t xOrg, int32_t yOrg);
  // Nothing for opacity 0, clNone or an empty r; a solid fill for 255; else color
  // blended with constant alpha.
  virtual void FillRectAlpha(plat::TCanvas& canvas, const TRect& r, TColor color, uint8_t opacity);
  // Pies and arcs are not drawn.
  virtual void Pie(plat::TCanvas& canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2, double startAngle,
                   double sweepAngle) {
    (void)canvas, (void)x1, (void)y1, (void)x2, (void)y2, (void)startAngle, (void)sweepAngle;
  }
  virtual void Arc(plat::TCanvas& canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2, double startAngle,
                   double sweepAngle) {
    (void)canvas, (void)x1, (void)y1, (void)x2, (void)y2, (void)startAngle, (void)sweepAngle;
  }
  // A focus rectangle is inverted screen feedback; no canvas here can show it, so
  // nothing is drawn.
  virtual void DrawFocusRect(plat::TCanvas& canvas, const TRect& r) { (void)canvas, (void)r; }
  // The graphic at its own size at (x, y); nothing for an empty graphic.
  virtual void DrawGraphic(plat::TCanvas& canvas, int32_t x, int32_t y, const plat::TDrawable& graphic);
  virtual void StretchDrawGraphic(plat::TCanvas& canvas, const TRect& r, const plat::TDrawable& graphic);
  // Copies pixels between canvases. The canvases here hold no pixels (they measure or
  // record), so nothing is copied.
  virtual void CopyRect(plat::TCanvas& dest, const TRect& destRect, plat::TCanvas& source, const TRect& sourceRect) {
    (void)dest, (void)destRect, (void)source, (void)sourceRect;
  }
  // Image `index` at (x, y), its transparent colour left out, blended 50 % with
  // blendColor unless it is clNone. Nothing for an index outside the list.
  virtual void DrawImageList(plat::TCanvas& canvas, const TQKImageList& list, int index, int32_t x, int32_t y,
                             TColor blendColor);
  // A geometric pen with square end caps / a solid cosmetic pen, same width and colour.
  virtual void ConvertPenToGeometric(plat::TCanvas& canvas);
  virtual void ConvertPenToCosmetic(plat::TCanvas& canvas);

  // ---- Canvases ----
  // A measuring canvas of the reference screen (96 ppi).
  virtual std::unique_ptr<plat::TCanvas> CreateScreenCanvas();
  virtual void DestroyScreenCanvas(std::unique_ptr<plat::TCanvas> canvas) { canvas.reset(); }
  // A measuring canvas with the resolution and graphics mode of `canvas` (and its world
  // transform in advanced mode).
  virtual std::unique_ptr<plat::TCanvas> CreateCompatibleCanvas(plat::TCanvas& canvas);
  virtual void DestroyCompatibleCanvas(std::unique_ptr<plat::TCanvas> canvas) { canvas.reset(); }
  // A measuring canvas at the printer resolution, 300 x 300 ppi (no printer is asked).
  virtual std::unique_ptr<plat::TCanvas> CreatePrinterCanvas();

  // Moves the origin of what follows by (dx, dy): through the world transform in
  // advanced mode or when it is not the identity, else through the window origin.
  void MoveWindowOrgAdvanced(plat::TCanvas& canvas, int32_t dx, int32_t dy);

  // ---- Platform-neutral operations ----
  // TextSizeBasic, then, unless ignoreSpecialChars, the special-character adjustment
  // (the width never becomes negative).
  TSize TextSize(plat::TCanvas& canvas, std::u16string_view str, bool unicode, bool bidi, bool ignoreSpecialChars);
  int32_t TextWidth(plat::TCanvas& canvas, std::u16string_view s);
  int32_t TextHeight(plat::TCanvas& canvas, std::u16string_view s);
  static void InitQKStringAdjRecord(TQKStringAdjRecord& rec) { rec = TQKStringAdjRecord{}; }
  // Minus the total width of the special characters of str (0 for 8-bit text).
  int32_t GetTextWidthAdjustingDelta(plat::TCanvas& canvas, std::u16string_view str, bool unicode);
  int32_t GetTextWidthAdjustingDeltaEx(plat::TCanvas& canvas, std::u16string_view str, bool unicode,
                                       TQKStringAdjRecord& rec);
  // Takes the width of each special character out of the cumulative extents.
  static void AdjustCoordArray(std::u16string_view str, int32_t* coords);
  // GetTextExtentExPoint with maxExtent = width and no coordinates; an empty string
  // gives fit 0 and its TextSize.
  void MaxFit(plat::TCanvas& canvas, std::u16string_view str, int32_t width, bool unicode, bool bidi,
              bool ignoreSpecialChars, int32_t& fit, TSize& size);
  // The horizontal ranges covered by characters charIndex1..charIndex2 (ranges that
  // touch or overlap are merged).
  std::vector<TQKCoordRange> GetTextRangeCoords(plat::TCanvas& canvas, std::u16string_view str, int32_t spaceCount,
                                                int32_t extraSpaceWidth, bool unicode, bool bidi,
                                                bool ignoreSpecialChars, int32_t charIndex1, int32_t charIndex2,
                                                int32_t leftNoExpIndex, int32_t rightNoExpIndex);
  // Draws on `canvas` text measured on `refCanvas` (TextOut when they are the same).
  void TextOutRef(plat::TCanvas& canvas, plat::TCanvas& refCanvas, int32_t x, int32_t y, std::u16string_view str,
                  bool unicode, bool bidi, bool ignoreSpecialChars, bool forMetafile, int32_t leftNoExpIndex,
                  int32_t rightNoExpIndex);
  // Gives `dest` the font, alignment and character extra of `source`, remembering dest's.
  void CopyCanvasFont(plat::TCanvas& source, plat::TCanvas& dest, TQKCanvasStoreFontParams& old);
  void FinalizeCopyCanvasFont(plat::TCanvas& dest, const TQKCanvasStoreFontParams& old);
  // Divides the canvas's scale by scaleFactor: the four matrix coefficients of the world
  // transform in advanced mode, else window extent and origin multiplied by it. A factor
  // that is not positive and finite changes nothing (old still restores).
  void ScaleCanvasTransform(plat::TCanvas& canvas, TQKCanvasStoreTransformParams& old, double scaleFactor);
  void RestoreCanvasTransform(plat::TCanvas& canvas, const TQKCanvasStoreTransformParams& old);
  // Clips the canvas to the ranges covered by characters charIndex1..charIndex2 between
  // top and bottom (one range: one rectangle; several: their union, plus [left,
  // textLeft] when the range starts at character 0). Measured on refCanvas. False (and
  // nothing clipped) when charIndex2 < charIndex1.
  bool ApplyTextRangeRegion(plat::TCanvas& canvas, plat::TCanvas& refCanvas, std::u16string_view str,
                            int32_t spaceCount, int32_t extraSpaceWidth, bool unicode, bool bidi,
                            bool ignoreSpecialChars, int32_t charIndex1, int32_t charIndex2, int32_t left,
                            int32_t textLeft, int32_t top, int32_t bottom, int32_t leftNoExpIndex,
                            int32_t rightNoExpIndex);
  // Editor feedback (drag-and-drop caret, table resize lines) belongs to interactive
  // editing; nothing is drawn here.
  void LineDragDropCaret(plat::TCanvas& canvas, int32_t x, int32_t y1, int32_t y2) {
    (void)canvas, (void)x, (void)y1, (void)y2;
  }
  void DrawTableResizeVLine(plat::TCanvas& canvas, int32_t x, int32_t y1, int32_t y2) {
    (void)canvas, (void)x, (void)y1, (void)y2;
  }
  void DrawTableResizeHLine(plat::TCanvas& canvas, int32_t x1, int32_t x2, int32_t y) {
    (void)canvas, (void)x1, (void)x2, (void)y;
  }

  // ---- Justification arithmetic ----
  // Spreads extraSpaceWidth over the first spaceCount spaces (U+0020) in logical order:
  // each gets extra div count, the remainder goes to the last ones (7 over 3: 2, 2, 3).
  // amounts[i] receives what character i gets; nothing divides by zero.
  static void SpaceExpansionAmounts(std::u16string_view str, int32_t spaceCount, int32_t extraSpaceWidth,
                                    int32_t* amounts);
  // Distributed alignment: spreads extraSpaceWidth (may be negative) over the eligible
  // characters (non-zero advance, cluster start when unicode, not at leftNoExpIndex or
  // rightNoExpIndex), whole shares first, then the remainder one pixel at a time at
  // evenly spaced characters.
  static void DistributionAmounts(std::u16string_view str, const int32_t* dx, int32_t extraSpaceWidth,
                                  int32_t leftNoExpIndex, int32_t rightNoExpIndex, bool unicode, int32_t* amounts);
  static void ExpandSpacesInDX(std::u16string_view str, int32_t* dx, int32_t spaceCount, int32_t extraSpaceWidth);
  static void DistributeSpacingToDX(std::u16string_view str, int32_t* dx, int32_t extraSpaceWidth,
                                    int32_t leftNoExpIndex, int32_t rightNoExpIndex, bool unicode);
  // Adds amounts[i] to every left edge, right edge and caret position (each may be
  // null) that lies to the right of character i's left edge.
  static void ApplyAmountsToCoords(size_t length, const int32_t* amounts, int32_t* pxl, int32_t* pxr, int32_t* pcp);
  static void ExpandSpacesInCoords(std::u16string_view str, int32_t* pxl, int32_t* pxr, int32_t* pcp,
                                   int32_t spaceCount, int32_t extraSpaceWidth);
  static void DistributeSpacingInCoords(std::u16string_view str, const int32_t* dx, int32_t* pxl, int32_t* pxr,
                                        int32_t* pcp, int32_t extraSpaceWidth, int32_t leftNoExpIndex,
                                        int32_t rightNoExpIndex, bool unicode);
  // The justification amounts of GetGlyphDX and GetCaretPositions for a SpaceCount:
  // > 0 expands spaces, kQKDistributeSpacing distributes, anything else gives zeros.
  static void JustificationAmounts(std::u16string_view str, const int32_t* dx, int32_t spaceCount,
                                   int32_t extraSpaceWidth, int32_t leftNoExpIndex, int32_t rightNoExpIndex,
                                   bool unicode, int32_t* amounts);

  // A width with a character extra e: w + e for e > 0; for e <= 0, w + e when w > -e,
  // else 1; a width of 0 stays 0.
  static int32_t WidthWithExtra(int32_t w, int32_t e);
  // True when code unit i begins a character (always true for 8-bit text).
  static bool IsCharStart(std::u16string_view str, size_t i, bool unicode);
  // maxExtent + offset in 64 bits, saturated to the 32-bit range; a negative maxExtent
  // counts as 0 and the maximum integer stays unlimited.
  static int32_t ExtentPlus(int32_t maxExtent, int64_t offset);
};
