#include "suite/layout/QKLineBuilder.h"

#include <algorithm>
#include <climits>
#include <exception>

#include "platform/Bidi.h"
#include "platform/Numbers.h"
#include "suite/layout/QKLineBreak.h"
#include "suite/model/QKNonTextItems.h"
#include "suite/model/QKRectItems.h"

namespace {

constexpr char16_t kSpace = 0x0020;

int32_t Sat(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); }

bool IsAbsVAlign(TQKVAlign a) { return a == qkvaAbsTop || a == qkvaAbsBottom || a == qkvaAbsMiddle; }

}  // namespace

TQKLineBuilder::TQKLineBuilder(TCustomQKFormattedData& data)
    : FData(data),
      FStyle(data.GetQKStyle()),
      FGI(*data.Params.GI),
      FCanvas(*data.Params.Canvas),
      FSad(data.Params.Sad),
      FFonts(*data.Params.GI, *data.Params.Canvas, data.GetQKStyle(), data.Params.Sad),
      FGIGivesCoords(data.Params.GI->GivesCharacterCoordinates()) {}

int32_t TQKLineBuilder::DevX(TQKStyleLength v) const { return FStyle.GetAsDevicePixelsX(v, &FSad); }
int32_t TQKLineBuilder::DevY(TQKStyleLength v) const { return FStyle.GetAsDevicePixelsY(v, &FSad); }
const TParaInfo& TQKLineBuilder::Para(int32_t paraNo) const { return FStyle.ParaStyles.GetItem(paraNo); }
bool TQKLineBuilder::NoWrap() const { return !FData.Params.WordWrap || Para(FParaNo).Options.Has(qkpaoNoWrap); }

// The pass:
//   for each item:
//     a paragraph start finishes the open line (a point to go on from later is kept)
//     hidden items are skipped, but their line and paragraph starts carry over
//     if the item starts a line (or none is open): finish the open line, start one
//     text:     place runs, wrapping at break opportunities, until the text is used up
//     non-text: size it; tabs, floating boxes and full-line items have their own rules;
//               an object that does not fit the rest of a non-empty line starts a line
//   finish the last line
void TQKLineBuilder::Run(const TQKFormatResumePoint* from, int32_t stopY) {
  FLeftMargin = XScreenToDevice(FData.Params.LeftMargin, FSad);
  int first = 0;
  if (from) {
    LoadResumePoint(*from);
    first = from->ItemNo;
  } else {
    FData.DrawItems.Clear();
    FData.TabStops.clear();
    FData.nJmps = 0;
    FY = YScreenToDevice(FData.Params.TopMargin, FSad);
  }
  FMinDocWidth = from ? from->MinDocWidth : 0;
  FParaFirstItem = first;
  FParaMinWidth = 0;
  SaveResumePoint(FData.FLastParaStart, first);
  const int count = FData.GetItemCount();
  int end = count;
  for (int i = first; i < count; ++i) {
    TCustomQKItemInfo& item = FData.GetItem(i);
    item.DrawItemNo = -1;
    item.JumpID = -1;
    if (item.IsParaStart()) {
      if (FLineOpen) FinishLine(true, false);
      // A later pass goes on from here as from the tail: its first draw item starts a
      // paragraph, so nothing laid out so far changes.
      if (i != first && FY >= stopY && !FData.IsItemHiddenForFormatting(i)) {
        end = i;
        break;
      }
      if (i != first) {
        CloseParaSection();
        FParaFirstItem = i;
        SaveResumePoint(FData.FLastParaStart, i);
      }
      FPendingPara = FPendingLine = true;
    } else if (item.IsFromNewLine()) {
      FPendingLine = true;
    }
    FData.LastItemFormatted = i;
    if (FData.IsItemHiddenForFormatting(i)) continue;
    if (!FLineOpen || FPendingLine) StartLine(i, FPendingPara || FFirstPara, 0, false);
    FPendingLine = FPendingPara = false;
    if (item.IsText())
      FormatText(i);
    else
      FormatObject(i);
    bool jump =
        item.IsText() ? FStyle.TextStyles.GetItem(FData.GetItemStyle(i)).Jump : item.GetBoolValueEx(qkbpJump, FStyle);
    if (jump && item.DrawItemNo >= 0) item.JumpID = FData.nJmps++;
  }
  FinishLine(true, false);
  if (end > first) CloseParaSection();
  SaveResumePoint(FData.FTailStart, end);
  FData.FResumeValid = true;
}

void TQKLineBuilder::SaveResumePoint(TQKFormatResumePoint& p, int itemNo) const {
  p.ItemNo = itemNo;
  p.DrawItemCount = FData.DrawItems.Count();
  p.TabStopCount = FData.TabStops.size();
  p.nJmps = FData.nJmps;
  p.Y = FY;
  p.PrevSpaceAfter = FPrevSpaceAfter;
  p.FloatBottom = FFloatBottom;
  p.FirstPara = FFirstPara;
  p.Floats = FFloats.Items;
  p.FloatsMarked = FFloats.Marked;
  p.Cleared = FCleared;
  p.MinDocWidth = FMinDocWidth;
}

void TQKLineBuilder::CloseParaSection() {
  const int64_t w = static_cast<int64_t>(FParaMinWidth) + FData.ParaSectionIndents(FParaFirstItem);
  FMinDocWidth = std::max(FMinDocWidth, static_cast<int32_t>(std::min<int64_t>(w, INT32_MAX / 4)));
  FParaMinWidth = 0;
}

void TQKLineBuilder::LoadResumePoint(const TQKFormatResumePoint& p) {
  TQKDrawLines& lines = FData.DrawItems;
  if (p.DrawItemCount < lines.Count()) {
    lines.MarkForDelete(p.DrawItemCount, lines.Count() - 1);
    lines.DeleteMarked();
  }
  FData.TabStops.resize(std::min(p.TabStopCount, FData.TabStops.size()));
  FData.nJmps = p.nJmps;
  FY = p.Y;
  FPrevSpaceAfter = p.PrevSpaceAfter;
  FFloatBottom = p.FloatBottom;
  FFirstPara = p.FirstPara;
  FFloats.Items = p.Floats;
  FFloats.Marked = p.FloatsMarked;
  FCleared = p.Cleared;
}

