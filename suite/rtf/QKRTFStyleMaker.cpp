/*
 * Turns RTF character and paragraph properties into indices of text and paragraph styles in a
 * style sheet. Each request first packs the raw RTF values into a byte key and looks it up in a
 * cache; the text cache is used only when Remembers() is true. On a miss, it builds the wanted
 * TFontInfo or TParaInfo and resolves it according to the mode. It returns the specified index,
 * the best-scoring existing style, or an equal style, appending a new one when none matches and
 * telling FRoot about it. Cached indices belong to one sheet, so SetSheet and Reset clear the
 * caches whenever the sheet changes.
 */
#include "suite/rtf/QKRTFStyleMaker.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "platform/Numbers.h"
#include "suite/model/CQKData.h"
#include "suite/model/QKStyle.h"
#include "suite/model/QKStyleSimilarity.h"
#include "suite/rtf/QKRTFStyleTemplates.h"

namespace {

// Writes the bytes of property values one after another at the end of a style key.
// Every text run and paragraph makes a key, so the values gather in a small buffer that
// goes to the key in one piece.
class TKeyWriter {
 public:
  // Appends to the key it is given and never clears it. Bytes reach the key only on Flush, which
  // runs in PutText or in the destructor.
  explicit TKeyWriter(std::string& key) : FKey(key) {}
  ~TKeyWriter() { Flush(); }
  TKeyWriter(const TKeyWriter&) = delete;
  TKeyWriter& operator=(const TKeyWriter&) = delete;

  template <class T>
  void Put(const T& v) {
    // Every value must fit the buffer, so one Flush always makes room. For example, with FLen 126
    // a uint32_t would need 130 bytes, so the buffer is flushed first.
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= sizeof(FBuf));
    if (FLen + sizeof(T) > sizeof FBuf) Flush();
    std::memcpy(FBuf + FLen, &v, sizeof(T));
    FLen += sizeof(T);
  }
  // The length prefix keeps names of different lengths from running into the following bytes. The
  // buffer is flushed before the text because the text goes straight to the key, and the order
  // must stay the same.
  void PutText(const std::u16string& s) {
    Put(static_cast<uint32_t>(s.size()));
    Flush();
    FKey.append(reinterpret_cast<const char*>(s.data()), s.size() * sizeof(char16_t));
  }

 private:
  void Flush() {
    FKey.append(FBuf, FLen);
    FLen = 0;
  }

  std::string& FKey;
  char FBuf[128];
  size_t FLen = 0;
};

bool IsFaceName(const std::u16string& name, std::u16string_view face) { return SameFaceName(name, face); }

// Width and internal width of a paragraph border, in twips, with its style.
struct TBorderShape {
  TQKBorderStyle Style = qkbNone;
  int32_t W = 0, I = 0;
};

// Maps an RTF border kind and width in twips to a line width W and gap I. For the thick/thin
// kinds, leftOrTop chooses ThickOutside or ThickInside: thick-thin on the left or top side gives
// ThickOutside, and so does thin-thick on the right or bottom.
TBorderShape ShapeOf(const TQKRTFBorderSide& side, bool leftOrTop) {
  TBorderShape s;
  const int32_t width = side.FWidthTw;
  switch (side.FBorderType) {
    case rtf_brdr_None:
      return s;
    case rtf_brdr_DoubleThickness:
      s = {qkbSingle, 2 * width, 0};
      break;
    case rtf_brdr_Double:
    case rtf_brdr_DoubleWavy:
      // A width of 20 gives W 20 and I 39.
      s = {qkbDouble, width, 2 * width - 1};
      break;
    case rtf_brdr_Hairline:
      s = {qkbSingle, 1, 0};
      break;
    case rtf_brdr_Triple:
      s = {qkbTriple, width, 2 * width - 1};
      break;
    case rtf_brdr_ThickThinSmall:
    case rtf_brdr_ThickThinMed:
    case rtf_brdr_ThickThinLarge:
    case rtf_brdr_ThinThickSmall:
    case rtf_brdr_ThinThickMed:
    case rtf_brdr_ThinThickLarge: {
      bool thickThin = side.FBorderType == rtf_brdr_ThickThinSmall || side.FBorderType == rtf_brdr_ThickThinMed ||
                       side.FBorderType == rtf_brdr_ThickThinLarge;
      s.Style = (thickThin == leftOrTop) ? qkbThickOutside : qkbThickInside;
      if (side.FBorderType == rtf_brdr_ThickThinSmall) {
        // A width of 30 gives W 15 and I 15 + 8 = 23.
        s.W = plat::Round(width / 2.0);
        s.I = s.W + (s.W + 1) / 2;
      } else if (side.FBorderType == rtf_brdr_ThinThickSmall) {
        // A width of 40 gives W Round(15) + 15 = 30 and I 45.
        s.W = plat::Round(3.0 * width / 8) + 15;
        s.I = s.W + (s.W + 1) / 2;
      } else if (side.FBorderType == rtf_brdr_ThickThinMed || side.FBorderType == rtf_brdr_ThinThickMed) {
        s.W = plat::Round(width / 2.0);
        // A width of 30 gives W 15 and I 30 + 8 = 38.
        s.I = 2 * s.W + (s.W + 1) / 2;
      } else {
        s.W = 15;
        s.I = width + 15;
      }
      break;
    }
    case rtf_brdr_ThinThickThinSmall:
      // A width of 30 gives W 10 and I 19. The medium case below gives W 15 and I 44 for the same
      // width.
      s = {qkbTriple, plat::Round(width / 3.0), 0};
      s.I = 2 * s.W - 1;
      break;
    case rtf_brdr_ThinThickThinMed:
      s = {qkbTriple, plat::Round(width / 2.0), 0};
      s.I = 3 * s.W - 1;
      break;
    case rtf_brdr_ThinThickThinLarge:
      s = {qkbTriple, 15, width};
      break;
    default:
      // Any kind not listed above becomes one single line of the given width.
      s = {qkbSingle, width, 0};
      break;
  }
  return s;
}

