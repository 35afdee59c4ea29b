/*
 * Holds the colour arithmetic and the copy, reset and finalize steps of the reader's property
 * records. Colours are resolved to RGB before shading mixes a foreground into a background.
 * Paragraph and row Finalize both fold pending shading into the stored colour once and drop the
 * pending tab stop or cell that word parsing left open. The PendingTab/Finalize and
 * PendingCell/Finalize pairs share a flag, FTabsReady or AssumedLastCell, that records whether the
 * last list item is still collecting words.
 */
#include "suite/rtf/QKRTFProps.h"

#include <algorithm>

namespace {

// The default Windows colour scheme, indexed by system colour number.
constexpr uint32_t kSysColors[] = {0xC8D0D4, 0xA56E3A, 0x6A240A, 0x808080, 0xC8D0D4, 0xFFFFFF, 0x000000, 0x000000,
                                   0x000000, 0xFFFFFF, 0xC8D0D4, 0xC8D0D4, 0x808080, 0x6A240A, 0xFFFFFF, 0xC8D0D4,
                                   0x808080, 0x808080, 0x000000, 0x000000, 0xFFFFFF, 0x404040, 0xC8D0D4, 0x000000,
                                   0xE1FFFF, 0xB5B5B5, 0x800000, 0xF0CAA6, 0xC0C0C0, 0xFF9933, 0xC8D0D4};

}  // namespace

TColor QKRTFColorToRGB(TColor c, TColor fallback) {
  if (c == clNone || c == clDefault) return fallback;
  if (IsSystemColor(c)) {
    // The low byte of a system colour indexes the scheme table, and an index past the table gives
    // the fallback.
    uint32_t idx = static_cast<uint32_t>(c) & 0xFF;
    return idx < std::size(kSysColors) ? static_cast<TColor>(kSysColors[idx]) : fallback;
  }
  // Any other colour keeps only its low 24 RGB bits.
  return static_cast<TColor>(static_cast<uint32_t>(c) & 0xFFFFFF);
}

TColor QKRTFShadeColor(TColor back, TColor fore, int32_t shading) {
  shading = std::clamp(shading, 0, 10000);
  uint32_t b = static_cast<uint32_t>(QKRTFColorToRGB(back, clWhite));
  uint32_t f = static_cast<uint32_t>(QKRTFColorToRGB(fore, clBlack));
  auto mix = [&](uint32_t shift) {
    uint32_t bc = (b >> shift) & 0xFF, fc = (f >> shift) & 0xFF;
    // For example, white over black at shading 2500 gives (255 * 7500 + 0) / 10000 = 191 in each
    // channel. The clamp keeps the product within uint32.
    return ((bc * static_cast<uint32_t>(10000 - shading) + fc * static_cast<uint32_t>(shading)) / 10000) << shift;
  };
  return static_cast<TColor>(mix(0) | mix(8) | mix(16));
}

bool TQKRTFParaBorder::HasBorder() const {
  for (int i = 0; i < 4; ++i)
    if ((FExists & (1u << i)) && FSides[static_cast<size_t>(i)].FBorderType != rtf_brdr_None) return true;
  return false;
}

void TQKRTFCustomMarkerProperties::AssignBase(const TQKRTFCustomMarkerProperties& s, bool fromDefaults) {
  FListType = s.FListType;
  FAlignment = s.FAlignment;
  FIndentTw = s.FIndentTw;
  FSpaceTw = s.FSpaceTw;
  FStart = s.FStart;
  // The fixed set is copied first, so the IsFixed checks below test the source's fixed bits.
  // Properties the source fixed keep this object's values.
  FFixedProperties = s.FFixedProperties;
  if (!fromDefaults) {
    FFontIndex = s.FFontIndex;
    FFontStyle = s.FFontStyle;
    FColor = s.FColor;
    FFontSize = s.FFontSize;
    return;
  }
  if (!IsFixed(rtfmp_Color)) FColor = s.FColor;
  if (!IsFixed(rtfmp_FontIndex)) FFontIndex = s.FFontIndex;
  if (!IsFixed(rtfmp_Size)) FFontSize = s.FFontSize;
  // Underline is merged here but not in UpdateFrom. Each listed style bit is replaced on its own,
  // so bits that are not listed keep their current values.
  const std::pair<TQKRTFMarkerProp, TFontStyle> bits[] = {
      {rtfmp_Bold, fsBold}, {rtfmp_Italic, fsItalic}, {rtfmp_Underline, fsUnderline}, {rtfmp_StrikeOut, fsStrikeOut}};
  for (auto [prop, style] : bits) {
    if (IsFixed(prop)) continue;
    uint8_t bit = FontStyleBit(style);
    FFontStyle = static_cast<TQKRTFFontStyles>((FFontStyle & ~bit) | (s.FFontStyle & bit));
  }
}