int TQKLineBuilder::LineParaFirstItem(int itemNo) {
  if (FLineParaFirst < 0 || itemNo < FLineParaScanned) {
    FLineParaFirst = FData.GetFirstParaItem(itemNo);
  } else {
    for (int i = FLineParaScanned + 1; i <= itemNo; ++i)
      if (FData.GetItem(i).IsParaStart()) FLineParaFirst = i;
  }
  FLineParaScanned = itemNo;
  return FLineParaFirst;
}

void TQKLineBuilder::StartLine(int itemNo, bool newPara, int32_t minWidth, bool wrapped) {
  if (FLineOpen) FinishLine(newPara, wrapped && !newPara);
  TCustomQKItemInfo& item = FData.GetItem(itemNo);
  const bool ignorePara = !item.IsText() && item.GetBoolValue(qkbpIgnorePara);
  const bool fullWidth = !item.IsText() && item.IsFullWidth();
  FParaNo = ignorePara ? 0 : item.ParaNo;
  const TParaInfo& p = Para(FParaNo);
  int64_t left = DevX(p.LeftIndent), right = DevX(p.RightIndent);
  int64_t first = newPara && !fullWidth ? DevX(p.FirstIndent) : 0;
  // A list paragraph takes its indents from the level of its marker.
  int firstItem = LineParaFirstItem(itemNo);
  if (!ignorePara && firstItem >= 0 && FData.GetItem(firstItem).StyleNo == qksListMarker) {
    const auto& marker = static_cast<const TQKMarkerItemInfo&>(FData.GetItem(firstItem));
    if (const TQKListLevel* level = marker.GetLevelInfo(FStyle)) {
      const int64_t indent = newPara ? DevX(level->MarkerIndent) : DevX(level->LeftIndent);
      // Right-to-left: the level's indents are measured from the right.
      if (p.BiDiMode == qkbdRightToLeft)
        right = indent;
      else
        left = indent;
      first = 0;
    }
  }
  if (ignorePara) left = right = first = 0;
  right += FData.RightInsetOf(itemNo);  // a narrower section's text ends earlier
  FLeftIndent = Sat(left);
  FRightIndent = Sat(right);
  FFirstIndent = Sat(first);
  if (newPara) {
    FY = Sat(static_cast<int64_t>(FY) + (FFirstPara ? 0 : FPrevSpaceAfter) + DevY(p.SpaceBefore()));
    FPrevSpaceAfter = DevY(p.SpaceAfter());
    FFirstPara = false;
  }
  const int64_t textWidth = NoWrap() ? FData.DocumentWidth : FData.TextWidth;
  int64_t lineLeft = static_cast<int64_t>(FLeftMargin) + left;
  // The right limit: the text width less the right indent, once.
  int64_t rightLimit = static_cast<int64_t>(FLeftMargin) + textWidth - right;
  if (rightLimit < lineLeft) rightLimit = lineLeft;
  FBesideFloats = false;
  if (!FFloats.Empty()) {
    int32_t y = FY, li = Sat(lineLeft), w = 0;
    bool clearLeft = item.ItemOptions.Has(qkioClearLeft) || item.PageBreakBefore();
    bool clearRight = item.ItemOptions.Has(qkioClearRight) || item.PageBreakBefore();
    FFloats.AdjustLineSize(Sat(lineLeft), minWidth, Sat(rightLimit), y, li, w, true, clearLeft, clearRight, nullptr);
    FY = y;
    FBesideFloats = !FFloats.Empty();
    lineLeft = li;
    rightLimit = static_cast<int64_t>(li) + w;
  }
  FLineLeft = Sat(lineLeft);
  FRightLimit = Sat(rightLimit);
  FX = Sat(lineLeft + first);
  FLineStart = FData.DrawItems.Count();
  FLineItemNo = itemNo;
  FLineNewPara = newPara;
  FAscent = FDescent = 0;
  FLineItems.clear();
  FTab.reset();
  FLastTabDItem = -1;
  FAfterMarker = false;
  FNoAlign = false;
  FFixedHeight = p.LineSpacingType == qklsLineHeightAtLeast || p.LineSpacingType == qklsLineHeightExact;
  if (FFixedHeight) {
    int32_t h = std::max(4, DevY(p.LineSpacing));
    FFixedAscent = plat::Round(0.8 * h);
    FFixedDescent = h - FFixedAscent;
  }
  FLineOpen = true;
  FLineBidi = false;
}

void TQKLineBuilder::AddHeight(int32_t ascent, int32_t descent, TQKVAlign valign) {
  if (IsAbsVAlign(valign)) return;  // placed against the finished line
  FAscent = std::max(FAscent, ascent);
  FDescent = std::max(FDescent, descent);
}

TQKDrawLineInfo& TQKLineBuilder::NewDrawItem(int itemNo, int32_t width, int32_t height, int32_t ascent,
                                             TQKVAlign valign, bool isText, std::unique_ptr<TQKDrawLineInfo> made) {
  TCustomQKItemInfo& item = FData.GetItem(itemNo);
  std::unique_ptr<TQKDrawLineInfo> d =
      made ? std::move(made)
           : TCustomQKFormattedData::CreateDrawLineInfo(
                 TCustomQKFormattedData::GetStandardDrawLineInfoClass(item, Para(FParaNo)));
  d->ItemNo = itemNo;
  d->Left = FX;
  d->Width = std::max(width, 0);
  d->Height = std::max(height, 0);
  d->FromNewLine = FData.DrawItems.Count() == FLineStart;
  d->FromNewPara = d->FromNewLine && FLineNewPara;
  d->FloatingAboveUsed = d->FromNewLine && FBesideFloats;
  if (item.DrawItemNo < 0) item.DrawItemNo = FData.DrawItems.Count();
  TQKDrawLineInfo& ref = *d;
  FData.DrawItems.Add(std::move(d));
  FLineItems.push_back({ascent, valign, isText});
  AddHeight(ascent, ref.Height - ascent, valign);
  FX = Sat(static_cast<int64_t>(FX) + ref.Width);
  return ref;
}

