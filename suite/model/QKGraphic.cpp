/*
 * Implements the raster picture classes. Each load decodes the bytes once, to check them and learn
 * the size. It then keeps either the bitmap itself (TQKBitmapGraphic) or the file's bytes.
 * SetContent records the width, the height and a fresh content id. Drawing and pixel requests go
 * through Pixels, which returns the held bitmap or decodes the kept bytes again into a per-thread
 * slot keyed by that id. Each descriptor pairs a stored class name with a factory, and equality
 * compares descriptors and saved bytes.
 */
#include "suite/model/QKGraphic.h"

#include <atomic>

#include "platform/BmpCodec.h"
#include "platform/DibCodec.h"
#include "platform/GifCodec.h"
#include "platform/IcoCodec.h"
#include "platform/JpegCodec.h"
#include "platform/PngCodec.h"
#include "platform/TiffCodec.h"

using namespace plat;

namespace {

template <class T>
std::unique_ptr<TQKGraphic> Make() {
  return std::make_unique<T>();
}

}  // namespace

// Class() returns these descriptors by reference, so IsEqual can compare classes by address.
const TQKGraphicClass TQKBitmapGraphic::Class_{"TBitmap", &Make<TQKBitmapGraphic>};
const TQKGraphicClass TQKIconGraphic::Class_{"TIcon", &Make<TQKIconGraphic>};
const TQKGraphicClass TQKJpegGraphic::Class_{"TJPEGImage", &Make<TQKJpegGraphic>};
const TQKGraphicClass TQKPngGraphic::Class_{"TPngImage", &Make<TQKPngGraphic>};
const TQKGraphicClass TQKWICImage::Class_{"TWICImage", &Make<TQKWICImage>};

namespace {

// Ids start at 1, so 0 keeps meaning no content. Relaxed order is enough because only distinct
// numbers are needed.
uint64_t NewContentId() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

// The last picture decoded on this thread.
struct TDecoded {
  uint64_t ContentId = 0;
  TBitmap Pixels;
};
// The slot is per thread, so Pixels needs no lock. Picture id 5 drawn on three pages is decoded on
// the first call; the next two find ContentId 5 and reuse it.
thread_local TDecoded tLastDecoded;

}  // namespace

// A failed load leaves size 0 and id 0, so IsEmpty is true and Pixels returns empty pixels without
// calling Decode. Each success gets a new id, so older cached pixels never match.
void TQKRasterGraphic::SetContent(const TBitmap& decoded, bool ok) {
  FWidth = ok ? decoded.Width() : 0;
  FHeight = ok ? decoded.Height() : 0;
  FContentId = ok ? NewContentId() : 0;
}

const TBitmap& TQKRasterGraphic::Pixels() const {
  if (const TBitmap* held = Held()) return *held;
  TDecoded& last = tLastDecoded;
  if (FContentId == 0 || last.ContentId != FContentId) {
    last.ContentId = 0;
    // Freeing the old pixels before decoding keeps one large picture per thread in memory. A
    // failed decode leaves id 0, so the next call tries again.
    last.Pixels = TBitmap();  // the previous picture's memory goes first
    if (FContentId != 0 && Decode(last.Pixels))
      last.ContentId = FContentId;
    else
      last.Pixels = TBitmap();
  }
  return last.Pixels;
}

void TQKRasterGraphic::Draw(TCanvas& canvas, const TRect& dest) const { canvas.StretchDraw(dest, Pixels()); }

bool TQKRasterGraphic::GetPixels(TBitmap& out) const {
  // Copies out of the slot, so `out` outlives later calls on this thread.
  out = Pixels();
  return !out.Empty();
}

TBitmap TQKRasterGraphic::Bitmap() const { return Pixels(); }

bool TQKGraphic::IsEqual(const TQKAbstractGraphic& other) const {
  const auto* g = dynamic_cast<const TQKGraphic*>(&other);
  // For bitmaps, SaveToBytes re-encodes, so both sides are encoded on each comparison.
  return g && &g->Class() == &Class() && g->SaveToBytes() == SaveToBytes();
}

bool TQKBitmapGraphic::LoadFromBytes(TBytes data) {
  FBitmap = TBitmap();
  // Data starting with BM is read as a whole BMP file, anything else as a packed DIB.
  bool ok =
      data.size() >= 2 && data[0] == 'B' && data[1] == 'M' ? DecodeBmp(data, FBitmap) : ReadPackedDib(data, FBitmap);
  if (!ok) FBitmap = TBitmap();
  SetContent(FBitmap, ok);
  return ok;
}

