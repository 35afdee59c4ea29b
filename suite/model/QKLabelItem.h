// A label: one run of text in one text style, measured like a word but stored as an
// object. The base of sequence fields, notes, note references and page fields.
#pragma once

#include <cstdint>
#include <string>

#include "suite/model/QKRectItems.h"
#include "suite/model/QKUnits.h"

namespace plat {
class TCanvas;
}
class TQKGraphicInterface;
struct TLogFont;

enum TAlignment : int32_t { taLeftJustify, taRightJustify, taCenter };

class TQKLabelItemInfo : public TQKRectItemInfo {
 public:
  // Extra integer properties (GetExtraIntPropertyEx) and the text (string 200).
  static constexpr int32_t kExtraProtectTextStyleNo = 200;
  static constexpr int32_t kExtraRemoveInternalLeading = 201;
  static constexpr int32_t kExtraCursor = 202;
  static constexpr int32_t kExtraMinWidth = 203;
  static constexpr int32_t kExtraAlignment = 204;
  static constexpr int32_t kExtraText = 200;

  bool ProtectTextStyleNo = false;
  bool RemoveInternalLeading = false;
  int32_t Cursor = 0;
  // Cached measurement in screen pixels (valid when Updated()).
  int32_t Width = 0, Height = 0, Descend = 0, YOffs = 0;

  TQKLabelItemInfo();
  // A label in `doc` (borrowed; the item remembers it until it is inserted elsewhere).
  TQKLabelItemInfo(TCustomQKData* doc, std::u16string text, int32_t textStyleNo);
  const char* ClassName() const override { return "TQKLabelItemInfo"; }
  const char* KindName() const override { return "label"; }

  const std::u16string& Text() const { return FText; }
  virtual void SetText(std::u16string text);
  int32_t TextStyleNo() const { return FTextStyleNo; }
  void SetTextStyleNo(int32_t no);
  TQKStyleLength MinWidth() const { return FMinWidth; }
  void SetMinWidth(TQKStyleLength w);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment a) { FAlignment = a; }
  bool Updated() const { return FUpdated; }
  void Invalidate() { FUpdated = false; }
  TCustomQKData* ParentQKData() const { return FParentQKData; }

  // The text style used: TextStyleNo, or for the default-text-style code the
  // paragraph's default text style (0 when the item has no document).
  int32_t ResolvedTextStyleNo() const;
  // The text formatting measures and the text printed on page `pageNo` of `pageCount`.
  virtual std::u16string GetMeasuringText() const { return FText; }
  virtual std::u16string GetTextForPrinting(int32_t /*pageCount*/, int32_t /*pageNo*/) { return FText; }

  // Measures `text` in the resolved text style: width, height, descent and the
  // vertical offset (RemoveInternalLeading). The width is not raised to MinWidth.
  void MeasureText(TQKGraphicInterface& gr, plat::TCanvas& canvas, const std::u16string& text, int32_t& width,
                   int32_t& height, int32_t& descent, int32_t& yOffs) const;
  // Fills the cached measurement (screen pixels, at least MinWidth) unless valid.
  void UpdateMe(TQKGraphicInterface& gr, plat::TCanvas& canvas);
  // The cached width in device pixels (scaled with `sad` when given), at least MinWidth.
  int32_t GetMinWidth(const TQKScreenAndDevice* sad) const;
  // The width of the printing text on `canvas`, at least MinWidth in pixels.
  int32_t GetFinalPrintingWidth(TQKGraphicInterface& gr, plat::TCanvas& canvas, int32_t pageCount, int32_t pageNo);

  bool GetBoolValue(TQKItemBoolProperty prop) const override;
  bool GetBoolValueEx(TQKItemBoolPropertyEx prop, const TQKStyle& style) const override;
  int32_t GetAssociatedTextStyleNo() const override { return FTextStyleNo; }
  void SetAssociatedTextStyleNo(int32_t no) override { SetTextStyleNo(no); }
  bool GetExtraIntPropertyEx(int32_t prop, int32_t& value) const override;
  bool SetExtraIntPropertyEx(int32_t prop, int32_t value) override;
  virtual bool GetExtraStrPropertyEx(int32_t prop, std::u16string& value) const;
  virtual bool SetExtraStrPropertyEx(int32_t prop, std::u16string_view value);
  void ConvertToDifferentUnits(const TQKStyleLengths& sheet, TQKStyleUnits newUnits) override;
  void Inserted(TCustomQKData& doc, int index) override;
  std::string DumpDetails() const override;
  void AfterLoading() { FUpdated = false; }

 protected:
  std::u16string FText;
  int32_t FTextStyleNo = 0;
  TQKStyleLength FMinWidth = 0;
  TAlignment FAlignment = taLeftJustify;
  bool FUpdated = false;
  bool FCanUseCustomPPI = false;
  TCustomQKData* FParentQKData = nullptr;  // borrowed: the document that holds the item
};

// The logical font of a text style at `ppi` pixels per inch (size from SizeDouble).
TLogFont QKLogFontOfTextStyle(const TQKStyle& style, int32_t textStyleNo, int32_t ppi);