bool TQKLineBuilder::MeasureTo(std::u16string_view text, size_t end, bool unicode) {
  if (FNoCoords) return false;
  end = std::min(end, text.size());
  if (end <= FMeasured) return true;
  while (end < text.size() && !TQKGraphicInterface::IsCharStart(text, end, unicode)) ++end;
  if (FCoords.size() < end) FCoords.resize(std::max(end, FCoords.size() * 2));
  const std::u16string_view piece = text.substr(FMeasured, end - FMeasured);
  int32_t* out = FCoords.data() + FMeasured;
  bool measured = false;
  if (FGIGivesCoords) {
    int32_t fit = 0;
    TSize size;
    try {
      FGI.GetTextExtentExPoint(FCanvas, piece, INT32_MAX, unicode, false, false, out, fit, size);
      measured = true;
    } catch (const std::exception&) {
      FGIGivesCoords = false;  // not asked again in this pass
    }
  }
  if (!measured) {
    // An interface that gives no character positions (complex-script measuring) gives
    // the advances it draws with.
    auto dx = FGI.GetGlyphDX(FCanvas, piece, 0, 0, unicode, false, false, true, false, 0, 0);
    if (!dx || dx->PDX.size() != piece.size()) {
      FNoCoords = true;
      return false;
    }
    int64_t x = 0;
    for (size_t k = 0; k < piece.size(); ++k) out[k] = Sat(x += dx->PDX[k]);
  }
  const int64_t base = Cum(FMeasured);
  if (base != 0)
    for (size_t k = FMeasured; k < end; ++k) FCoords[k] = Sat(FCoords[k] + base);
  FMeasured = end;
  return true;
}

size_t TQKLineBuilder::Fit(std::u16string_view text, size_t pos, int32_t avail, bool unicode, int32_t avgWidth) {
  const size_t n = text.size() - pos;
  if (n == 0) return 0;
  if (avail == INT32_MAX) {
    MeasureTo(text, text.size(), unicode);
    return n;
  }
  // Estimate from about twice the characters of average width that fill the line;
  // never more than the text that remains, never a zero divisor. When the interface
  // prefers it, the rest is measured at once.
  int64_t guess = 2 * static_cast<int64_t>(std::max(avail, 0)) / std::max(avgWidth, 1);
  size_t est = static_cast<size_t>(std::clamp<int64_t>(std::max<int64_t>(guess, 10), 1, static_cast<int64_t>(n)));
  if (est < n && FGI.PreferMaxFit(FCanvas, false, true, n, static_cast<int32_t>(std::min<size_t>(est, INT32_MAX))))
    est = n;
  // The estimate doubles while everything measured fits. Positions measured for one
  // line serve the next: every character is measured once.
  const int64_t base = Cum(pos);
  size_t k = pos;  // text[pos ... k) fits
  for (;;) {
    if (!MeasureTo(text, pos + est, unicode)) break;
    const size_t end = std::min(FMeasured, text.size());
    while (k < end && Cum(k + 1) - base <= avail) ++k;
    if (k < end || end == text.size()) {
      size_t f = k - pos;
      while (f > 0 && f < n && !TQKGraphicInterface::IsCharStart(text, pos + f, unicode)) --f;
      return f;
    }
    est = std::min(n, est * 2);
  }
  // Without positions: the interface fits the text itself, by doubling too.
  const std::u16string_view rest = text.substr(pos);
  for (;;) {
    int32_t fit = 0;
    TSize size;
    FGI.GetTextExtentExPoint(FCanvas, rest.substr(0, est), avail, unicode, false, false, nullptr, fit, size);
    size_t f = static_cast<size_t>(std::clamp<int32_t>(fit, 0, static_cast<int32_t>(est)));
    if (f < est || est == n) return f;
    est = std::min(n, est * 2);
  }
}

int32_t TQKLineBuilder::WidthOf(std::u16string_view text, size_t pos, size_t count) {
  if (count == 0) return 0;
  if (!FNoCoords && pos + count <= FMeasured) return Sat(Cum(pos + count) - Cum(pos));
  return FGI.TextSize(FCanvas, text.substr(pos, count), true, false, false).cx;
}

size_t TQKLineBuilder::FitSoftHyphen(std::u16string_view text, size_t pos, size_t b, int32_t avail, int32_t hyphenWidth,
                                     bool unicode, bool anywhere) {
  const std::u16string_view rest = text.substr(pos);
  if (anywhere)
    while (b > 0 && b < rest.size() && rest[b] == kSoftHyphen) --b;
  // A line ending at a soft hyphen shows a hyphen, which must fit too.
  while (b > 0 && rest[b - 1] == kSoftHyphen && static_cast<int64_t>(WidthOf(text, pos, b)) + hyphenWidth > avail) {
    if (anywhere) {
      --b;
      while (b > 0 && rest[b] == kSoftHyphen) --b;
    } else {
      b = QKFindLineBreak(rest, b - 1, unicode);
    }
  }
  return b;
}

int64_t TQKLineBuilder::GluedWidthAfter(int itemNo, std::u16string_view run, int64_t limit, bool nextWord) {
  TQKBreakScanner scan;
  if (nextWord) {
    scan.Prev = u'a';  // as if a letter went before: the next item's first word counts
    scan.HasPrev = true;
  } else {
    scan.Feed(run);
    if (!scan.HasPrev) return 0;  // only spaces: the line may break after them
  }
  int64_t total = 0;
  const int count = FData.GetItemCount();
  bool first = true;
  std::u16string other;
  for (int j = itemNo + 1; j < count && total <= limit; ++j) {
    const TCustomQKItemInfo& next = FData.GetItem(j);
    if (next.IsFromNewLine() || !next.IsText()) break;
    if (FData.IsItemHiddenForFormatting(j)) continue;
    // The first item read ahead keeps its text and measured positions for its turn.
    if (first && FPeekItem != j) {
      FPeekText = FData.GetFormattedItemText(j);
      FPeekItem = j;
      FPeekMeasured = 0;
    }
    if (!first) other = FData.GetFormattedItemText(j);
    const std::u16string_view t = first ? std::u16string_view(FPeekText) : std::u16string_view(other);
    const bool unicode = next.ItemOptions.Has(qkioUnicode);
    const size_t b = scan.FirstBreak(t, unicode);
    size_t visible = b;
    while (visible > 0 && t[visible - 1] == kSpace) --visible;
    if (visible > 0) {
      FFonts.Apply(FData.GetItemStyle(j));
      if (first) {
        FCoords.swap(FPeekCoords);
        std::swap(FMeasured, FPeekMeasured);
        std::swap(FNoCoords, FPeekNoCoords);
        total += MeasureTo(t, visible, unicode) ? Cum(visible)
                                                : FGI.TextSize(FCanvas, t.substr(0, visible), unicode, false, false).cx;
        FCoords.swap(FPeekCoords);
        std::swap(FMeasured, FPeekMeasured);
        std::swap(FNoCoords, FPeekNoCoords);
      } else {
        total += FGI.TextSize(FCanvas, t.substr(0, visible), unicode, false, false).cx;
      }
    }
    first = false;
    if (b < t.size()) break;
  }
  return total;
}