// Overall thickness of the border, which WantedParaStyle adds to indents and spacing. A double
// border with W 20 and I 39 gives 2*20 + 39 = 79.
int32_t TotalWidth(const TBorderShape& s) {
  switch (s.Style) {
    case qkbNone:
      return 0;
    case qkbDouble:
      return 2 * s.W + s.I;
    case qkbTriple:
      return 3 * s.W + 2 * s.I;
    case qkbThickInside:
    case qkbThickOutside:
      return 3 * s.W + s.I;
    default:
      return s.W;
  }
}

// Properties compared when looking for an equal text style. When qkfiJump is left out, a plain run
// may match a hyperlink style.
TQKFontInfoProperties TextMask(bool compareJump) {
  TQKFontInfoProperties m{qkfiFontName,
                          qkfiSize,
                          qkfiCharset,
                          qkfiUnicode,
                          qkfiBold,
                          qkfiItalic,
                          qkfiUnderline,
                          qkfiStrikeout,
                          qkfiOverline,
                          qkfiAllCaps,
                          qkfiSubSuperScriptType,
                          qkfiVShift,
                          qkfiColor,
                          qkfiBackColor,
                          qkfiProtection,
                          qkfiCharScale,
                          qkfiBiDiMode,
                          qkfiCharSpacing,
                          qkfiHidden,
                          qkfiUnderlineType,
                          qkfiUnderlineColor};
  if (compareJump) m.Include(qkfiJump);
  return m;
}

}  // namespace

// Returns w for equal values; otherwise returns w*(1 - 2|a-b|/|a+b|), clamped to int32 and
// rounded. For example, 20 and 30 with w 100 give 60, and 10 and 30 give 0. Opposite signs can go
// far below -w: 10 and -9 give -37w. Long double keeps a+b from overflowing.
int32_t QKRTFNumberSimilarity(int64_t a, int64_t b, int32_t w) {
  if (a == b) return w;
  long double sum = std::fabs(static_cast<long double>(a) + static_cast<long double>(b));
  // Reached when a and b differ but cancel out, such as 5 and -5.
  if (sum == 0) return -w;
  long double diff = std::fabs(static_cast<long double>(a) - static_cast<long double>(b));
  long double v = (1.0L - 2.0L * diff / sum) * w;
  constexpr long double kMax = std::numeric_limits<int32_t>::max(), kMin = std::numeric_limits<int32_t>::min();
  if (v > kMax) v = kMax;
  if (v < kMin) v = kMin;
  return plat::Round(static_cast<double>(v));
}

// Keeps the caches when the sheet is the same, since their indices still point into it.
void TQKRTFStyleMaker::SetSheet(TQKStyle* sheet, TCustomQKData* root) {
  if (sheet == FSheet) {
    FRoot = root;
    return;
  }
  Reset(sheet, root);
}

