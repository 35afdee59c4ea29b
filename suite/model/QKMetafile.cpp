/*
 * Holds a vector picture as EMF bytes, with its size in hundredths of a millimetre. LoadFromBytes
 * keeps EMF data whose header and signature match; otherwise it sends WMF data through LoadWmf,
 * which converts it to EMF. Both paths end in TakeEmf, which keeps the bytes only when a reader
 * opens them and derives the size. Draw replays the records only onto a recording canvas. Render
 * rasterises rectangle fills and bitmap blits, walking the records in order and tracking the
 * mapping state and the selected brush.
 */
#include "suite/model/QKMetafile.h"

#include <algorithm>
#include <map>

#include "platform/DibCodec.h"
#include "platform/EmfPlayer.h"
#include "platform/EmfReader.h"
#include "platform/EmfRecorder.h"
#include "platform/Numbers.h"
#include "platform/RasterBitmap.h"
#include "platform/WmfConverter.h"

using namespace plat;

const TQKGraphicClass TQKMetafileGraphic::Class_{"TMetafile",
                                                 [] { return std::unique_ptr<TQKGraphic>(new TQKMetafileGraphic); }};

// The bytes are moved into FEmf only on success; on failure FEmf keeps whatever the caller left,
// which both loaders clear first.
bool TQKMetafileGraphic::TakeEmf(std::vector<uint8_t> emf) {
  TEmfReader reader;
  if (emf.empty() || !reader.Open(emf)) return false;
  const TRect& f = reader.Header().Frame;
  // The frame is inclusive and in 0.01 mm, hence the +1: a frame from 0 to 2539 gives 2540, one
  // inch, which Width() turns into 96 pixels.
  int64_t w = static_cast<int64_t>(f.Right) - f.Left + 1, h = static_cast<int64_t>(f.Bottom) - f.Top + 1;
  if (w <= 1 || h <= 1) {  // no frame: the bounds at the reference device's resolution
    const TRect& b = reader.Header().Bounds;
    // Bounds are device pixels scaled at 96 per inch: bounds 0..95 give 96 × 2540 / 96 = 2540.
    w = (static_cast<int64_t>(b.Right) - b.Left + 1) * 2540 / 96;
    h = (static_cast<int64_t>(b.Bottom) - b.Top + 1) * 2540 / 96;
  }
  // Negative sizes are clamped to 0, and values beyond int32 are saturated.
  FMMSize = TSize{SaturateToInt32(std::max<int64_t>(w, 0)), SaturateToInt32(std::max<int64_t>(h, 0))};
  FEmf = std::move(emf);
  return true;
}

bool TQKMetafileGraphic::LoadFromBytes(TBytes data) {
  // Reset first, so a failed load leaves an empty graphic marked enhanced with 1440 units per
  // inch.
  FEmf.clear();
  FMMSize = TSize{};
  FEnhanced = true;
  FUnitsPerInch = 1440;
  // The EMF header record type is at offset 0 and its signature at offset 40.
  if (ReadU32(data, 0) == EMR_HEADER && ReadU32(data, 40) == ENHMETA_SIGNATURE)
    return TakeEmf(std::vector<uint8_t>(data.begin(), data.end()));
  return IsWmf(data) && LoadWmf(data, 0, 0);
}

bool TQKMetafileGraphic::LoadWmf(TBytes data, int32_t width, int32_t height) {
  FEmf.clear();
  FMMSize = TSize{};
  TWmfInfo info;
  std::vector<uint8_t> emf = ConvertWmfToEmf(data, nullptr, &info, width, height);
  // The picture is marked not enhanced even if the conversion or TakeEmf then fails.
  FEnhanced = false;
  SetUnitsPerInch(info.UnitsPerInch);
  return TakeEmf(std::move(emf));
}

// Converts 0.01 mm to pixels at 96 per inch: 2540 becomes 96.
int32_t TQKMetafileGraphic::Width() const { return MulDiv(FMMSize.cx, 96, 2540); }
int32_t TQKMetafileGraphic::Height() const { return MulDiv(FMMSize.cy, 96, 2540); }

void TQKMetafileGraphic::Draw(TCanvas& canvas, const TRect& dest) const {
  // Any other canvas, or an empty picture, draws nothing.
  auto* page = dynamic_cast<TEmfRecordingCanvas*>(&canvas);
  if (!page || FEmf.empty()) return;
  TEmfReader reader;
  if (reader.Open(FEmf)) PlayEmf(*page, reader, dest);
}