void TQKLineBuilder::TakeItemText(int itemNo) {
  if (FPeekItem == itemNo) {  // read ahead already, with the widths measured then
    FText.swap(FPeekText);
    FCoords.swap(FPeekCoords);
    FMeasured = FPeekMeasured;
    FNoCoords = FPeekNoCoords;
  } else {
    FText = FData.GetFormattedItemText(itemNo);
    FMeasured = 0;
    FNoCoords = false;
  }
  FPeekItem = -1;
  FPeekMeasured = 0;
  FPeekNoCoords = false;
}

size_t TQKLineBuilder::BreakInsideRun(size_t pos, size_t fit, int32_t avail, bool hasContent,
                                      const TTextRunMetrics& m) {
  const std::u16string_view text = FText;
  const std::u16string_view rest = text.substr(pos);
  size_t b = FitSoftHyphen(text, pos, m.Anywhere ? fit : QKFindLineBreak(rest, fit, m.Unicode), avail, m.HyphenWidth,
                           m.Unicode, m.Anywhere);
  if (b == 0 && hasContent && rest[0] == kSpace) {
    // Spaces that start the run hang at the end of the line when the line may
    // break after them.
    size_t sp = 0;
    while (sp < rest.size() && rest[sp] == kSpace) ++sp;
    TQKBreakScanner scan;
    const TQKDrawLineInfo& prev = FData.DrawItems.Last();
    if (FData.GetItem(prev.ItemNo).IsText()) scan.Feed(FData.DrawItems.GetString(FData.DrawItems.Count() - 1, FData));
    if (sp < rest.size() && (!scan.HasPrev || QKCanBreakBeforeRun(scan.Prev, true, rest[sp], m.Unicode))) b = sp;
  }
  if (b > 0 || hasContent) return b;
  // A word wider than an empty line is cut after what fits, at least one
  // character (a whole cluster), never just before a soft hyphen.
  b = std::max<size_t>(fit, 1);
  while (b > 1 && (rest[b] == kSoftHyphen ||
                   (rest[b - 1] == kSoftHyphen && static_cast<int64_t>(WidthOf(text, pos, b)) + m.HyphenWidth > avail)))
    --b;
  while (b < rest.size() && rest[b] == kSoftHyphen) ++b;
  while (b < rest.size() && !TQKGraphicInterface::IsCharStart(rest, b, m.Unicode)) ++b;
  return b;
}

size_t TQKLineBuilder::BreakBeforeGluedWord(int itemNo, size_t pos, int32_t avail, bool hasContent,
                                            const TTextRunMetrics& m) {
  // The rest fits, but a word may go on in the next item: the two parts stay
  // together, on the next line when they do not fit here. A run that ends with a
  // soft hyphen shows a hyphen when the next word goes to the next line, and the
  // hyphen must fit then.
  const std::u16string_view text = FText;
  const std::u16string_view rest = text.substr(pos);
  const int64_t runWidth = WidthOf(text, pos, rest.size());
  const int64_t room = static_cast<int64_t>(avail) - runWidth;
  const bool moveBack = (FStyle.LineWrapMode == qkWrapNormal && GluedWidthAfter(itemNo, rest, room, false) > room) ||
                        (rest.back() == kSoftHyphen && runWidth + m.HyphenWidth > avail &&
                         GluedWidthAfter(itemNo, rest, room, true) > room);
  size_t b = rest.size();
  if (moveBack) {
    FFonts.Apply(m.StyleNo);
    size_t nb = rest.size() > 1 ? QKFindLineBreak(rest, rest.size() - 1, m.Unicode) : 0;
    if (nb > 0 && nb < rest.size()) nb = FitSoftHyphen(text, pos, nb, avail, m.HyphenWidth, m.Unicode, false);
    if (nb > 0 && nb < rest.size())
      b = nb;
    else if (hasContent)
      return 0;
  }
  FFonts.Apply(m.StyleNo);
  return b;
}

void TQKLineBuilder::PlaceRun(int itemNo, size_t pos, size_t b, const TTextRunMetrics& m) {
  const std::u16string_view text = FText;
  const std::u16string_view rest = text.substr(pos);
  const bool wraps = pos + b < text.size();
  size_t visible = b;
  while (visible > 0 && rest[visible - 1] == kSpace) --visible;
  int32_t endWidth = WidthOf(text, pos, visible);
  if (visible > 0 && rest[visible - 1] == kSoftHyphen) endWidth += m.HyphenWidth;
  const int32_t w = wraps ? endWidth : WidthOf(text, pos, b);
  TQKDrawLineInfo& d = NewDrawItem(itemNo, w, m.Height, m.Ascent, qkvaBaseline, true);
  d.Offs = static_cast<int32_t>(pos) + 1;
  d.Length = static_cast<int32_t>(FData.Params.Trim && wraps ? visible : b);
  if (!FLineBidi) FLineBidi = plat::NeedsBidi(rest.substr(0, b));
  FLineItems.back().EndWidth = endWidth;
  FAfterMarker = false;
}

