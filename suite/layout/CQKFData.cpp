/*
 * Lays out a document's items into draw items and measures the widths and height the layout needs.
 * Format_ derives the document and text widths from the area, margins and the last known minimum
 * width, runs a TQKLineBuilder pass (from the start or from a stored resume point), runs it once
 * more when the minimum width changes those widths, and FinishPass stores the height and minimum
 * width. Windowed formatting is a sequence: BeginFormatInWindow lays out the first paragraph,
 * FormatAhead extends the layout to a given bottom, and FinishWindow closes it once the last item
 * is laid out. ClearTemporal resets the shared layout state (draw items, resume points,
 * FMinDocWidth) while keeping the items.
 */
#include "suite/layout/CQKFData.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <exception>
#include <iterator>
#include <optional>

#include "suite/layout/QKLineBreak.h"
#include "suite/layout/QKLineBuilder.h"
#include "suite/model/QKLabelItem.h"
#include "suite/model/QKNonTextItems.h"
#include "suite/model/QKRectItems.h"
#include "suite/model/QKTextBox.h"

namespace {

// Vertical room around a horizontal line, in screen pixels.
constexpr int32_t kBreakSpacing = 5;

}  // namespace

// A full, forced pass that does not resume from a stored point.
bool TCustomQKFormattedData::Format() { return Format_(false, true, 0, false); }

bool TCustomQKFormattedData::Format_(bool onlyResized, bool forceFormat, int depth, bool onlyTail) {
  (void)depth;
  // A set AlreadyFormatted makes exactly one call do nothing, and that call clears it.
  if (AlreadyFormatted) {
    AlreadyFormatted = false;
    return false;
  }
  if (!Params.Canvas || !Params.GI) return false;
  // With a valid resume state and no item after the last formatted one, a tail pass has nothing to
  // add.
  if (onlyTail && FResumeValid && LastItemFormatted >= GetItemCount() - 1) return false;
  // A whole pass ends any windowed formatting in progress.
  FWindowOpen = FWindowUsed = false;
  const TQKFormatResumePoint* resume = onlyTail ? FindResumePoint() : nullptr;
  // The minimum width is found while the lines are laid out: the pass starts with the
  // last one known (the same document usually gives the same), and runs once more in
  // the rare case that the text width turns out different.
  const int32_t oldText = TextWidth, oldDoc = DocumentWidth;
  // FMinDocWidth is -1 while unknown, and taking the max with 0 lets the available width decide.
  WidthsFor(std::max(FMinDocWidth, 0), DocumentWidth, TextWidth);
  const bool sameWidths = oldText == TextWidth && oldDoc == DocumentWidth;
  if (onlyResized && !forceFormat && sameWidths) return false;
  if (!sameWidths) resume = nullptr;  // every line changes
  TQKFormatResumePoint from;
  // The resume point is a reference into members that Run rewrites, so the pass reads a copy.
  if (resume) from = *resume;  // the pass overwrites the stored points
  std::optional<TQKLineBuilder> builder;
  builder.emplace(*this);
  builder->Run(resume ? &from : nullptr);
  int32_t doc = 0, text = 0;
  WidthsFor(builder->MinDocWidth(), doc, text);
  // Example: with 500 available and a known minimum of 0 the document is 500 wide; if the builder
  // finds a 700-wide unbreakable word, the widths become 700 and the whole document is laid out
  // again from the start.
  if (text != TextWidth || doc != DocumentWidth) {
    TextWidth = text;
    DocumentWidth = doc;
    builder.emplace(*this);
    builder->Run(nullptr);
  }
  FinishPass(*builder);
  return true;
}