bool TQKMetafileGraphic::Render(TBitmap& out) const {
  TEmfReader reader;
  const int32_t w = Width(), h = Height();
  TRasterBitmap raster;
  if (FEmf.empty() || !reader.Open(FEmf) || w <= 0 || h <= 0 || !raster.SetSize(w, h)) return false;
  const TEmfHeader& hd = reader.Header();
  // Picture device pixels to raster pixels.
  const double dppm = DevicePerHundredthMm(hd.Device.cx, hd.Millimeters.cx, hd.Micrometers.cx);
  const double dppmY = DevicePerHundredthMm(hd.Device.cy, hd.Millimeters.cy, hd.Micrometers.cy);
  const double fx = hd.Frame.Left * dppm, fy = hd.Frame.Top * dppmY;
  const double sx = w / std::max(1.0, FMMSize.cx * dppm), sy = h / std::max(1.0, FMMSize.cy * dppmY);
  TDeviceContext dc(96);
  // A null-style brush is stored as 0xFF000000, which no 24-bit colour can equal.
  std::map<uint32_t, uint32_t> brushes;  // handle -> colour
  bool brushNull = false;
  // Until a brush is selected, fills use white.
  uint32_t brush = 0xFFFFFF;
  // Maps a logical rectangle through the current mapping state, then shifts it by the frame origin
  // and scales it to the raster.
  auto toRaster = [&](const TRect& logical) {
    TRect d = dc.LPtoDP(logical);
    return TRect{Round((d.Left - fx) * sx), Round((d.Top - fy) * sy), Round((d.Right - fx) * sx),
                 Round((d.Bottom - fy) * sy)};
  };
  for (const TEmfRecordView& r : reader.Records()) {
    TDeviceContextState& s = dc.State();
    // Most records hold their first two 32-bit parameters at offsets 8 and 12; each case below
    // gives them its own meaning.
    const TPoint p{ReadI32(r.Data, 8), ReadI32(r.Data, 12)};
    switch (r.Type) {
      case EMR_SETWINDOWORGEX:
        s.WindowOrg = p;
        break;
      case EMR_SETVIEWPORTORGEX:
        s.ViewportOrg = p;
        break;
      case EMR_SETWINDOWEXTEX:
        // A zero extent is ignored and the previous one kept; the same applies to the viewport
        // below.
        if (p.X && p.Y) s.WindowExt = TSize{p.X, p.Y};
        break;
      case EMR_SETVIEWPORTEXTEX:
        if (p.X && p.Y) s.ViewportExt = TSize{p.X, p.Y};
        break;
      case EMR_SETMAPMODE:
        // Map modes outside MM_TEXT..MM_ANISOTROPIC are ignored.
        if (p.X >= MM_TEXT && p.X <= MM_ANISOTROPIC) s.MapMode = p.X;
        break;
      case EMR_SAVEDC:
        dc.SaveDC();
        break;
      case EMR_RESTOREDC:
        dc.RestoreDC(ReadI32(r.Data, 8));
        break;
      case EMR_CREATEBRUSHINDIRECT: {
        TEmfBrush b;
        if (ParseBrush(r.Data, b)) brushes[b.Handle] = b.Style == BS_NULL ? 0xFF000000u : b.Color;
        break;
      }
      case EMR_SELECTOBJECT: {
        uint32_t hnd = ReadU32(r.Data, 8);
        // Stock brushes 0 to 4 run from white to black; NULL_BRUSH clears filling. Other stock
        // objects, such as pens and fonts, leave the brush unchanged.
        static const uint32_t kStock[] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
        if (hnd & ENHMETA_STOCK_OBJECT) {
          uint32_t i = hnd & 0xFF;
          if (i <= BLACK_BRUSH) {
            brush = kStock[i];
            brushNull = false;
          } else if (i == NULL_BRUSH) {
            brushNull = true;
          }
        } else if (auto it = brushes.find(hnd); it != brushes.end()) {
          brushNull = it->second == 0xFF000000u;
          brush = it->second;
        }
        break;
      }
      case EMR_RECTANGLE:
        // Only the interior is filled; outlines are not drawn.
        if (!brushNull) raster.Fill(toRaster(ReadRectL(r.Data, 8)), brush);
        break;
      case EMR_BITBLT:
      case EMR_STRETCHBLT:
      case EMR_STRETCHDIBITS:
      case EMR_SETDIBITSTODEVICE: {
        TEmfBitmapRecord b;
        if (!ParseBitmap(r.Data, b)) break;
        TRect dest = toRaster(Bounds(b.XDest, b.YDest, b.CxDest, b.CyDest));
        // A blit without a bitmap fills only for PATCOPY; other raster operations draw nothing.
        if (!b.HasBitmap()) {
          if (b.Rop == PATCOPY && !brushNull) raster.Fill(dest, brush);
          break;
        }
        TBitmap bmp;
        if (ReadDib(b.Bmi, b.Bits, bmp)) raster.StretchDraw(dest, TRasterBitmap::FromBitmap(bmp));
        break;
      }
      default:
        break;
    }
  }
  // Success even when no record drew anything.
  out = raster.ToBitmap();
  return true;
}