// FEmptyPara of -1 means the empty paragraph style has not been looked up yet.
void TQKRTFStyleMaker::Reset(TQKStyle* sheet, TCustomQKData* root) {
  FSheet = sheet;
  FRoot = root;
  FTextCache.clear();
  FParaCache.clear();
  FEmptyPara = -1;
  FTableParaCache.clear();
}

// The font name comes from the explicit name first, then from the font table entry, then from text
// style 0. The charset comes from the table entry or from style 0.
TFontInfo TQKRTFStyleMaker::WantedTextStyle(const TQKRTFReader& reader, const TQKRTFCharProperties& cp,
                                            TQKRTFRunKind kind) const {
  TFontInfo f;
  f.Standard = false;
  f.Jump = kind.Jump;
  f.Unicode = kind.Unicode;
  const TQKRTFFontList& fonts = reader.FontTable();
  const TFontInfo& style0 = FSheet->TextStyles[0];
  bool validFont = fonts.IsValidIndex(cp.FFontIndex);
  if (!cp.FFontName.empty())
    f.FontName = cp.FFontName;
  else if (validFont)
    f.FontName = fonts[cp.FFontIndex].Name;
  else
    f.FontName = style0.FontName;
  int32_t charset = validFont ? fonts[cp.FFontIndex].Charset : style0.Charset;
  if (charset == 254 || charset == 77) charset = 0;
  // Only an explicit name triggers this; a Symbol font taken from the table keeps its table
  // charset.
  if (!cp.FFontName.empty() && (IsFaceName(cp.FFontName, u"Symbol") || IsFaceName(cp.FFontName, u"Wingdings")))
    charset = 2;
  // Runs after the Symbol check, so a Unicode run with UseCharsetForUnicode set always gets
  // CharsetForUnicode.
  if (kind.Unicode && UseCharsetForUnicode) charset = CharsetForUnicode;
  f.Charset = static_cast<uint8_t>(charset & 0xFF);
  // A size of 0 becomes 1, so the VShift division below is never by zero.
  f.SizeDouble = cp.FSizeDouble == 0 ? 1 : cp.FSizeDouble;
  f.Color = cp.FColor;
  f.BackColor = cp.FBackColor;
  for (TFontStyle s : {fsBold, fsItalic, fsUnderline, fsStrikeOut}) f.Style.Set(s, cp.HasStyle(s));
  f.StyleEx.Set(qkfsAllCaps, cp.FAllCaps);
  f.StyleEx.Set(qkfsDoubleStrikeOut, cp.FDoubleStrike);
  f.CharScale = cp.FCharScaleX;
  f.CharSpacing = FSheet->TwipsToUnits(cp.FCharSpacingTw);
  f.SubSuperScriptType = static_cast<TQKSubSuperScriptType>(cp.FSScriptType);
  // VShift is given relative to the size. For example, FVShiftPt 6 with SizeDouble 24 gives 25.
  f.VShift = f.SizeDouble > 0 ? plat::Round(static_cast<double>(cp.FVShiftPt) * 100.0 / f.SizeDouble) : 0;
  f.UnderlineType = static_cast<TQKUnderlineType>(cp.FUnderlineType);
  f.UnderlineColor = cp.FUnderlineColor;
  f.Options.Set(qkteoHidden, cp.FHidden);
  if (kind.NoteReference) f.Protection.Include(qkprDoNotAutoSwitch);
  if (Templates) {
    // Hyperlink runs take the hyperlink template, whatever their own stylesheet index is.
    f.StyleTemplateId = kind.Jump ? Templates->HyperlinkTemplateId() : Templates->TemplateId(cp.FStyleSheetIndex);
    f.ParaStyleTemplateId = Templates->TemplateId(reader.RTFState().FParaProps.FStyleSheetIndex);
  }
  // Runs last, so the comparer can override anything set above.
  if (Comparer) Comparer->AssignFromRTF(f, cp);
  return f;
}