// Available width is the area minus both margins, clamped to 0..INT32_MAX/4. With ClientTextWidth
// set, document and text widths are equal and ignore the minimum document width. Otherwise the
// document takes the largest of available, minimum and minimum text width, and the text is
// narrowed to MaxTextWidth only when that lies between 1 and the document width; e.g. available
// 800, minimum 300, max text 600 gives document 800, text 600.
void TCustomQKFormattedData::WidthsFor(int32_t minDocWidth, int32_t& doc, int32_t& text) const {
  const TQKScreenAndDevice& sad = Params.Sad;
  const int64_t lm = XScreenToDevice(Params.LeftMargin, sad), rm = XScreenToDevice(Params.RightMargin, sad);
  const int32_t minText = XScreenToDevice(std::max(Params.MinTextWidth, 0), sad);
  const int32_t maxText = XScreenToDevice(Params.MaxTextWidth, sad);
  const int32_t available =
      static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(Params.AreaWidth) - lm - rm, 0, INT32_MAX / 4));
  if (Params.ClientTextWidth) {
    doc = text = std::max(available, minText);
    return;
  }
  doc = std::max({available, std::min(minDocWidth, INT32_MAX / 4), minText});
  text = maxText >= 1 && maxText < doc ? maxText : doc;
}

// Height is the lower of the last line's bottom plus its space after and the lowest float's
// bottom, plus the bottom margin, clamped to 0..INT32_MAX. The minimum width is kept as the next
// pass's first guess.
void TCustomQKFormattedData::FinishPass(const TQKLineBuilder& builder) {
  FMinDocWidth = builder.MinDocWidth();
  const int32_t bottom = YScreenToDevice(Params.BottomMargin, Params.Sad);
  int64_t h = static_cast<int64_t>(builder.BottomY()) + builder.LastSpaceAfter() + bottom;
  h = std::max<int64_t>(h, static_cast<int64_t>(builder.FloatBottom()) + bottom);
  DocumentHeight = static_cast<int32_t>(std::clamp<int64_t>(h, 0, INT32_MAX));
}

// Widths are fixed from the last known minimum for the whole window; a bottom of INT32_MIN lays
// out only the first paragraph.
void TCustomQKFormattedData::BeginFormatInWindow() {
  FWindowOpen = FWindowUsed = false;
  AlreadyFormatted = false;
  if (!Params.Canvas || !Params.GI) return;
  WidthsFor(std::max(FMinDocWidth, 0), DocumentWidth, TextWidth);
  FWindowOpen = FWindowUsed = true;
  TQKLineBuilder builder(*this);
  builder.Run(nullptr, INT32_MIN);  // the first paragraph
  // A document whose first paragraph is all of it closes the window at once.
  if (FTailStart.ItemNo >= GetItemCount()) {
    FWindowOpen = false;
    FinishWindow(builder);
  }
}

// Each call resumes at FTailStart, which every run leaves after its last line, and does nothing
// once the window is closed.
void TCustomQKFormattedData::FormatAhead(int32_t bottomY) {
  if (!FWindowOpen) return;
  TQKFormatResumePoint from = FTailStart;  // the pass overwrites the stored points
  TQKLineBuilder builder(*this);
  builder.Run(&from, bottomY);
  if (FTailStart.ItemNo >= GetItemCount()) {
    FWindowOpen = false;
    FinishWindow(builder);
  }
}

void TCustomQKFormattedData::FinishWindow(const TQKLineBuilder& builder) {
  // The widths a whole pass would end with; lines that wrap do not depend on the
  // document's width.
  WidthsFor(builder.MinDocWidth(), DocumentWidth, TextWidth);
  FinishPass(builder);
}

// Gives no point when the resume state is invalid, the next item is out of range, the point lies
// past that item, it counts more draw items than exist, or a point before the item is not the
// start of that item's paragraph. The result points into members.
const TQKFormatResumePoint* TCustomQKFormattedData::FindResumePoint() const {
  const int next = LastItemFormatted + 1;
  if (!FResumeValid || next <= 0 || next >= GetItemCount()) return nullptr;
  // A new paragraph goes on after the last line; an item that continues the last
  // paragraph makes that paragraph be laid out again.
  const TQKFormatResumePoint& p = GetItem(next).IsParaStart() ? FTailStart : FLastParaStart;
  if (p.ItemNo < 0 || p.ItemNo > next || p.DrawItemCount > DrawItems.Count()) return nullptr;
  if (p.ItemNo < next && GetFirstParaItem(next) != p.ItemNo) return nullptr;
  return &p;
}