void TQKLineBuilder::FormatText(int itemNo) {
  TCustomQKItemInfo& item = FData.GetItem(itemNo);
  TTextRunMetrics m;
  m.StyleNo = FData.GetItemStyle(itemNo);
  // Copies: measuring the items that follow may add styles to the cache.
  const TQKFontInfoCacheItem& fiRef = FFonts.Apply(m.StyleNo);
  m.Height = fiRef.Height;
  m.Ascent = fiRef.Ascent + fiRef.Shift;
  m.HyphenWidth = fiRef.HyphenWidth;
  m.AvgWidth = fiRef.AvgCharWidth;
  m.Unicode = item.ItemOptions.Has(qkioUnicode);
  m.Anywhere = FStyle.LineWrapMode == qkWrapAnywhere;
  TakeItemText(itemNo);
  const std::u16string_view text = FText;
  if (text.empty()) {  // an empty paragraph still has the height of its style
    TQKDrawLineInfo& d = NewDrawItem(itemNo, 0, m.Height, m.Ascent, qkvaBaseline, true);
    d.Offs = 1;
    d.Length = 0;
    FLineItems.back().EndWidth = 0;
    FAfterMarker = false;
    return;
  }
  // Every round places at least one character, or starts a new line when the open
  // line already holds something (the next round then places at least one): pos
  // always advances.
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t restSize = text.size() - pos;
    const bool hasContent = FData.DrawItems.Count() > FLineStart && !FAfterMarker;
    const bool noWrap = NoWrap();
    const int32_t avail = noWrap ? INT32_MAX : std::max(0, Sat(static_cast<int64_t>(FRightLimit) - FX));
    FFonts.Apply(m.StyleNo);
    const size_t fit = Fit(text, pos, avail, m.Unicode, m.AvgWidth);
    size_t b = restSize;
    if (fit < restSize)
      b = BreakInsideRun(pos, fit, avail, hasContent, m);
    else if (!noWrap && (FStyle.LineWrapMode == qkWrapNormal || text.back() == kSoftHyphen))
      b = BreakBeforeGluedWord(itemNo, pos, avail, hasContent, m);
    if (b == 0) {  // nothing of the run fits after what the line holds
      StartLine(itemNo, false, 0);
      continue;
    }
    PlaceRun(itemNo, pos, b, m);
    pos += b;
    if (pos < text.size()) StartLine(itemNo, false, 0);
  }
  // The widest unbreakable piece widens the document's minimum width.
  FFonts.Apply(m.StyleNo);
  const int32_t widest = MeasureTo(text, text.size(), m.Unicode)
                             ? QKWidestUnbreakablePiece(text, FCoords.data(), m.Unicode)
                             : FGI.TextSize(FCanvas, text, m.Unicode, false, false).cx;
  FParaMinWidth = std::max(FParaMinWidth, widest);
}

void TQKLineBuilder::FormatObject(int itemNo) {
  TCustomQKItemInfo& item = FData.GetItem(itemNo);
  if (item.StyleNo == qksTab) {
    FormatTab(itemNo);
    return;
  }
  const int32_t avail =
      std::max(0, Sat(static_cast<int64_t>(FData.TextWidth) - FLeftIndent - FRightIndent - std::max(FFirstIndent, 0)));
  if (item.IsFullWidth() && !item.GetBoolValue(qkbpFloating)) {
    TQKItemSize own;
    if (std::unique_ptr<TQKDrawLineInfo> made = FData.MakeOwnDrawItem(itemNo, avail, own)) {
      FFonts.Invalidate();  // laying out the item's content changed the canvas font
      FormatFullLine(itemNo, own, std::move(made));
      return;
    }
  }
  TQKItemSize size = FData.MeasureItem(itemNo, avail);
  FFonts.Invalidate();  // measuring may have changed the canvas font
  if (item.GetBoolValue(qkbpFloating)) {
    FormatFloating(itemNo, size);
    return;
  }
  if (item.IsFullWidth()) {
    FormatFullLine(itemNo, size);
    return;
  }
  FParaMinWidth = std::max(FParaMinWidth, size.Width);
  const bool placeholder = item.GetBoolValue(qkbpPlaceholder);
  TQKVAlign valign = placeholder ? qkvaBaseline : FData.GetItemVAlign(itemNo);
  int64_t shift = 0;
  if (placeholder) {
    size.Descent = 0;  // stands on the baseline, unshifted
  } else if (int32_t assoc = item.GetAssociatedTextStyleNo(); assoc >= 0) {
    shift = FFonts.Get(QKResolveTextStyle(FStyle, assoc, item.ParaNo)).Shift;
  } else if (auto* rect = dynamic_cast<TQKRectItemInfo*>(&item)) {
    shift = rect->VShiftAbs ? DevY(rect->VShift) : static_cast<int64_t>(size.Height) * rect->VShift / 100;
  }
  if (valign == qkvaMiddle) shift -= size.Height / 2;
  const bool hasContent = FData.DrawItems.Count() > FLineStart;
  const bool fits = NoWrap() || !hasContent || FAfterMarker || static_cast<int64_t>(FX) + size.Width <= FRightLimit;
  // An object wider than an empty line stays on that line.
  if (!fits) StartLine(itemNo, false, size.Width);
  int32_t ascent = Sat(static_cast<int64_t>(size.Height) - size.Descent + shift);
  TQKDrawLineInfo& d = NewDrawItem(itemNo, size.Width, size.Height, ascent, valign, false);
  FLineItems.back().SpansLine = placeholder;
  FAfterMarker = item.StyleNo == qksListMarker;
  if (FAfterMarker)
    if (auto* j = dynamic_cast<TQKJustifyDrawLineInfo*>(&d)) j->SetMarkerOffset(size.MarkerOffset);
}

