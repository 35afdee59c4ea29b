// "TMetafile": a vector picture kept as EMF records. Enhanced metafiles are kept as
// loaded (after the reader has validated every record); Windows metafiles, placeable or
// plain, are converted to EMF on load and remember that they were not enhanced.
// Sizes are in 0.01 mm; the pixel size is taken at 96 pixels per inch.
#pragma once

#include "suite/model/QKGraphic.h"

class TQKMetafileGraphic : public TQKGraphic {
 public:
  static const TQKGraphicClass Class_;
  const TQKGraphicClass& Class() const override { return Class_; }
  std::unique_ptr<TQKAbstractGraphic> Clone() const override { return std::make_unique<TQKMetafileGraphic>(*this); }

  // EMF, placeable WMF or plain WMF.
  bool LoadFromBytes(plat::TBytes data) override;
  // A WMF whose size (0.01 mm) is known from outside (RTF \picwgoal and the like); a
  // size of 0 falls back to what the file says.
  bool LoadWmf(plat::TBytes data, int32_t width, int32_t height);
  std::vector<uint8_t> SaveToBytes() const override { return FEmf; }
  const std::vector<uint8_t>& Emf() const { return FEmf; }

  bool IsEmpty() const override { return FEmf.empty(); }
  bool IsVector() const override { return true; }
  int32_t Width() const override;
  int32_t Height() const override;
  // Width and height in 0.01 mm.
  TSize MMSize() const { return FMMSize; }
  bool Enhanced() const { return FEnhanced; }
  void SetEnhanced(bool v) { FEnhanced = v; }
  // Units per inch of a Windows metafile (1440 when the file gives none or 0).
  uint16_t UnitsPerInch() const { return FUnitsPerInch; }
  void SetUnitsPerInch(uint16_t v) { FUnitsPerInch = v ? v : 1440; }

  // On a recording canvas the records are played into the page (EmfPlayer.h); other
  // canvases draw nothing.
  void Draw(plat::TCanvas& canvas, const TRect& dest) const override;
  bool GetPixels(plat::TBitmap&) const override { return false; }
  // Renders fills, rectangles and bitmaps of the records onto white (text and lines
  // are not rasterised): what composing a metafile into a bitmap needs.
  bool Render(plat::TBitmap& out) const;
  std::string Extension() const override { return FEnhanced ? "emf" : "wmf"; }

 private:
  bool TakeEmf(std::vector<uint8_t> emf);
  std::vector<uint8_t> FEmf;
  TSize FMMSize;
  bool FEnhanced = true;
  uint16_t FUnitsPerInch = 1440;
};