// Drops the layout but not the items; -1 marks the minimum document width as unknown.
void TCustomQKFormattedData::ClearTemporal() {
  DrawItems.Clear();
  TabStops.clear();
  LastItemFormatted = -1;
  FResumeValid = false;
  FMinDocWidth = -1;
  FLastParaStart = {};
  FTailStart = {};
}

void TCustomQKFormattedData::Clear() {
  TCustomQKData::Clear();
  ClearTemporal();
}

// Checks the item's own hiding first; only a list marker depends on the items after it on its
// line.
bool TCustomQKFormattedData::IsItemHiddenForFormatting(int itemNo) const {
  if (Params.ShowHiddenText) return false;
  const TCustomQKItemInfo& item = GetItem(itemNo);
  if (item.IsText()) return GetQKStyle().TextStyles.GetItem(GetItemStyle(itemNo)).Options.Has(qkteoHidden);
  if (auto* nt = dynamic_cast<const TQKNonTextItemInfo*>(&item); nt && nt->Hidden) return true;
  if (item.StyleNo != qksListMarker) return false;
  // A marker whose line holds only hidden items is hidden with them.
  bool any = false;
  // Example: a marker followed by two hidden text items is hidden; a marker with nothing after it
  // before the next line start stays shown, since any stays false.
  for (int i = itemNo + 1; i < GetItemCount() && !GetItem(i).IsFromNewLine(); ++i) {
    if (!IsItemHiddenForFormatting(i)) return false;
    any = true;
  }
  return any;
}

// The order of the checks sets priority: a floating non-text item first, then exact or at-least
// line heights, then non-default spacing, then justification and markers. A justified paragraph at
// 150% spacing therefore gets the simple line-height class, not the justify one.
TQKDrawLineClass TCustomQKFormattedData::GetStandardDrawLineInfoClass(const TCustomQKItemInfo& item,
                                                                      const TParaInfo& para) {
  if (!item.IsText() && item.GetBoolValue(qkbpFloating)) return qkdlcFloating;
  if (para.LineSpacingType == qklsLineHeightAtLeast || para.LineSpacingType == qklsLineHeightExact)
    return qkdlcComplexLineHeight;
  if ((para.LineSpacingType == qklsPercent && para.LineSpacing != 100) ||
      (para.LineSpacingType == qklsSpaceBetween && para.LineSpacing != 0))
    return qkdlcSimpleLineHeight;
  if (para.Alignment == qkaJustify || para.Alignment == qkaDistribute || item.StyleNo == qksListMarker)
    return qkdlcJustify;
  return qkdlcPlain;
}

std::unique_ptr<TQKDrawLineInfo> TCustomQKFormattedData::CreateDrawLineInfo(TQKDrawLineClass cls) {
  switch (cls) {
    case qkdlcJustify:
      return std::make_unique<TQKJustifyDrawLineInfo>();
    case qkdlcSimpleLineHeight:
      return std::make_unique<TQKSimpleLineHeightDrawLineInfo>();
    case qkdlcComplexLineHeight:
      return std::make_unique<TQKComplexLineHeightDrawLineInfo>();
    case qkdlcFloating:
      return std::make_unique<TQKFloatingDrawLineInfo>();
    case qkdlcPlain:
      break;
  }
  return std::make_unique<TQKDrawLineInfo>();
}

// Out-of-range draw items are ignored. The width change moves every later draw item on the same
// line by the same amount, so they keep their gaps.
void TCustomQKFormattedData::ChangeDItemWidth(int dItemNo, int32_t newWidth) {
  if (dItemNo < 0 || dItemNo >= DrawItems.Count()) return;
  TQKDrawLineInfo& d = DrawItems.Get(dItemNo);
  int64_t delta = static_cast<int64_t>(newWidth) - d.Width;
  d.Width = newWidth;
  for (int i = dItemNo + 1; i < DrawItems.Count() && !DrawItems.Get(i).FromNewLine; ++i) {
    TQKDrawLineInfo& n = DrawItems.Get(i);
    n.Left = static_cast<int32_t>(std::clamp<int64_t>(n.Left + delta, INT32_MIN, INT32_MAX));
  }
}