std::vector<uint8_t> TQKBitmapGraphic::SaveToBytes() const {
  return FBitmap.Empty() ? std::vector<uint8_t>{} : EncodeBmp(FBitmap);
}

bool TQKIconGraphic::LoadFromBytes(TBytes data) {
  FData.clear();
  TBitmap decoded;
  const bool ok = DecodeIco(data, decoded);
  // Bytes are kept only when they decode, so after a failed load SaveToBytes returns nothing.
  if (ok) FData.assign(data.begin(), data.end());
  SetContent(decoded, ok);
  return ok;
}

bool TQKIconGraphic::Decode(TBitmap& out) const { return DecodeIco(FData, out); }

bool TQKJpegGraphic::LoadFromBytes(TBytes data) {
  FData.clear();
  TBitmap decoded;
  const bool ok = DecodeJpeg(data, decoded);
  if (ok) FData.assign(data.begin(), data.end());
  SetContent(decoded, ok);
  return ok;
}

bool TQKJpegGraphic::Decode(TBitmap& out) const { return DecodeJpeg(FData, out); }

void TQKJpegGraphic::AssignPixels(const TBitmap& bmp, int quality) {
  // The encoded bytes are decoded back to check them and take their size. Empty or undecodable
  // output clears FData.
  FData = EncodeJpeg(bmp, quality);
  TBitmap decoded;
  const bool ok = !FData.empty() && DecodeJpeg(FData, decoded);
  if (!ok) FData.clear();
  SetContent(decoded, ok);
}

bool TQKPngGraphic::LoadFromBytes(TBytes data) {
  FData.clear();
  TBitmap decoded;
  const bool ok = DecodePng(data, decoded);
  if (ok) FData.assign(data.begin(), data.end());
  SetContent(decoded, ok);
  return ok;
}

bool TQKPngGraphic::Decode(TBitmap& out) const { return DecodePng(FData, out); }

void TQKPngGraphic::AssignPixels(const TBitmap& bmp) {
  TBitmap pixels = bmp.BitsPerPixel() == 32 ? bmp : bmp.ConvertedTo(TPixelFormat::pf32bit);
  pixels.ClearTransparent();
  FData = EncodePng(pixels);
  // The size comes from the converted pixels, without decoding the PNG.
  SetContent(pixels, !FData.empty() && !pixels.Empty());
}

namespace {

// Decodes `data` as the generic image class knows it; the format found, or ifNone.
TQKImageFormat DecodeImage(TBytes data, TBitmap& out) {
  // Signatures are tried as PNG, JPEG (FF D8), GIF, TIFF, BMP. Once one matches, a failed decode
  // gives ifNone without trying the rest.
  if (IsPng(data)) return DecodePng(data, out) ? TQKImageFormat::ifPng : TQKImageFormat::ifNone;
  if (data.size() >= 2 && data[0] == 0xFF && data[1] == 0xD8)
    return DecodeJpeg(data, out) ? TQKImageFormat::ifJpeg : TQKImageFormat::ifNone;
  if (IsGif(data)) return DecodeGif(data, out) ? TQKImageFormat::ifGif : TQKImageFormat::ifNone;
  if (IsTiff(data)) return DecodeTiff(data, out) ? TQKImageFormat::ifTiff : TQKImageFormat::ifNone;
  if (data.size() >= 2 && data[0] == 'B' && data[1] == 'M')
    return DecodeBmp(data, out) ? TQKImageFormat::ifBmp : TQKImageFormat::ifNone;
  return TQKImageFormat::ifNone;
}

}  // namespace

bool TQKWICImage::LoadFromBytes(TBytes data) {
  FData.clear();
  TBitmap decoded;
  // On failure ifNone is stored, and Extension then returns an empty string.
  FFormat = DecodeImage(data, decoded);
  const bool ok = FFormat != TQKImageFormat::ifNone;
  if (ok) FData.assign(data.begin(), data.end());
  SetContent(decoded, ok);
  return ok;
}

// The format is sniffed again from the kept bytes; FFormat is not used.
bool TQKWICImage::Decode(TBitmap& out) const { return DecodeImage(FData, out) != TQKImageFormat::ifNone; }

std::string TQKWICImage::Extension() const {
  switch (FFormat) {
    case TQKImageFormat::ifBmp:
      return "bmp";
    case TQKImageFormat::ifPng:
      return "png";
    case TQKImageFormat::ifJpeg:
      return "jpg";
    case TQKImageFormat::ifGif:
      return "gif";
    case TQKImageFormat::ifTiff:
      return "tif";
    default:
      return "";
  }
}
