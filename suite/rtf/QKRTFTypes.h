// Enumerations and limits shared by the RTF reader and its property records.
#pragma once

#include <cstdint>

#include "platform/Color.h"
#include "suite/model/QKStyleTypes.h"  // TFontStyle, clWindowText

// Destination of the current group.
enum TRTFrds : uint8_t {
  // rdsNorm is 0, so a value-initialised destination is rdsNorm. Every enumeration here counts
  // from 0 in the order listed, so inserting a value renumbers all the values after it.
  rdsNorm,
  rdsSkip,
  rdsFontTable,
  rdsStyleSheet,
  rdsColorTable,
  rdsStyleSheetEntry,
  rdsPict,
  rdsShpPict,
  rdsObject,
  rdsObjData,
  rdsBmkStart,
  rdsInfo,
  rdsAuthor,
  rdsTitle,
  rdsDocComm,
  rdsField,
  rdsFldInst,
  rdsPN,
  rdsPNTextAfter,
  rdsPNTextBefore,
  rdsPNSecLvl,
  rdsListTable,
  rdsList,
  rdsListLevel,
  rdsListName,
  rdsListLevelText,
  rdsListLevelNumbers,
  rdsLOTable,
  rdsLO,
  rdsLOLevel,
  rdsUpr,
  rdsSubject,
  rdsKeywords,
  rdsGenerator
};
// Input mode: ordinary bytes, \bin data, the second half of \'hh.
enum TRTFris : uint8_t { risNorm, risBin, risHex };

// Each enumeration has uint8_t as its underlying type, so a value fits in one byte.
enum TQKRTFPosition : uint8_t { rtf_ts_ContinuePara, rtf_ts_NewLine, rtf_ts_NewPara };

// rtf_ec_OK is 0, so a zero-initialised error code reads as no error.
enum TQKRTFErrorCode : uint8_t {
  rtf_ec_OK,
  rtf_ec_StackUnderflow,
  rtf_ec_StackOverflow,
  rtf_ec_UnmatchedBrace,
  rtf_ec_InvalidHex,
  rtf_ec_BadTable,
  rtf_ec_Assertion,
  rtf_ec_EndOfFile,
  rtf_ec_FileOpenError,
  rtf_ec_Exception,
  rtf_ec_InvalidPicture,
  rtf_ec_Aborted
};

enum TQKRTFTableEventKind : uint8_t {
  qkf_tbl_TableStart,
  qkf_tbl_TableEnd,
  qkf_tbl_TableForcedEnd,
  qkf_tbl_TableLastRowEnd,
  qkf_tbl_RowEnd,
  qkf_tbl_CellEnd
};
enum TQKRTFHeaderFooterType : uint8_t {
  rtf_hf_MainText,
  rtf_hf_Header,
  rtf_hf_Footer,
  rtf_hf_HeaderL,
  rtf_hf_FooterL,
  rtf_hf_HeaderF,
  rtf_hf_FooterF
};
enum TQKRTFNoteEventType : uint8_t { rtf_ne_Character, rtf_ne_Start, rtf_ne_EndNote, rtf_ne_End };
enum TQKRTFProgressStage : uint8_t { qkprtfprStarting, qkprtfprRunning, qkprtfprEnding };
enum TQKRTFHighlightConvert : uint8_t { rtf_hl_Ignore, rtf_hl_FixedColors, rtf_hl_ColorTable };
enum TQKRTFKeywordType : uint8_t { rtf_kwd_Char, rtf_kwd_WideChar, rtf_kwd_Dest, rtf_kwd_Prop, rtf_kwd_Spec };
enum TQKRTFKeywordAffect : uint8_t { rtf_af_None, rtf_af_CharProp, rtf_af_ParaProp, rtf_af_BothProp };
enum TQKRTFCurrentBorderType : uint8_t { rtf_bt_Char, rtf_bt_Para, rtf_bt_Row, rtf_bt_Cell, rtf_bt_Other };