// A paragraph starts only where a draw item opens a line at its item's beginning and that item
// starts a paragraph.
bool TCustomQKFormattedData::IsDrawItemParaStart(int dItemNo) const {
  const TQKDrawLineInfo& d = DrawItems.Get(dItemNo);
  return d.FromNewLine && d.Offs <= 1 && GetItem(d.ItemNo).IsParaStart();
}

bool TCustomQKFormattedData::IsDrawItemItemStart(int dItemNo) const { return DrawItems.Get(dItemNo).Offs <= 1; }

bool TCustomQKFormattedData::IsDrawItemParaEnd(int dItemNo) const {
  // The last draw item always ends a paragraph.
  if (dItemNo + 1 >= DrawItems.Count()) return true;
  return IsDrawItemParaStart(dItemNo + 1);
}

// True when the next draw item opens a line that its item does not start itself, either as a wrap
// between items or as a break inside an item (offset past its beginning). The last draw item gives
// false.
bool TCustomQKFormattedData::IsDrawItemLastOnWrappedLine(int dItemNo) const {
  if (dItemNo + 1 >= DrawItems.Count()) return false;
  const TQKDrawLineInfo& next = DrawItems.Get(dItemNo + 1);
  return next.FromNewLine && !GetItem(next.ItemNo).IsFromNewLine() ? true : next.FromNewLine && next.Offs > 1;
}

// A non-text item spans offsets 0 to 1; a text draw item spans its own offset to offset plus
// length.
int TCustomQKFormattedData::GetOffsBeforeDrawItem(int dItemNo) const {
  const TQKDrawLineInfo& d = DrawItems.Get(dItemNo);
  return GetItem(d.ItemNo).IsText() ? d.Offs : 0;
}

int TCustomQKFormattedData::GetOffsAfterDrawItem(int dItemNo) const {
  const TQKDrawLineInfo& d = DrawItems.Get(dItemNo);
  return GetItem(d.ItemNo).IsText() ? d.Offs + d.Length : 1;
}

std::u16string TCustomQKFormattedData::GetFormattedItemText(int itemNo) const {
  return GetFormattedItemTextRange(itemNo, 0, SIZE_MAX);
}

// All-caps text is upper-cased with the simple one-unit mapping: surrogates and characters whose
// upper case needs two units stay as they are, so the length never changes.
std::u16string TCustomQKFormattedData::GetFormattedItemTextRange(int itemNo, size_t first, size_t count) const {
  std::u16string text =
      first == 0 && count == SIZE_MAX ? GetItemTextW(itemNo) : GetItemTextRangeW(itemNo, first, count);
  const TCustomQKItemInfo& item = GetItem(itemNo);
  if (item.IsText() && GetQKStyle().TextStyles.GetItem(GetItemStyle(itemNo)).StyleEx.Has(qkfsAllCaps)) {
    // One code unit for one: measuring and drawing see the same offsets.
    for (char16_t& c : text) {
      if (c >= 0xD800 && c <= 0xDFFF) continue;
      UChar32 u = u_toupper(c);
      if (u <= 0xFFFF && !(u >= 0xD800 && u <= 0xDFFF)) c = static_cast<char16_t>(u);
    }
  }
  return text;
}