// The key holds the raw RTF values, not the converted ones. The font index stands in for the name
// and charset taken from the table, and an explicit name is appended last.
void TQKRTFStyleMaker::TextKey(std::string& key, const TQKRTFCharProperties& cp, TQKRTFRunKind kind) {
  key.clear();
  TKeyWriter w(key);
  w.Put(cp.FFontIndex);
  w.Put(cp.FSizeDouble);
  w.Put(cp.FColor);
  w.Put(cp.FBackColor);
  w.Put(cp.FUnderlineColor);
  w.Put(cp.FStyle);
  w.Put(cp.FAllCaps);
  w.Put(cp.FDoubleStrike);
  w.Put(cp.FCharScaleX);
  w.Put(cp.FSScriptType);
  w.Put(cp.FVShiftPt);
  w.Put(cp.FCharSpacingTw);
  w.Put(cp.FUnderlineType);
  w.Put(cp.FHidden);
  // Packs the three run kinds into bits 1, 2 and 4, so every combination gives a different byte.
  uint8_t flags = static_cast<uint8_t>((kind.Unicode ? 1 : 0) | (kind.Jump ? 2 : 0) | (kind.NoteReference ? 4 : 0));
  w.Put(flags);
  w.PutText(cp.FFontName);
}

void TQKRTFStyleMaker::TextKeyWithTemplates(std::string& key, const TQKRTFReader& reader,
                                            const TQKRTFCharProperties& cp, TQKRTFRunKind kind) const {
  // TextKey's writer is destroyed when it returns, so its bytes are already in the key when the
  // template indices are added after them.
  TextKey(key, cp, kind);
  // The indices are added only with Templates, because only then does WantedTextStyle read them.
  if (Templates) {
    TKeyWriter w(key);
    w.Put(cp.FStyleSheetIndex);
    w.Put(reader.RTFState().FParaProps.FStyleSheetIndex);
  }
}

int32_t TQKRTFStyleMaker::TextStyle(const TQKRTFReader& reader, const TQKRTFCharProperties& cp, TQKRTFRunKind kind) {
  // A fixed style is returned without touching the cache.
  if (TextStyleMode == qkrsUseSpecified) return TextStyleNo;
  const bool remember = Remembers();
  if (remember) {
    TextKeyWithTemplates(FKey, reader, cp, kind);
    auto it = FTextCache.find(FKey);
    if (it != FTextCache.end()) return it->second;
  }
  TFontInfo wanted = WantedTextStyle(reader, cp, kind);
  int32_t no;
  if (TextStyleMode == qkrsUseClosest) {
    no = ClosestText(wanted, cp);
  } else if (Templates) {
    // With templates every property counts, the template ids too.
    int before = FSheet->TextStyles.Count();
    no = FSheet->FindTextStyle(wanted);
    if (no == before && FRoot) FRoot->AfterAddStyle(FSheet->TextStyles.ItemAt(no));
  } else {
    // Jump is compared when the run is a hyperlink or when hypertext styles are not allowed.
    // Otherwise a plain run may reuse a hyperlink style.
    no = FindEqualText(wanted, cp, TextMask(kind.Jump || !UseHypertextStyles));
    if (no < 0) {
      TFontInfo& added = FSheet->TextStyles.Append(std::make_unique<TFontInfo>());
      added.Assign(wanted);
      added.Standard = false;
      no = FSheet->TextStyles.Count() - 1;
      if (FRoot) FRoot->AfterAddStyle(added);
    }
  }
  // The result is cached whichever branch found it, including closest matches.
  if (remember) FTextCache.emplace(FKey, no);
  return no;
}

// Repeats the masked search from just past each match the comparer rejects. Without a comparer,
// the first masked match wins; -1 means nothing matched.
int32_t TQKRTFStyleMaker::FindEqualText(const TFontInfo& wanted, const TQKRTFCharProperties& cp,
                                        const TQKFontInfoProperties& mask) const {
  const TFontInfos& styles = FSheet->TextStyles;
  for (int base = 0; base < styles.Count();) {
    int no = styles.FindSuchStyle(base, wanted, mask);
    if (no < 0) return -1;
    if (!Comparer || Comparer->AreMatched(styles.ItemAt(no), cp)) return no;
    base = no + 1;
  }
  return -1;
}