void TQKRTFCustomMarkerProperties::UpdateFrom(const TQKRTFCharProperties& cp) {
  if (!IsFixed(rtfmp_Color)) FColor = cp.FColor;
  if (!IsFixed(rtfmp_FontIndex)) FFontIndex = cp.FFontIndex;
  // Text size is stored in half-points. 24 gives 12 points, and an odd 21 truncates to 10.
  if (!IsFixed(rtfmp_Size)) FFontSize = cp.FSizeDouble / 2;
  const std::pair<TQKRTFMarkerProp, TFontStyle> bits[] = {
      {rtfmp_Bold, fsBold}, {rtfmp_Italic, fsItalic}, {rtfmp_StrikeOut, fsStrikeOut}};
  for (auto [prop, style] : bits) {
    if (IsFixed(prop)) continue;
    uint8_t bit = FontStyleBit(style);
    FFontStyle = static_cast<TQKRTFFontStyles>((FFontStyle & ~bit) | (cp.FStyle & bit));
  }
}

void TQKRTFMarkerProperties::Assign(const TQKRTFMarkerProperties& s, bool fromDefaults) {
  AssignBase(s, fromDefaults);
  FTextAfter = s.FTextAfter;
  FTextBefore = s.FTextBefore;
  FHanging = s.FHanging;
  // Copying from the defaults keeps this marker's own level.
  if (!fromDefaults) FLevel = s.FLevel;
}

void TQKRTFCharProperties::Reset(uint32_t defLanguage, int32_t defFontIndex) {
  FHidden = false;
  FBiDiMode = rtf_bidi_Unspecified;
  FSizeDouble = 24;
  FColor = clWindowText;
  FBackColor = clNone;
  FUnderlineColor = clNone;
  FFontIndex = defFontIndex;
  FStyle = 0;
  FAllCaps = false;
  FSmallCaps = FWordUnderline = FDoubleStrike = false;
  FCharScaleX = 100;
  FSScriptType = rtf_ss_Normal;
  FVShiftPt = 0;
  FCharSpacingTw = 0;
  FLanguage = defLanguage;
  // The explicit font name is cleared here, even though Assign leaves it alone.
  FFontName.clear();
  FUnderlineType = rtf_qkut_Normal;
  FHighlight = -1;
  FSkipAnsiCount = 1;
  FStyleSheetIndex = -1;
}

void TQKRTFCharProperties::Assign(const TQKRTFCharProperties& s) {
  // The self-assignment guard makes a = a a no-op.
  if (&s == this) return;
  FHidden = s.FHidden;
  FBiDiMode = s.FBiDiMode;
  FSizeDouble = s.FSizeDouble;
  FColor = s.FColor;
  FBackColor = s.FBackColor;
  FUnderlineColor = s.FUnderlineColor;
  FFontIndex = s.FFontIndex;
  FStyle = s.FStyle;
  FAllCaps = s.FAllCaps;
  FSmallCaps = s.FSmallCaps;
  FWordUnderline = s.FWordUnderline;
  FDoubleStrike = s.FDoubleStrike;
  FCharScaleX = s.FCharScaleX;
  FSScriptType = s.FSScriptType;
  FVShiftPt = s.FVShiftPt;
  FCharSpacingTw = s.FCharSpacingTw;
  FLanguage = s.FLanguage;
  FUnderlineType = s.FUnderlineType;
  FHighlight = s.FHighlight;
  FSkipAnsiCount = s.FSkipAnsiCount;
  FStyleSheetIndex = s.FStyleSheetIndex;
}

