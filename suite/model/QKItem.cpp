/*
 * Implements the item base class's flag setters, which keep the line, paragraph and page-break
 * flags of ItemOptions consistent. It also manages the extras block for checkpoint, tag and hint.
 * The block is allocated on the first non-empty value, and DropEmptyExtras frees it once all three
 * are empty. The property queries give base defaults for subclasses to override; text items answer
 * hyperlink properties from the font of their resolved text style.
 */
#include "suite/model/QKItem.h"

#include "suite/model/QKStyle.h"

// A document holds one item per run of text: the rare fields live in the extras block.
static_assert(sizeof(TQKTextItemInfo) <= 56);

// Example: for the default code with paragraph style 3 whose DefStyleNo is 7, ValidRef keeps 7
// when that text style exists, giving 7. Otherwise ValidRef is negative and the result is 0.
int32_t QKResolveTextStyle(const TQKStyle& style, int32_t styleNo, int32_t paraNo) {
  if (styleNo != kQKDefaultTextStyleNo) return styleNo;
  // A DefStyleNo outside the text styles counts as none.
  int32_t def = style.TextStyles.ValidRef(style.ParaStyles.GetItem(paraNo).DefStyleNo);
  return def >= 0 ? def : 0;
}

void TCustomQKItemInfo::SetSameAsPrev(bool on) {
  if (on) {
    // Full-width items refuse. Continuing drops page break, line break and both clears, which only
    // apply to an item that starts a line.
    if (IsFullWidth()) return;
    ItemOptions.Include(qkioSameAsPrev).Exclude(qkioPageBreakBefore).Exclude(qkioBR);
    ItemOptions.Exclude(qkioClearLeft).Exclude(qkioClearRight);
  } else {
    ItemOptions.Exclude(qkioSameAsPrev);
  }
}

void TCustomQKItemInfo::SetBR(bool on) {
  if (on) {
    if (IsFullWidth()) return;
    // A line break ends continuation but leaves a page break already set.
    ItemOptions.Include(qkioBR).Exclude(qkioSameAsPrev);
  } else {
    ItemOptions.Exclude(qkioBR);
  }
}

void TCustomQKItemInfo::SetPageBreakBefore(bool on) {
  if (on)
    ItemOptions.Include(qkioPageBreakBefore).Exclude(qkioSameAsPrev).Exclude(qkioBR);
  else
    ItemOptions.Exclude(qkioPageBreakBefore);
}

void TCustomQKItemInfo::SetClearLeft(bool on) {
  // Turning a clear off is always allowed; turning it on is ignored while the item continues the
  // previous line.
  if (on && SameAsPrev()) return;
  ItemOptions.Set(qkioClearLeft, on);
}

void TCustomQKItemInfo::SetClearRight(bool on) {
  if (on && SameAsPrev()) return;
  ItemOptions.Set(qkioClearRight, on);
}

bool TCustomQKItemInfo::GetBoolValue(TQKItemBoolProperty prop) const {
  switch (prop) {
    case qkbpValid:
    case qkbpRequiresQKFLines:
    case qkbpSwitchToAssStyleNo:
    case qkbpDocXInRun:
      return true;
    default:
      return false;
  }
}

bool TCustomQKItemInfo::GetBoolValueEx(TQKItemBoolPropertyEx prop, const TQKStyle& style) const {
  switch (prop) {
    case qkbpPrintToBMP:
      return true;
    case qkbpPrintToBMPIfNoMetafiles:
      // Goes through the virtual call, so overriding qkbpPrintToBMP changes this answer too.
      return GetBoolValueEx(qkbpPrintToBMP, style);
    default:
      return false;
  }
}

void TCustomQKItemInfo::SetCheckpoint(std::unique_ptr<TQKCPInfo> cp) {
  // A null checkpoint clears the field without creating the block. DropEmptyExtras then frees the
  // block if tag and hint are empty as well.
  if (cp)
    Extras().Checkpoint = std::move(cp);
  else if (FExtras)
    FExtras->Checkpoint.reset();
  DropEmptyExtras();
}

std::unique_ptr<TQKCPInfo> TCustomQKItemInfo::TakeCheckpoint() {
  if (!FExtras) return nullptr;
  std::unique_ptr<TQKCPInfo> cp = std::move(FExtras->Checkpoint);
  DropEmptyExtras();
  return cp;
}

void TCustomQKItemInfo::SetTag(std::u16string tag) {
  // Clearing on an item without a block returns without allocating one.
  if (tag.empty() && !FExtras) return;
  Extras().Tag = std::move(tag);
  DropEmptyExtras();
}

void TCustomQKItemInfo::SetHint(std::u16string hint) {
  if (hint.empty() && !FExtras) return;
  Extras().Hint = std::move(hint);
  DropEmptyExtras();
}

bool TCustomQKItemInfo::GetExtraIntProperty(TQKExtraItemProperty, int32_t&) const { return false; }
bool TCustomQKItemInfo::SetExtraIntProperty(TQKExtraItemProperty, int32_t) { return false; }

bool TCustomQKItemInfo::GetExtraStrProperty(TQKExtraItemStrProperty prop, std::u16string& value) const {
  switch (prop) {
    case qkespHint:
      value = GetHint();
      return true;
    case qkespTag:
      value = GetTag();
      return true;
    default:
      return false;
  }
}

bool TCustomQKItemInfo::SetExtraStrProperty(TQKExtraItemStrProperty prop, std::u16string_view value) {
  switch (prop) {
    case qkespHint:
      SetHint(std::u16string(value));
      return true;
    case qkespTag:
      SetTag(std::u16string(value));
      return true;
    default:
      return false;
  }
}

bool TCustomQKItemInfo::GetExtraIntPropertyEx(int32_t prop, int32_t& value) const {
  // The range is checked before the cast, so an int outside these codes gives false rather than an
  // out-of-range enum value.
  return prop > qkepUnknown && prop <= qkepVAlign &&
         GetExtraIntProperty(static_cast<TQKExtraItemProperty>(prop), value);
}

bool TCustomQKItemInfo::SetExtraIntPropertyEx(int32_t prop, int32_t value) {
  return prop > qkepUnknown && prop <= qkepVAlign &&
         SetExtraIntProperty(static_cast<TQKExtraItemProperty>(prop), value);
}

bool TQKTextItemInfo::GetBoolValueEx(TQKItemBoolPropertyEx prop, const TQKStyle& style) const {
  const TFontInfo& font = style.TextStyles.GetItem(QKResolveTextStyle(style, StyleNo, ParaNo));
  switch (prop) {
    case qkbpJump:
    case qkbpAllowsFocus:
    case qkbpXORFocus:
      return font.Jump;
    case qkbpHotColdJump:
      // A hot-cold jump changes something on hover: text colour, back colour, underline effect or
      // underline colour.
      return font.Jump && (font.HoverColor != clNone || font.HoverBackColor != clNone ||
                           font.HoverEffects.Has(qkheUnderline) || font.HoverUnderlineColor != clNone);
    case qkbpActualPrintSize:
      return true;
    default:
      return TCustomQKItemInfo::GetBoolValueEx(prop, style);
  }
}