// Scores every allowed style and returns the highest; ties keep the earlier index. If every style
// is skipped, 0 is returned.
int32_t TQKRTFStyleMaker::ClosestText(const TFontInfo& w, const TQKRTFCharProperties& cp) const {
  int32_t best = 0;
  int64_t bestScore = std::numeric_limits<int64_t>::min();
  const TFontInfos& styles = FSheet->TextStyles;
  for (int i = 0; i < styles.Count(); ++i) {
    const TFontInfo& s = styles.ItemAt(i);
    if (s.Unicode != w.Unicode) continue;
    // Hyperlink runs need hyperlink styles, and plain runs skip hyperlink styles unless
    // UseHypertextStyles is set.
    if (w.Jump ? !s.Jump : (s.Jump && !UseHypertextStyles)) continue;
    if (AllowUseStyle) {
      bool allow = true;
      AllowUseStyle(i, w, allow);
      if (!allow) continue;
    }
    int64_t score = 0;
    if (SameFaceName(s.FontName, w.FontName)) score += 10000;
    if (s.Charset == w.Charset)
      score += 50000;
    else if (s.Charset == 1 || w.Charset == 1)
      score += 12500;
    score += QKRTFNumberSimilarity(s.SizeDouble, w.SizeDouble, 5000);
    score += ColorNear(s.Color, w.Color, 3333, 3000);
    score += ColorNear(s.BackColor, w.BackColor, 10000, 50000);
    score += ColorNear(s.UnderlineColor, w.UnderlineColor, 10000, 50000);
    if (s.StyleEx.Has(qkfsAllCaps) == w.StyleEx.Has(qkfsAllCaps)) score += 50000;
    for (TFontStyle f : {fsBold, fsItalic, fsUnderline, fsStrikeOut})
      if (s.Style.Has(f) == w.Style.Has(f)) score += 50000;
    if (s.Style.Has(fsUnderline) && w.Style.Has(fsUnderline) && s.UnderlineType != w.UnderlineType) score -= 25000;
    // Scales 100 and 80 give (1 - 0.2) * 300 = 240.
    score += plat::Round((1.0 - std::fabs(static_cast<double>(s.CharScale) - w.CharScale) / 100.0) * 300);
    if (s.Style.Empty() == w.Style.Empty()) score += 50000;
    score += QKRTFNumberSimilarity(s.CharSpacing, w.CharSpacing, 10000);
    if (s.Options.Has(qkteoHidden) == w.Options.Has(qkteoHidden)) score += 5000;
    if (s.SubSuperScriptType == w.SubSuperScriptType) score += 50000;
    // The signs must agree: both raised, both lowered, or both 0. Otherwise a fixed penalty
    // applies.
    if ((s.VShift > 0) == (w.VShift > 0) && (s.VShift < 0) == (w.VShift < 0))
      score += QKRTFNumberSimilarity(s.VShift, w.VShift, 50000);
    else
      score -= 50000;
    // Quarters only what has been scored so far. The protection bonus and the comparer's value
    // below are added afterwards.
    if (!s.StyleEx.Empty()) score /= 4;
    if (s.Protection == w.Protection) score += 100000;
    if (Comparer) score += Comparer->SimilarityValue(s, cp);
    if (score > bestScore) {
      bestScore = score;
      best = i;
    }
  }
  return best;
}

