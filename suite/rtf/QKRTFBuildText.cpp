/*
 * Turns each text run the reader reports into a tab item or a text item and hands it to the item
 * placer. NewText first offers the run to NewTextWithEffects, which cuts small-capital and
 * word-only-underline runs into pieces and calls NewText again for each piece with FInEffects set,
 * so a run is cut only once. The style number comes from the style maker, the paragraph from the
 * placer and any hyperlink from the link tracker. ItemText then gives the bytes the item keeps:
 * the code page's bytes for a non-Unicode item, otherwise little-endian UTF-16, with symbol-font
 * codes mapped first.
 */
#include "suite/rtf/QKRTFBuildText.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <string>

#include "platform/CodePages.h"
#include "suite/model/CQKData.h"
#include "suite/model/QKNonTextItems.h"
#include "suite/model/QKStyle.h"
#include "suite/rtf/QKRTFBuildLinks.h"
#include "suite/rtf/QKRTFBuildPlacer.h"
#include "suite/rtf/QKRTFBuildState.h"
#include "suite/rtf/QKRTFSymbolText.h"

namespace {

// The model's raw text: UTF-16 code units as little-endian byte pairs.
std::string RawUnicode(std::u16string_view s) {
  // Two bytes per code unit, low byte first: u"ab" gives the four bytes 'a', 0, 'b', 0 on either
  // host byte order.
  std::string raw(s.size() * 2, '\0');
  // On a little-endian host the code units already have this layout, so one copy is enough.
  if constexpr (std::endian::native == std::endian::little) {
    if (!s.empty()) std::memcpy(raw.data(), s.data(), s.size() * 2);
  } else {
    for (size_t i = 0; i < s.size(); ++i) {
      raw[2 * i] = static_cast<char>(s[i] & 0xFF);
      raw[2 * i + 1] = static_cast<char>(s[i] >> 8);
    }
  }
  return raw;
}

}  // namespace

std::u16string_view TQKRTFTextBuilder::RunFontName(const TQKRTFCharProperties& cp) const {
  // A font name held in the properties wins over the index; an index outside the font table gives
  // an empty name.
  if (!cp.FFontName.empty()) return cp.FFontName;
  const TQKRTFFontList& fonts = FState.Reader.FontTable();
  return fonts.IsValidIndex(cp.FFontIndex) ? std::u16string_view(fonts[cp.FFontIndex].Name) : std::u16string_view();
}

// Small capitals: lower-case letters become capitals at 80 % of the size. Word-only
// underline: blanks lose the underline.
bool TQKRTFTextBuilder::NewTextWithEffects(std::string_view text8, std::u16string_view text16, bool wide,
                                           TQKRTFPosition pos) {
  TQKRTFReader& reader = FState.Reader;
  TQKRTFCharProperties& cp = reader.RTFState().FCharProps;
  // FInEffects stops the second pass: the pieces handed back to NewText must be inserted as they
  // are and not cut again.
  if (FInEffects || !(cp.FSmallCaps || cp.FWordUnderline)) return false;
  std::u16string text =
      wide ? std::u16string(text16) : plat::AnsiToUnicode(text8, static_cast<int>(reader.GetCurrentRunCodePage()));
  if (text.empty()) return false;
  const int32_t size = cp.FSizeDouble;
  const bool smallCaps = cp.FSmallCaps, wordOnly = cp.FWordUnderline, underline = cp.HasStyle(fsUnderline);
  auto kindOf = [&](char16_t c) {
    int k = 0;
    // Bit 1 marks a lower-case letter that is not a surrogate half (small caps only); bit 2 marks
    // a space, tab or no-break space (word-only underline only).
    if (smallCaps && !(c >= 0xD800 && c <= 0xDFFF) && u_islower(c)) k |= 1;
    if (wordOnly && (c == u' ' || c == u'\t' || c == 0xA0)) k |= 2;
    return k;
  };
  FInEffects = true;
  // Cuts the run into the longest stretches of one kind; with small caps, "Ab c" gives "A" (0),
  // "b" (1), " " (0) and "c" (1).
  for (size_t start = 0; start < text.size();) {
    const int kind = kindOf(text[start]);
    size_t end = start + 1;
    while (end < text.size() && kindOf(text[end]) == kind) ++end;
    std::u16string piece = text.substr(start, end - start);
    if (kind & 1) {
      for (char16_t& c : piece) {
        const UChar32 u = u_toupper(c);
        // A unit keeps its own value when its upper case would need a surrogate pair.
        if (u <= 0xFFFF && !(u >= 0xD800 && u <= 0xDFFF)) c = static_cast<char16_t>(u);
      }
    }
    // Shrunk pieces get four fifths of the size, rounded down and at least 1: 24 becomes 19.
    cp.FSizeDouble = (kind & 1) ? std::max(1, size * 4 / 5) : size;
    cp.SetStyle(fsUnderline, underline && !(kind & 2));
    try {
      // Only the first piece takes the reader's position; the later ones continue the same
      // paragraph.
      NewText({}, piece, true, start == 0 ? pos : rtf_ts_ContinuePara);
    } catch (...) {
      FInEffects = false;
      cp.FSizeDouble = size;
      cp.SetStyle(fsUnderline, underline);
      throw;
    }
    start = end;
  }
  FInEffects = false;
  cp.FSizeDouble = size;
  cp.SetStyle(fsUnderline, underline);
  return true;
}