void TQKLineBuilder::FormatTab(int itemNo) {
  FinishTab();
  TCustomQKItemInfo& item = FData.GetItem(itemNo);
  int32_t assoc = item.GetAssociatedTextStyleNo();
  const TQKFontInfoCacheItem& fi = FFonts.Get(QKResolveTextStyle(FStyle, assoc < 0 ? 0 : assoc, item.ParaNo));
  TQKScreenAndDevice sad = FSad;
  sad.LeftMargin = FLeftMargin;
  TQKNextTab stop = FStyle.GetNextTab(FParaNo, FX, FRightIndent, FLeftIndent, qkbdUnspecified, &sad);
  // A stop beyond the line goes to the next line, and is cut at the right limit there.
  if (stop.Position > FRightLimit && FData.DrawItems.Count() > FLineStart) {
    StartLine(itemNo, false, 0);
    stop = FStyle.GetNextTab(FParaNo, FX, FRightIndent, FLeftIndent, qkbdUnspecified, &sad);
  }
  int32_t width = 0;
  bool pending = false;
  if (stop.Position > FRightLimit) {
    width = std::max(0, Sat(static_cast<int64_t>(FRightLimit) - FX));
    stop.Align = qktaLeft;
  } else if (stop.Align == qktaLeft) {
    width = std::max(0, Sat(static_cast<int64_t>(stop.Position) - FX));
  } else {
    pending = true;
  }
  int dItemNo = FData.DrawItems.Count();
  NewDrawItem(itemNo, width, fi.Height, fi.Ascent + fi.Shift, qkvaBaseline, false);
  FData.TabStops.push_back({dItemNo, stop});
  FLastTabDItem = dItemNo;
  if (pending) FTab = TPendingTab{dItemNo, stop.Align, stop.Position};
  FAfterMarker = false;
}

void TQKLineBuilder::FinishTab() {
  if (!FTab) return;
  TQKDrawLineInfo& tab = FData.DrawItems.Get(FTab->DItemNo);
  const int64_t tabRight = static_cast<int64_t>(tab.Left) + tab.Width;
  const int64_t end = LineEndX();
  int64_t extra = FTab->Align == qktaRight ? FTab->Position - end : FTab->Position - (end - tabRight) / 2 - tabRight;
  extra = std::clamp<int64_t>(extra, 0, std::max<int64_t>(0, FRightLimit - end));
  tab.Width = Sat(tab.Width + extra);
  ShiftLine(FTab->DItemNo + 1, static_cast<int32_t>(extra));
  FX = Sat(FX + extra);
  FTab.reset();
}

void TQKLineBuilder::FormatFloating(int itemNo, const TQKItemSize& size) {
  const bool startsLine = FData.DrawItems.Count() == FLineStart;
  TQKDrawLineInfo& d = NewDrawItem(itemNo, 0, 0, 0, qkvaBaseline, false);
  FLineItems.back().SpansLine = true;
  auto* f = dynamic_cast<TQKFloatingDrawLineInfo*>(&d);
  if (!f) return;
  f->FloatWidth = std::max(size.Width, 0);
  f->FloatHeight = std::max(size.Height, 0);
  f->FloatType = FData.GetItemVAlign(itemNo) == qkvaRight ? qkdifRight : qkdifLeft;
  const int64_t areaLeft = static_cast<int64_t>(FLeftMargin) + FLeftIndent;
  const int64_t areaRight =
      std::max<int64_t>(areaLeft, static_cast<int64_t>(FLeftMargin) + FData.TextWidth - FRightIndent);
  int32_t y = startsLine ? FY : Sat(static_cast<int64_t>(FY) + FAscent + FDescent);
  int32_t li = Sat(areaLeft), w = 0;
  FFloats.AdjustLineSize(Sat(areaLeft), f->FloatWidth, Sat(areaRight), y, li, w, false, false, false, nullptr);
  f->FloatTop = y;
  f->FloatLeft = f->FloatType == qkdifRight ? Sat(static_cast<int64_t>(li) + std::max(0, w - f->FloatWidth)) : li;
  FFloats.Add(*f);
  FCleared.push_back(f);
  FFloatBottom = std::max(FFloatBottom, f->FloatBottom());
  if (startsLine && f->FloatTop <= FY) {
    // The open line is still empty: it moves beside the new box.
    if (f->FloatType == qkdifLeft && FLineLeft < f->FloatRight()) {
      int32_t dx = f->FloatRight() - FLineLeft;
      FLineLeft += dx;
      FX = Sat(static_cast<int64_t>(FX) + dx);
      d.Left = FX;
    } else if (f->FloatType == qkdifRight) {
      FRightLimit = std::max(FLineLeft, std::min(FRightLimit, f->FloatLeft));
    }
    FBesideFloats = true;
    d.FloatingAboveUsed = true;
  }
}

void TQKLineBuilder::FormatFullLine(int itemNo, const TQKItemSize& size, std::unique_ptr<TQKDrawLineInfo> made) {
  TCustomQKItemInfo& item = FData.GetItem(itemNo);
  const int64_t lineWidth = static_cast<int64_t>(FRightLimit) - FLineLeft;
  int64_t left = FLineLeft;
  TQKAlignment a = Para(FParaNo).Alignment;
  if (item.GetBoolValue(qkbpIgnorePara) || a == qkaCenter)
    left += std::max<int64_t>(0, (lineWidth - size.Width) / 2);
  else if (a == qkaRight)
    left += std::max<int64_t>(0, lineWidth - size.Width);
  FX = Sat(left);
  NewDrawItem(itemNo, size.Width, size.Height, size.Height, qkvaBaseline, false, std::move(made));
  FNoAlign = true;
}

int32_t TQKLineBuilder::LineEndX() const {
  const int n = FData.DrawItems.Count();
  if (n <= FLineStart) return FX;
  int64_t end = INT32_MIN;
  for (int i = FLineStart; i < n; ++i) {
    const TQKDrawLineInfo& d = FData.DrawItems.Get(i);
    if (!d.IsFloating()) end = std::max<int64_t>(end, static_cast<int64_t>(d.Left) + d.Width);
  }
  return end == INT32_MIN ? FX : Sat(end);
}

void TQKLineBuilder::ShiftLine(int from, int32_t dx) {
  if (dx == 0) return;
  for (int i = std::max(from, FLineStart); i < FData.DrawItems.Count(); ++i) {
    TQKDrawLineInfo& d = FData.DrawItems.Get(i);
    d.Left = Sat(static_cast<int64_t>(d.Left) + dx);
  }
}

bool TQKLineBuilder::LineIsRtl() const { return Para(FParaNo).BiDiMode == qkbdRightToLeft; }