// Indents and spacing stay in twips until they are converted at the end, so the border adjustment
// below works in twips.
TParaInfo TQKRTFStyleMaker::WantedParaStyle(const TQKRTFReader& reader, const TQKRTFParaProperties& pp,
                                            const int32_t* firstIndentTw) const {
  (void)reader;
  const TQKStyle& sh = *FSheet;
  TParaInfo p;
  p.Standard = false;
  p.Alignment = static_cast<TQKAlignment>(pp.FAlignment);
  p.LastLineAlignment = pp.FAlignment == rtf_al_Distribute ? qkllaJustify : qkllaDefault;
  int32_t left = pp.FLeftIndentTw, right = pp.FRightIndentTw, before = pp.FSpaceBeforeTw, after = pp.FSpaceAfterTw;
  if (pp.HasBorder()) {
    const TQKRTFParaBorder& b = *pp.GetBorder();
    const TQKRTFBorderSide* used = nullptr;
    TQKRTFSide usedSide = rtf_side_Top;
    // The first visible side, in the order top, left, bottom, right, sets the style, widths and
    // color for all sides.
    for (TQKRTFSide s : {rtf_side_Top, rtf_side_Left, rtf_side_Bottom, rtf_side_Right}) {
      const TQKRTFBorderSide* side = b.FindSide(s);
      if (side && side->FBorderType != rtf_brdr_None) {
        used = side;
        usedSide = s;
        break;
      }
    }
    if (used) {
      TBorderShape shape = ShapeOf(*used, usedSide == rtf_side_Left || usedSide == rtf_side_Top);
      int32_t total = TotalWidth(shape);
      p.Border.Style = shape.Style;
      p.Border.Width = sh.TwipsToUnits(shape.W);
      p.Border.InternalWidth = sh.TwipsToUnits(shape.I);
      p.Border.Color = used->FColor == clNone ? clWindowText : used->FColor;
      auto visible = [&](TQKRTFSide s) {
        const TQKRTFBorderSide* side = b.FindSide(s);
        return side && side->FBorderType != rtf_brdr_None;
      };
      p.Border.VisibleBorders = {visible(rtf_side_Left), visible(rtf_side_Top), visible(rtf_side_Right),
                                 visible(rtf_side_Bottom)};
      auto space = [&](TQKRTFSide s) {
        const TQKRTFBorderSide* side = b.FindSide(s);
        return side ? side->FSpaceTw : 0;
      };
      p.Border.BorderOffsets = {sh.TwipsToUnits(space(rtf_side_Left)), sh.TwipsToUnits(space(rtf_side_Top)),
                                sh.TwipsToUnits(space(rtf_side_Right)), sh.TwipsToUnits(space(rtf_side_Bottom))};
      p.Background.BorderOffsets = p.Border.BorderOffsets;
      // Raises an indent or spacing to the side's space plus the total border width minus 1. For
      // example, space 40 with total 79 makes a left indent of 0 into 118. Values that would reach
      // INT32_MAX are left unchanged.
      auto atLeast = [&](int32_t& v, TQKRTFSide s) {
        int64_t need = static_cast<int64_t>(space(s)) + total - 1;
        if (need > v && need < INT32_MAX) v = static_cast<int32_t>(need);
      };
      atLeast(left, rtf_side_Left);
      atLeast(right, rtf_side_Right);
      atLeast(before, rtf_side_Top);
      atLeast(after, rtf_side_Bottom);
    }
  }
  p.LeftIndent = sh.TwipsToUnits(left);
  p.RightIndent = sh.TwipsToUnits(right);
  // A first indent passed by the caller replaces the paragraph's own value; ParaKey does the same,
  // so the cache agrees.
  p.FirstIndent = sh.TwipsToUnits(firstIndentTw ? *firstIndentTw : pp.FFirstIndentTw);
  p.SetSpaceBefore(sh.TwipsToUnits(before));
  p.SetSpaceAfter(sh.TwipsToUnits(after));
  p.OutlineLevel = pp.FOutlineLevel;
  // Line spacing: a multiple of single spacing, an exact height (negative) or a minimum
  // height (positive). A value of 0 or below that gives no usable spacing is single.
  if (pp.FLineSpacingMulti) {
    // 240 means single spacing, so 360 gives 150 percent.
    int32_t percent = pp.FLineSpacing > 0 ? static_cast<int32_t>(static_cast<int64_t>(pp.FLineSpacing) * 100 / 240) : 0;
    p.LineSpacingType = qklsPercent;
    p.LineSpacing = percent > 0 ? percent : 100;
  } else if (pp.FLineSpacing <= 0) {
    int64_t exact = -static_cast<int64_t>(pp.FLineSpacing);
    // At 96 pixels per inch, 45 twips is 3 pixels and falls back to single spacing, while 60 twips
    // is 4 pixels and stays exact. A value of 0 also falls back to single.
    int32_t pixels = static_cast<int32_t>(exact * GetScreenPixelsPerInch() / 1440);
    if (pixels > 3 && exact < INT32_MAX) {
      p.LineSpacingType = qklsLineHeightExact;
      p.LineSpacing = sh.TwipsToUnits(static_cast<int32_t>(exact));
    } else {
      p.LineSpacingType = qklsPercent;
      p.LineSpacing = 100;
    }
  } else {
    p.LineSpacingType = qklsLineHeightAtLeast;
    p.LineSpacing = sh.TwipsToUnits(pp.FLineSpacing);
  }
  p.Background.Color = pp.FColor;
  p.BiDiMode = pp.FBiDiMode == rtf_bidi_RTL   ? qkbdRightToLeft
               : pp.FBiDiMode == rtf_bidi_LTR ? qkbdLeftToRight
                                              : qkbdUnspecified;
  p.Options.Set(qkpaoKeepLinesTogether, pp.FKeepLinesTogether);
  p.Options.Set(qkpaoKeepWithNext, pp.FKeepWithNext);
  // Taken from the reader, not read straight from pp.
  p.Options.Set(qkpaoWidowOrphanControl, reader.GetWidowOrphanControl(pp));
  if (const TQKRTFTabList* tabs = pp.GetTabs()) {
    for (const TQKRTFTab& t : tabs->FItems) {
      // FAlign indexes the four alignments and FLeader the six leader strings directly.
      static constexpr TQKTabAlign kAlign[] = {qktaLeft, qktaRight, qktaCenter, qktaRight};
      static const char16_t* const kLeader[] = {u"", u".", u"\u00B7", u"-", u"_", u"="};
      p.Tabs.Add(sh.TwipsToUnits(t.FPositionTW), kAlign[t.FAlign], kLeader[t.FLeader]);
    }
  }
  if (Templates) p.StyleTemplateId = Templates->TemplateId(pp.FStyleSheetIndex);
  return p;
}

