// TQKRTFReader::ApplyProperty: what each property word does, routed by destination.
#include <algorithm>
#include <limits>

#include "platform/Numbers.h"
#include "suite/rtf/QKRTF.h"

namespace {

// Tab stops a paragraph keeps; further \tx words move the last one.
constexpr int kMaxTabsPerPara = 1000;

constexpr int32_t SatAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(int64_t{a} + b, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
constexpr int32_t SatMul(int32_t a, int32_t b) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(int64_t{a} * b, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
constexpr bool InRange(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

constexpr TColor kHighlightColors[17] = {clNone,   0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0xFF00FF,
                                         0x0000FF, 0x00FFFF, 0xFFFFFF, 0x800000, 0x808000, 0x008000,
                                         0x800080, 0x000080, 0x008080, 0x808080, 0xC0C0C0};

bool IsListLevelCode(int32_t code) {
  switch (code) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 13:
    case 14:
    case 22:
    case 24:
    case 51:
    case 52:
    case 74:
      return true;
    default:
      return code >= 127 && code <= 135;
  }
}

}  // namespace

TQKRTFErrorCode TQKRTFReader::ApplyProperty(int32_t code, int32_t value) {
  TQKRTFReaderState& st = FRTFState;
  switch (st.rds) {
    case rdsStyleSheetEntry:
      if (code >= 83 && code <= 92) {
        TQKRTFStyleSheetEntry* e = FStyleSheet.Last();
        switch (code) {
          case 83:
            return SetDestination(8, value);
          case 84:
            return SetDestination(9, value);
          case 85:
            return SetDestination(11, value);
          case 86:
            return SetDestination(10, value);
          case 87:
            if (e) e->FBasedOnNumber = value;
            break;
          case 88:
            if (e) e->FLinkNumber = value;
            break;
          case 89:
            if (e) e->FNextNumber = value;
            break;
          case 90:
            if (e) e->FAdditive = true;
            break;
          case 91:
            if (e) e->FHidden = true;
            break;
          case 92:
            if (e) e->FQuickAccess = true;
            break;
        }
        return rtf_ec_OK;
      }
      break;
    case rdsSkip:
    case rdsUpr:
      return rtf_ec_OK;
    case rdsColorTable:
      if (code >= 78 && code <= 80 && FColorTable.Count() > 0) {
        TColor& c = FColorTable.Last();
        if (c == clWindowText) c = 0;
        // Components are bytes; a larger parameter keeps its low byte only.
        uint32_t part = static_cast<uint32_t>(value) & 0xFF;
        c = static_cast<TColor>(static_cast<uint32_t>(c) | (part << (8 * (code - 78))));
      }
      return rtf_ec_OK;
    case rdsPict:
      if (FPicture && code >= 93 && code <= 104) {
        TQKRTFPicture& p = *FPicture;
        switch (code) {
          case 93:
            p.FPicW = value;
            break;
          case 94:
            p.FPicH = value;
            break;
          case 95:
            p.FPicScaleX = value;
            break;
          case 96:
            p.FPicScaleY = value;
            break;
          case 97:
            p.FPicWGoalTw = value;
            break;
          case 98:
            p.FPicHGoalTw = value;
            break;
          case 99:
            p.FWBMWidthBytes = value;
            break;
          case 100:
            p.FWBMBitsPixel = value;
            break;
          case 101:
            p.FWBMPlanes = value;
            break;
          case 102:
            if (InRange(value, 0, rtf_pict_DDB)) p.SetType(static_cast<TQKRTFPictureType>(value));
            break;
          case 103:
            p.SetType(rtf_pict_WMF);
            p.FMetafileMapMode = InRange(value, 2, 8) ? value : 1;
            break;
          case 104:
            p.FMetafileWithBitmap = true;
            break;
        }
      }
      return rtf_ec_OK;
    case rdsObject:
      if (FObject) {
        if (code == 105 && InRange(value, 0, rtf_obj_OCX)) FObject->FType = static_cast<TQKRTFObjectType>(value);
        if (code == 106) FObject->FWidthTw = value;
        if (code == 107) FObject->FHeightTw = value;
      }
      return rtf_ec_OK;
    case rdsPN:
      if (FMarkerProps && code >= 108 && code <= 121) ApplyMarkerProperty(*FMarkerProps, code, value);
      return rtf_ec_OK;
    case rdsPNSecLvl:
      if (code >= 108 && code <= 121)
        if (TQKRTFMarkerProperties* m = SectionMarker()) ApplyMarkerProperty(*m, code, value);
      return rtf_ec_OK;
    case rdsList:
      if (TQKRTFList97* list = FListTable.Last()) {
        if (code == 123) {
          list->FId = value;
          FListTable.NumbersChanged();
        }
        if (code == 125) list->FSimple = value != 0;
      }
      return rtf_ec_OK;
    case rdsListLevel:
      if (IsListLevelCode(code))
        if (TQKRTFListLevel97* lv = LastListLevel()) ApplyListLevelProperty(*lv, code, value);
      return rtf_ec_OK;
    case rdsLO:
      if (TQKRTFListOverride97* lo = FListOverrideTable.Last()) {
        if (code == 123) lo->FListIndex = FListTable.FindListById(value);
        if (code == 136) lo->FOverrideCount = value;
        if (code == 137) {
          lo->FNumber = value;
          FListOverrideTable.NumbersChanged();
        }
      }
      return rtf_ec_OK;
    case rdsLOLevel:
      if (TQKRTFListOverride97* lo = FListOverrideTable.Last())
        if (TQKRTFListOverrideLevel97* lv = lo->GetLastLevel()) {
          if (code == 127) lv->FStart = value;
          if (code == 138) lv->FUseStart = true;
        }
      return rtf_ec_OK;
    default:
      break;
  }
  if (code <= 17 || code == 49 || code == 51 || code == 52 || code == 68 || code == 70 || code == 81 || code == 82 ||
      (code >= 195 && code <= 198))
    return ApplyCharProperty(code, value);
  if (code >= 143 && code <= 193 && code != 145 && code != 146) return ApplyTableProperty(code, value);
  return ApplyBodyProperty(code, value);
}

TQKRTFErrorCode TQKRTFReader::ApplyCharProperty(int32_t code, int32_t value) {
  TQKRTFReaderState& st = FRTFState;
  TQKRTFCharProperties& cp = st.FCharProps;
  switch (code) {
    case 0:
      cp.SetStyle(fsBold, value != 0);
      break;
    case 1:
      cp.SetStyle(fsItalic, value != 0);
      break;
    case 2:
      cp.SetStyle(fsStrikeOut, value != 0);
      if (value != 0) cp.FDoubleStrike = false;
      break;
    case 3:
      cp.SetStyle(fsUnderline, value != 0);
      cp.FUnderlineType = rtf_qkut_Normal;
      cp.FWordUnderline = false;
      break;
    case 4:
      cp.SetStyle(fsUnderline, value != 0);
      cp.FWordUnderline = false;
      if (InRange(value, 1, rtf_qkut_ThickDashDotDotted)) cp.FUnderlineType = static_cast<TQKRTFUnderlineType>(value);
      break;
    case 5:
      cp.FUnderlineColor = ColorValue(value, cp.FUnderlineColor);
      break;
    case 6:
      if (InRange(value, 0, 2)) cp.FBiDiMode = static_cast<TQKRTFBiDiMode>(value);
      break;
    case 7:
      cp.FCharScaleX = value;
      break;
    case 8:
      cp.FCharSpacingTw = value;
      break;
    case 9:
      if (InRange(value, 0, 2)) cp.FSScriptType = static_cast<TQKRTFSScriptType>(value);
      break;
    case 10:
      cp.FVShiftPt = value;
      break;
    case 11:
      cp.FVShiftPt = -value;
      break;  // |value| < 2^31: the scanner gives 0 for anything larger
    case 12:
      cp.FAllCaps = value != 0;
      break;
    case 195:
      cp.FSmallCaps = value != 0;
      break;
    case 196:
      cp.SetStyle(fsUnderline, value != 0);
      cp.FUnderlineType = rtf_qkut_Normal;
      cp.FWordUnderline = value != 0;
      break;
    case 197:
      cp.FDoubleStrike = value != 0;
      if (value != 0) cp.SetStyle(fsStrikeOut, false);
      break;
    case 198:  // quarter points; saturated like the other sums
      cp.FCharSpacingTw = static_cast<int32_t>(std::clamp<int64_t>(
          int64_t{value} * 5, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
      break;
    case 13:
      cp.FSizeDouble = value;
      break;
    case 14:
      cp.FColor = ColorValue(value, cp.FColor);
      break;
    case 15:
      if (cp.FHighlight < 0) cp.FBackColor = ColorValue(value, cp.FBackColor);
      if (cp.FBackColor == clWindowText) cp.FBackColor = clNone;
      break;
    case 16:
      cp.FHighlight = value;
      if (ConvertHighlight == rtf_hl_FixedColors) {
        cp.FBackColor = InRange(value, 1, 16) ? kHighlightColors[value] : clNone;
      } else if (ConvertHighlight == rtf_hl_ColorTable) {
        cp.FBackColor = ColorValue(value, cp.FBackColor);
        if (cp.FBackColor == clWindowText) cp.FBackColor = clNone;
      }
      break;
    case 17:
      cp.FLanguage = static_cast<uint32_t>(value);
      break;
    case 49:
      if (st.DefFontIndex < 0) st.DefFontIndex = FFontTable.GetFontIndex(st.DefFontNumber, st.DefFontNumber);
      {
        int32_t skip = cp.FSkipAnsiCount;
        cp.Reset(st.FDefLanguage, st.DefFontIndex);
        cp.FSkipAnsiCount = skip;
      }
      break;
    case 51:
      switch (st.rds) {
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
          cp.FFontIndex = FontIndexOf(value);
          break;
        default:
          break;
      }
      break;
    case 52:
      break;  // acts only in a list level
    case 68:
      cp.FSkipAnsiCount = value;
      break;
    case 70: {
      bool hidden = value != 0;
      if (hidden != cp.FHidden && st.rds != rdsStyleSheetEntry && !AfterTableRow) {
        TQKRTFErrorCode ec = AppendChar(0, false, true);
        if (ec != rtf_ec_OK) return ec;
      }
      cp.FHidden = hidden;
      break;
    }
    case 81:
      if (st.rds == rdsFontTable && FFontTable.Count() > 0 && InRange(value, 0, rtf_ff_BiDi))
        FFontTable[FFontTable.Count() - 1].Family = static_cast<TQKRTFFontFamily>(value);
      break;
    case 82:
      if (st.rds == rdsFontTable && FFontTable.Count() > 0)
        FFontTable[FFontTable.Count() - 1].Charset = value < 256 ? value : 77;
      break;
    default:
      break;
  }
  return rtf_ec_OK;
}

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
      TQKRTFCellProperties& cell = st.RowProps().PendingCell();
      return &cell.FBorder.GetSides(cell.FCurBorderSide);
    }
    default:
      return nullptr;
  }
}

void TQKRTFReader::ApplyBorderProperty(int32_t code, int32_t value) {
  TQKRTFReaderState& st = FRTFState;
  TQKRTFSide side = static_cast<TQKRTFSide>(std::clamp(value, 0, 3));
  switch (code) {
    case 56:
      st.FCurrentBorderType = rtf_bt_Char;
      return;
    case 184:
      st.FCurrentBorderType = rtf_bt_Other;
      return;
    case 58:
      st.FCurrentBorderType = rtf_bt_Para;
      st.FParaProps.FCurBorderSide = side;
      return;
    case 183:
      st.FCurrentBorderType = rtf_bt_Row;
      st.RowProps().FCurBorderSide = side;
      return;
    case 185:
      st.FCurrentBorderType = rtf_bt_Cell;
      st.RowProps().PendingCell().FCurBorderSide = side;
      return;
    case 61: {
      TQKRTFParaProperties& p = st.FParaProps;
      p.Border().GetSides(p.FCurBorderSide).FSpaceTw = value;
      return;
    }
    default:
      break;
  }
  TQKRTFBorderSide* s = CurrentBorderSide();
  if (!s) return;
  if (code == 57) {
    // The first type given to a side wins until the side is reset.
    if (s->FBorderType == rtf_brdr_None && InRange(value, 0, rtf_brdr_Outset)) {
      s->FBorderType = static_cast<TQKRTFBorderType>(value);
      if (value != 0 && s->FWidthTw == 0) s->FWidthTw = 10;
    }
  } else if (code == 59) {
    s->FWidthTw = value;
  } else if (code == 60) {
    s->FColor = ColorValue(value, s->FColor);
  }
}

TQKRTFErrorCode TQKRTFReader::ApplyBodyProperty(int32_t code, int32_t value) {
  TQKRTFReaderState& st = FRTFState;
  TQKRTFParaProperties& pp = st.FParaProps;
  TQKRTFSectionProperties& sp = st.FSectProps;
  TQKRTFDocProperties& dp = FDocProps;
  switch (code) {
    // paragraph
    case 48:
      pp.Reset();
      break;
    case 19:
      pp.FLineSpacing = value;
      pp.FLineSpacingMulti = false;
      break;
    case 20:
      pp.FLineSpacingMulti = value != 0;
      break;
    case 21:
      pp.FPageBreakBefore = true;
      break;
    case 22:
      pp.FLeftIndentTw = value;
      break;
    case 23:
      pp.FRightIndentTw = value;
      break;
    case 24:
      pp.FFirstIndentTw = value;
      break;
    case 54:
      pp.FSpaceBeforeTw = value;
      break;
    case 55:
      pp.FSpaceAfterTw = value;
      break;
    case 46:
      if (InRange(value, 0, 4)) pp.FAlignment = static_cast<TQKRTFAlignment>(value);
      break;
    case 47:
      if (InRange(value, 0, 2)) pp.FBiDiMode = static_cast<TQKRTFBiDiMode>(value);
      break;
    case 65:
      pp.FOutlineLevel = SatAdd(value, 1);
      break;
    case 62:
      pp.FColor = ColorValue(value, pp.FColor);
      if (pp.FColor == clWindowText) pp.FColor = clNone;
      break;
    case 63:
      pp.ForeColor = ColorValue(value, pp.ForeColor);
      break;
    case 64:
      pp.Shading = std::clamp(value, 0, 10000);
      break;
    case 71:
      pp.FKeepLinesTogether = true;
      break;
    case 72:
      pp.FKeepWithNext = true;
      break;
    case 73:
      if (InRange(value, 0, 2)) pp.FWidowOrphanControl = static_cast<TQKRTFParaWidowOrphanControl>(value);
      break;
    case 83:
      pp.FStyleSheetIndex = FStyleSheet.GetParaEntry(value);
      // A paragraph in a style named "heading 1" ... "heading 9" is a heading of that
      // level unless the paragraph gives its own outline level.
      if (pp.FOutlineLevel == 0 && pp.FStyleSheetIndex >= 0)
        pp.FOutlineLevel = HeadingLevelOfStyleName(FStyleSheet[pp.FStyleSheetIndex].FName);
      break;
    case 84: {
      // The run before a character style keeps its own style: it is delivered first.
      // Character styles count only for a receiver of the style sheet.
      int index = OnStyleSheet ? FStyleSheet.GetCharEntry(value) : -1;
      if (index != st.FCharProps.FStyleSheetIndex && st.rds == rdsNorm) {
        TQKRTFErrorCode ec = AppendChar(0, false, true);
        if (ec != rtf_ec_OK) return ec;
      }
      st.FCharProps.FStyleSheetIndex = index;
      break;
    }
    case 145:
      pp.FInTable = true;
      if (pp.FNestingLevel == 0) pp.FNestingLevel = 1;
      break;
    case 146:
      pp.FNestingLevel = std::clamp(value, 0, kQKRTFMaxTableNesting);
      if (value > 0) pp.FInTable = true;
      break;
    case 137:
      pp.FListOverrideIndex = FListOverrideTable.FindByNumber(value);
      break;
    case 139:
      pp.FListLevel = value;
      break;
    case 186:
      pp.NoTableEv = true;
      break;
    // tabs
    case 74:
      pp.PendingTab().FPositionTW = value;
      if (pp.Tabs().Count() < kMaxTabsPerPara) pp.Tabs().FItems.emplace_back();
      break;
    case 75:
      if (InRange(value, 0, 3)) pp.PendingTab().FAlign = static_cast<TQKRTFTabAlign>(value);
      break;
    case 76:
      if (InRange(value, 0, 5)) pp.PendingTab().FLeader = static_cast<TQKRTFTabLeader>(value);
      break;
    case 77:
      pp.PendingTab().FIsListTab = true;
      break;
    // borders
    case 56:
    case 57:
    case 58:
    case 59:
    case 60:
    case 61:
      ApplyBorderProperty(code, value);
      break;
    // section
    case 50:
      sp.Reset();
      break;
    case 25:
      sp.FColumnCount = value;
      break;
    case 39:
      if (InRange(value, 0, 4)) sp.FSectionBreakType = static_cast<TQKRTFSectionBreakType>(value);
      break;
    case 26:
      sp.FPageNumberXTw = value;
      break;
    case 27:
      sp.FPageNumberYTw = value;
      break;
    case 40:
      if (InRange(value, 0, 4)) sp.FPageNumberFormat = static_cast<TQKRTFPageNumberFormat>(value);
      break;
    case 28:
      sp.FHeaderYTw = value;
      break;
    case 29:
      sp.FFooterYTw = value;
      break;
    case 31:
      sp.FHasTitlePage = true;
      break;
    // A section's page: negative lengths count as 0 (a size of 0 is taken as not given).
    case 201:
      sp.FPageWidthTw = std::max(value, 0);
      break;
    case 202:
      sp.FPageHeightTw = std::max(value, 0);
      break;
    case 203:
      sp.FLeftMarginTw = std::max(value, 0);
      break;
    case 204:
      sp.FRightMarginTw = std::max(value, 0);
      break;
    case 205:
      sp.FTopMarginTw = std::max(value, 0);
      break;
    case 206:
      sp.FBottomMarginTw = std::max(value, 0);
      break;
    case 207:
      sp.FLandscape = true;
      break;
    case 122:
      return SetDestination(33, value);
    // document
    case 32:
      dp.FPaperWidthTw = value;
      break;
    case 33:
      dp.FPaperHeightTw = value;
      break;
    case 34:
      dp.FLeftMarginTw = value;
      break;
    case 35:
      dp.FRightMarginTw = value;
      break;
    case 36:
      dp.FTopMarginTw = value;
      break;
    case 37:
      dp.FBottomMarginTw = value;
      break;
    case 38:
      dp.FPageNumberStart = value;
      break;
    case 41:
      dp.FFacingPages = true;
      break;
    case 42:
      dp.FMirrorMargins = true;
      break;
    case 43:
      dp.FLandscape = true;
      break;
    case 44:
      dp.FViewScale = value;
      break;
    case 45:
      if (InRange(value, 0, 2)) dp.FZoomKind = static_cast<TQKRTFZoomKind>(value);
      break;
    case 142:
      dp.FFootnotePageRestart = value != 0;
      break;
    case 199:
      if (InRange(value, 0, 4)) dp.FFootnoteNumbering = value;
      break;
    case 200:
      if (InRange(value, 0, 4)) dp.FEndnoteNumbering = value;
      break;
    case 30:
      FWidowOrphanControl = true;
      break;
    case 53:
      if (st.rds == rdsNorm) st.DefFontNumber = value;
      break;
    case 18:
      st.FDefLanguage = static_cast<uint32_t>(value);
      break;
    case 66:
      FCodePage = static_cast<uint32_t>(value);
      break;
    // other body words
    case 67:
      return HandleUnicodeWord(value);
    case 194: {  // \sect ends the paragraph and the section
      TQKRTFErrorCode ec = ProcessChar('\n');
      if (ec != rtf_ec_OK) return ec;
      if (FRTFState.rds == rdsNorm && OnSectionEnd) OnSectionEnd(*this);
      break;
    }
    case 69:
      if (st.rds == rdsNorm && OnRequiredPageBreak) {
        TQKRTFErrorCode ec = AppendChar(0, true, true);
        if (ec != rtf_ec_OK) return ec;
        OnRequiredPageBreak(*this);
      }
      break;
    case 141:
      if (st.rds == rdsNorm && OnNote) {
        TQKRTFErrorCode ec = AppendChar(0, false, true);
        if (ec != rtf_ec_OK) return ec;
        pp.Finalize();
        OnNote(*this, rtf_ne_Character, Position);
        Position = rtf_ts_ContinuePara;
      }
      break;
    case 140:
      if (st.FInNote && OnNote) OnNote(*this, rtf_ne_EndNote, Position);
      break;
    default:
      break;
  }
  return rtf_ec_OK;
}

TQKRTFErrorCode TQKRTFReader::ApplyTableProperty(int32_t code, int32_t value) {
  TQKRTFReaderState& st = FRTFState;
  switch (code) {
    case 144:
      return st.rds == rdsNorm ? EndCell() : rtf_ec_OK;
    case 143:
      return st.rds == rdsNorm ? EndRow() : rtf_ec_OK;
    case 183:
    case 184:
    case 185:
      ApplyBorderProperty(code, value);
      return rtf_ec_OK;
    default:
      break;
  }
  TQKRTFRowProperties& row = st.RowProps();
  auto cell = [&]() -> TQKRTFCellProperties& { return row.PendingCell(); };
  auto pixelsOrPercent = [](int32_t v) { return v < 1 ? v : SatMul(v, 15); };
  switch (code) {
    case 148:
      row.Reset();
      break;
    case 149:
      if (InRange(value, 0, 2)) row.FAlignment = static_cast<TQKRTFAlignment>(value);
      row.FAlignmentDefined = true;
      break;
    case 150:
      row.FGapHTw = value;
      break;
    case 151:
      row.FLeftTw = value;
      break;
    case 152:
      row.FHeightTw = value < 0 ? -value : value;
      break;
    case 153:
      row.FHeading = true;
      break;
    case 147:
      row.FLastRow = true;
      break;
    case 172:
      row.FKeepTogether = true;
      break;
    case 154:
      row.FPaddingTw[rtf_side_Left] = value;
      break;
    case 155:
      row.FPaddingTw[rtf_side_Right] = value;
      break;
    case 156:
      row.FPaddingTw[rtf_side_Top] = value;
      break;
    case 157:
      row.FPaddingTw[rtf_side_Bottom] = value;
      break;
    case 158:
      row.FUsePadding[rtf_side_Left] = value == 3;
      break;
    case 159:
      row.FUsePadding[rtf_side_Right] = value == 3;
      break;
    case 160:
      row.FUsePadding[rtf_side_Top] = value == 3;
      break;
    case 161:
      row.FUsePadding[rtf_side_Bottom] = value == 3;
      break;
    case 162:
      row.FSpacingTw[rtf_side_Left] = value;
      break;
    case 163:
      row.FSpacingTw[rtf_side_Right] = value;
      break;
    case 164:
      row.FSpacingTw[rtf_side_Top] = value;
      break;
    case 165:
      row.FSpacingTw[rtf_side_Bottom] = value;
      break;
    case 166:
      row.FUseSpacing[rtf_side_Left] = value == 3;
      break;
    case 167:
      row.FUseSpacing[rtf_side_Right] = value == 3;
      break;
    case 168:
      row.FUseSpacing[rtf_side_Top] = value == 3;
      break;
    case 169:
      row.FUseSpacing[rtf_side_Bottom] = value == 3;
      break;
    case 170:
      row.FBestWidth = row.InvertWidth ? -value : value;
      break;
    case 171:
      // Percentages are stored negated once; a repeated unit word must not flip them back.
      if (value == 2) {
        if (!row.InvertWidth) row.FBestWidth = -row.FBestWidth;
        row.InvertWidth = true;
      } else if (value != 3) {
        row.FBestWidth = 0;
      }
      break;
    case 173:
      if (cell().FVMerge != rtf_cm_First && InRange(value, 0, 2)) cell().FVMerge = static_cast<TQKRTFCellMerge>(value);
      break;
    case 174:
      if (cell().FHMerge != rtf_cm_First && InRange(value, 0, 2)) cell().FHMerge = static_cast<TQKRTFCellMerge>(value);
      break;
    case 175:
      if (InRange(value, 0, 2)) cell().FTextFlow = static_cast<TQKRTFCellTextFlow>(value);
      break;
    case 176:
      cell().FBestWidth = cell().InvertWidth ? -value : value;
      break;
    case 177: {
      TQKRTFCellProperties& c = cell();
      if (value == 2) {
        if (!c.InvertWidth) c.FBestWidth = -c.FBestWidth;
        c.InvertWidth = true;
      } else if (value != 3) {
        c.FBestWidth = 0;
      }
      break;
    }
    case 178: {
      TQKRTFCellProperties& c = cell();
      c.FColor = ColorValue(value, c.FColor);
      if (c.FColor == clWindowText) c.FColor = clNone;
      break;
    }
    case 179:
      cell().ForeColor = ColorValue(value, cell().ForeColor);
      break;
    case 180:
      cell().Shading = std::clamp(value, 0, 10000);
      break;
    case 181:
      if (InRange(value, 0, 2)) cell().FVAlign = static_cast<TQKRTFVAlign>(value);
      break;
    case 182:
      cell().FRightBoundaryTw = value;
      if (row.FCellProps.Count() < kQKRTFMaxCellsPerRow) row.FCellProps.AddNew();
      row.AssumedLastCell = true;
      break;
    case 188:
      cell().FBestWidth = pixelsOrPercent(value);
      row.QuilletSpecial = true;
      break;
    case 189:
      cell().BestHeightTw = SatMul(value, 15);
      row.QuilletSpecial = true;
      break;
    case 190:
      row.FBestWidth = pixelsOrPercent(value);
      row.QuilletSpecial = true;
      break;
    case 191:
      cell().FBestWidth = value;
      row.QuilletSpecial = true;
      break;
    case 192:
      cell().BestHeightTw = value;
      row.QuilletSpecial = true;
      break;
    case 193:
      row.FBestWidth = value;
      row.QuilletSpecial = true;
      break;
    default:
      break;
  }
  return rtf_ec_OK;
}

TQKRTFMarkerProperties* TQKRTFReader::SectionMarker() {
  if (!InRange(FCurPNSecLvl, 1, kQKRTFSectionMarkerLevels)) return nullptr;
  return &FRTFState.FSectProps.DefMarkerPropsList()[static_cast<size_t>(FCurPNSecLvl - 1)];
}

void TQKRTFReader::ApplyMarkerProperty(TQKRTFMarkerProperties& m, int32_t code, int32_t value) {
  auto setBit = [&](TFontStyle s, bool on) {
    uint8_t bit = FontStyleBit(s);
    m.FFontStyle = static_cast<TQKRTFFontStyles>(on ? (m.FFontStyle | bit) : (m.FFontStyle & ~bit));
  };
  switch (code) {
    case 108: {
      const auto* defaults = FRTFState.FSectProps.GetDefMarkerPropsList();
      if (defaults && InRange(value, 1, kQKRTFSectionMarkerLevels)) {
        const TQKRTFMarkerProperties src = (*defaults)[static_cast<size_t>(value - 1)];
        m.Assign(src, true);
      }
      m.FLevel = value;
      break;
    }
    case 109:
      m.FHanging = true;
      break;
    case 110:
      if (InRange(value, 0, rtf_pn_Bullet)) m.FListType = static_cast<TQKRTFParaListType>(value);
      break;
    case 111:
      setBit(fsBold, value != 0);
      break;
    case 112:
      setBit(fsItalic, value != 0);
      break;
    case 113:
      setBit(fsUnderline, value != 0);
      break;
    case 114:
      setBit(fsStrikeOut, value != 0);
      break;
    case 115:
      m.FColor = ColorValue(value, m.FColor);
      m.Fix(rtfmp_Color);
      break;
    case 116:
      m.FFontIndex = FontIndexOf(value);
      m.Fix(rtfmp_FontIndex);
      break;
    case 117:
      m.FFontSize = plat::Round(value / 2.0);
      m.Fix(rtfmp_Size);
      break;
    case 118:
      m.FIndentTw = value;
      break;
    case 119:
      m.FSpaceTw = value;
      break;
    case 120:
      if (InRange(value, 0, 2)) m.FAlignment = static_cast<TQKRTFAlignment>(value);
      break;
    case 121:
      m.FStart = value;
      break;
    default:
      break;
  }
}

void TQKRTFReader::ApplyListLevelProperty(TQKRTFListLevel97& lv, int32_t code, int32_t value) {
  auto setBit = [&](TFontStyle s, bool on) {
    uint8_t bit = FontStyleBit(s);
    lv.FFontStyle = static_cast<TQKRTFFontStyles>(on ? (lv.FFontStyle | bit) : (lv.FFontStyle & ~bit));
  };
  switch (code) {
    case 0:
      setBit(fsBold, value != 0);
      break;
    case 1:
      setBit(fsItalic, value != 0);
      break;
    case 2:
      setBit(fsStrikeOut, value != 0);
      break;
    case 3:
      setBit(fsUnderline, value != 0);
      break;
    case 13:
      lv.FFontSize = plat::Round(value / 2.0);
      lv.FFontSizeDefined = true;
      break;
    case 14:
      lv.FColor = ColorValue(value, lv.FColor);
      break;
    case 22:
      lv.FLeftIndentTw = value;
      break;
    case 24:
      lv.FFirstIndentTw = value;
      break;
    case 51:
      lv.FFontIndex = FontIndexOf(value);
      break;
    case 52:
      if (lv.FFontIndex < 0) lv.FFontIndex = FontIndexOf(value);
      break;
    case 74:
      lv.FTabPosTw = value;
      break;
    case 127:
      lv.FStart = value;
      break;
    case 128:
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
    case 129:
      if (value == 0) lv.FAlignment = rtf_al_Left;
      if (value == 1) lv.FAlignment = rtf_al_Center;
      if (value == 2) lv.FAlignment = rtf_al_Right;
      break;
    case 130:
      lv.FOldStyle = value != 0;
      break;
    case 131:
      lv.FIndentTw = value;
      break;
    case 132:
      lv.FSpaceTw = value;
      break;
    case 133:
      if (InRange(value, 0, 2)) lv.FFollow = static_cast<TQKRTFLevelFollow97>(value);
      break;
    case 134:
      lv.FLegal = value != 0;
      break;
    case 135:
      lv.FNoRestart = value != 0;
      break;
    default:
      break;
  }
}
