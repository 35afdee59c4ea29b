/*
 * Turns the RTF reader's list data into list styles on the style sheet and marker items in the
 * document. Word 97 lists (\ls with \ilvl) are mapped to styles once per kind by MapListTable,
 * which reuses an equal style that existed before the read or adds one. Old-style \pn numbers each
 * get a one-level style through OldStyleList. Calls must come in order: MarkerForParagraph builds
 * a paragraph's marker, MarkerInserted records where it went, and CompleteMarker uses that record
 * with the paragraph's properties to refine the style and set the paragraph style. PushContext and
 * PopContext keep a pending marker across nested text, and SetKind swaps the list map between
 * kinds.
 */
#include "suite/rtf/QKRTFLists.h"

#include <algorithm>

#include "platform/CodePages.h"
#include "suite/model/CQKData.h"
#include "suite/model/QKMarker.h"
#include "suite/model/QKMarkerList.h"
#include "suite/model/QKStyle.h"
#include "suite/rtf/QKRTFSymbolText.h"

namespace {

// The symbol-font code of one level-text character: U+F000 + code as it stands, 8-bit
// text as the byte it was read from.
char32_t SymbolCode(char16_t c) {
  // Characters with no code page 1252 byte give 0.
  if (c >= 0xF020 && c <= 0xF0FF) return c;
  int b = plat::UnicodeToSingleByte(c, 1252);
  return b < 0 ? 0 : static_cast<char32_t>(b);
}

// Level tab and paragraph marker tab values equal to this are treated as no tab.
constexpr int32_t kNoTab = -1000;

TQKListType ListTypeOf(TQKRTFParaListType t) {
  switch (t) {
    case rtf_pn_LowerLetter:
      return qklstLowerAlpha;
    case rtf_pn_UpperLetter:
      return qklstUpperAlpha;
    case rtf_pn_LowerRoman:
      return qklstLowerRoman;
    case rtf_pn_UpperRoman:
      return qklstUpperRoman;
    case rtf_pn_Bullet:
      return qklstBullet;
    default:
      return qklstDecimal;
  }
}

TFontStyles ModelStyles(TQKRTFFontStyles bits) {
  TFontStyles s;
  for (TFontStyle f : {fsBold, fsItalic, fsUnderline, fsStrikeOut}) s.Set(f, (bits & FontStyleBit(f)) != 0);
  return s;
}

// Level text after its length character as a template: a "%" is doubled, a placeholder
// (a character below 10) becomes "%s" for level 0 and "%N:s" for level N.
std::u16string LevelTemplate(std::u16string_view text) {
  std::u16string out;
  // Example: level text with a length character followed by 0, '.', 1, ')' gives %s.%1:s). Index 0
  // is skipped because it holds the length, and any character from 0 to 9, tab included, is a
  // placeholder.
  for (size_t i = 1; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c <= 9) {
      out += c == 0 ? std::u16string(u"%s") : u"%" + std::u16string(1, static_cast<char16_t>(u'0' + c)) + u":s";
    } else if (c == u'%') {
      out += u"%%";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::u16string Escaped(std::u16string_view s) {
  std::u16string out;
  for (char16_t c : s) {
    if (c == u'%') out.push_back(u'%');
    out.push_back(c);
  }
  return out;
}

}  // namespace

// Must run before a document is read. It drops the pending marker, the saved contexts, the list
// map of every kind and the old-style level cache, and starts at kind 0.
void TQKRTFLists::Reset(TQKStyle* sheet, TCustomQKData* root, bool enabled) {
  FSheet = sheet;
  FRoot = root;
  FEnabled = enabled;
  FPending = {};
  FSaved.clear();
  FHaveFirstIndent = false;
  FListMap.clear();
  FMapped = false;
  FLevelToListNo.clear();
  FCountBefore = 0;
  FKindMaps = {};
  FKind = 0;
}

void TQKRTFLists::SetKind(int kind, TQKStyle* sheet, TCustomQKData* root) {
  // An out-of-range kind is ignored entirely, and the same kind only updates sheet and root.
  // Otherwise the current map, mapped flag and FCountBefore go into the current kind's slot, and
  // the new kind's slot is moved in and emptied, so each kind maps its list table once.
  if (kind < 0 || kind >= static_cast<int>(FKindMaps.size())) return;
  FSheet = sheet;
  FRoot = root;
  if (kind == FKind) return;
  FKindMaps[static_cast<size_t>(FKind)] = {std::move(FListMap), FMapped, FCountBefore};
  TKindMap& next = FKindMaps[static_cast<size_t>(kind)];
  FListMap = std::move(next.ListMap);
  FMapped = next.Mapped;
  FCountBefore = next.CountBefore;
  next = {};
  FKind = kind;
}

TQKListLevel TQKRTFLists::ConvertLevel(const TQKRTFReader& reader, const TQKRTFListLevel97& lv) const {
  TQKListLevel l;
  l.ListType = ListTypeOf(lv.FListType);
  std::u16string_view text = lv.FText;
  l.FormatString = LevelTemplate(text);
  if (l.ListType == qklstBullet) {
    // For a bullet, the level text after the length character is the bullet itself, not a
    // template.
    l.FormatString = text.size() > 1 ? std::u16string(text.substr(1)) : std::u16string();
    const TQKRTFFontList& fonts = reader.FontTable();
    int fi = lv.FFontIndex < 0 ? 0 : lv.FFontIndex;
    std::u16string font = fonts.IsValidIndex(fi) ? fonts[fi].Name : std::u16string();
    bool wide = l.FormatString.size() == 1 && l.FormatString[0] >= 0x100;
    plat::TSymbolFont symbol = l.FormatString.size() == 1 ? QKRTFMappedSymbolFont(font) : plat::TSymbolFont::None;
    char32_t shown =
        symbol == plat::TSymbolFont::None ? 0 : plat::SymbolCodeToUnicode(symbol, SymbolCode(l.FormatString[0]));
    if (shown != 0) {
      // No face draws the font's own glyph: the bullet is the standard character.
      l.ListType = qklstUnicodeBullet;
      l.FormatStringW = std::u16string(1, static_cast<char16_t>(shown));
    } else if (wide) {
      // A private-use character in Symbol (F0A1..F0FE) or Wingdings (F021..F0FF) goes back to its
      // byte code so that font draws it. Any other wide character becomes a Unicode bullet as it
      // stands.
      char16_t c = l.FormatString[0];
      if ((SameFaceName(font, u"Symbol") && c >= 0xF0A1 && c <= 0xF0FE) ||
          (SameFaceName(font, u"Wingdings") && c >= 0xF021 && c <= 0xF0FF)) {
        l.FormatString = std::u16string(1, static_cast<char16_t>(c - 0xF000));
      } else {
        l.ListType = qklstUnicodeBullet;
        l.FormatStringW = l.FormatString;
      }
    }
    // Only a plain bullet passes through the format, so only it has its % doubled.
    if (l.ListType == qklstBullet) l.FormatString = Escaped(l.FormatString);
  }
  l.MarkerAlignment = lv.FAlignment == rtf_al_Right    ? qkmaRight
                      : lv.FAlignment == rtf_al_Center ? qkmaCenter
                                                       : qkmaLeft;
  const TQKRTFFontList& fonts = reader.FontTable();
  int fi = lv.FFontIndex < 0 ? 0 : lv.FFontIndex;
  if (fonts.IsValidIndex(fi)) {
    l.Font.Name = fonts[fi].Name;
    l.Font.Charset = static_cast<uint8_t>(fonts[fi].Charset & 0xFF);
  }
  l.Font.Style = ModelStyles(lv.FFontStyle);
  l.Font.Color = lv.FColor;
  l.Font.Size = lv.FFontSize;
  l.LeftIndent = FSheet->TwipsToUnits(lv.FLeftIndentTw);
  // The first-line indent is relative to the left indent, so the marker sits at their sum, and
  // FirstIndent runs from the left indent to the level's tab. Example: \li720 \fi-360 with a tab
  // at 720 puts the marker at the units of -360 plus those of 720, and FirstIndent is 0.
  l.MarkerIndent = FSheet->TwipsToUnits(lv.FFirstIndentTw) + l.LeftIndent;
  l.FirstIndent = lv.FTabPosTw == kNoTab ? 0 : FSheet->TwipsToUnits(lv.FTabPosTw) - l.LeftIndent;
  l.StartFrom = lv.FStart;
  l.Options.Set(qkloLevelReset, !lv.FNoRestart);
  l.Options.Set(qkloLegalStyleNumbering, lv.FLegal);
  return l;
}

void TQKRTFLists::MapListTable(TQKRTFReader& reader) {
  // Runs once per kind. FCountBefore records how many styles existed before, so only those are
  // reuse candidates, and CompleteMarker can tell the styles added here.
  if (FMapped) return;
  FMapped = true;
  TQKListInfos& styles = FSheet->ListStyles;
  FCountBefore = styles.Count();
  TQKRTFListTable97& table = reader.ListTable();
  std::vector<bool> chosen(static_cast<size_t>(styles.Count()), false);
  for (int i = 0; i < table.Count(); ++i) {
    TQKRTFList97& list = table[i];
    std::vector<TQKListLevel> levels;
    for (int k = 0; k < list.Count(); ++k) levels.push_back(ConvertLevel(reader, *list.Get(k)));
    int found = -1;
    // A style matches when it has at least as many levels and each of the list's levels is simply
    // equal to its own. chosen stops two RTF lists from sharing one style, so each keeps its own
    // numbering.
    for (int s = 0; s < FCountBefore && found < 0; ++s) {
      if (chosen[static_cast<size_t>(s)]) continue;
      const TQKListInfo& st = styles.ItemAt(s);
      if (st.Levels.size() < levels.size()) continue;
      bool same = true;
      for (size_t k = 0; k < levels.size() && same; ++k) same = st.Levels[k].IsSimpleEqual(levels[k]);
      if (same) found = s;
    }
    if (found >= 0) {
      chosen[static_cast<size_t>(found)] = true;
    } else {
      TQKListInfo& added = styles.Add();
      added.Standard = false;
      added.Levels = levels;
      found = styles.Count() - 1;
      if (FRoot) FRoot->AfterAddStyle(added);
    }
    // FListMap[i] is the style number for list table entry i.
    FListMap.push_back(found);
  }
}

std::unique_ptr<TCustomQKItemInfo> TQKRTFLists::MarkerForParagraph(TQKRTFReader& reader, TCustomQKData&) {
  FHaveFirstIndent = false;
  if (!FEnabled) return nullptr;
  const TQKRTFParaProperties& pp = reader.RTFState().FParaProps;
  // A paragraph without a marker clears the old-style level cache, so the next \pn paragraph's
  // marker resets.
  if (!pp.HasMarker()) FLevelToListNo.clear();
  if (pp.FListOverrideIndex >= 0) {
    TQKRTFListOverrideTable97& overrides = reader.ListOverrideTable();
    if (pp.FListOverrideIndex >= overrides.Count()) return nullptr;
    TQKRTFListOverride97& ov = overrides[pp.FListOverrideIndex];
    TQKRTFListTable97& table = reader.ListTable();
    if (ov.FListIndex < 0 || ov.FListIndex >= table.Count()) return nullptr;  // an override with no list
    TQKRTFList97& list = table[ov.FListIndex];
    if (list.Count() == 0) return nullptr;  // a list without levels
    MapListTable(reader);
    if (static_cast<size_t>(ov.FListIndex) >= FListMap.size()) return nullptr;
    int32_t listNo = FListMap[static_cast<size_t>(ov.FListIndex)];
    // Example: \ilvl12 in a three-level list gives level 2 when kQKRTFMaxListLevels is above 2,
    // and a negative level gives 0.
    int32_t level = std::clamp<int32_t>(pp.FListLevel, 0, std::min(list.Count(), kQKRTFMaxListLevels) - 1);
    bool reset = false;
    int32_t startFrom = 1;
    // Only override levels that exist restart numbering, each once.
    if (level < ov.Count()) {
      TQKRTFListOverrideLevel97* olv = ov.LevelAt(level);
      // Used is set on the override level, so a later paragraph at this level continues the
      // numbering. Without FUseStart, even the first paragraph does not restart.
      if (olv && !olv->Used) {
        olv->Used = true;
        reset = olv->FUseStart;
        startFrom = olv->FStart;
      }
    }
    auto marker = std::make_unique<TQKMarkerItemInfo>(reset, startFrom, level, listNo);
    const TQKListInfo* style = FSheet->ListStyles.GetItem(listNo);
    int32_t fi = 0;
    if (style && level < static_cast<int32_t>(style->Levels.size()))
      fi = FSheet->GetAsTwips(style->Levels[static_cast<size_t>(level)].FirstIndent);
    // CompleteMarker reads FWord97 and FListIndex to choose its path and the list to refine.
    FFirstIndentTw = fi;
    FHaveFirstIndent = true;
    FWord97 = true;
    FListIndex = ov.FListIndex;
    return marker;
  }
  const TQKRTFMarkerProperties* m = pp.GetMarkerProps();
  if (m && m->FLevel > 0) {
    // An old-style marker gets list and level -1 here, and CompleteMarker assigns them through
    // OldStyleList. It resets when the cache has no list for its level yet.
    int32_t lvl = std::clamp<int32_t>(m->FLevel, 1, kQKRTFSectionMarkerLevels);
    if (FLevelToListNo.empty()) FLevelToListNo.assign(kQKRTFSectionMarkerLevels, -1);
    bool reset = FLevelToListNo[static_cast<size_t>(lvl - 1)] < 0;
    auto marker = std::make_unique<TQKMarkerItemInfo>(reset, m->FStart, -1, -1);
    FWord97 = false;
    return marker;
  }
  return nullptr;
}

void TQKRTFLists::MarkerInserted(TCustomQKData& doc, int index) {
  // CompleteMarker reads this record. A second insertion before completion replaces the first.
  FPending = {&doc, index};
  QKDoOnAddSpecialItem(doc, index);
}

int32_t TQKRTFLists::OldStyleList(const TQKRTFReader& reader, const TQKRTFParaProperties& pp,
                                  const TQKRTFMarkerProperties& m) {
  const TQKRTFFontList& fonts = reader.FontTable();
  // An invalid font or a non-positive level gives -1, and CompleteMarker then leaves the marker as
  // it is.
  if (!fonts.IsValidIndex(m.FFontIndex) || m.FLevel <= 0) return -1;
  int32_t lvl = std::clamp<int32_t>(m.FLevel, 1, kQKRTFSectionMarkerLevels);
  if (FLevelToListNo.empty()) FLevelToListNo.assign(kQKRTFSectionMarkerLevels, -1);
  // Levels 1 to 10 reuse the list found for them since the last paragraph without a marker. Level
  // 11 is looked up every time.
  if (lvl <= 10 && FLevelToListNo[static_cast<size_t>(lvl - 1)] >= 0)
    return FLevelToListNo[static_cast<size_t>(lvl - 1)];
  TQKListLevel l;
  std::u16string before = plat::AnsiToUnicode(m.FTextBefore, 1252), after = plat::AnsiToUnicode(m.FTextAfter, 1252);
  // Level 11, level 10 with no numbering type, or a bullet type make a bullet drawn from the text
  // before. A single byte in a mapped symbol font becomes its Unicode character.
  if (lvl == 11 || (lvl == 10 && m.FListType == rtf_pn_Default) || m.FListType == rtf_pn_Bullet) {
    l.ListType = qklstBullet;
    l.FormatString = Escaped(before);
    plat::TSymbolFont symbol = QKRTFMappedSymbolFont(fonts[m.FFontIndex].Name);
    if (symbol != plat::TSymbolFont::None && m.FTextBefore.size() == 1) {
      if (char32_t shown = plat::SymbolCodeToUnicode(symbol, static_cast<uint8_t>(m.FTextBefore[0]))) {
        l.ListType = qklstUnicodeBullet;
        l.FormatStringW = std::u16string(1, static_cast<char16_t>(shown));
      }
    }
  } else {
    l.ListType = ListTypeOf(m.FListType);
    l.FormatString = Escaped(before) + u"%s" + Escaped(after);
  }
  l.MarkerAlignment = lvl == 11                       ? qkmaLeft
                      : m.FAlignment == rtf_al_Right  ? qkmaRight
                      : m.FAlignment == rtf_al_Center ? qkmaCenter
                                                      : qkmaLeft;
  int32_t P = FSheet->TwipsToUnits(pp.FLeftIndentTw), F = FSheet->TwipsToUnits(pp.FFirstIndentTw);
  int32_t I = FSheet->TwipsToUnits(m.FIndentTw), S = FSheet->TwipsToUnits(m.FSpaceTw);
  l.LeftIndent = P;
  // Example in sheet units with F = -360, I = 360 and S = 120: hanging gives max(120, 0) = 120;
  // otherwise it is max(0, 360 - 360) = 0.
  l.FirstIndent = m.FHanging ? std::max(S, F + I) : std::max(0, std::max(I, S) + F);
  // A left-aligned marker starts at the first-line position, a right-aligned one ends at the text
  // position, and a centred one sits halfway between.
  if (l.MarkerAlignment == qkmaLeft)
    l.MarkerIndent = P + F;
  else if (l.MarkerAlignment == qkmaRight)
    l.MarkerIndent = l.FirstIndent + l.LeftIndent;
  else
    l.MarkerIndent = (l.FirstIndent + l.LeftIndent + P + F) / 2;
  l.Font.Size = m.FFontSize;
  l.Font.Style = ModelStyles(m.FFontStyle);
  l.Font.Color = m.FColor;
  l.Font.Name = fonts[m.FFontIndex].Name;
  l.StartFrom = m.FStart > 0 ? m.FStart : 1;
  TQKListInfos& styles = FSheet->ListStyles;
  int found = -1;
  // Any style with an equal first level is reused, including one added earlier in this read, so
  // identical \pn paragraphs share one list.
  for (int s = 0; s < styles.Count() && found < 0; ++s) {
    const TQKListInfo& st = styles.ItemAt(s);
    if (!st.Levels.empty() && st.Levels[0].IsSimpleEqual(l)) found = s;
  }
  if (found < 0) {
    TQKListInfo& added = styles.Add();
    added.Standard = false;
    added.Levels = {l};
    found = styles.Count() - 1;
    if (FRoot) FRoot->AfterAddStyle(added);
  }
  if (lvl <= 10) FLevelToListNo[static_cast<size_t>(lvl - 1)] = found;
  return found;
}

void TQKRTFLists::CompleteMarker(TQKRTFReader& reader, TCustomQKData& doc) {
  // The record is taken and cleared first, so each pending marker is completed at most once.
  TPending p = FPending;
  FPending = {};
  FHaveFirstIndent = false;
  // The marker is remembered with its document and checked before use.
  if (!p.Doc || p.Doc != &doc || p.Index < 0 || p.Index >= doc.GetItemCount()) return;
  auto* marker = dynamic_cast<TQKMarkerItemInfo*>(&doc.GetItem(p.Index));
  if (!marker) return;
  // Finalising a copy leaves the reader's own paragraph state unchanged.
  TQKRTFParaProperties pp = reader.RTFState().FParaProps;
  pp.Finalize();
  const TQKRTFCharProperties& cp = reader.RTFState().FCharProps;
  if (FWord97) {
    TQKListInfo* style = FSheet->ListStyles.GetItem(marker->ListNo);
    TQKRTFListTable97& table = reader.ListTable();
    if (style && FListIndex >= 0 && FListIndex < table.Count()) {
      TQKRTFList97& list = table[FListIndex];
      while (static_cast<int>(style->Levels.size()) < list.Count())
        style->Levels.push_back(ConvertLevel(reader, *list.Get(static_cast<int>(style->Levels.size()))));
      TQKRTFListLevel97* rl = list.Get(marker->Level);
      // Only styles added during this read take the paragraph's real formatting; a style reused
      // from the sheet keeps its levels.
      bool addedNow = marker->ListNo >= FCountBefore;
      if (rl && addedNow && marker->Level >= 0 && marker->Level < static_cast<int32_t>(style->Levels.size())) {
        TQKListLevel& lv = style->Levels[static_cast<size_t>(marker->Level)];
        // The flags on the RTF level make each level update once, from the first paragraph that
        // uses it.
        if (!rl->FIndentsUpdated) {
          rl->FIndentsUpdated = true;
          int32_t L = pp.FBiDiMode == rtf_bidi_RTL ? pp.FRightIndentTw : pp.FLeftIndentTw;
          int32_t oldLeft = lv.LeftIndent, oldFirst = lv.FirstIndent, oldMarker = lv.MarkerIndent;
          lv.MarkerIndent = FSheet->TwipsToUnits(L + pp.FFirstIndentTw);
          lv.LeftIndent = FSheet->TwipsToUnits(L);
          int32_t markerTab = pp.FMarkerTabTw;
          // A hanging first line with no marker tab puts the tab at the left indent. Example: left
          // 720 and first -360 twips place the marker at the units of 360 and the left indent at
          // those of 720, with FirstIndent 0. Otherwise, with no tab, the old tab moves as far as
          // the marker moved.
          if (pp.FFirstIndentTw < 0 && markerTab == kNoTab) markerTab = L;
          int32_t tabPos =
              markerTab != kNoTab ? FSheet->TwipsToUnits(markerTab) : oldLeft + oldFirst + lv.MarkerIndent - oldMarker;
          lv.FirstIndent = tabPos - lv.LeftIndent;
        }
        if (!rl->FFontSizeDefined) {
          rl->FFontSizeDefined = true;
          // FSizeDouble counts half points, so \fs24 gives 12. Character styles are added to the
          // level's styles and never removed.
          lv.Font.Size = cp.FSizeDouble / 2;
          lv.Font.Style = lv.Font.Style | ModelStyles(cp.FStyle);
          lv.Font.Color = cp.FColor;
          rl->FFontSize = lv.Font.Size;
        }
      }
    }
  } else if (const TQKRTFMarkerProperties* m = pp.GetMarkerProps()) {
    int32_t listNo = OldStyleList(reader, pp, *m);
    if (listNo >= 0) {
      marker->ListNo = listNo;
      marker->Level = 0;
      RecalcMarker(doc, p.Index, false);
    }
  }
  // The paragraph takes the style its final properties ask for.
  int32_t paraNo = FStyles.ParaStyle(reader, pp);
  // Every item from the marker up to the next paragraph start gets the style number.
  for (int i = p.Index; i < doc.GetItemCount(); ++i) {
    TCustomQKItemInfo& it = doc.GetItem(i);
    if (i > p.Index && it.IsParaStart()) break;
    it.ParaNo = paraNo;
  }
}

void TQKRTFLists::PushContext() {
  // Lets nested text insert and complete its own marker. PopContext restores the saved one, and a
  // pop with nothing saved does nothing.
  FSaved.push_back(FPending);
  FPending = {};
}

void TQKRTFLists::PopContext() {
  if (FSaved.empty()) return;
  FPending = FSaved.back();
  FSaved.pop_back();
}
