/*
 * Implements a list marker item: it finds its level in the document's list styles, picks the text
 * to draw, measures its box for the first line and answers item property queries. GetLevelInfo
 * gates the drawing, measuring and property methods, so without a level the marker draws and
 * measures nothing. Its position in the marker list is cached and revalidated on each lookup, and
 * removing the item also takes it out of that list.
 */
#include "suite/model/QKMarker.h"

#include <algorithm>

#include "platform/Numbers.h"
#include "platform/QKGrIn.h"
#include "suite/model/CQKData.h"
#include "suite/model/QKDocDump.h"
#include "suite/model/QKMarkerList.h"
#include "suite/model/QKNumbering.h"
#include "suite/model/QKStyle.h"

TQKMarkerItemInfo::TQKMarkerItemInfo(bool reset, int32_t startFrom, int32_t level, int32_t listNo)
    : TQKMarkerItemInfo() {
  Reset = reset;
  StartFrom = startFrom;
  Level = level;
  ListNo = listNo;
  // The same-as-previous option is cleared for markers built this way.
  ItemOptions.Exclude(qkioSameAsPrev);
}

void TQKMarkerItemInfo::Assign(const TQKMarkerItemInfo& s) {
  ListNo = s.ListNo;
  Level = s.Level;
  StartFrom = s.StartFrom;
  Reset = s.Reset;
  // Counter, DisplayString and the cached geometry are not copied; CountMarker and CacheGeometry
  // fill them.
  NoHTMLImageSize = s.NoHTMLImageSize;
}

const TQKListLevel* TQKMarkerItemInfo::GetLevelInfo(const TQKStyle& style) const {
  if (ListNo < 0 || ListNo >= style.ListStyles.Count() || Level < 0 || Level > kMaxLevel) return nullptr;
  const auto& levels = style.ListStyles.ItemAt(ListNo).Levels;
  if (levels.empty()) return nullptr;
  // Levels beyond the last reuse the last one: with three levels, Level 5 uses levels[2].
  return &levels[std::min(static_cast<size_t>(Level), levels.size() - 1)];
}

int TQKMarkerItemInfo::GetIndexInList(const TQKMarkerList& list) const {
  // The cache is used only if that slot still holds this very object; insertions and removals
  // shift indices, so a stale cache falls back to a linear search.
  if (FCachedIndexInList >= 0 && FCachedIndexInList < list.Count() && &list.Item(FCachedIndexInList) == this)
    return FCachedIndexInList;
  FCachedIndexInList = list.IndexOf(*this);
  return FCachedIndexInList;
}

std::u16string QKMarkerNumberText(TQKListType type, int64_t n) {
  switch (type) {
    case qklstDecimal:
    case qklstImageListCounter:
      // An image-list counter shows its number in decimal.
      return QKDecimalText(n);
    case qklstLowerAlpha:
      return LetterNumeralText(n, false);
    case qklstUpperAlpha:
      return LetterNumeralText(n, true);
    case qklstLowerRoman:
      return RomanNumeralText(n, false);
    case qklstUpperRoman:
      return RomanNumeralText(n, true);
    default:
      return {};
  }
}

std::u16string TQKMarkerItemInfo::GetTextToDraw(const TQKStyle& style) const {
  const TQKListLevel* l = GetLevelInfo(style);
  if (!l) return {};
  if (l->ListType == qklstUnicodeBullet) return l->FormatStringW;
  // Bullets and the numbered text types draw DisplayString, which the marker list fills; pictures
  // and image lists fall through to empty.
  if (l->UsesFont()) return DisplayString;
  return {};
}

