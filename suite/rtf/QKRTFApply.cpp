// TQKRTFReader::ApplyProperty: what each property word does, routed by destination.
#include <algorithm>
#include <limits>

#include "platform/Numbers.h"
#include "suite/rtf/QKRTF.h"

namespace {

// Tab stops a paragraph keeps; further \tx words move the last one.
constexpr int kMaxTabsPerPara = 1000;

// Adds in 64-bit and clamps the sum to the int32_t range, so an oversized parameter pins at a
// limit instead of wrapping; for example, INT32_MAX + 1 yields INT32_MAX.
constexpr int32_t SatAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(int64_t{a} + b, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
// Multiplies in 64-bit and clamps the result the same way; for example, 200000000 * 15 =
// 3000000000, which is stored as 2147483647.
constexpr int32_t SatMul(int32_t a, int32_t b) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(int64_t{a} * b, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
// Both bounds are inclusive, so InRange(v, 0, 2) accepts 0, 1 and 2. Every enum cast below is
// guarded by it, so out-of-range parameters leave the field unchanged.
constexpr bool InRange(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

// Indexed directly by the \highlight parameter. Only indices 1 to 16 are read; the parameter 0 and
// any out-of-range value become clNone without a lookup.
constexpr TColor kHighlightColors[17] = {clNone,   0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0xFF00FF,
                                         0x0000FF, 0x00FFFF, 0xFFFFFF, 0x800000, 0x808000, 0x008000,
                                         0x800080, 0x000080, 0x008080, 0x808080, 0xC0C0C0};

}  // namespace

// Routes one property word by the current destination. Destinations that own their words consume
// them and return here. The style sheet entry handles only its own codes and lets every other word
// fall through to the character, table and body handlers at the end.
TQKRTFErrorCode TQKRTFReader::ApplyProperty(int32_t code, int32_t value) {
  TQKRTFReaderState& st = FRTFState;
  switch (st.rds) {
    case rdsStyleSheetEntry:
      if (IsStyleEntryPropCode(code)) return ApplyStyleEntryProperty(code, value);
      break;
    case rdsSkip:
    case rdsUpr:
      return rtf_ec_OK;
    case rdsColorTable:
      // Works on the last color in the table. A component word arriving before any entry exists is
      // ignored.
      if (IsColorPropCode(code) && FColorTable.Count() > 0) {
        TColor& c = FColorTable.Last();
        // A fresh entry holds clWindowText. It is zeroed on the first component so the OR below
        // builds the color from nothing.
        if (c == clWindowText) c = 0;
        // Components are bytes; a larger parameter keeps its low byte only.
        uint32_t part = static_cast<uint32_t>(value) & 0xFF;
        // The component is ORed in at a shift of 8 bits per step above rtf_prop_red. For example,
        // \red200 adds 200 at shift 0, and a code one past rtf_prop_red puts value 300 in as 44 <<
        // 8.
        c = static_cast<TColor>(static_cast<uint32_t>(c) | (part << (8 * (code - rtf_prop_red))));
      }
      return rtf_ec_OK;
    case rdsPict:
      // Picture words are dropped when no picture object is open.
      if (FPicture && IsPicturePropCode(code)) ApplyPictureProperty(*FPicture, code, value);
      return rtf_ec_OK;
    case rdsObject:
      if (FObject) {
        // The object type is checked against the enum range. Width and height are stored raw in
        // twips.
        if (code == rtf_prop_objType && InRange(value, 0, rtf_obj_OCX))
          FObject->FType = static_cast<TQKRTFObjectType>(value);
        if (code == rtf_prop_objw) FObject->FWidthTw = value;
        if (code == rtf_prop_objh) FObject->FHeightTw = value;
      }
      return rtf_ec_OK;
    case rdsPN:
      if (FMarkerProps && IsMarkerPropCode(code)) ApplyMarkerProperty(*FMarkerProps, code, value);
      return rtf_ec_OK;
    // Section-level marker words go to the level chosen by FCurPNSecLvl. SectionMarker returns
    // nullptr for a level outside 1..kQKRTFSectionMarkerLevels, and the word is then ignored.
    case rdsPNSecLvl:
      if (IsMarkerPropCode(code))
        if (TQKRTFMarkerProperties* m = SectionMarker()) ApplyMarkerProperty(*m, code, value);
      return rtf_ec_OK;
    case rdsList:
      // List words apply to the list most recently added to the list table. If the table is empty,
      // they are ignored.
      if (TQKRTFList97* list = FListTable.Last()) {
        if (code == rtf_prop_listid) {
          list->FId = value;
          // The table is notified after every id change, because overrides look lists up by id.
          FListTable.NumbersChanged();
        }
        if (code == rtf_prop_listsimple) list->FSimple = value != 0;
      }
      return rtf_ec_OK;
    case rdsListLevel:
      if (IsListLevelPropCode(code))
        if (TQKRTFListLevel97* lv = LastListLevel()) ApplyListLevelProperty(*lv, code, value);
      return rtf_ec_OK;
    case rdsLO:
      if (TQKRTFListOverride97* lo = FListOverrideTable.Last()) {
        // The list id is resolved to an index at the moment the word is read. The referenced list
        // must therefore already be in the list table.
        if (code == rtf_prop_listid) lo->FListIndex = FListTable.FindListById(value);
        if (code == rtf_prop_listoverridecount) lo->FOverrideCount = value;
        if (code == rtf_prop_ls) {
          lo->FNumber = value;
          // The override's \ls number is what paragraphs search for, so the table is told when it
          // changes.
          FListOverrideTable.NumbersChanged();
        }
      }
      return rtf_ec_OK;
    case rdsLOLevel:
      if (TQKRTFListOverride97* lo = FListOverrideTable.Last())
        if (TQKRTFListOverrideLevel97* lv = lo->GetLastLevel()) {
          if (code == rtf_prop_levelstartat) lv->FStart = value;
          // This word only marks the start as used. The number itself comes from \levelstartat,
          // whichever order the two arrive in.
          if (code == rtf_prop_listoverridestartat) lv->FUseStart = true;
        }
      return rtf_ec_OK;
    default:
      break;
  }
  // Character codes are tried first, then table codes. Everything else goes to the body handler,
  // which includes document and section words.
  if (IsCharPropCode(code)) return ApplyCharProperty(code, value);
  if (IsTablePropCode(code)) return ApplyTableProperty(code, value);
  return ApplyBodyProperty(code, value);
}

// Handles words inside a style sheet entry, which apply to the last entry added. The four
// style-number words switch the destination and pass the number on. The other words need an
// existing entry and are ignored without one.
TQKRTFErrorCode TQKRTFReader::ApplyStyleEntryProperty(int32_t code, int32_t value) {
  TQKRTFStyleSheetEntry* e = FStyleSheet.Last();
  switch (code) {
    case rtf_prop_s:
      return SetDestination(rtf_dest_s, value);
    case rtf_prop_cs:
      return SetDestination(rtf_dest_cs, value);
    case rtf_prop_ts:
      return SetDestination(rtf_dest_ts, value);
    case rtf_prop_ds:
      return SetDestination(rtf_dest_ds, value);
    case rtf_prop_sbasedon:
      if (e) e->FBasedOnNumber = value;
      break;
    case rtf_prop_slink:
      if (e) e->FLinkNumber = value;
      break;
    case rtf_prop_snext:
      if (e) e->FNextNumber = value;
      break;
    case rtf_prop_additive:
      if (e) e->FAdditive = true;
      break;
    case rtf_prop_shidden:
      if (e) e->FHidden = true;
      break;
    case rtf_prop_sqformat:
      if (e) e->FQuickAccess = true;
      break;
  }
  return rtf_ec_OK;
}

// Copies picture metrics as given, without range checks, except for the two words that choose a
// picture type.
void TQKRTFReader::ApplyPictureProperty(TQKRTFPicture& p, int32_t code, int32_t value) {
  switch (code) {
    case rtf_prop_picw:
      p.FPicW = value;
      break;
    case rtf_prop_pich:
      p.FPicH = value;
      break;
    case rtf_prop_picscalex:
      p.FPicScaleX = value;
      break;
    case rtf_prop_picscaley:
      p.FPicScaleY = value;
      break;
    case rtf_prop_picwgoal:
      p.FPicWGoalTw = value;
      break;
    case rtf_prop_pichgoal:
      p.FPicHGoalTw = value;
      break;
    case rtf_prop_wbmwidthbytes:
      p.FWBMWidthBytes = value;
      break;
    case rtf_prop_wbmbitspixel:
      p.FWBMBitsPixel = value;
      break;
    case rtf_prop_wbmplanes:
      p.FWBMPlanes = value;
      break;
    case rtf_prop_blipType:
      // Types outside 0..rtf_pict_DDB leave the current type unchanged.
      if (InRange(value, 0, rtf_pict_DDB)) p.SetType(static_cast<TQKRTFPictureType>(value));
      break;
    case rtf_prop_wmetafile:
      p.SetType(rtf_pict_WMF);
      // Only map modes 2 to 8 are kept; any other parameter falls back to 1. For example,
      // \wmetafile8 stores 8, while \wmetafile0 and \wmetafile9 both store 1.
      p.FMetafileMapMode = InRange(value, 2, 8) ? value : 1;
      break;
    case rtf_prop_picbmp:
      p.FMetafileWithBitmap = true;
      break;
  }
}

// Handles words whose effect depends on the destination (font, Unicode skip count, hidden text,
// font-table fields). All other character formatting goes to ApplyCharFormat with the current
// character properties.
TQKRTFErrorCode TQKRTFReader::ApplyCharProperty(int32_t code, int32_t value) {
  TQKRTFReaderState& st = FRTFState;
  TQKRTFCharProperties& cp = st.FCharProps;
  switch (code) {
    case rtf_prop_plain:
      // The default font index is looked up once, on the first \plain. A non-negative index is
      // reused afterwards.
      if (st.DefFontIndex < 0) st.DefFontIndex = FFontTable.GetFontIndex(st.DefFontNumber, st.DefFontNumber);
      {
        int32_t skip = cp.FSkipAnsiCount;
        cp.Reset(st.FDefLanguage, st.DefFontIndex);
        cp.FSkipAnsiCount = skip;
      }
      break;
    case rtf_prop_f:
      switch (st.rds) {
        // In the font table, \fN starts a new font. The pending name is finished first so it stays
        // with the previous font, and the name-ended flag is cleared for the new entry.
        case rdsFontTable:
          FinishFontName();
          FFontTable.Add(value);
          FFontNameEnded = false;
          break;
        case rdsNorm:
        case rdsStyleSheetEntry:
        case rdsBmkStart:
        case rdsFldInst:
        case rdsListLevelText:
          // Bytes collected so far belong to the previous font's code page.
          FlushDecodeBuffers();
          // In text-bearing destinations the number is mapped to an index in the font table. Other
          // destinations ignore \f.
          cp.FFontIndex = FontIndexOf(value);
          break;
        default:
          break;
      }
      break;
    case rtf_prop_af:
      break;  // acts only in a list level
    case rtf_prop_uc:
      cp.FSkipAnsiCount = value;
      break;
    // A change in hidden state first delivers the pending run with AppendChar, so earlier text
    // keeps its old visibility. This is skipped inside a style sheet entry and right after a table
    // row. An error from AppendChar is returned and the flag is left unchanged.
    case rtf_prop_v: {
      bool hidden = value != 0;
      if (hidden != cp.FHidden && st.rds != rdsStyleSheetEntry && !AfterTableRow) {
        TQKRTFErrorCode ec = AppendChar(0, false, true);
        if (ec != rtf_ec_OK) return ec;
      }
      cp.FHidden = hidden;
      break;
    }
    case rtf_prop_fFamily:
      // Family words count only inside the font table, apply to the last font, and must be inside
      // the family enum range.
      if (st.rds == rdsFontTable && FFontTable.Count() > 0 && InRange(value, 0, rtf_ff_BiDi))
        FFontTable[FFontTable.Count() - 1].Family = static_cast<TQKRTFFontFamily>(value);
      break;
    case rtf_prop_fcharset:
      if (st.rds == rdsFontTable && FFontTable.Count() > 0)
        FFontTable[FFontTable.Count() - 1].Charset = value < 256 ? value : 77;
      break;
    default:
      ApplyCharFormat(cp, code, value);
      break;
  }
  return rtf_ec_OK;
}

// Applies formatting words that mean the same in every text destination to the given properties.
// Words whose code is not listed are ignored.
void TQKRTFReader::ApplyCharFormat(TQKRTFCharProperties& cp, int32_t code, int32_t value) {
  switch (code) {
    case rtf_prop_b:
      cp.SetStyle(fsBold, value != 0);
      break;
    case rtf_prop_i:
      cp.SetStyle(fsItalic, value != 0);
      break;
    case rtf_prop_strike:
      cp.SetStyle(fsStrikeOut, value != 0);
      // Single and double strike exclude each other: turning one on turns the other off. Turning
      // one off leaves the other alone.
      if (value != 0) cp.FDoubleStrike = false;
      break;
    case rtf_prop_ul:
      cp.SetStyle(fsUnderline, value != 0);
      cp.FUnderlineType = rtf_qkut_Normal;
      cp.FWordUnderline = false;
      break;
    case rtf_prop_ulStyle:
      cp.SetStyle(fsUnderline, value != 0);
      cp.FWordUnderline = false;
      // Out-of-range types keep the previous type. With value 0, underline is switched off but the
      // stored type is kept.
      if (InRange(value, 1, rtf_qkut_ThickDashDotDotted)) cp.FUnderlineType = static_cast<TQKRTFUnderlineType>(value);
      break;
    case rtf_prop_ulc:
      cp.FUnderlineColor = ColorValue(value, cp.FUnderlineColor);
      break;
    case rtf_prop_chDirection:
      if (InRange(value, 0, 2)) cp.FBiDiMode = static_cast<TQKRTFBiDiMode>(value);
      break;
    case rtf_prop_charscalex:
      cp.FCharScaleX = value;
      break;
    case rtf_prop_expndtw:
      cp.FCharSpacingTw = value;
      break;
    case rtf_prop_supersub:
      if (InRange(value, 0, 2)) cp.FSScriptType = static_cast<TQKRTFSScriptType>(value);
      break;
    case rtf_prop_up:
      cp.FVShiftPt = value;
      break;
    case rtf_prop_dn:
      cp.FVShiftPt = -value;
      break;  // |value| < 2^31: the scanner gives 0 for anything larger
    case rtf_prop_caps:
      cp.FAllCaps = value != 0;
      break;
    case rtf_prop_scaps:
      cp.FSmallCaps = value != 0;
      break;
    case rtf_prop_ulw:
      cp.SetStyle(fsUnderline, value != 0);
      cp.FUnderlineType = rtf_qkut_Normal;
      cp.FWordUnderline = value != 0;
      break;
    case rtf_prop_striked:
      cp.FDoubleStrike = value != 0;
      if (value != 0) cp.SetStyle(fsStrikeOut, false);
      break;
    case rtf_prop_expnd:  // quarter points; saturated like the other sums
      cp.FCharSpacingTw = static_cast<int32_t>(std::clamp<int64_t>(
          int64_t{value} * 5, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
      break;
    case rtf_prop_fs:
      cp.FSizeDouble = value;
      break;
    case rtf_prop_cf:
      cp.FColor = ColorValue(value, cp.FColor);
      break;
    case rtf_prop_chcbpat:
      // A highlight, once set (FHighlight >= 0), takes priority over \chcbpat. Either way a
      // background resolved to clWindowText becomes clNone.
      if (cp.FHighlight < 0) cp.FBackColor = ColorValue(value, cp.FBackColor);
      if (cp.FBackColor == clWindowText) cp.FBackColor = clNone;
      break;
    case rtf_prop_highlight:
      // The raw index is always recorded. The background color is changed only in the two
      // conversion modes below.
      cp.FHighlight = value;
      if (ConvertHighlight == rtf_hl_FixedColors) {
        // In fixed-colors mode, for example \highlight7 takes kHighlightColors[7]. \highlight0 and
        // values above 16 clear the background to clNone.
        cp.FBackColor = InRange(value, 1, 16) ? kHighlightColors[value] : clNone;
      } else if (ConvertHighlight == rtf_hl_ColorTable) {
        cp.FBackColor = ColorValue(value, cp.FBackColor);
        if (cp.FBackColor == clWindowText) cp.FBackColor = clNone;
      }
      break;
    case rtf_prop_lang:
      cp.FLanguage = static_cast<uint32_t>(value);
      break;
    default:
      break;
  }
}

// Returns the border side that \brdr words currently edit: the paragraph side, the row side or the
// side of the cell being defined. Character borders and the other border types return nullptr, so
// their style, width and color words are ignored.
TQKRTFBorderSide* TQKRTFReader::CurrentBorderSide() {
  TQKRTFReaderState& st = FRTFState;
  switch (st.FCurrentBorderType) {
    case rtf_bt_Para:
      return &st.FParaProps.Border().GetSides(st.FParaProps.FCurBorderSide);
    case rtf_bt_Row: {
      TQKRTFRowProperties& row = st.RowProps();
      return &row.FBorder.GetSides(row.FCurBorderSide);
    }
    case rtf_bt_Cell: {
      // PendingCell is the cell whose \cellx has not been read yet, so cell border words apply to
      // the next cell boundary.
      TQKRTFCellProperties& cell = st.RowProps().PendingCell();
      return &cell.FBorder.GetSides(cell.FCurBorderSide);
    }
    default:
      return nullptr;
  }
}

// Side-selecting words choose the target of later style, width and color words. The side comes
// from the parameter clamped to 0..3, so for example 7 selects side 3 and -1 selects side 0.
void TQKRTFReader::ApplyBorderProperty(int32_t code, int32_t value) {
  TQKRTFReaderState& st = FRTFState;
  TQKRTFSide side = static_cast<TQKRTFSide>(std::clamp(value, 0, 3));
  switch (code) {
    case rtf_prop_chbrdr:
      st.FCurrentBorderType = rtf_bt_Char;
      return;
    case rtf_prop_trbrdrInner:
      st.FCurrentBorderType = rtf_bt_Other;
      return;
    case rtf_prop_brdrSide:
      st.FCurrentBorderType = rtf_bt_Para;
      st.FParaProps.FCurBorderSide = side;
      return;
    case rtf_prop_trbrdrSide:
      st.FCurrentBorderType = rtf_bt_Row;
      st.RowProps().FCurBorderSide = side;
      return;
    case rtf_prop_clbrdrSide:
      st.FCurrentBorderType = rtf_bt_Cell;
      st.RowProps().PendingCell().FCurBorderSide = side;
      return;
    case rtf_prop_brsp: {
      TQKRTFParaProperties& p = st.FParaProps;
      // \brsp always applies to the current paragraph side, whatever border type was selected
      // last.
      p.Border().GetSides(p.FCurBorderSide).FSpaceTw = value;
      return;
    }
    default:
      break;
  }
  TQKRTFBorderSide* s = CurrentBorderSide();
  if (!s) return;
  if (code == rtf_prop_brdrStyle) {
    // The first type given to a side wins until the side is reset.
    if (s->FBorderType == rtf_brdr_None && InRange(value, 0, rtf_brdr_Outset)) {
      s->FBorderType = static_cast<TQKRTFBorderType>(value);
      // A visible type with no width yet gets 10 twips. A \brdrw given before the type is kept,
      // and one given after it overrides the 10.
      if (value != 0 && s->FWidthTw == 0) s->FWidthTw = 10;
    }
  } else if (code == rtf_prop_brdrw) {
    s->FWidthTw = value;
  } else if (code == rtf_prop_brdrcf) {
    s->FColor = ColorValue(value, s->FColor);
  }
}

// Handles the remaining words. Words that deliver text or raise events are handled first; the rest
// are offered in turn to the paragraph, tab/border and section handlers and finally to the
// document handler.
TQKRTFErrorCode TQKRTFReader::ApplyBodyProperty(int32_t code, int32_t value) {
  TQKRTFReaderState& st = FRTFState;
  TQKRTFParaProperties& pp = st.FParaProps;
  // Words that deliver text or raise an event first.
  switch (code) {
    case rtf_prop_cs: {
      // The run before a character style keeps its own style: it is delivered first.
      // Character styles count only for a receiver of the style sheet.
      int index = OnStyleSheet ? FStyleSheet.GetCharEntry(value) : -1;
      // Text is flushed only in the main text destination, and only when the resolved style index
      // actually changes.
      if (index != st.FCharProps.FStyleSheetIndex && st.rds == rdsNorm) {
        TQKRTFErrorCode ec = AppendChar(0, false, true);
        if (ec != rtf_ec_OK) return ec;
      }
      st.FCharProps.FStyleSheetIndex = index;
      return rtf_ec_OK;
    }
    case rtf_prop_pnseclvl:
      // Opens the section numbering-level destination, passing the level along.
      return SetDestination(rtf_dest_pnseclvl, value);
    case rtf_prop_u:
      return HandleUnicodeWord(value);
    case rtf_prop_sect: {  // \sect ends the paragraph and the section
      // The paragraph is ended through the normal newline path first, so it is complete before the
      // section-end event. An error stops before the event is raised.
      TQKRTFErrorCode ec = ProcessChar('\n');
      if (ec != rtf_ec_OK) return ec;
      // The state is read again here, after ProcessChar, and the event fires only in the main text
      // destination.
      if (FRTFState.rds == rdsNorm && OnSectionEnd) OnSectionEnd(*this);
      return rtf_ec_OK;
    }
    case rtf_prop_page:
      if (st.rds == rdsNorm && OnRequiredPageBreak) {
        // The pending run is delivered before the page-break event. Without a handler, \page is
        // ignored entirely.
        TQKRTFErrorCode ec = AppendChar(0, true, true);
        if (ec != rtf_ec_OK) return ec;
        OnRequiredPageBreak(*this);
      }
      return rtf_ec_OK;
    case rtf_prop_chftn:
      if (st.rds == rdsNorm && OnNote) {
        TQKRTFErrorCode ec = AppendChar(0, false, true);
        if (ec != rtf_ec_OK) return ec;
        // The run before the note mark is delivered and the paragraph properties are finalized
        // before OnNote. Position is then set so the text after the note continues the same
        // paragraph.
        pp.Finalize();
        OnNote(*this, rtf_ne_Character, Position);
        Position = rtf_ts_ContinuePara;
      }
      return rtf_ec_OK;
    case rtf_prop_ftnalt:
      // Inside a note, \ftnalt reports the note as an endnote, using the current Position.
      if (st.FInNote && OnNote) OnNote(*this, rtf_ne_EndNote, Position);
      return rtf_ec_OK;
    default:
      break;
  }
  // Each of these returns false for a code it does not know. A code reaches ApplyDocProperty only
  // when none of the three handled it.
  if (ApplyParaProperty(code, value) || ApplyTabOrBorderProperty(code, value) || ApplySectionProperty(code, value))
    return rtf_ec_OK;
  ApplyDocProperty(code, value);
  return rtf_ec_OK;
}

// Sets paragraph formatting fields and returns true when the code was a paragraph word. Most
// lengths are stored raw in twips.
bool TQKRTFReader::ApplyParaProperty(int32_t code, int32_t value) {
  TQKRTFParaProperties& pp = FRTFState.FParaProps;
  switch (code) {
    case rtf_prop_pard:
      pp.Reset();
      break;
    case rtf_prop_sl:
      pp.FLineSpacing = value;
      // \sl turns multiple spacing off, so \slmult must come after \sl to take effect.
      pp.FLineSpacingMulti = false;
      break;
    case rtf_prop_slmult:
      pp.FLineSpacingMulti = value != 0;
      break;
    case rtf_prop_pagebb:
      pp.FPageBreakBefore = true;
      break;
    case rtf_prop_li:
      pp.FLeftIndentTw = value;
      break;
    case rtf_prop_ri:
      pp.FRightIndentTw = value;
      break;
    case rtf_prop_fi:
      pp.FFirstIndentTw = value;
      break;
    case rtf_prop_sb:
      pp.FSpaceBeforeTw = value;
      break;
    case rtf_prop_sa:
      pp.FSpaceAfterTw = value;
      break;
    case rtf_prop_qAlign:
      if (InRange(value, 0, 4)) pp.FAlignment = static_cast<TQKRTFAlignment>(value);
      break;
    case rtf_prop_parDirection:
      if (InRange(value, 0, 2)) pp.FBiDiMode = static_cast<TQKRTFBiDiMode>(value);
      break;
    case rtf_prop_outlinelevel:
      // The level is stored plus one so that 0 can mean no outline level; for example,
      // \outlinelevel0 stores 1. SatAdd keeps INT32_MAX from wrapping.
      pp.FOutlineLevel = SatAdd(value, 1);
      break;
    case rtf_prop_cbpat:
      pp.FColor = ColorValue(value, pp.FColor);
      // A paragraph background resolved to clWindowText is stored as clNone.
      if (pp.FColor == clWindowText) pp.FColor = clNone;
      break;
    case rtf_prop_cfpat:
      pp.ForeColor = ColorValue(value, pp.ForeColor);
      break;
    case rtf_prop_shading:
      // Shading is kept within 0..10000, so for example 12000 becomes 10000 and -5 becomes 0.
      pp.Shading = std::clamp(value, 0, 10000);
      break;
    case rtf_prop_keep:
      pp.FKeepLinesTogether = true;
      break;
    case rtf_prop_keepn:
      pp.FKeepWithNext = true;
      break;
    case rtf_prop_widctlpar:
      if (InRange(value, 0, 2)) pp.FWidowOrphanControl = static_cast<TQKRTFParaWidowOrphanControl>(value);
      break;
    case rtf_prop_s:
      pp.FStyleSheetIndex = FStyleSheet.GetParaEntry(value);
      // A paragraph in a style named "heading 1" ... "heading 9" is a heading of that
      // level unless the paragraph gives its own outline level.
      if (pp.FOutlineLevel == 0 && pp.FStyleSheetIndex >= 0)
        pp.FOutlineLevel = HeadingLevelOfStyleName(FStyleSheet[pp.FStyleSheetIndex].FName);
      break;
    case rtf_prop_intbl:
      pp.FInTable = true;
      // \intbl alone implies nesting level 1. A level already set by \itap is kept.
      if (pp.FNestingLevel == 0) pp.FNestingLevel = 1;
      break;
    case rtf_prop_itap:
      // Nesting is clamped to 0..kQKRTFMaxTableNesting. \itap0 does not clear FInTable.
      pp.FNestingLevel = std::clamp(value, 0, kQKRTFMaxTableNesting);
      if (value > 0) pp.FInTable = true;
      break;
    case rtf_prop_ls:
      // The list number is resolved to an override index at once, so the override table must
      // already have been read.
      pp.FListOverrideIndex = FListOverrideTable.FindByNumber(value);
      break;
    case rtf_prop_ilvl:
      pp.FListLevel = value;
      break;
    case rtf_prop_absnoovrlp:
      pp.NoTableEv = true;
      break;
    default:
      return false;
  }
  return true;
}

// Handles tab and paragraph border words and returns true when it used the code. Alignment, leader
// and list-tab words describe the pending tab, and \tx completes it. For example, \tqc\tx720 gives
// a centered tab at 720 and then opens a new empty pending tab.
bool TQKRTFReader::ApplyTabOrBorderProperty(int32_t code, int32_t value) {
  TQKRTFParaProperties& pp = FRTFState.FParaProps;
  switch (code) {
    case rtf_prop_tx:
      pp.PendingTab().FPositionTW = value;
      // Once kMaxTabsPerPara tabs exist, no new tab is appended, so each further \tx rewrites the
      // position of the last one.
      if (pp.Tabs().Count() < kMaxTabsPerPara) pp.Tabs().FItems.emplace_back();
      break;
    case rtf_prop_tqAlign:
      if (InRange(value, 0, 3)) pp.PendingTab().FAlign = static_cast<TQKRTFTabAlign>(value);
      break;
    case rtf_prop_tlLeader:
      if (InRange(value, 0, 5)) pp.PendingTab().FLeader = static_cast<TQKRTFTabLeader>(value);
      break;
    case rtf_prop_jclisttab:
      pp.PendingTab().FIsListTab = true;
      break;
    case rtf_prop_chbrdr:
    case rtf_prop_brdrStyle:
    case rtf_prop_brdrSide:
    case rtf_prop_brdrw:
    case rtf_prop_brdrcf:
    case rtf_prop_brsp:
      ApplyBorderProperty(code, value);
      break;
    default:
      return false;
  }
  return true;
}

// Sets section fields and returns true when the code was a section word. \sectd restores the
// section defaults.
bool TQKRTFReader::ApplySectionProperty(int32_t code, int32_t value) {
  TQKRTFSectionProperties& sp = FRTFState.FSectProps;
  switch (code) {
    case rtf_prop_sectd:
      sp.Reset();
      break;
    case rtf_prop_cols:
      // The column count is stored as given, with no range check.
      sp.FColumnCount = value;
      break;
    case rtf_prop_sbkType:
      if (InRange(value, 0, 4)) sp.FSectionBreakType = static_cast<TQKRTFSectionBreakType>(value);
      break;
    case rtf_prop_pgnx:
      sp.FPageNumberXTw = value;
      break;
    case rtf_prop_pgny:
      sp.FPageNumberYTw = value;
      break;
    case rtf_prop_pgnFormat:
      if (InRange(value, 0, 4)) sp.FPageNumberFormat = static_cast<TQKRTFPageNumberFormat>(value);
      break;
    case rtf_prop_headery:
      sp.FHeaderYTw = value;
      break;
    case rtf_prop_footery:
      sp.FFooterYTw = value;
      break;
    case rtf_prop_titlepg:
      sp.FHasTitlePage = true;
      break;
    // A section's page: negative lengths count as 0 (a size of 0 is taken as not given).
    case rtf_prop_pgwsxn:
      sp.FPageWidthTw = std::max(value, 0);
      break;
    case rtf_prop_pghsxn:
      sp.FPageHeightTw = std::max(value, 0);
      break;
    case rtf_prop_marglsxn:
      sp.FLeftMarginTw = std::max(value, 0);
      break;
    case rtf_prop_margrsxn:
      sp.FRightMarginTw = std::max(value, 0);
      break;
    case rtf_prop_margtsxn:
      sp.FTopMarginTw = std::max(value, 0);
      break;
    case rtf_prop_margbsxn:
      sp.FBottomMarginTw = std::max(value, 0);
      break;
    case rtf_prop_lndscpsxn:
      sp.FLandscape = true;
      break;
    default:
      return false;
  }
  return true;
}

// Sets document-wide fields from document words. Unknown codes are ignored, since this is the last
// handler tried.
void TQKRTFReader::ApplyDocProperty(int32_t code, int32_t value) {
  TQKRTFReaderState& st = FRTFState;
  TQKRTFDocProperties& dp = FDocProps;
  switch (code) {
    case rtf_prop_paperw:
      dp.FPaperWidthTw = value;
      break;
    case rtf_prop_paperh:
      dp.FPaperHeightTw = value;
      break;
    case rtf_prop_margl:
      dp.FLeftMarginTw = value;
      break;
    case rtf_prop_margr:
      dp.FRightMarginTw = value;
      break;
    case rtf_prop_margt:
      dp.FTopMarginTw = value;
      break;
    case rtf_prop_margb:
      dp.FBottomMarginTw = value;
      break;
    case rtf_prop_pgnstart:
      dp.FPageNumberStart = value;
      break;
    case rtf_prop_facingp:
      dp.FFacingPages = true;
      break;
    case rtf_prop_margmirror:
      dp.FMirrorMargins = true;
      break;
    case rtf_prop_landscape:
      dp.FLandscape = true;
      break;
    case rtf_prop_viewscale:
      dp.FViewScale = value;
      break;
    case rtf_prop_viewzk:
      if (InRange(value, 0, 2)) dp.FZoomKind = static_cast<TQKRTFZoomKind>(value);
      break;
    case rtf_prop_ftnrestart:
      dp.FFootnotePageRestart = value != 0;
      break;
    case rtf_prop_ftnnFormat:
      if (InRange(value, 0, 4)) dp.FFootnoteNumbering = value;
      break;
    case rtf_prop_aftnnFormat:
      if (InRange(value, 0, 4)) dp.FEndnoteNumbering = value;
      break;
    case rtf_prop_widowctrl:
      FWidowOrphanControl = true;
      break;
    case rtf_prop_deff:
      // The default font number is taken only in the main text destination. It is resolved to an
      // index lazily, on the next \plain.
      if (st.rds == rdsNorm) st.DefFontNumber = value;
      break;
    case rtf_prop_deflang:
      st.FDefLanguage = static_cast<uint32_t>(value);
      break;
    case rtf_prop_ansicpg:
      FCodePage = static_cast<uint32_t>(value);
      break;
    default:
      break;
  }
}

// Ends cells and rows in the main text destination and routes row and cell border selection to
// ApplyBorderProperty. Every other table word is tried as a cell word first and as a row word only
// if the cell handler rejects it.
TQKRTFErrorCode TQKRTFReader::ApplyTableProperty(int32_t code, int32_t value) {
  TQKRTFReaderState& st = FRTFState;
  switch (code) {
    case rtf_prop_cell:
      return st.rds == rdsNorm ? EndCell() : rtf_ec_OK;
    case rtf_prop_row:
      return st.rds == rdsNorm ? EndRow() : rtf_ec_OK;
    case rtf_prop_trbrdrSide:
    case rtf_prop_trbrdrInner:
    case rtf_prop_clbrdrSide:
      ApplyBorderProperty(code, value);
      return rtf_ec_OK;
    default:
      break;
  }
  TQKRTFRowProperties& row = st.RowProps();
  if (!ApplyCellProperty(row, code, value)) ApplyRowProperty(row, code, value);
  return rtf_ec_OK;
}

// Pixels of the converter's own words are 15 twips; values below 1 are percentages.
static int32_t PixelsOrPercent(int32_t v) { return v < 1 ? v : SatMul(v, 15); }

// Sets fields of the row being defined. \trowd resets the row, and unknown codes are ignored.
void TQKRTFReader::ApplyRowProperty(TQKRTFRowProperties& row, int32_t code, int32_t value) {
  switch (code) {
    case rtf_prop_trowd:
      row.Reset();
      break;
    case rtf_prop_trqAlign:
      if (InRange(value, 0, 2)) row.FAlignment = static_cast<TQKRTFAlignment>(value);
      // The row alignment counts as defined even when the value was out of range and the alignment
      // itself was not changed.
      row.FAlignmentDefined = true;
      break;
    case rtf_prop_trgaph:
      row.FGapHTw = value;
      break;
    case rtf_prop_trleft:
      row.FLeftTw = value;
      break;
    case rtf_prop_trrh:
      // The sign of \trrh is dropped, so both \trrh-400 and \trrh400 store 400.
      row.FHeightTw = value < 0 ? -value : value;
      break;
    case rtf_prop_trhdr:
      row.FHeading = true;
      break;
    case rtf_prop_lastrow:
      row.FLastRow = true;
      break;
    case rtf_prop_trkeep:
      row.FKeepTogether = true;
      break;
    case rtf_prop_trpaddl:
      row.FPaddingTw[rtf_side_Left] = value;
      break;
    case rtf_prop_trpaddr:
      row.FPaddingTw[rtf_side_Right] = value;
      break;
    case rtf_prop_trpaddt:
      row.FPaddingTw[rtf_side_Top] = value;
      break;
    case rtf_prop_trpaddb:
      row.FPaddingTw[rtf_side_Bottom] = value;
      break;
    case rtf_prop_trpaddfl:
      // Padding counts only when its unit word is 3; any other unit switches it off for that side.
      row.FUsePadding[rtf_side_Left] = value == 3;
      break;
    case rtf_prop_trpaddfr:
      row.FUsePadding[rtf_side_Right] = value == 3;
      break;
    case rtf_prop_trpaddft:
      row.FUsePadding[rtf_side_Top] = value == 3;
      break;
    case rtf_prop_trpaddfb:
      row.FUsePadding[rtf_side_Bottom] = value == 3;
      break;
    case rtf_prop_trspdl:
      row.FSpacingTw[rtf_side_Left] = value;
      break;
    case rtf_prop_trspdr:
      row.FSpacingTw[rtf_side_Right] = value;
      break;
    case rtf_prop_trspdt:
      row.FSpacingTw[rtf_side_Top] = value;
      break;
    case rtf_prop_trspdb:
      row.FSpacingTw[rtf_side_Bottom] = value;
      break;
    case rtf_prop_trspdfl:
      row.FUseSpacing[rtf_side_Left] = value == 3;
      break;
    case rtf_prop_trspdfr:
      row.FUseSpacing[rtf_side_Right] = value == 3;
      break;
    case rtf_prop_trspdft:
      row.FUseSpacing[rtf_side_Top] = value == 3;
      break;
    case rtf_prop_trspdfb:
      row.FUseSpacing[rtf_side_Bottom] = value == 3;
      break;
    case rtf_prop_trwWidth:
      // If the percent unit was already seen, the width is stored negated. For example,
      // \trftsWidth2\trwWidth5000 and \trwWidth5000\trftsWidth2 both end as -5000.
      row.FBestWidth = row.InvertWidth ? -value : value;
      break;
    case rtf_prop_trftsWidth:
      // Percentages are stored negated once; a repeated unit word must not flip them back.
      if (value == 2) {
        if (!row.InvertWidth) row.FBestWidth = -row.FBestWidth;
        row.InvertWidth = true;
      } else if (value != 3) {
        // Unit 3 keeps the width, and any unit other than 2 or 3 discards it.
        row.FBestWidth = 0;
      }
      break;
    case rtf_prop_quillettbw:
      // Both variants mark the row as QuilletSpecial; this one converts pixels to twips through
      // PixelsOrPercent.
      row.FBestWidth = PixelsOrPercent(value);
      row.QuilletSpecial = true;
      break;
    case rtf_prop_quillettbwtw:
      row.FBestWidth = value;
      row.QuilletSpecial = true;
      break;
    default:
      break;
  }
}

// Sets fields of the pending cell and returns false for codes that are not cell words, so the row
// handler can try them. The lambda fetches PendingCell anew on each use.
bool TQKRTFReader::ApplyCellProperty(TQKRTFRowProperties& row, int32_t code, int32_t value) {
  auto cell = [&]() -> TQKRTFCellProperties& { return row.PendingCell(); };
  switch (code) {
    case rtf_prop_clvmrg:
      // Once a cell is marked as the first of a vertical merge, later merge words cannot change
      // it. The horizontal case below follows the same rule.
      if (cell().FVMerge != rtf_cm_First && InRange(value, 0, 2)) cell().FVMerge = static_cast<TQKRTFCellMerge>(value);
      break;
    case rtf_prop_clmrg:
      if (cell().FHMerge != rtf_cm_First && InRange(value, 0, 2)) cell().FHMerge = static_cast<TQKRTFCellMerge>(value);
      break;
    case rtf_prop_clTextFlow:
      if (InRange(value, 0, 2)) cell().FTextFlow = static_cast<TQKRTFCellTextFlow>(value);
      break;
    case rtf_prop_clwWidth:
      cell().FBestWidth = cell().InvertWidth ? -value : value;
      break;
    case rtf_prop_clftsWidth: {
      TQKRTFCellProperties& c = cell();
      if (value == 2) {
        if (!c.InvertWidth) c.FBestWidth = -c.FBestWidth;
        c.InvertWidth = true;
      } else if (value != 3) {
        c.FBestWidth = 0;
      }
      break;
    }
    case rtf_prop_clcbpat: {
      TQKRTFCellProperties& c = cell();
      c.FColor = ColorValue(value, c.FColor);
      if (c.FColor == clWindowText) c.FColor = clNone;
      break;
    }
    case rtf_prop_clcfpat:
      cell().ForeColor = ColorValue(value, cell().ForeColor);
      break;
    case rtf_prop_clshdng:
      cell().Shading = std::clamp(value, 0, 10000);
      break;
    case rtf_prop_clvertal:
      if (InRange(value, 0, 2)) cell().FVAlign = static_cast<TQKRTFVAlign>(value);
      break;
    case rtf_prop_cellx:
      cell().FRightBoundaryTw = value;
      // \cellx closes the pending cell at its right boundary and starts a new one. At
      // kQKRTFMaxCellsPerRow no cell is added, so later cell words rewrite the last cell.
      if (row.FCellProps.Count() < kQKRTFMaxCellsPerRow) row.FCellProps.AddNew();
      // AssumedLastCell is set on every \cellx, since any boundary may be the last one in the row.
      row.AssumedLastCell = true;
      break;
    case rtf_prop_quilletcbw:
      cell().FBestWidth = PixelsOrPercent(value);
      row.QuilletSpecial = true;
      break;
    case rtf_prop_quilletcbh:
      // Cell height is given in pixels and stored as twips at 15 per pixel, saturated; for
      // example, 20 becomes 300.
      cell().BestHeightTw = SatMul(value, 15);
      row.QuilletSpecial = true;
      break;
    case rtf_prop_quilletcbwtw:
      cell().FBestWidth = value;
      row.QuilletSpecial = true;
      break;
    case rtf_prop_quilletcbhtw:
      cell().BestHeightTw = value;
      row.QuilletSpecial = true;
      break;
    default:
      return false;
  }
  return true;
}

// Maps the 1-based current level to its entry in the section's marker list, so level 1 returns
// element 0. It returns nullptr outside 1..kQKRTFSectionMarkerLevels.
TQKRTFMarkerProperties* TQKRTFReader::SectionMarker() {
  if (!InRange(FCurPNSecLvl, 1, kQKRTFSectionMarkerLevels)) return nullptr;
  return &FRTFState.FSectProps.DefMarkerPropsList()[static_cast<size_t>(FCurPNSecLvl - 1)];
}

// Applies an old-style paragraph numbering word to the given marker. The lambda sets or clears one
// font-style bit and leaves the others untouched.
void TQKRTFReader::ApplyMarkerProperty(TQKRTFMarkerProperties& m, int32_t code, int32_t value) {
  auto setBit = [&](TFontStyle s, bool on) {
    uint8_t bit = FontStyleBit(s);
    m.FFontStyle = static_cast<TQKRTFFontStyles>(on ? (m.FFontStyle | bit) : (m.FFontStyle & ~bit));
  };
  switch (code) {
    case rtf_prop_pnlvl: {
      const auto* defaults = FRTFState.FSectProps.GetDefMarkerPropsList();
      if (defaults && InRange(value, 1, kQKRTFSectionMarkerLevels)) {
        // The default entry is copied into a local first, so the source stays unchanged while m is
        // written, even when m is that same entry. FLevel is then set to the parameter even when
        // it is out of range and nothing was copied.
        const TQKRTFMarkerProperties src = (*defaults)[static_cast<size_t>(value - 1)];
        m.Assign(src, true);
      }
      m.FLevel = value;
      break;
    }
    case rtf_prop_pnhang:
      m.FHanging = true;
      break;
    case rtf_prop_pnFormat:
      if (InRange(value, 0, rtf_pn_Bullet)) m.FListType = static_cast<TQKRTFParaListType>(value);
      break;
    case rtf_prop_pnb:
      setBit(fsBold, value != 0);
      break;
    case rtf_prop_pni:
      setBit(fsItalic, value != 0);
      break;
    case rtf_prop_pnul:
      setBit(fsUnderline, value != 0);
      break;
    case rtf_prop_pnstrike:
      setBit(fsStrikeOut, value != 0);
      break;
    case rtf_prop_pncf:
      m.FColor = ColorValue(value, m.FColor);
      m.Fix(rtfmp_Color);
      break;
    case rtf_prop_pnf:
      m.FFontIndex = FontIndexOf(value);
      m.Fix(rtfmp_FontIndex);
      break;
    case rtf_prop_pnfs:
      // The size is given in half points, so \pnfs24 gives 12.
      m.FFontSize = plat::Round(value / 2.0);
      m.Fix(rtfmp_Size);
      break;
    case rtf_prop_pnindent:
      m.FIndentTw = value;
      break;
    case rtf_prop_pnsp:
      m.FSpaceTw = value;
      break;
    case rtf_prop_pnqAlign:
      if (InRange(value, 0, 2)) m.FAlignment = static_cast<TQKRTFAlignment>(value);
      break;
    case rtf_prop_pnstart:
      m.FStart = value;
      break;
    default:
      break;
  }
}

// Applies list-table level words to one level. Font sizes are in half points, and unknown codes
// are ignored.
void TQKRTFReader::ApplyListLevelProperty(TQKRTFListLevel97& lv, int32_t code, int32_t value) {
  auto setBit = [&](TFontStyle s, bool on) {
    uint8_t bit = FontStyleBit(s);
    lv.FFontStyle = static_cast<TQKRTFFontStyles>(on ? (lv.FFontStyle | bit) : (lv.FFontStyle & ~bit));
  };
  switch (code) {
    case rtf_prop_b:
      setBit(fsBold, value != 0);
      break;
    case rtf_prop_i:
      setBit(fsItalic, value != 0);
      break;
    case rtf_prop_strike:
      setBit(fsStrikeOut, value != 0);
      break;
    case rtf_prop_ul:
      setBit(fsUnderline, value != 0);
      break;
    case rtf_prop_fs:
      lv.FFontSize = plat::Round(value / 2.0);
      lv.FFontSizeDefined = true;
      break;
    case rtf_prop_cf:
      lv.FColor = ColorValue(value, lv.FColor);
      break;
    case rtf_prop_li:
      lv.FLeftIndentTw = value;
      break;
    case rtf_prop_fi:
      lv.FFirstIndentTw = value;
      break;
    case rtf_prop_f:
      lv.FFontIndex = FontIndexOf(value);
      break;
    case rtf_prop_af:
      // \af only fills a level that has no font yet, so \f wins whichever of the two comes first.
      if (lv.FFontIndex < 0) lv.FFontIndex = FontIndexOf(value);
      break;
    case rtf_prop_tx:
      lv.FTabPosTw = value;
      break;
    case rtf_prop_levelstartat:
      lv.FStart = value;
      break;
    case rtf_prop_levelnfc:
      // Format codes other than 1 to 4 and 23 all become decimal, including 0.
      switch (value) {
        case 1:
          lv.FListType = rtf_pn_UpperRoman;
          break;
        case 2:
          lv.FListType = rtf_pn_LowerRoman;
          break;
        case 3:
          lv.FListType = rtf_pn_UpperLetter;
          break;
        case 4:
          lv.FListType = rtf_pn_LowerLetter;
          break;
        case 23:
          lv.FListType = rtf_pn_Bullet;
          break;
        default:
          lv.FListType = rtf_pn_Decimal;
          break;
      }
      break;
    case rtf_prop_leveljc:
      // Values other than 0, 1 and 2 leave the alignment unchanged.
      if (value == 0) lv.FAlignment = rtf_al_Left;
      if (value == 1) lv.FAlignment = rtf_al_Center;
      if (value == 2) lv.FAlignment = rtf_al_Right;
      break;
    case rtf_prop_levelold:
      lv.FOldStyle = value != 0;
      break;
    case rtf_prop_levelindent:
      lv.FIndentTw = value;
      break;
    case rtf_prop_levelspace:
      lv.FSpaceTw = value;
      break;
    case rtf_prop_levelfollow:
      if (InRange(value, 0, 2)) lv.FFollow = static_cast<TQKRTFLevelFollow97>(value);
      break;
    case rtf_prop_levellegal:
      lv.FLegal = value != 0;
      break;
    case rtf_prop_levelnorestart:
      lv.FNoRestart = value != 0;
      break;
    default:
      break;
  }
}
