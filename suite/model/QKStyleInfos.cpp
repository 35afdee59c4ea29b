/*
 * Implements the text, paragraph and list style collections: adding styles, the fallback styles
 * returned for out-of-range reads, and searches for equal or nearly equal styles. Text and
 * paragraph searches share one shape: FindSuchStyle tests the base index first and then scans in
 * order, FindSuchStyleEx appends a non-standard copy when nothing matches, and the FindStyleWith
 * helpers copy the base style, change a few properties and search with every property compared.
 * The fallback styles are built on first use, cached in mutable members and converted along with
 * the stored styles when units change. List styles have no fallback and are matched by a plain
 * ordered scan that may append.
 */
#include "suite/model/QKStyleInfos.h"

#include "suite/model/QKStyle.h"

namespace {

// The fallback style's constructor receives the owner's length settings through this implicit
// upcast; a collection without an owner passes null.
const TQKStyleLengths* SheetOf(const TQKStyle* owner) { return owner; }

// Converts pixels to the units of the owning sheet (pixels for a free collection).
TQKStyleLength Px(const TQKStyle* owner, int32_t pixels) { return owner ? owner->PixelsToUnits(pixels) : pixels; }

}  // namespace

// ---- text styles ----

TFontInfo& TFontInfos::Add() {
  // Every style the collection creates comes from here, so AddFont and AddFontEx inherit the
  // Unicode flag before setting their own values.
  auto style = std::make_unique<TFontInfo>();
  // Every style created inside a style sheet stores its text as UTF-16.
  style->Unicode = FOwner != nullptr;
  return Append(std::move(style));
}

TFontInfo& TFontInfos::AddFont(std::u16string_view name, int32_t size, TFontStyles style, TColor backColor,
                               TColor color) {
  TFontInfo& f = Add();
  f.FontName = name;
  f.SetSize(size);
  f.Style = style;
  f.BackColor = backColor;
  f.Color = color;
  return f;
}

TFontInfo& TFontInfos::AddFontEx(std::u16string_view name, int32_t size, TFontStyles style, TColor backColor,
                                 TColor color, uint8_t charset) {
  // The charset is written after AddFont has set everything else, so it overrides whatever charset
  // the new style was created with.
  TFontInfo& f = AddFont(name, size, style, backColor, color);
  f.Charset = charset;
  return f;
}

// Built once and cached: when any style exists, it copies style 0 and only recolours it, so
// out-of-range text looks like the first style but white on red. Later changes to style 0 are not
// copied again.
const TFontInfo& TFontInfos::InvalidItem() const {
  if (!FInvalidItem) {
    FInvalidItem = std::make_unique<TErrFontInfo>(SheetOf(FOwner));
    if (Count() > 0) FInvalidItem->Assign(ItemAt(0));
    FInvalidItem->Color = clWhite;
    FInvalidItem->BackColor = clRed;
  }
  return *FInvalidItem;
}

// The non-const overload hands out the cached fallback itself, so an edit made through an
// out-of-range index shows on every later out-of-range read.
TFontInfo& TFontInfos::GetItem(int i) { return IsValidIndex(i) ? ItemAt(i) : const_cast<TFontInfo&>(InvalidItem()); }

const TFontInfo& TFontInfos::GetItem(int i) const { return IsValidIndex(i) ? ItemAt(i) : InvalidItem(); }

int TFontInfos::FindSuchStyle(int baseStyle, const TCustomQKFontInfo& style, TQKFontInfoProperties mask) const {
  // The mask lists the properties to compare and IsEqual takes the ones to skip, hence the
  // complement: with a mask of only the colour, any style of the same colour matches.
  TQKFontInfoProperties ignore = ~mask;
  // An out-of-range base would only ever match the fallback style, whose index does
  // not exist: it is not tested.
  if (IsValidIndex(baseStyle) && style.IsEqual(ItemAt(baseStyle), ignore)) return baseStyle;
  // The base index is skipped because it was already tested; otherwise ties go to the lowest
  // index.
  for (int i = 0; i < Count(); ++i)
    if (i != baseStyle && style.IsEqual(*FItems[static_cast<size_t>(i)], ignore)) return i;
  return -1;
}