// Property record enumerations.
enum TQKRTFAlignment : uint8_t { rtf_al_Left, rtf_al_Right, rtf_al_Center, rtf_al_Justify, rtf_al_Distribute };
enum TQKRTFBiDiMode : uint8_t { rtf_bidi_Unspecified, rtf_bidi_LTR, rtf_bidi_RTL };
enum TQKRTFVAlign : uint8_t { rtf_val_Top, rtf_val_Bottom, rtf_val_Center };
enum TQKRTFSScriptType : uint8_t { rtf_ss_Normal, rtf_ss_Subscript, rtf_ss_Superscript };
enum TQKRTFUnderlineType : uint8_t {
  rtf_qkut_Normal,
  rtf_qkut_Thick,
  rtf_qkut_Double,
  rtf_qkut_Dotted,
  rtf_qkut_ThickDotted,
  rtf_qkut_Dashed,
  rtf_qkut_ThickDashed,
  rtf_qkut_LongDashed,
  rtf_qkut_ThickLongDashed,
  rtf_qkut_DashDotted,
  rtf_qkut_ThickDashDotted,
  rtf_qkut_DashDotDotted,
  rtf_qkut_ThickDashDotDotted
};
// The list has 28 values, 0 to 27. rtf_brdr_None is 0, so a value-initialised border type has no
// border.
enum TQKRTFBorderType : uint8_t {
  rtf_brdr_None,
  rtf_brdr_SingleThickness,
  rtf_brdr_DoubleThickness,
  rtf_brdr_Shadow,
  rtf_brdr_Double,
  rtf_brdr_Dot,
  rtf_brdr_Dash,
  rtf_brdr_Hairline,
  rtf_brdr_DashSmall,
  rtf_brdr_DotDash,
  rtf_brdr_DotDotDash,
  rtf_brdr_Triple,
  rtf_brdr_ThickThinSmall,
  rtf_brdr_ThinThickSmall,
  rtf_brdr_ThinThickThinSmall,
  rtf_brdr_ThickThinMed,
  rtf_brdr_ThinThickMed,
  rtf_brdr_ThinThickThinMed,
  rtf_brdr_ThickThinLarge,
  rtf_brdr_ThinThickLarge,
  rtf_brdr_ThinThickThinLarge,
  rtf_brdr_Wavy,
  rtf_brdr_DoubleWavy,
  rtf_brdr_Striped,
  rtf_brdr_Emboss,
  rtf_brdr_Engrave,
  rtf_brdr_Inset,
  rtf_brdr_Outset
};
enum TQKRTFSide : uint8_t { rtf_side_Left, rtf_side_Top, rtf_side_Right, rtf_side_Bottom };
enum TQKRTFParaListType : uint8_t {
  rtf_pn_Default,
  rtf_pn_Decimal,
  rtf_pn_LowerLetter,
  rtf_pn_UpperLetter,
  rtf_pn_LowerRoman,
  rtf_pn_UpperRoman,
  rtf_pn_Bullet
};
// Each value is a bit position in TQKRTFMarkerProps. Example: rtfmp_Bold is 3, so its bit is 1 <<
// 3 = 8. All seven bits, 0 to 6, fit in the uint8_t.
enum TQKRTFMarkerProp : uint8_t {
  rtfmp_FontIndex,
  rtfmp_Size,
  rtfmp_Color,
  rtfmp_Bold,
  rtfmp_Italic,
  rtfmp_Underline,
  rtfmp_StrikeOut
};
using TQKRTFMarkerProps = uint8_t;  // bit (1 << TQKRTFMarkerProp)
// rtf_lf_Tab is the default of TQKRTFListLevel97::FFollow.
enum TQKRTFLevelFollow97 : uint8_t { rtf_lf_Tab, rtf_lf_Space, rtf_lf_None };
enum TQKRTFParaWidowOrphanControl : uint8_t { rtf_woc_Default, rtf_woc_On, rtf_woc_Off };
enum TQKRTFTabAlign : uint8_t { rtf_tab_Left, rtf_tab_Right, rtf_tab_Center, rtf_tab_Decimal };
enum TQKRTFTabLeader : uint8_t {
  rtf_tl_None,
  rtf_tl_Dot,
  rtf_tl_MiddleDot,
  rtf_tl_Hyphen,
  rtf_tl_Underline,
  rtf_tl_EqualSign
};
enum TQKRTFCellMerge : uint8_t { rtf_cm_None, rtf_cm_First, rtf_cm_Merged };
enum TQKRTFCellTextFlow : uint8_t { rtf_ctf_Normal, rtf_ctf_TopDown, rtf_ctf_BottomUp };
enum TQKRTFSectionBreakType : uint8_t { rtf_sbk_None, rtf_sbk_Column, rtf_sbk_Even, rtf_sbk_Odd, rtf_sbk_Page };
enum TQKRTFPageNumberFormat : uint8_t {
  rtf_pg_Decimal,
  rtf_pg_UpperRoman,
  rtf_pg_LowerRoman,
  rtf_pg_UpperLetter,
  rtf_pg_LowerLetter
};
enum TQKRTFZoomKind : uint8_t { rtf_zk_None, rtf_zk_FullPage, rtf_zk_BestFit };
// rtf_sst_Char is the default type of a new style sheet entry.
enum TQKRTFStyleSheetType : uint8_t { rtf_sst_Char, rtf_sst_Par, rtf_sst_Sect, rtf_sst_Table };
// rtf_ff_Default is the default family of a new TQKRTFFont.
enum TQKRTFFontFamily : uint8_t {
  rtf_ff_Default,
  rtf_ff_Roman,
  rtf_ff_Swiss,
  rtf_ff_Modern,
  rtf_ff_Script,
  rtf_ff_Decorative,
  rtf_ff_Symbol,
  rtf_ff_BiDi
};
// rtf_pict_EMF is the default of TQKRTFPicture::FType. Only rtf_pict_DIB makes SetType reserve
// header bytes and makes CompleteDIBHeader write them.
enum TQKRTFPictureType : uint8_t {
  rtf_pict_EMF,
  rtf_pict_PNG,
  rtf_pict_JPEG,
  rtf_pict_MacPict,
  rtf_pict_PmMetafile,
  rtf_pict_WMF,
  rtf_pict_DIB,
  rtf_pict_DDB
};
// rtf_obj_Emb is the default type of a new TQKRTFObject.
enum TQKRTFObjectType : uint8_t {
  rtf_obj_Emb,
  rtf_obj_Link,
  rtf_obj_AutLink,
  rtf_obj_Sub,
  rtf_obj_Pub,
  rtf_obj_ICEmb,
  rtf_obj_HTML,
  rtf_obj_OCX
};
enum TQKRTFSeqType : uint8_t {
  rtf_seqDecimal,
  rtf_seqLowerAlpha,
  rtf_seqUpperAlpha,
  rtf_seqLowerRoman,
  rtf_seqUpperRoman
};
enum TQKRTFPageNumberType : uint8_t {
  rtf_pntDefault,
  rtf_pntDecimal,
  rtf_pntDecimalDash,
  rtf_pntLowerAlpha,
  rtf_pntUpperAlpha,
  rtf_pntLowerRoman,
  rtf_pntUpperRoman
};

