// Image and form XObjects (ISO 32000-1, 8.9 and 8.10).
//
// A bitmap becomes an RGB image (24- and 32-bit pixels; a fixed transparent colour of a
// 24-bit bitmap becomes a colour-key "Mask") or an 8-bit indexed image (1-, 4- and 8-bit
// pixels, the palette padded to 256 entries). JPEG bytes are embedded unchanged after a
// bounded scan of their markers (PdfJpeg.h). A fingerprint of the pixels lets a document
// store a bitmap drawn many times once (TPdfDocument::CreateOrGetImage).
//
// A form is the container of a recorded picture: its own content stream, a bounding box
// and its own "Font" and "XObject" resources; the picture translator fills its content.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "pdf/PdfStream.h"
#include "platform/Bitmap.h"

class TPdfDocument;

// The 16-byte reuse key of a bitmap: four 32-bit lanes (CRC-32C, two multiplicative
// hashes and a word checksum) over the bits per pixel, the palette, the padded rows and
// the transparent colour. All zero means "never reuse".
using TPdfImageHash = std::array<uint8_t, 16>;

// Fingerprint of a bitmap as TPdfDocument::CreateOrGetImage computes it.
TPdfImageHash PdfImageFingerprint(const plat::TBitmap& bitmap);

// The palette text of an indexed colour space: "<" then "RR GG BB " for 256 entries,
// then ">" (1794 characters); entries past the palette are black.
std::string PdfPaletteToText(const std::vector<plat::TPaletteEntry>& palette);

class TPdfImage : public TPdfXObject {
 public:
  // A lossless image of `bitmap` (which stays the caller's). An empty bitmap raises
  // EPdfInvalidValue "TPdfImage".
  TPdfImage(TPdfDocument& doc, const plat::TBitmap& bitmap);
  // A 32-bit bitmap whose fourth byte is straight alpha: the colours with a soft mask
  // (SMask, ISO 32000-1, 11.6.5.3) of the alpha values; under PDF/A-1, which forbids soft
  // masks, the picture flattened onto white instead. A fully opaque bitmap, or one of
  // another format, gives the plain image.
  static std::unique_ptr<TPdfImage> CreateWithAlpha(TPdfDocument& doc, const plat::TBitmap& bitmap);
  // JPEG bytes embedded unchanged. Bytes without a usable frame header give a stream
  // with no image attributes (Valid() false), as a damaged picture must not stop a file.
  static std::unique_ptr<TPdfImage> CreateJpegDirect(TPdfDocument& doc, std::span<const uint8_t> jpeg);
  // A bitmap re-encoded as JPEG at `quality` percent (negative: the encoder's default).
  static std::unique_ptr<TPdfImage> CreateJpegFromBitmap(TPdfDocument& doc, const plat::TBitmap& bitmap, int quality);

  int32_t PixelWidth() const { return FWidth; }
  int32_t PixelHeight() const { return FHeight; }
  bool Valid() const { return FWidth > 0 && FHeight > 0; }

  void SetFingerprint(const TPdfImageHash& hash) { FHash = hash; }
  const TPdfImageHash& Fingerprint() const { return FHash; }
  bool MatchesImage(const uint8_t (&hash)[16], int width, int height) const override;

 private:
  TPdfImage(TPdfDocument& doc, bool flate);
  void WriteRgb(const plat::TBitmap& bitmap);
  void WriteIndexed(const plat::TBitmap& bitmap);
  void AddSize();

  int32_t FWidth = 0, FHeight = 0;
  TPdfImageHash FHash{};
};

class TPdfForm : public TPdfXObject {
 public:
  // An empty form of `width` x `height` units (BBox [0 0 width height], identity
  // Matrix). Not registered: the caller registers it (AddXObject).
  TPdfForm(TPdfDocument& doc, int32_t width, int32_t height);
  // The fonts used inside the form, collected while its content is drawn.
  TPdfDictionary& Fonts() { return *FFonts; }
  // The images and forms drawn inside the form.
  TPdfDictionary& XObjects() { return *FXObjects; }
  void AddFontResources(TPdfDictionary& pageFonts) const override;

 private:
  TPdfDictionary* FFonts = nullptr;
  TPdfDictionary* FXObjects = nullptr;
};