// Add appends at the end, so Count() - 1 is the copy's index; the copy is marked non-standard so
// it is not taken for a built-in style.
int TFontInfos::FindSuchStyleEx(int baseStyle, const TCustomQKFontInfo& style, TQKFontInfoProperties mask) {
  int i = FindSuchStyle(baseStyle, style, mask);
  if (i >= 0) return i;
  TFontInfo& added = Add();
  added.Assign(style);
  added.Standard = false;
  return Count() - 1;
}

// The wanted style starts as a copy of GetItem(baseStyle), so an out-of-range base starts from the
// white-on-red fallback. All properties are then compared, and nothing is ever appended: -1 when
// no such style exists.
template <class Change>
int TFontInfos::FindStyleWith(int baseStyle, Change change) const {
  TFontInfo wanted;
  wanted.Assign(GetItem(baseStyle));
  change(wanted);
  return FindSuchStyle(baseStyle, wanted, TQKFontInfoProperties::All());
}

int TFontInfos::FindStyleWithFont(int baseStyle, std::u16string_view name, uint8_t charset) const {
  return FindStyleWith(baseStyle, [&](TFontInfo& f) {
    f.FontName = name;
    f.Charset = charset;
  });
}

int TFontInfos::FindStyleWithFontName(int baseStyle, std::u16string_view name) const {
  return FindStyleWith(baseStyle, [&](TFontInfo& f) { f.FontName = name; });
}

int TFontInfos::FindStyleWithFontSize(int baseStyle, int32_t sizeDouble) const {
  return FindStyleWith(baseStyle, [&](TFontInfo& f) { f.SizeDouble = sizeDouble; });
}

int TFontInfos::FindStyleWithColor(int baseStyle, TColor color, TColor backColor) const {
  return FindStyleWith(baseStyle, [&](TFontInfo& f) {
    f.Color = color;
    f.BackColor = backColor;
  });
}

int TFontInfos::FindStyleWithCharset(int baseStyle, uint8_t charset) const {
  return FindStyleWith(baseStyle, [&](TFontInfo& f) { f.Charset = charset; });
}

int TFontInfos::FindStyleWithFontStyle(int baseStyle, TFontStyles style, TFontStyles mask) const {
  // The mask bits are removed and then set from `style`, and bits outside the mask keep the base
  // value: base {fsBold}, style {fsItalic}, mask {fsBold, fsItalic} gives {fsItalic}.
  return FindStyleWith(baseStyle, [&](TFontInfo& f) { f.Style = (f.Style - mask) | (style & mask); });
}

// The empty ignore set compares every property; an invalid index gives -1 at once.
int TFontInfos::FindDuplicate(int index) const {
  if (!IsValidIndex(index)) return -1;
  const TFontInfo& s = ItemAt(index);
  for (int i = 0; i < Count(); ++i)
    if (i != index && s.IsEqual(ItemAt(i), {})) return i;
  return -1;
}

void TFontInfos::ConvertToDifferentUnits(const TQKStyleLengths& sheet, TQKStyleUnits newUnits) {
  // The cached fallback is converted too, so it stays in the same units as the styles it was
  // copied from.
  if (FInvalidItem) FInvalidItem->ConvertToDifferentUnits(sheet, newUnits);
  for (auto& s : FItems) s->ConvertToDifferentUnits(sheet, newUnits);
}

// ---- paragraph styles ----

TParaInfo& TParaInfos::Add() { return Append(std::make_unique<TParaInfo>()); }

// The fallback is marked with 3-pixel spacing and indents and a 2-pixel red single border offset
// by 1 pixel; Px turns these into the owner's units, and a free collection keeps them in pixels.
const TParaInfo& TParaInfos::InvalidItem() const {
  if (!FInvalidItem) {
    FInvalidItem = std::make_unique<TErrParaInfo>(SheetOf(FOwner));
    TErrParaInfo& e = *FInvalidItem;
    if (Count() > 0) e.Assign(ItemAt(0));
    e.SetSpaceBefore(Px(FOwner, 3));
    e.SetSpaceAfter(Px(FOwner, 3));
    e.LeftIndent = Px(FOwner, 3);
    e.RightIndent = Px(FOwner, 3);
    e.Border.Style = qkbSingle;
    e.Border.Color = clRed;
    e.Border.Width = Px(FOwner, 2);
    TQKStyleLength one = Px(FOwner, 1);
    e.Border.BorderOffsets = TQKRect{one, one, one, one};
  }
  return *FInvalidItem;
}