// A handler on OnMeasureItem that returns true takes over measuring. Otherwise the item kind
// decides; markers and labels need both the interface and canvas, and any other kind gives a zero
// size.
TQKItemSize TCustomQKFormattedData::MeasureItem(int itemNo, int32_t availableWidth) {
  TQKItemSize size;
  if (OnMeasureItem && OnMeasureItem(*this, itemNo, availableWidth, size)) return size;
  TCustomQKItemInfo& item = GetItem(itemNo);
  const TQKStyle& style = GetQKStyle();
  const TQKScreenAndDevice* sad = &Params.Sad;
  auto dx = [&](TQKStyleLength v) { return style.GetAsDevicePixelsX(v, sad); };
  auto dy = [&](TQKStyleLength v) { return style.GetAsDevicePixelsY(v, sad); };
  if (item.GetBoolValue(qkbpPlaceholder)) {
    // A text box keeps only a small place in its line; its box belongs to the page.
    size.Height = YScreenToDevice(TQKTextBoxItemInfo::kPlaceHeight, *sad);
    return size;
  }
  if (auto* marker = dynamic_cast<TQKMarkerItemInfo*>(&item)) {
    if (Params.GI && Params.Canvas) {
      const bool rtl = style.ParaStyles.GetItem(item.ParaNo).BiDiMode == qkbdRightToLeft;
      TQKMarkerGeometry g = marker->Measure(*Params.GI, *Params.Canvas, style, sad, rtl);
      size = {g.Width, g.Height, g.Descent, g.MarkerOffset};
    }
    return size;
  }
  if (auto* label = dynamic_cast<TQKLabelItemInfo*>(&item)) {
    if (Params.GI && Params.Canvas) {
      int32_t w = 0, h = 0, d = 0, y = 0;
      label->MeasureText(*Params.GI, *Params.Canvas, label->GetMeasuringText(), w, h, d, y);
      size = {std::max(w, style.GetAsDevicePixelsX(label->MinWidth(), sad)), h, d};
    }
    return size;
  }
  if (auto* brk = dynamic_cast<TQKBreakItemInfo*>(&item)) {
    size.Width = availableWidth;
    // The rule's width, at least 1, plus the break spacing above and below; with a line width of 1
    // and equal screen and device units that is 1 + 2 × 5 = 11.
    size.Height = std::max(1, dy(brk->LineWidth)) + 2 * dy(kBreakSpacing);
    return size;
  }
  if (auto* rect = dynamic_cast<TQKRectItemInfo*>(&item)) {
    int64_t w = 0, h = 0;
    if (auto* pic = dynamic_cast<TQKGraphicItemInfo*>(rect)) {
      // An explicit width or height from the style wins; otherwise the image's own pixel size is
      // converted, and no image gives 0.
      w = pic->ImageWidth > 0 ? dx(pic->ImageWidth) : (pic->Image ? XScreenToDevice(pic->Image->Width(), *sad) : 0);
      h = pic->ImageHeight > 0 ? dy(pic->ImageHeight) : (pic->Image ? YScreenToDevice(pic->Image->Height(), *sad) : 0);
    }
    // Spacing, border and outer spacing count on both sides: spacing 2, border 1 and outer 3 add
    // 12.
    int64_t frameX =
        2 * (static_cast<int64_t>(dx(rect->Spacing())) + dx(rect->BorderWidth()) + dx(rect->OuterHSpacing()));
    int64_t frameY =
        2 * (static_cast<int64_t>(dy(rect->Spacing())) + dy(rect->BorderWidth()) + dy(rect->OuterVSpacing()));
    size.Width = static_cast<int32_t>(std::clamp<int64_t>(w + frameX, 0, INT32_MAX / 4));
    size.Height = static_cast<int32_t>(std::clamp<int64_t>(h + frameY, 0, INT32_MAX / 4));
    return size;
  }
  return size;
}