void TQKRTFStyleMaker::ParaKey(std::string& key, const TQKRTFParaProperties& pp, const int32_t* firstIndentTw) {
  key.clear();
  TKeyWriter w(key);
  w.Put(pp.FLeftIndentTw);
  w.Put(pp.FRightIndentTw);
  // Must match the value WantedParaStyle uses, or two different paragraphs would share one cache
  // entry.
  w.Put(firstIndentTw ? *firstIndentTw : pp.FFirstIndentTw);
  w.Put(pp.FSpaceBeforeTw);
  w.Put(pp.FSpaceAfterTw);
  w.Put(pp.FAlignment);
  w.Put(pp.FOutlineLevel);
  w.Put(pp.FLineSpacing);
  w.Put(pp.FLineSpacingMulti);
  w.Put(pp.FColor);
  w.Put(pp.FKeepLinesTogether);
  w.Put(pp.FKeepWithNext);
  w.Put(pp.FBiDiMode);
  w.Put(pp.FWidowOrphanControl);
  if (const TQKRTFTabList* tabs = pp.GetTabs()) {
    w.Put(static_cast<uint32_t>(tabs->FItems.size()));
    for (const TQKRTFTab& t : tabs->FItems) {
      w.Put(t.FPositionTW);
      w.Put(t.FAlign);
      w.Put(t.FLeader);
    }
  } else {
    // Writes a count of 0 even without a tab list, so the fields after it stay in the same place
    // in the key.
    w.Put(uint32_t{0});
  }
  if (pp.HasBorder()) {
    const TQKRTFParaBorder& b = *pp.GetBorder();
    for (TQKRTFSide s : {rtf_side_Left, rtf_side_Top, rtf_side_Right, rtf_side_Bottom}) {
      const TQKRTFBorderSide* side = b.FindSide(s);
      if (!side) {
        // Marks a missing side so that each side still fills its own slot in the key.
        w.Put(uint8_t{0xFF});
        continue;
      }
      w.Put(side->FBorderType);
      w.Put(side->FWidthTw);
      w.Put(side->FColor);
      w.Put(side->FSpaceTw);
    }
  }
}

int32_t TQKRTFStyleMaker::ParaStyle(const TQKRTFReader& reader, const TQKRTFParaProperties& pp,
                                    const int32_t* firstIndentTw) {
  // Unlike TextStyle, this path always uses its cache.
  if (ParaStyleMode == qkrsUseSpecified) return ParaStyleNo;
  ParaKey(FKey, pp, firstIndentTw);
  // The temporary writer flushes at the end of this statement, so the index lands right after
  // ParaKey's bytes.
  if (Templates) TKeyWriter(FKey).Put(pp.FStyleSheetIndex);
  auto it = FParaCache.find(FKey);
  if (it != FParaCache.end()) return it->second;
  TParaInfo wanted = WantedParaStyle(reader, pp, firstIndentTw);
  int32_t no;
  if (ParaStyleMode == qkrsUseClosest) {
    no = ClosestPara(wanted);
  } else if (Templates) {
    int before = FSheet->ParaStyles.Count();
    no = FSheet->FindParaStyle(wanted);
    if (no == before && FRoot) FRoot->AfterAddStyle(FSheet->ParaStyles.ItemAt(no));
  } else {
    // Leaves out the linking, opacity and custom properties, so only visible formatting decides
    // equality.
    TQKParaInfoProperties mask = TQKParaInfoProperties::All();
    for (TQKParaInfoProperty x : {qkpiNextParaNo, qkpiDefStyleNo, qkpiBackground_Opacity, qkpiCustom, qkpiCustom2,
                                  qkpiCustom3, qkpiCustom4, qkpiCustom5})
      mask.Exclude(x);
    // With SpacesInTab above 0, tab stops do not decide equality.
    if (FSheet->SpacesInTab > 0) mask.Exclude(qkpiTabs);
    no = FSheet->ParaStyles.FindSuchStyle(0, wanted, mask);
    if (no < 0) {
      TParaInfo& added = FSheet->ParaStyles.Append(std::make_unique<TParaInfo>());
      added.Assign(wanted);
      added.Standard = false;
      no = FSheet->ParaStyles.Count() - 1;
      if (FRoot) FRoot->AfterAddStyle(added);
    }
  }
  FParaCache.emplace(FKey, no);
  return no;
}

