#include "suite/model/QKGraphic.h"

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

const TQKGraphicClass TQKBitmapGraphic::Class_{"TBitmap", &Make<TQKBitmapGraphic>};
const TQKGraphicClass TQKIconGraphic::Class_{"TIcon", &Make<TQKIconGraphic>};
const TQKGraphicClass TQKJpegGraphic::Class_{"TJPEGImage", &Make<TQKJpegGraphic>};
const TQKGraphicClass TQKPngGraphic::Class_{"TPngImage", &Make<TQKPngGraphic>};
const TQKGraphicClass TQKWICImage::Class_{"TWICImage", &Make<TQKWICImage>};

bool TQKGraphic::IsEqual(const TQKAbstractGraphic& other) const {
  const auto* g = dynamic_cast<const TQKGraphic*>(&other);
  return g && &g->Class() == &Class() && g->SaveToBytes() == SaveToBytes();
}

bool TQKBitmapGraphic::LoadFromBytes(TBytes data) {
  FBitmap = TBitmap();
  bool ok = data.size() >= 2 && data[0] == 'B' && data[1] == 'M' ? DecodeBmp(data, FBitmap) : ReadPackedDib(data, FBitmap);
  if (!ok) FBitmap = TBitmap();
  return ok;
}

std::vector<uint8_t> TQKBitmapGraphic::SaveToBytes() const { return FBitmap.Empty() ? std::vector<uint8_t>{} : EncodeBmp(FBitmap); }

bool TQKIconGraphic::LoadFromBytes(TBytes data) {
  FBitmap = TBitmap();
  FData.clear();
  if (!DecodeIco(data, FBitmap)) return false;
  FData.assign(data.begin(), data.end());
  return true;
}

bool TQKJpegGraphic::LoadFromBytes(TBytes data) {
  FBitmap = TBitmap();
  FData.clear();
  if (!DecodeJpeg(data, FBitmap)) return false;
  FData.assign(data.begin(), data.end());
  return true;
}

void TQKJpegGraphic::AssignPixels(const TBitmap& bmp, int quality) {
  FData = EncodeJpeg(bmp, quality);
  FBitmap = TBitmap();
  if (!FData.empty()) DecodeJpeg(FData, FBitmap);
}

bool TQKPngGraphic::LoadFromBytes(TBytes data) {
  FBitmap = TBitmap();
  FData.clear();
  if (!DecodePng(data, FBitmap)) return false;
  FData.assign(data.begin(), data.end());
  return true;
}

void TQKPngGraphic::AssignPixels(const TBitmap& bmp) {
  FBitmap = bmp.BitsPerPixel() == 32 ? bmp : bmp.ConvertedTo(TPixelFormat::pf32bit);
  FBitmap.ClearTransparent();
  FData = EncodePng(FBitmap);
}

bool TQKWICImage::LoadFromBytes(TBytes data) {
  FBitmap = TBitmap();
  FData.clear();
  FFormat = TQKImageFormat::ifNone;
  TQKImageFormat f = TQKImageFormat::ifNone;
  bool ok = false;
  if (IsPng(data)) {
    f = TQKImageFormat::ifPng;
    ok = DecodePng(data, FBitmap);
  } else if (data.size() >= 2 && data[0] == 0xFF && data[1] == 0xD8) {
    f = TQKImageFormat::ifJpeg;
    ok = DecodeJpeg(data, FBitmap);
  } else if (IsGif(data)) {
    f = TQKImageFormat::ifGif;
    ok = DecodeGif(data, FBitmap);
  } else if (IsTiff(data)) {
    f = TQKImageFormat::ifTiff;
    ok = DecodeTiff(data, FBitmap);
  } else if (data.size() >= 2 && data[0] == 'B' && data[1] == 'M') {
    f = TQKImageFormat::ifBmp;
    ok = DecodeBmp(data, FBitmap);
  }
  if (!ok) {
    FBitmap = TBitmap();
    return false;
  }
  FFormat = f;
  FData.assign(data.begin(), data.end());
  return true;
}

std::string TQKWICImage::Extension() const {
  switch (FFormat) {
    case TQKImageFormat::ifBmp: return "bmp";
    case TQKImageFormat::ifPng: return "png";
    case TQKImageFormat::ifJpeg: return "jpg";
    case TQKImageFormat::ifGif: return "gif";
    case TQKImageFormat::ifTiff: return "tif";
    default: return "";
  }
}
