// The process-wide picture handler: every place that creates, recognises, loads,
// copies or converts a picture goes through it, so that the supported formats and the
// class used for each live in one place.
//
// Graphic classes come from a fixed list (bitmap, icon, metafile, JPEG, PNG and the
// generic image): a class name read from a file resolves to one of them or to nothing,
// never to any other class. Loads never throw; they give nothing on any failure.
#pragma once

#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "suite/model/QKGraphic.h"
#include "suite/model/QKMetafile.h"

enum TQKGraphicType : uint8_t {
  qkgtBitmap = 0,
  qkgtIcon = 1,
  qkgtMetafile = 2,
  qkgtJPEG = 3,
  qkgtPNG = 4,
  qkgtGIF = 5,
  qkgtTIFF = 6,
  qkgtOther = 7
};

// Upper bound on the bytes of one picture read from a stream or a file.
inline constexpr uint64_t kMaxPictureBytes = 256ull * 1024 * 1024;
// Bytes examined by format recognition; less data is never recognised.
inline constexpr size_t kGraphicSignatureBytes = 44;

class TQKGraphicHandler {
 public:
  TQKGraphicHandler();
  virtual ~TQKGraphicHandler() = default;

  // The handler of the process.
  static TQKGraphicHandler& Instance();

  // Format recognition from the first bytes.
  static TQKGraphicType GetDataGraphicType(const uint8_t* data, size_t size);
  // The same at a stream's position; the position is unchanged afterwards.
  static TQKGraphicType GetStreamGraphicType(std::istream& stream);
  // True when the data starts with the 8-byte length prefix of a stored bitmap (a
  // 32-bit 1, a 32-bit length equal to the bytes that follow, then "BM").
  static bool HasBitmapLengthPrefix(const uint8_t* data, size_t size);

  virtual TQKGraphicType GetGraphicType(const TQKGraphic& g) const;
  const TQKGraphicClass* GetGraphicClassByType(TQKGraphicType t) const;
  void SetDefaultGraphicClass(TQKGraphicType t, const TQKGraphicClass* c);
  std::unique_ptr<TQKGraphic> CreateGraphicByType(TQKGraphicType t) const;
  static std::unique_ptr<TQKGraphic> CreateGraphic(const TQKGraphicClass& c) { return c.Create(); }
  // The class of a stored name: "TPNGObject" (any case) is the PNG class; otherwise one
  // of the six registered names (any case); anything else gives nothing.
  virtual const TQKGraphicClass* GetGraphicClass(std::string_view name) const;
  static std::unique_ptr<TQKGraphic> Clone(const TQKGraphic* g);

  // Loading. Bytes, a stream from its position (at most kMaxPictureBytes are read), or
  // a regular file (by its extension first, then by content).
  std::unique_ptr<TQKGraphic> LoadFromBytes(plat::TBytes data) const;
  virtual std::unique_ptr<TQKGraphic> LoadFromStream(std::istream& stream) const;
  virtual std::unique_ptr<TQKGraphic> LoadFromFile(const std::string& path) const;

  virtual std::string GetGraphicExt(const TQKGraphic& g) const { return g.Extension(); }
  virtual bool IsTransparent(const TQKGraphic& g) const;
  virtual bool IsVectorGraphic(const TQKGraphic& g) const { return GetGraphicType(g) == qkgtMetafile; }
  virtual bool IsResizeable(const TQKGraphic& g) const { return &g.Class() != &TQKIconGraphic::Class_; }
  virtual bool IsHTMLGraphic(const TQKGraphic& g) const;
  void RegisterHTMLGraphicFormat(const TQKGraphicClass& c);
  virtual void PrepareGraphic(TQKGraphic&) const {}
  virtual void AfterImportGraphic(TQKGraphic&) const {}
  // A non-enhanced metafile whose units per inch are 0 gets 1440.
  virtual void AfterLoadMetafile(TQKGraphic& g) const;
  virtual TSize GetMetafileMMSize(const TQKGraphic& g) const;
  virtual bool IsEnhancedMetafile(const TQKGraphic& g) const;
  virtual void SetMetafileEnhanced(TQKGraphic& g, bool enhanced) const;
  // The row stride in bytes of a bitmap graphic; 0 for any other graphic.
  virtual int32_t GetBitmapScanLineWidth(const TQKGraphic& g) const;
  bool IsJpegClassAssigned() const { return FClasses[qkgtJPEG] != nullptr; }
  bool IsPngClassAssigned() const { return FClasses[qkgtPNG] != nullptr; }
  virtual void RegisterJpegGraphic(const TQKGraphicClass* c) { FClasses[qkgtJPEG] = c; }
  virtual void RegisterPngGraphic(const TQKGraphicClass* c) { FClasses[qkgtPNG] = c; }

  // Conversions.
  std::unique_ptr<TQKBitmapGraphic> ToBitmap(const TQKGraphic& g) const;
  // Pixels of any graphic into `bmp` (32 bits); metafiles are rendered on white.
  void AssignToBitmap(const TQKGraphic& g, plat::TBitmap& bmp) const;
  // 32 bits and every alpha byte 0; nothing for an empty bitmap.
  static void MakeBitmapTransparent(plat::TBitmap& bmp);
  virtual bool CanConvertIconToPng() const { return true; }
  virtual std::unique_ptr<TQKPngGraphic> IconToPng(const TQKGraphic& icon) const;
  virtual std::unique_ptr<TQKPngGraphic> BitmapToPng(const TQKGraphic& bitmap) const;
  // The single bitmap of a metafile that draws nothing else; nothing otherwise.
  std::unique_ptr<TQKBitmapGraphic> ExtractBitmapFromMetafile(const TQKGraphic& metafile) const;

 private:
  const TQKGraphicClass* FClasses[8] = {};
  std::vector<const TQKGraphicClass*> FHTMLGraphicFormats;
};

// The process-wide handler.
inline TQKGraphicHandler& QKGraphicHandler() { return TQKGraphicHandler::Instance(); }
