/*
 * Implements a label: text in one text style, measured through a graphic interface and cached as
 * Width, Height, Descend and YOffs in screen pixels. FUpdated guards that cache; each setter that
 * can change the measurement clears it, and UpdateMe refills it on its next call. The parent
 * document, set by the constructor or by Inserted, supplies the style sheet; without one,
 * measuring yields zeros and the default text style resolves to 0. Extra-property numbers give
 * generic access to the fields, and the string channel carries only the text.
 */
#include "suite/model/QKLabelItem.h"

#include <algorithm>

#include "platform/Numbers.h"
#include "platform/QKGrIn.h"
#include "suite/model/CQKData.h"
#include "suite/model/QKDocDump.h"
#include "suite/model/QKStyle.h"

TQKLabelItemInfo::TQKLabelItemInfo() {
  StyleNo = qksLabel;
  VAlign = qkvaBaseline;
}

// Delegating first gives StyleNo and VAlign their label values before the fields are set.
TQKLabelItemInfo::TQKLabelItemInfo(TCustomQKData* doc, std::u16string text, int32_t textStyleNo) : TQKLabelItemInfo() {
  FText = std::move(text);
  FTextStyleNo = textStyleNo;
  FParentQKData = doc;
}

void TQKLabelItemInfo::SetText(std::u16string text) {
  FText = std::move(text);
  FUpdated = false;
}

void TQKLabelItemInfo::SetTextStyleNo(int32_t no) {
  FTextStyleNo = no;
  FUpdated = false;
}

void TQKLabelItemInfo::SetMinWidth(TQKStyleLength w) {
  // An unchanged width keeps the cache valid.
  if (w == FMinWidth) return;
  FMinWidth = w;
  FUpdated = false;
}

int32_t TQKLabelItemInfo::ResolvedTextStyleNo() const {
  // Only the default-text-style code needs the paragraph, through ParaNo and the document's style
  // sheet.
  if (FTextStyleNo != kQKDefaultTextStyleNo) return FTextStyleNo;
  if (!FParentQKData) return 0;
  return QKResolveTextStyle(FParentQKData->GetQKStyle(), FTextStyleNo, ParaNo);
}

