// The picture classes of the suite: bitmap, icon, JPEG, PNG and the generic image
// (BMP, PNG, JPEG, GIF or TIFF through the platform codecs). The metafile class is in
// QKMetafile.h. Each class has a fixed descriptor (TQKGraphicClass) whose name is the
// one stored in documents; the picture handler creates graphics only from that list.
//
// Loads take bytes from outside and report failure by result; they never throw.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/EmfBytes.h"
#include "suite/model/QKAbstractGraphic.h"

class TQKGraphic;

// A graphic class: its stored name and its factory.
struct TQKGraphicClass {
  const char* Name;
  std::unique_ptr<TQKGraphic> (*Create)();
};

class TQKGraphic : public TQKAbstractGraphic {
 public:
  virtual const TQKGraphicClass& Class() const = 0;
  const char* ClassName() const override { return Class().Name; }

  // Replaces the content with decoded bytes; false (and empty) when they are not a
  // picture of this class.
  virtual bool LoadFromBytes(plat::TBytes data) = 0;
  // The content as bytes of this class's format (the bytes loaded, when kept).
  virtual std::vector<uint8_t> SaveToBytes() const = 0;
  // Draws the picture scaled into `dest`.
  virtual void Draw(plat::TCanvas& canvas, const TRect& dest) const = 0;
  // The picture as pixels; false when this class cannot give them directly.
  virtual bool GetPixels(plat::TBitmap& out) const = 0;
  // The file extension of the content, without dot.
  virtual std::string Extension() const = 0;

  bool IsEqual(const TQKAbstractGraphic& other) const override;
};

// Graphics made of pixels. A bitmap holds its pixels. The classes that keep their file's
// compressed bytes (icons, JPEG, PNG, generic images) check that the bytes decode when
// they are loaded, keep only the size, and decode again when the pixels are asked for:
// a document of hundreds of large pictures never holds them all decoded. The last picture
// decoded on each thread is kept, so a picture drawn on many pages in a row (a logo in a
// header) is decoded once.
class TQKRasterGraphic : public TQKGraphic {
 public:
  bool IsEmpty() const override { return FWidth <= 0 || FHeight <= 0; }
  int32_t Width() const override { return FWidth; }
  int32_t Height() const override { return FHeight; }
  void Draw(plat::TCanvas& canvas, const TRect& dest) const override;
  bool GetPixels(plat::TBitmap& out) const override;
  // A copy of the pixels (empty when there are none).
  plat::TBitmap Bitmap() const;

 protected:
  // The pixels: the held bitmap, or the thread's last decoded picture, valid until the next
  // call on this thread. Empty when the content does not decode.
  const plat::TBitmap& Pixels() const;
  // The bitmap held in memory, if the class holds one.
  virtual const plat::TBitmap* Held() const { return nullptr; }
  // Decodes the kept bytes into `out`; false when they do not decode.
  virtual bool Decode(plat::TBitmap& out) const = 0;
  // Takes the size of freshly decoded pixels (or none when `ok` is false) and marks the
  // content as new for the decode cache.
  void SetContent(const plat::TBitmap& decoded, bool ok);

  int32_t FWidth = 0, FHeight = 0;
  uint64_t FContentId = 0;  // one number per content loaded; copies share it
};

// "TBitmap": a BMP file or a packed DIB; keeps the transparent flag of the model.
class TQKBitmapGraphic : public TQKRasterGraphic {
 public:
  static const TQKGraphicClass Class_;
  const TQKGraphicClass& Class() const override { return Class_; }
  std::unique_ptr<TQKAbstractGraphic> Clone() const override { return std::make_unique<TQKBitmapGraphic>(*this); }
  bool LoadFromBytes(plat::TBytes data) override;
  std::vector<uint8_t> SaveToBytes() const override;
  std::string Extension() const override { return "bmp"; }
  void Assign(plat::TBitmap bmp) {
    FBitmap = std::move(bmp);
    SetContent(FBitmap, !FBitmap.Empty());
  }
  const plat::TBitmap& HeldBitmap() const { return FBitmap; }

 protected:
  const plat::TBitmap* Held() const override { return &FBitmap; }
  bool Decode(plat::TBitmap& out) const override {
    out = FBitmap;
    return !out.Empty();
  }

 private:
  plat::TBitmap FBitmap;
};

// "TIcon": an icon file, decoded to 32 bits with alpha; keeps the file's bytes.
class TQKIconGraphic : public TQKRasterGraphic {
 public:
  static const TQKGraphicClass Class_;
  const TQKGraphicClass& Class() const override { return Class_; }
  std::unique_ptr<TQKAbstractGraphic> Clone() const override { return std::make_unique<TQKIconGraphic>(*this); }
  bool LoadFromBytes(plat::TBytes data) override;
  std::vector<uint8_t> SaveToBytes() const override { return FData; }
  std::string Extension() const override { return "ico"; }
  bool IsResizable() const override { return false; }

 protected:
  bool Decode(plat::TBitmap& out) const override;

 private:
  std::vector<uint8_t> FData;
};

// "TJPEGImage": keeps the JPEG bytes (embedded unchanged in PDF) and the pixels.
class TQKJpegGraphic : public TQKRasterGraphic {
 public:
  static const TQKGraphicClass Class_;
  const TQKGraphicClass& Class() const override { return Class_; }
  std::unique_ptr<TQKAbstractGraphic> Clone() const override { return std::make_unique<TQKJpegGraphic>(*this); }
  bool LoadFromBytes(plat::TBytes data) override;
  std::vector<uint8_t> SaveToBytes() const override { return FData; }
  std::string Extension() const override { return "jpg"; }
  // Re-encodes from pixels at a quality in percent.
  void AssignPixels(const plat::TBitmap& bmp, int quality);

 protected:
  bool Decode(plat::TBitmap& out) const override;

 private:
  std::vector<uint8_t> FData;
};

// "TPngImage": keeps the PNG bytes and the 32-bit pixels.
class TQKPngGraphic : public TQKRasterGraphic {
 public:
  static const TQKGraphicClass Class_;
  const TQKGraphicClass& Class() const override { return Class_; }
  std::unique_ptr<TQKAbstractGraphic> Clone() const override { return std::make_unique<TQKPngGraphic>(*this); }
  bool LoadFromBytes(plat::TBytes data) override;
  std::vector<uint8_t> SaveToBytes() const override { return FData; }
  std::string Extension() const override { return "png"; }
  // Takes pixels (widened to 32 bits, alpha kept) and encodes them.
  void AssignPixels(const plat::TBitmap& bmp);

 protected:
  bool Decode(plat::TBitmap& out) const override;

 private:
  std::vector<uint8_t> FData;
};

// The decoded format of a generic image.
enum class TQKImageFormat : uint8_t { ifNone, ifBmp, ifPng, ifJpeg, ifGif, ifTiff };

// "TWICImage": any of BMP, PNG, JPEG, GIF and TIFF, recognised by content.
class TQKWICImage : public TQKRasterGraphic {
 public:
  static const TQKGraphicClass Class_;
  const TQKGraphicClass& Class() const override { return Class_; }
  std::unique_ptr<TQKAbstractGraphic> Clone() const override { return std::make_unique<TQKWICImage>(*this); }
  bool LoadFromBytes(plat::TBytes data) override;
  std::vector<uint8_t> SaveToBytes() const override { return FData; }
  std::string Extension() const override;
  TQKImageFormat ImageFormat() const { return FFormat; }

 protected:
  bool Decode(plat::TBitmap& out) const override;

 private:
  std::vector<uint8_t> FData;
  TQKImageFormat FFormat = TQKImageFormat::ifNone;
};