void TQKLineBuilder::FinishLine(bool paraEnd, bool wrapped) {
  if (!FLineOpen) return;
  FLineOpen = false;
  FinishTab();
  const int n = FData.DrawItems.Count();
  if (n == FLineStart) return;  // nothing visible was placed
  if (wrapped && FLineItems.back().IsText && FLineItems.back().EndWidth >= 0) {
    // A wrapped line does not show the spaces that end it; a soft hyphen there shows
    // as a hyphen.
    FData.DrawItems.Get(n - 1).Width = FLineItems.back().EndWidth;
  }
  if (!FNoAlign) AlignLine(paraEnd);
  // A left-to-right line without right-to-left characters keeps its order.
  if (LineIsRtl() || FLineBidi) ReorderLine();
  // Right-to-left: the first-line indent belongs at the right end of the line.
  if (LineIsRtl() && !FNoAlign) ShiftLine(FLineStart, -FFirstIndent);

  // Vertical placement and line spacing.
  const TParaInfo& p = Para(FParaNo);
  int64_t asc = FAscent, desc = FDescent;
  for (size_t k = 0; k < FLineItems.size(); ++k) {
    if (!IsAbsVAlign(FLineItems[k].VAlign)) continue;
    int64_t h = FData.DrawItems.Get(FLineStart + static_cast<int>(k)).Height;
    if (h > asc + desc) desc = h - asc;  // the line grows when the object reaches below it
  }
  int64_t above = 0, below = 0;
  switch (p.LineSpacingType) {
    case qklsPercent:
      if (p.LineSpacing != 100 && p.LineSpacing >= 50) {
        int64_t textAsc = 0, textDesc = 0;
        bool anyText = false;
        for (size_t k = 0; k < FLineItems.size(); ++k) {
          if (!FLineItems[k].IsText) continue;
          anyText = true;
          textAsc = std::max<int64_t>(textAsc, FLineItems[k].Ascent);
          textDesc = std::max<int64_t>(
              textDesc, FData.DrawItems.Get(FLineStart + static_cast<int>(k)).Height - FLineItems[k].Ascent);
        }
        if (anyText) below = (textAsc + textDesc) * (std::min<int64_t>(p.LineSpacing, 100000) - 100) / 100;
      }
      break;
    case qklsSpaceBetween:
      below = std::max(0, DevY(p.LineSpacing));
      break;
    case qklsLineHeightAtLeast:
    case qklsLineHeightExact:
      above = FFixedAscent - asc;
      below = FFixedDescent - desc;
      if (p.LineSpacingType == qklsLineHeightAtLeast) {
        above = std::max<int64_t>(above, 0);
        below = std::max<int64_t>(below, 0);
      }
      break;
  }
  // A line is at least 5 pixels high (the room is added below; floating markers and
  // placeholders span it).
  if (asc + desc + above + below < 5) below += 5 - (asc + desc + above + below);
  const int64_t baseline = static_cast<int64_t>(FY) + asc + above;
  const int64_t lineTop = static_cast<int64_t>(FY) + above;
  const int64_t lineHeight = asc + desc;
  for (size_t k = 0; k < FLineItems.size(); ++k) {
    TQKDrawLineInfo& d = FData.DrawItems.Get(FLineStart + static_cast<int>(k));
    switch (FLineItems[k].VAlign) {
      case qkvaAbsTop:
        d.Top = Sat(lineTop);
        break;
      case qkvaAbsBottom:
        d.Top = Sat(lineTop + lineHeight - d.Height);
        break;
      case qkvaAbsMiddle:
        d.Top = Sat(lineTop + (lineHeight - d.Height) / 2);
        break;
      default:
        d.Top = Sat(baseline - FLineItems[k].Ascent);
        break;
    }
    if (FLineItems[k].SpansLine) {
      d.Top = Sat(lineTop);
      d.Height = Sat(lineHeight + std::max<int64_t>(0, 5 - lineHeight));
    }
    d.SetExtraSpaceAbove(Sat(above));
    d.SetExtraSpaceBelow(Sat(below));
  }
  FY = Sat(baseline + desc + below);
}

void TQKLineBuilder::AlignLine(bool paraEnd) {
  const TParaInfo& p = Para(FParaNo);
  const bool rtl = LineIsRtl();
  TQKAlignment a = p.Alignment;
  if ((a == qkaJustify || a == qkaDistribute) && paraEnd) {
    switch (p.LastLineAlignment) {
      case qkllaDefault:
        a = rtl ? qkaRight : qkaLeft;
        break;
      case qkllaLeft:
        a = qkaLeft;
        break;
      case qkllaRight:
        a = qkaRight;
        break;
      case qkllaCenter:
        a = qkaCenter;
        break;
      case qkllaJustify:
        break;
    }
  }
  const int32_t free = std::max(0, Sat(static_cast<int64_t>(FRightLimit) - LineEndX()));
  switch (a) {
    case qkaLeft:
      break;
    case qkaRight:
      ShiftLine(FLineStart, free);
      break;
    case qkaCenter:
      ShiftLine(FLineStart, free / 2);
      break;
    case qkaJustify:
    case qkaDistribute:
      if (!JustifyLine(a == qkaDistribute, free) && rtl) ShiftLine(FLineStart, free);
      break;
  }
}