// Font styles as a bit set: bold 1, italic 2, underline 4, strike-out 8 (the bits of the
// model's TFontStyle, whose enumeration and automatic colour the reader shares so that a
// unit can include both the reader and the style sheet).
using TQKRTFFontStyles = uint8_t;
// Shifts 1 by the style's numeric value. Example: a style whose value is 2 gives 4, the underline
// bit of TQKRTFFontStyles.
inline constexpr TQKRTFFontStyles FontStyleBit(TFontStyle s) { return static_cast<TQKRTFFontStyles>(1u << s); }

// Limits that keep hostile input bounded. Real documents stay far below them.
inline constexpr int kQKRTFMaxGroupDepth = 2000;      // open "{" at once
// Depth of tables nested inside tables, as \itap gives it.
inline constexpr int kQKRTFMaxTableNesting = 64;      // \itap
// Letters of a control word after this many are not kept.
inline constexpr int kQKRTFMaxKeywordLength = 32;     // letters kept of a control word
// A parameter with more digits than this is out of range.
inline constexpr int kQKRTFMaxParamDigits = 10;       // digits before a parameter is out of range
// TQKRTFList97::AddLevel stops at this count. TQKRTFList97::Get fills levels up to index 8 but no
// further.
inline constexpr int kQKRTFMaxListLevels = 9;         // levels of a Word 97 list
// \pnseclvl is accepted from 1 to this value.
inline constexpr int kQKRTFSectionMarkerLevels = 11;  // \pnseclvl 1..11