// The narrowest width the item can be given: hidden items, tabs, full-width and floating items
// need none, other non-text items their measured width, and text its widest unbreakable piece.
int32_t TCustomQKFormattedData::CalculateMinItemWidthWrap(int itemNo) {
  TCustomQKItemInfo& item = GetItem(itemNo);
  if (IsItemHiddenForFormatting(itemNo)) return 0;  // shows nothing
  if (!item.IsText()) {
    if (item.StyleNo == qksTab || item.IsFullWidth() || item.GetBoolValue(qkbpFloating)) return 0;
    return MeasureItem(itemNo, 0).Width;
  }
  if (!Params.GI || !Params.Canvas) return 0;
  std::u16string text = GetFormattedItemText(itemNo);
  if (text.empty()) return 0;
  const bool unicode = item.ItemOptions.Has(qkioUnicode);
  TQKFontInfoCache fonts(*Params.GI, *Params.Canvas, GetQKStyle(), Params.Sad);
  fonts.Apply(GetItemStyle(itemNo));
  std::vector<int32_t> coords(text.size());
  bool measured = false;
  if (Params.GI->GivesCharacterCoordinates()) {
    int32_t fit = 0;
    TSize sz;
    try {
      // Fills coords with the cumulative end position of each character; a thrown failure falls
      // back to glyph advances.
      Params.GI->GetTextExtentExPoint(*Params.Canvas, text, INT32_MAX, unicode, false, false, coords.data(), fit, sz);
      measured = true;
    } catch (const std::exception&) {
    }
  }
  if (!measured) {
    // An interface that gives no character positions (complex-script measuring) gives
    // the advances it draws with, as line formatting uses them; without those the whole
    // run counts. (Such an interface says so, and is not asked: a refusal is thrown.)
    auto dx = Params.GI->GetGlyphDX(*Params.Canvas, text, 0, 0, unicode, false, false, true, false, 0, 0);
    if (!dx || dx->PDX.size() != text.size())
      return Params.GI->TextSize(*Params.Canvas, text, unicode, false, false).cx;
    // Summing the advances gives the same cumulative form: advances 5, 6, 7 become 5, 11, 18.
    int64_t x = 0;
    for (size_t k = 0; k < text.size(); ++k)
      coords[k] = static_cast<int32_t>(std::clamp<int64_t>(x += dx->PDX[k], 0, INT32_MAX));
  }
  return QKWidestUnbreakablePiece(text, coords.data(), unicode);
}

// The do-while measures the first item even when it starts a paragraph, then stops before the next
// paragraph start, which is returned in nextItemNo.
int32_t TCustomQKFormattedData::CalculateParaSectionMinWidth(int firstItemNo, int& nextItemNo) {
  const int count = GetItemCount();
  int i = firstItemNo;
  int64_t widest = 0;
  do {
    widest = std::max<int64_t>(widest, CalculateMinItemWidthWrap(i));
    ++i;
  } while (i < count && !GetItem(i).IsParaStart());
  nextItemNo = i;
  return static_cast<int32_t>(std::min<int64_t>(widest + ParaSectionIndents(firstItemNo), INT32_MAX / 4));
}

// Negative indents count as 0, so they never make the minimum narrower.
int64_t TCustomQKFormattedData::ParaSectionIndents(int firstItemNo) const {
  const TQKStyle& style = GetQKStyle();
  const TParaInfo& p = style.ParaStyles.GetItem(GetItem(firstItemNo).ParaNo);
  return static_cast<int64_t>(std::max(0, style.GetAsDevicePixelsX(p.LeftIndent, &Params.Sad))) +
         std::max(0, style.GetAsDevicePixelsX(p.RightIndent, &Params.Sad)) +
         std::max(0, style.GetAsDevicePixelsX(p.FirstIndent, &Params.Sad));
}

int32_t TCustomQKFormattedData::CalculateMinDocWidthPlus() { return CalculateMinDocWidthFrom(0); }

int32_t TCustomQKFormattedData::CalculateMinDocWidthFrom(int firstItemNo) {
  int32_t widest = 0;
  for (int i = std::max(firstItemNo, 0); i < GetItemCount();) {
    int next = i + 1;
    widest = std::max(widest, CalculateParaSectionMinWidth(i, next));
    // Taking the max with i + 1 keeps the loop moving even if nextItemNo was not advanced.
    i = std::max(next, i + 1);
  }
  return widest;
}

// TextInsets must be sorted by FirstItemNo for the binary search. With insets from item 0 (10) and
// item 5 (20), item 3 gives 10 and item 7 gives 20; an item before the first entry gives 0.
int32_t TCustomQKFormattedData::RightInsetOf(int itemNo) const {
  auto it = std::upper_bound(TextInsets.begin(), TextInsets.end(), itemNo,
                             [](int no, const TQKTextInset& t) { return no < t.FirstItemNo; });
  return it == TextInsets.begin() ? 0 : std::prev(it)->RightInset;
}