TLogFont QKLogFontOfTextStyle(const TQKStyle& style, int32_t textStyleNo, int32_t ppi) {
  const TFontInfo& fi = style.TextStyles.GetItem(textStyleNo);
  TLogFont lf;
  // Example: SizeDouble 20 at 96 ppi gives MulDiv(20, 96, 144), about 13, so lfHeight is about
  // -13; a non-positive ppi falls back to kQKReferencePixelsPerInch.
  lf.lfHeight = -plat::MulDiv(fi.SizeDouble, ppi > 0 ? ppi : kQKReferencePixelsPerInch, 144);
  lf.lfWeight = fi.Style.Has(fsBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = fi.Style.Has(fsItalic) ? 1 : 0;
  lf.lfUnderline = fi.Style.Has(fsUnderline) ? 1 : 0;
  lf.lfStrikeOut = fi.Style.Has(fsStrikeOut) ? 1 : 0;
  lf.lfCharSet = fi.Charset;
  lf.lfFaceName = fi.FontName;
  return lf;
}

void TQKLabelItemInfo::MeasureText(TQKGraphicInterface& gr, plat::TCanvas& canvas, const std::u16string& text,
                                   int32_t& width, int32_t& height, int32_t& descent, int32_t& yOffs) const {
  // Outputs start at zero, so an item without a document reports an empty measurement.
  width = height = descent = yOffs = 0;
  if (!FParentQKData) return;
  gr.SetLogFont(canvas, QKLogFontOfTextStyle(FParentQKData->GetQKStyle(), ResolvedTextStyleNo(),
                                             canvas.GetDeviceCaps(plat::LOGPIXELSY)));
  TTextMetric tm;
  gr.GetTextMetrics(canvas, tm);
  height = tm.tmHeight;
  descent = tm.tmDescent;
  // Dropping the internal leading shrinks the height and moves the text up by the same amount
  // through a negative yOffs.
  if (RemoveInternalLeading) {
    height -= tm.tmInternalLeading;
    yOffs = -tm.tmInternalLeading;
  }
  width = gr.TextWidth(canvas, text);
}

void TQKLabelItemInfo::UpdateMe(TQKGraphicInterface& gr, plat::TCanvas& canvas) {
  if (FUpdated) return;
  MeasureText(gr, canvas, GetMeasuringText(), Width, Height, Descend, YOffs);
  // MinWidth is converted to pixels by the style sheet and can only raise the measured width.
  if (FParentQKData) Width = std::max(Width, FParentQKData->GetQKStyle().GetAsPixels(FMinWidth));
  FUpdated = true;
}

int32_t TQKLabelItemInfo::GetMinWidth(const TQKScreenAndDevice* sad) const {
  // The cached width is in screen pixels and is scaled to the device here; MinWidth is converted
  // to device pixels separately, and the larger value wins.
  int32_t w = sad ? XScreenToDevice(Width, *sad) : Width;
  if (FParentQKData) w = std::max(w, FParentQKData->GetQKStyle().GetAsDevicePixelsX(FMinWidth, sad));
  return w;
}

int32_t TQKLabelItemInfo::GetFinalPrintingWidth(TQKGraphicInterface& gr, plat::TCanvas& canvas, int32_t pageCount,
                                                int32_t pageNo) {
  int32_t w, h, d, y;
  // Measures the page-specific text on every call and leaves the cached screen measurement
  // untouched.
  MeasureText(gr, canvas, GetTextForPrinting(pageCount, pageNo), w, h, d, y);
  if (FParentQKData) w = std::max(w, FParentQKData->GetQKStyle().GetAsPixels(FMinWidth));
  return w;
}

bool TQKLabelItemInfo::GetBoolValue(TQKItemBoolProperty prop) const {
  // The item follows the associated text style unless its style number is protected.
  if (prop == qkbpSwitchToAssStyleNo) return !ProtectTextStyleNo;
  return TQKRectItemInfo::GetBoolValue(prop);
}

bool TQKLabelItemInfo::GetBoolValueEx(TQKItemBoolPropertyEx prop, const TQKStyle& style) const {
  // Resolves against the style passed in, not the parent document, so this works before the item
  // is inserted.
  int32_t no = FTextStyleNo == kQKDefaultTextStyleNo ? QKResolveTextStyle(style, FTextStyleNo, ParaNo) : FTextStyleNo;
  switch (prop) {
    case qkbpJump:
    case qkbpAllowsFocus:
    case qkbpXORFocus:
      return style.TextStyles.GetItem(no).Jump;
    case qkbpHotColdJump: {
      const TFontInfo& fi = style.TextStyles.GetItem(no);
      // A jump counts as hot-cold only when hovering changes something: a hover color, a hover
      // back color or a hover effect.
      return fi.Jump && (fi.HoverColor != clNone || fi.HoverBackColor != clNone || !fi.HoverEffects.Empty());
    }
    case qkbpDisplayActiveState:
      return style.FieldHighlightType == qkfhCurrent;
    case qkbpPrintToBMP:
      return false;
    case qkbpActualPrintSize:
      return true;
    default:
      return TQKRectItemInfo::GetBoolValueEx(prop, style);
  }
}

bool TQKLabelItemInfo::GetExtraIntPropertyEx(int32_t prop, int32_t& value) const {
  switch (prop) {
    // kExtraProtectTextStyleNo and kExtraText share the number 200 but belong to separate integer
    // and string channels.
    case kExtraProtectTextStyleNo:
      value = ProtectTextStyleNo ? 1 : 0;
      return true;
    case kExtraRemoveInternalLeading:
      value = RemoveInternalLeading ? 1 : 0;
      return true;
    case kExtraCursor:
      value = Cursor;
      return true;
    case kExtraMinWidth:
      value = FMinWidth;
      return true;
    case kExtraAlignment:
      value = FAlignment;
      return true;
    default:
      return TQKRectItemInfo::GetExtraIntPropertyEx(prop, value);
  }
}

bool TQKLabelItemInfo::SetExtraIntPropertyEx(int32_t prop, int32_t value) {
  switch (prop) {
    case kExtraProtectTextStyleNo:
      ProtectTextStyleNo = value != 0;
      return true;
    case kExtraRemoveInternalLeading:
      // Only this flag changes the measurement, so only it drops the cache; ProtectTextStyleNo and
      // Cursor leave it valid.
      RemoveInternalLeading = value != 0;
      FUpdated = false;
      return true;
    case kExtraCursor:
      Cursor = value;
      return true;
    case kExtraMinWidth:
      // Goes through SetMinWidth so that a changed width invalidates the cache.
      SetMinWidth(value);
      return true;
    case kExtraAlignment:
      // Values outside taLeftJustify through taCenter (0 to 2) return false and leave FAlignment
      // unchanged.
      if (value < taLeftJustify || value > taCenter) return false;
      FAlignment = static_cast<TAlignment>(value);
      return true;
    default:
      return TQKRectItemInfo::SetExtraIntPropertyEx(prop, value);
  }
}

bool TQKLabelItemInfo::GetExtraStrPropertyEx(int32_t prop, std::u16string& value) const {
  // Only the text is exposed as a string; any other number reports false.
  if (prop != kExtraText) return false;
  value = FText;
  return true;
}

bool TQKLabelItemInfo::SetExtraStrPropertyEx(int32_t prop, std::u16string_view value) {
  if (prop != kExtraText) return false;
  SetText(std::u16string(value));
  return true;
}

void TQKLabelItemInfo::ConvertToDifferentUnits(const TQKStyleLengths& sheet, TQKStyleUnits newUnits) {
  TQKRectItemInfo::ConvertToDifferentUnits(sheet, newUnits);
  FMinWidth = ConvertLength(sheet, FMinWidth, newUnits);
  // MinWidth changes units, and the pixel measurement is recomputed on the next UpdateMe.
  FUpdated = false;
}

void TQKLabelItemInfo::Inserted(TCustomQKData& doc, int index) {
  TQKRectItemInfo::Inserted(doc, index);
  // Moving into a document changes the style source, so the old measurement no longer applies.
  FParentQKData = &doc;
  FUpdated = false;
}

std::string TQKLabelItemInfo::DumpDetails() const {
  std::string out = "text=" + QuoteForDump(FText) + " textstyle=" +
                    (FTextStyleNo == kQKDefaultTextStyleNo ? std::string("default") : std::to_string(FTextStyleNo));
  // Only values that differ from their defaults are appended.
  if (FMinWidth != 0) out += " minwidth=" + std::to_string(FMinWidth);
  if (FAlignment != taLeftJustify) out += " align=" + std::to_string(FAlignment);
  if (ProtectTextStyleNo) out += " protect";
  if (RemoveInternalLeading) out += " removeinternalleading";
  return out;
}