// Scores every paragraph style and returns the best, with ties kept at the earlier index. Line
// spacing counts only when the types agree.
int32_t TQKRTFStyleMaker::ClosestPara(const TParaInfo& w) const {
  int32_t best = 0;
  int64_t bestScore = std::numeric_limits<int64_t>::min();
  const TParaInfos& styles = FSheet->ParaStyles;
  for (int i = 0; i < styles.Count(); ++i) {
    const TParaInfo& s = styles.ItemAt(i);
    int64_t score = 0;
    if (s.Alignment == w.Alignment) score += 10000;
    score += QKRTFNumberSimilarity(s.LeftIndent, w.LeftIndent, 3000);
    score += QKRTFNumberSimilarity(s.RightIndent, w.RightIndent, 1000);
    score += QKRTFNumberSimilarity(s.FirstIndent, w.FirstIndent, 3000);
    score += QKRTFNumberSimilarity(s.SpaceBefore(), w.SpaceBefore(), 1000);
    score += QKRTFNumberSimilarity(s.SpaceAfter(), w.SpaceAfter(), 1000);
    if (s.LineSpacingType == w.LineSpacingType) score += QKRTFNumberSimilarity(s.LineSpacing, w.LineSpacing, 2000);
    if (s.Border.Style == w.Border.Style) score += 1000;
    if (s.Background.Color == w.Background.Color) score += 1000;
    if (score > bestScore) {
      bestScore = score;
      best = i;
    }
  }
  return best;
}

int32_t TQKRTFStyleMaker::TableParaStyle(TQKAlignment alignment, TQKStyleLength leftIndent) {
  // Outside add-if-needed mode, or for left alignment with no indent, the empty paragraph style
  // serves.
  if (ParaStyleMode != qkrsAddIfNeeded || (alignment == qkaLeft && leftIndent == 0)) return EmptyParaStyle();
  // The alignment goes into the high 32 bits and the indent's bits into the low 32 bits, so each
  // pair gets its own key.
  const int64_t key = (static_cast<int64_t>(alignment) << 32) | static_cast<uint32_t>(leftIndent);
  auto it = FTableParaCache.find(key);
  if (it != FTableParaCache.end()) return it->second;
  // Starts from style 0 so that all other properties stay the same as the base style.
  TParaInfo copy;
  copy.Assign(FSheet->ParaStyles[0]);
  copy.LeftIndent = leftIndent;
  copy.RightIndent = copy.FirstIndent = 0;
  copy.Alignment = alignment;
  copy.Standard = false;
  int32_t no = FSheet->ParaStyles.FindSuchStyleEx(0, copy, TQKParaInfoProperties::All());
  FTableParaCache.emplace(key, no);
  return no;
}

// The result is computed once and reused until Reset.
int32_t TQKRTFStyleMaker::EmptyParaStyle() {
  if (ParaStyleMode == qkrsUseSpecified) return ParaStyleNo;
  if (ParaStyleMode == qkrsUseClosest) return 0;
  if (FEmptyPara >= 0) return FEmptyPara;
  const TParaInfo& s0 = FSheet->ParaStyles[0];
  // Style 0 is used as it is when it already has no indents and is left-aligned.
  if (s0.LeftIndent == 0 && s0.RightIndent == 0 && s0.FirstIndent == 0 && s0.Alignment == qkaLeft) {
    FEmptyPara = 0;
  } else {
    TParaInfo copy;
    copy.Assign(s0);
    copy.LeftIndent = copy.RightIndent = copy.FirstIndent = 0;
    copy.Alignment = qkaLeft;
    copy.Standard = false;
    FEmptyPara = FSheet->ParaStyles.FindSuchStyleEx(0, copy, TQKParaInfoProperties::All());
  }
  return FEmptyPara;
}