std::string TQKRTFTextBuilder::ItemText(std::string_view text8, std::u16string_view text16, bool wide, bool unicode) {
  TQKRTFReader& reader = FState.Reader;
  // Non-Unicode items keep code-page bytes; UTF-16 text is converted to them by the reader.
  if (!unicode) return wide ? reader.UnicodeToAnsi(text16) : std::string(text8);
  plat::TSymbolFont symbol = QKRTFMappedSymbolFont(RunFontName(reader.RTFState().FCharProps));
  if (symbol != plat::TSymbolFont::None) {
    std::u16string text = wide ? std::u16string(text16) : QKRTFSymbolBytesToText(symbol, text8);
    QKRTFMapSymbolCodes(symbol, text);
    return RawUnicode(text);
  }
  if (wide) return RawUnicode(text16);
  // The reused buffer is cleared because the conversion appends to it.
  FText16.clear();
  plat::AppendAnsiToUnicode(FText16, text8, static_cast<int>(reader.GetCurrentRunCodePage()));
  return RawUnicode(FText16);
}

void TQKRTFTextBuilder::NewText(std::string_view text8, std::u16string_view text16, bool wide, TQKRTFPosition pos) {
  if (NewTextWithEffects(text8, text16, wide, pos)) return;
  if (FState.HiddenSkipped()) return;
  // An empty run that only continues the paragraph would add an empty item.
  if (pos == rtf_ts_ContinuePara && text8.empty() && text16.empty()) return;
  TCustomQKData& doc = *FState.Current;
  TQKRTFReader& reader = FState.Reader;
  // The empty run that ends a cell adds nothing after a nested table.
  if (reader.EndingCell() && text8.empty() && text16.empty() && !FState.InMain() && doc.GetItemCount() > 0 &&
      doc.GetItem(doc.GetItemCount() - 1).IsFullWidth())
    return;
  pos = FState.AdjustPosition(pos);
  const TQKRTFCharProperties& cp = reader.RTFState().FCharProps;
  const TQKRTFHyperlink* link = FLinks.Current();
  const TQKReaderUnicode unicodeMode = FState.Options.UnicodeMode;
  TQKRTFRunKind kind;
  kind.Jump = link != nullptr;
  // UTF-16 runs become Unicode items unless the mode is qkruNoUnicode; byte runs do so only under
  // qkruOnlyUnicode.
  kind.Unicode = wide ? (unicodeMode != qkruNoUnicode) : (unicodeMode == qkruOnlyUnicode);
  int32_t paraNo = FPlacer.ParaFor(pos);
  int32_t styleNo = FState.Styles.TextStyle(reader, cp, kind);
  TQKStyle& sheet = doc.GetQKStyle();
  bool isTab = wide ? (text16.size() == 1 && text16[0] == u'\t') : (text8.size() == 1 && text8[0] == '\t');
  // With SpacesInTab at 0, a run of a single tab becomes a tab item of its own instead of text.
  if (isTab && sheet.SpacesInTab == 0) {
    auto tab = std::make_unique<TQKTabItemInfo>();
    tab->SetAssociatedTextStyleNo(styleNo);
    tab->ParaNo = paraNo;
    if (link) FLinks.ApplyLink(*tab, *link, qksTab);
    FPlacer.Insert(std::move(tab), {}, pos);
    return;
  }
  std::string raw = ItemText(text8, text16, wide, kind.Unicode);
  doc.ReplaceTabs(raw, kind.Unicode);
  auto item = std::make_unique<TQKTextItemInfo>(styleNo);
  item->ParaNo = paraNo;
  if (kind.Unicode) item->ItemOptions.Include(qkioUnicode);
  if (link) {
    // The host may pick another text style of the same kind for the link.
    int32_t chosen = FLinks.ApplyLink(*item, *link, styleNo);
    // The host's style is taken only when it exists and has the run's Unicode setting, since the
    // raw text was already encoded for kind.Unicode.
    if (chosen >= 0 && chosen < sheet.TextStyles.Count() && sheet.TextStyles[chosen].Unicode == kind.Unicode)
      item->StyleNo = chosen;
  }
  FPlacer.Insert(std::move(item), std::move(raw), pos);
}