void TQKRTFParaProperties::Reset() {
  int32_t level = FNestingLevel;
  bool inTable = FInTable;
  // NoResetLev is read before the reset and comes back false, so the table level survives only
  // this one reset.
  bool keepLevel = NoResetLev;
  *this = TQKRTFParaProperties();
  if (keepLevel) {
    FNestingLevel = level;
    FInTable = inTable;
  }
}

TQKRTFParaBorder& TQKRTFParaProperties::Border() {
  if (!FBorder) FBorder.emplace();
  return *FBorder;
}

TQKRTFTab& TQKRTFParaProperties::PendingTab() {
  TQKRTFTabList& tabs = Tabs();
  // Tabs() clones a shared list before the stop is appended, so copies of the group stay
  // unchanged.
  if (FTabsReady || tabs.FItems.empty()) {
    // After Finalize the last stop is a real one: open a new pending stop.
    tabs.FItems.emplace_back();
    FTabsReady = false;
  }
  return tabs.FItems.back();
}

void TQKRTFParaProperties::Finalize() {
  if (Shading != 0) {
    FColor = QKRTFShadeColor(FColor, ForeColor, Shading);
    // Shading is cleared so that a second Finalize does not mix the colour again.
    Shading = 0;
  }
  if (FTabs.Exists() && !FTabsReady) {
    TQKRTFTabList& tabs = FTabs.Edit();
    // While tabs are not ready the last stop is always the one PendingTab opened.
    if (!tabs.FItems.empty()) tabs.FItems.pop_back();  // the pending stop
    bool first = true;
    std::erase_if(tabs.FItems, [&](const TQKRTFTab& t) {
      if (!t.FIsListTab) return false;
      // List tabs are removed from the stops, and only the first one's position becomes the marker
      // tab.
      if (first) FMarkerTabTw = t.FPositionTW;
      first = false;
      return true;
    });
    FTabsReady = true;
  }
}

std::vector<TQKRTFMarkerProperties>& TQKRTFSectionProperties::DefMarkerPropsList() {
  auto& list = FDefMarkerPropsList.Edit();
  // The list is sized on first write. Edit clones it when another section still shares it.
  if (list.empty()) list.resize(kQKRTFSectionMarkerLevels);
  return list;
}

TQKRTFCellProperties& TQKRTFRowProperties::PendingCell() {
  // AssumedLastCell means the last entry is still open. A new entry is appended only when it is
  // closed or the list is empty.
  if (!AssumedLastCell || FCellProps.FItems.empty()) {
    // Once the cap is reached, further definitions write into the last cell instead of growing the
    // row.
    if (FCellProps.Count() >= kQKRTFMaxCellsPerRow && !FCellProps.FItems.empty()) {
      AssumedLastCell = true;
      return FCellProps.FItems.back();
    }
    FCellProps.AddNew();
    AssumedLastCell = true;
  }
  return FCellProps.FItems.back();
}

void TQKRTFRowProperties::Finalize() {
  if (AssumedLastCell) {
    // The open cell is the one PendingCell made for words after the last \cellx, so it is removed.
    if (!FCellProps.FItems.empty()) FCellProps.FItems.pop_back();
    AssumedLastCell = false;
  }
  // Shading is mixed once per new set of cell definitions, and NewCellProps being false skips rows
  // that were already finalized.
  if (NewCellProps) {
    for (auto& c : FCellProps.FItems)
      if (c.Shading > 0) {
        c.FColor = QKRTFShadeColor(c.FColor, c.ForeColor, c.Shading);
        c.Shading = 0;
      }
    NewCellProps = false;
  }
}