// Measuring:
//   content W x H (text in the level font, or the picture), split by the alignment
//   into a left part (before the marker position) and a right part (after it);
//   Z = FirstIndent + LeftIndent - MarkerIndent, the room up to the first-line text;
//   the right part is at least Z; left-to-right: HShift = -left part, offset 0;
//   right-to-left: HShift = left part, offset = left + right - W.
TQKMarkerGeometry TQKMarkerItemInfo::Measure(TQKGraphicInterface& gr, plat::TCanvas& canvas, const TQKStyle& style,
                                             const TQKScreenAndDevice* sad, bool rtl) const {
  TQKMarkerGeometry g;
  const TQKListLevel* l = GetLevelInfo(style);
  if (!l) return g;
  int64_t w = 0, h = 0, d = 0;
  if (l->ListType == qklstPicture) {
    if (l->HasPicture()) {
      w = l->Picture->Width();
      h = l->Picture->Height();
      if (sad) {
        // Picture size is in screen pixels and is scaled only when a resolution pair is given.
        w = XScreenToDevice(static_cast<int32_t>(w), *sad);
        h = YScreenToDevice(static_cast<int32_t>(h), *sad);
      }
    }
  } else if (l->ListType == qklstImageList || l->ListType == qklstImageListCounter) {
    // Image lists belong to a window toolkit; without one they have no images.
  } else {
    TLogFont lf;
    int32_t ppi = canvas.GetDeviceCaps(plat::LOGPIXELSY);
    // Negative height asks for the character height: 8 pt on a 144 ppi canvas gives -16. A canvas
    // reporting no resolution uses the reference resolution instead.
    lf.lfHeight = -plat::MulDiv(l->Font.Size, ppi > 0 ? ppi : kQKReferencePixelsPerInch, 72);
    lf.lfFaceName = l->Font.Name;
    lf.lfCharSet = l->Font.Charset;
    lf.lfWeight = l->Font.Style.Has(fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = l->Font.Style.Has(fsItalic) ? 1 : 0;
    gr.SetLogFont(canvas, lf);
    gr.SetTextCharacterExtra(canvas, 0);
    TSize size = gr.TextSize(canvas, GetTextToDraw(style), true, false, false);
    TTextMetric tm;
    // Descent stays 0 when the metrics cannot be read.
    if (gr.GetTextMetrics(canvas, tm)) d = tm.tmDescent;
    w = size.cx;
    h = size.cy;
  }
  int64_t left = 0, right = 0;
  switch (l->MarkerAlignment) {
    case qkmaLeft:
      right = w;
      break;
    case qkmaRight:
      left = w;
      break;
    case qkmaCenter:
      right = w / 2;
      // Centering gives the odd pixel to the left part: w = 7 gives left 4 and right 3.
      left = w - right;
      break;
  }
  auto conv = [&](TQKStyleLength v) -> int64_t {
    return sad ? style.GetAsDevicePixelsX(v, sad) : style.GetAsPixels(v);
  };
  // Example: FirstIndent 10 px, other indents 0, so zone is 10; with w = 7 centered, right becomes
  // 10 and Width 14; left-to-right HShift is -4, right-to-left HShift is 4 and MarkerOffset 4 + 10
  // - 7 = 7.
  int64_t zone = conv(l->FirstIndent) + conv(l->LeftIndent) - conv(l->MarkerIndent);
  right = std::max(right, zone);
  // Sums are made in 64 bits and clamped into int32 only when stored.
  auto fit = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  g.Width = fit(left + right);
  g.Height = fit(h);
  g.Descent = fit(d);
  if (rtl) {
    g.HShift = fit(left);
    g.MarkerOffset = fit(left + right - w);
  } else {
    g.HShift = fit(-left);
  }
  return g;
}

int32_t TQKMarkerItemInfo::GetMinWidth(TQKGraphicInterface& gr, plat::TCanvas& canvas, const TQKStyle& style,
                                       const TQKScreenAndDevice* sad) const {
  const TQKListLevel* l = GetLevelInfo(style);
  if (!l) return 0;
  TQKMarkerGeometry g = Measure(gr, canvas, style, sad, false);
  // The right part of the measured box is Width + HShift (HShift = -left part).
  return g.Width + g.HShift;
}

void TQKMarkerItemInfo::CacheGeometry(const TQKMarkerGeometry& g) {
  FWidth = g.Width;
  FHeight = g.Height;
  FDescent = g.Descent;
  // HShift is kept as the overhang that GetLeftOverhang reports.
  FOverhang = g.HShift;
}

bool TQKMarkerItemInfo::GetBoolValue(TQKItemBoolProperty prop) const {
  // Markers always report both properties, whatever the base class says.
  return prop == qkbpDrawingChangesFont || prop == qkbpCanSaveUnicode || TQKSimpleRectItemInfo::GetBoolValue(prop);
}

bool TQKMarkerItemInfo::GetBoolValueEx(TQKItemBoolPropertyEx prop, const TQKStyle& style) const {
  if (prop == qkbpActualPrintSize) return true;
  if (prop == qkbpPrintToBMP) {
    const TQKListLevel* l = GetLevelInfo(style);
    if (!l) return false;
    if (l->ListType == qklstImageList || l->ListType == qklstImageListCounter) return true;
    // Image lists and raster pictures print through a bitmap; a vector picture or a picture level
    // without a picture does not.
    return l->ListType == qklstPicture && l->HasPicture() && !l->Picture->IsVector();
  }
  return TQKSimpleRectItemInfo::GetBoolValueEx(prop, style);
}

void TQKMarkerItemInfo::Removing(TCustomQKData& doc, bool clearing) {
  // Taken out of the marker list first, which recounts the rest of its list unless the whole
  // document is being cleared.
  QKDeleteMarkerFromList(doc, *this, clearing);
  TQKSimpleRectItemInfo::Removing(doc, clearing);
}

std::string TQKMarkerItemInfo::DumpDetails() const {
  return "list=" + std::to_string(ListNo) + " level=" + std::to_string(Level) + " start=" + std::to_string(StartFrom) +
         " reset=" + std::to_string(Reset ? 1 : 0) + " counter=" + std::to_string(Counter) +
         " display=" + QuoteForDump(DisplayString);
}