// As with text styles, a write through an out-of-range index changes the shared cached fallback.
TParaInfo& TParaInfos::GetItem(int i) { return IsValidIndex(i) ? ItemAt(i) : const_cast<TParaInfo&>(InvalidItem()); }

const TParaInfo& TParaInfos::GetItem(int i) const { return IsValidIndex(i) ? ItemAt(i) : InvalidItem(); }

int TParaInfos::FindSuchStyle(int baseStyle, const TCustomQKParaInfo& style, TQKParaInfoProperties mask) const {
  TQKParaInfoProperties ignore = ~mask;
  if (IsValidIndex(baseStyle) && style.IsEqual(ItemAt(baseStyle), ignore)) return baseStyle;
  for (int i = 0; i < Count(); ++i)
    if (i != baseStyle && style.IsEqual(*FItems[static_cast<size_t>(i)], ignore)) return i;
  return -1;
}

int TParaInfos::FindSuchStyleEx(int baseStyle, const TCustomQKParaInfo& style, TQKParaInfoProperties mask) {
  int i = FindSuchStyle(baseStyle, style, mask);
  if (i >= 0) return i;
  TParaInfo& added = Add();
  added.Assign(style);
  added.Standard = false;
  return Count() - 1;
}

// The early return covers the common case without building a copy; an out-of-range base always
// goes on to search with a copy of the fallback.
int TParaInfos::FindStyleWithAlignment(int baseStyle, TQKAlignment alignment) const {
  const TParaInfo& base = GetItem(baseStyle);
  if (IsValidIndex(baseStyle) && base.Alignment == alignment) return baseStyle;
  TParaInfo wanted;
  wanted.Assign(base);
  wanted.Alignment = alignment;
  return FindSuchStyle(baseStyle, wanted, TQKParaInfoProperties::All());
}

int TParaInfos::FindDuplicate(int index) const {
  if (!IsValidIndex(index)) return -1;
  const TParaInfo& s = ItemAt(index);
  for (int i = 0; i < Count(); ++i)
    if (i != index && s.IsEqual(ItemAt(i), {})) return i;
  return -1;
}

void TParaInfos::ConvertToDifferentUnits(const TQKStyleLengths& sheet, TQKStyleUnits newUnits) {
  if (FInvalidItem) FInvalidItem->ConvertToDifferentUnits(sheet, newUnits);
  for (auto& s : FItems) s->ConvertToDifferentUnits(sheet, newUnits);
}

// ---- list styles ----

TQKListInfo& TQKListInfos::Add() { return Append(std::make_unique<TQKListInfo>()); }

// The first equal list in index order wins; AssignEx with true is the same call the merge code
// uses to keep the source's list identifier.
int TQKListInfos::FindSuchStyle(const TQKListInfo& style, bool addIfNotFound) {
  for (int i = 0; i < Count(); ++i)
    if (ItemAt(i).IsSimpleEqual(style, false, true)) return i;
  if (!addIfNotFound) return -1;
  TQKListInfo& added = Add();
  added.AssignEx(style, true);
  added.Standard = false;
  return Count() - 1;
}

// Levels are compared pairwise in order and the counts must agree, so a two-level list never
// matches a three-level one; names and other list properties are not compared.
int TQKListInfos::FindStyleWithLevels(const std::vector<TQKListLevel>& levels, std::u16string_view name,
                                      bool addIfNotFound) {
  for (int i = 0; i < Count(); ++i) {
    const auto& mine = ItemAt(i).Levels;
    if (mine.size() != levels.size()) continue;
    bool same = true;
    for (size_t k = 0; same && k < levels.size(); ++k) same = mine[k].IsSimpleEqual(levels[k]);
    if (same) return i;
  }
  if (!addIfNotFound) return -1;
  TQKListInfo& added = Add();
  added.StyleName = name;
  added.Standard = false;
  added.OneLevelPreview = true;
  added.Levels = levels;
  return Count() - 1;
}

// List styles have no fallback, so only the stored items are converted.
void TQKListInfos::ConvertToDifferentUnits(const TQKStyleLengths& sheet, TQKStyleUnits newUnits) {
  for (auto& s : FItems) s->ConvertToDifferentUnits(sheet, newUnits);
}