// Shares the free space among the text draw items after the last tab, in proportion to
// expandable characters (spaces, or every expandable character when distributing)
// times the run's height, so that taller runs take a larger part. 64-bit products.
bool TQKLineBuilder::JustifyLine(bool distribute, int32_t free) {
  const int n = FData.DrawItems.Count();
  const int first = FLastTabDItem >= 0 ? FLastTabDItem + 1 : FLineStart;
  if (first >= n || free <= 0) return false;
  std::vector<int64_t> counts(static_cast<size_t>(n - first), 0);
  int firstText = -1, lastText = -1;
  int64_t weight = 0;
  for (int i = first; i < n; ++i) {
    const TQKDrawLineInfo& d = FData.DrawItems.Get(i);
    if (!FData.GetItem(d.ItemNo).IsText() || d.Length <= 0) continue;
    std::u16string s = FData.DrawItems.GetString(i, FData);
    size_t len = s.size();
    if (i == n - 1)
      while (len > 0 && s[len - 1] == kSpace) --len;
    std::u16string_view v(s.data(), len);
    int64_t c = 0;
    if (distribute) {
      FFonts.Apply(FData.GetItemStyle(d.ItemNo));
      const bool unicode = FData.GetItem(d.ItemNo).ItemOptions.Has(qkioUnicode);
      c = FGI.GetExpandableCharCount(FCanvas, v, unicode, false, false);
    } else {
      c = std::count(v.begin(), v.end(), kSpace);
    }
    counts[static_cast<size_t>(i - first)] = c;
    if (c > 0) {
      if (firstText < 0) firstText = i;
      lastText = i;
    }
  }
  if (firstText < 0) return false;
  if (distribute) {
    // The outermost characters of the line do not receive extra width.
    for (int i : {firstText, lastText}) {
      TQKDrawLineInfo& d = FData.DrawItems.Get(i);
      std::u16string s = FData.DrawItems.GetString(i, FData);
      FFonts.Apply(FData.GetItemStyle(d.ItemNo));
      const bool unicode = FData.GetItem(d.ItemNo).ItemOptions.Has(qkioUnicode);
      int32_t li = 0, ri = 0;
      FGI.GetOutermostNonExpandableCharacters(FCanvas, s, unicode, false, false, i == firstText, i == lastText, li, ri);
      int64_t& c = counts[static_cast<size_t>(i - first)];
      if (i == firstText && li > 0 && c > 0) {
        d.SetLeftNoExpandIndex(li);
        --c;
      }
      if (i == lastText && ri > 0 && c > 0) {
        d.SetRightNoExpandIndex(ri);
        --c;
      }
    }
  }
  for (int i = first; i < n; ++i) weight += counts[static_cast<size_t>(i - first)] * FData.DrawItems.Get(i).Height;
  if (weight <= 0) return false;
  int64_t rest = free;
  for (int i = first; i < n; ++i) {
    TQKDrawLineInfo& d = FData.DrawItems.Get(i);
    if (i > first) {
      const TQKDrawLineInfo& prev = FData.DrawItems.Get(i - 1);
      if (!d.IsFloating()) d.Left = Sat(static_cast<int64_t>(prev.Left) + prev.Width);
    }
    int64_t c = counts[static_cast<size_t>(i - first)];
    int64_t w = c * d.Height;
    if (w <= 0 || weight <= 0) continue;
    int64_t share = rest * w / weight;
    d.SetTextWidth(d.Width);
    d.SetSpaceCount(distribute ? kQKDistributeSpacing : static_cast<int32_t>(c));
    d.Width = Sat(d.Width + share);
    weight -= w;
    rest -= share;
  }
  return true;
}

// Visual order of the line's draw items by the Unicode bidi algorithm (rule L2). The
// line's text is analysed with the paragraph's direction; a text item takes the level
// of its characters, or the paragraph's level when they differ (the item's own
// characters are put in visual order when it is drawn); a tab counts as a segment
// separator, other items as an object character. From the highest level down to the
// lowest odd one, every run of items at that level or above is reversed.
void TQKLineBuilder::ReorderLine() {
  const int n = FData.DrawItems.Count();
  if (n - FLineStart < 1) return;
  const bool rtlPara = LineIsRtl();
  const uint8_t base = rtlPara ? 1 : 0;
  const size_t count = static_cast<size_t>(n - FLineStart);
  std::u16string line;
  std::vector<std::pair<size_t, size_t>> spans(count);  // [begin, end) in `line`
  for (int i = FLineStart; i < n; ++i) {
    const TQKDrawLineInfo& d = FData.DrawItems.Get(i);
    const size_t begin = line.size();
    if (FData.GetItem(d.ItemNo).IsText()) {
      const std::u16string text = FData.GetFormattedItemText(d.ItemNo);
      const size_t from = static_cast<size_t>(std::max(d.Offs, 1) - 1);
      if (from < text.size())
        line.append(std::u16string_view(text).substr(from, static_cast<size_t>(std::max(d.Length, 0))));
    } else {
      // A tab separates segments (it takes the paragraph's level); other items are objects.
      line.push_back(FData.GetItem(d.ItemNo).StyleNo == qksTab ? u'\t' : u'\uFFFC');
    }
    spans[static_cast<size_t>(i - FLineStart)] = {begin, line.size()};
  }
  plat::TBidiAnalysis analysis;
  const bool analysed = plat::AnalyzeBidi(line, rtlPara, analysis) && analysis.Levels.size() == line.size();
  std::vector<uint8_t> levels(count, base);
  for (size_t k = 0; k < count && analysed; ++k) {
    const auto [b, e] = spans[k];
    if (b == e) continue;
    uint8_t level = analysis.Levels[b];
    for (size_t c = b + 1; c < e && level != base; ++c)
      if (analysis.Levels[c] != level) level = base;
    levels[k] = level;
  }
  std::vector<int> order(count);
  for (size_t k = 0; k < count; ++k) order[k] = FLineStart + static_cast<int>(k);
  uint8_t highest = 0, lowestOdd = UINT8_MAX;
  for (uint8_t l : levels) {
    highest = std::max(highest, l);
    if (l & 1) lowestOdd = std::min(lowestOdd, l);
  }
  for (int level = highest; level >= static_cast<int>(lowestOdd) && level > 0; --level) {
    for (size_t k = 0; k < count;) {
      if (levels[k] < level) {
        ++k;
        continue;
      }
      size_t e = k;
      while (e < count && levels[e] >= level) ++e;
      std::reverse(order.begin() + static_cast<std::ptrdiff_t>(k), order.begin() + static_cast<std::ptrdiff_t>(e));
      std::reverse(levels.begin() + static_cast<std::ptrdiff_t>(k), levels.begin() + static_cast<std::ptrdiff_t>(e));
      k = e;
    }
  }
  int64_t x = INT64_MAX;
  for (int i = FLineStart; i < n; ++i) x = std::min<int64_t>(x, FData.DrawItems.Get(i).Left);
  for (int idx : order) {
    TQKDrawLineInfo& d = FData.DrawItems.Get(idx);
    d.Left = Sat(x);
    x += d.Width;
  }
}
