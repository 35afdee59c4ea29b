// The codes of the RTF reader's control-word table. A control word names the action it
// triggers by one of these codes (the table's `Idx`); the reader's dispatch switches on
// them. Each code is named after its control word; a code shared by a family of words
// (\ql \qr \qc ..., whose parameter picks the member) is named after what the family
// sets, and the comment lists the words. The values are fixed: tests and other readers of
// the table know them, so new words take new numbers.
#pragma once

#include <cstdint>

// Destination codes: what the group that starts with the word holds.
enum TQKRTFDestCode : int32_t {
  rtf_dest_Unchanged = 0,  // keeps the group's destination
  rtf_dest_shppict = 1,
  rtf_dest_nonshppict = 2,
  rtf_dest_pict = 3,
  rtf_dest_Skip = 4,  // \nonesttables \buptim \comment \creatim \ftncn \ftnsep \ftnsepc \operator \printim \private1
                      // \revtim \rxe \tc \pntext \listtext
  rtf_dest_fonttbl = 5,
  rtf_dest_stylesheet = 6,
  rtf_dest_colortbl = 7,
  rtf_dest_s = 8,    // \s inside a style-sheet entry
  rtf_dest_cs = 9,   // \cs inside a style-sheet entry
  rtf_dest_ds = 10,  // \ds inside a style-sheet entry
  rtf_dest_ts = 11,  // \ts inside a style-sheet entry
  rtf_dest_bkmkstart = 12,
  rtf_dest_info = 13,
  rtf_dest_author = 14,
  rtf_dest_title = 15,
  rtf_dest_doccomm = 16,
  rtf_dest_field = 17,
  rtf_dest_fldinst = 18,
  rtf_dest_fldrslt = 19,
  rtf_dest_nesttableprops = 20,
  rtf_dest_header = 21,
  rtf_dest_footer = 22,
  rtf_dest_headerl = 23,
  rtf_dest_footerl = 24,
  rtf_dest_headerr = 25,
  rtf_dest_footerr = 26,
  rtf_dest_headerf = 27,
  rtf_dest_footerf = 28,
  rtf_dest_footnote = 29,
  rtf_dest_pntxta = 30,
  rtf_dest_pntxtb = 31,
  rtf_dest_pn = 32,
  rtf_dest_pnseclvl = 33,  // \pnseclvl (a property word that opens a destination)
  rtf_dest_listtable = 34,
  rtf_dest_list = 35,
  rtf_dest_listname = 36,
  rtf_dest_listlevel = 37,
  rtf_dest_leveltext = 38,
  rtf_dest_levelnumbers = 39,
  rtf_dest_listoverridetable = 40,
  rtf_dest_listoverride = 41,
  rtf_dest_lfolevel = 42,
  rtf_dest_object = 43,
  rtf_dest_objdata = 44,
  rtf_dest_result = 45,
  rtf_dest_upr = 46,
  rtf_dest_ud = 47,
  rtf_dest_subject = 48,
  rtf_dest_keywords = 49,
  rtf_dest_generator = 50,
};

// Property codes: the formatting, table, list or document value the word sets.
// Codes 124, 126 and 187 are unused.
enum TQKRTFPropCode : int32_t {
  rtf_prop_b = 0,
  rtf_prop_i = 1,
  rtf_prop_strike = 2,
  rtf_prop_ul = 3,  // \ul \ulnone
  rtf_prop_ulStyle =
      4,  // \ulth \uldb \uld \ulthd \uldash \ulthdash \ulldash \ulthldash \uldashd \ulthdashd \uldashdd \ulthdashdd
  rtf_prop_ulc = 5,
  rtf_prop_chDirection = 6,  // \ltrch \rtlch
  rtf_prop_charscalex = 7,
  rtf_prop_expndtw = 8,
  rtf_prop_supersub = 9,  // \nosupersub \sub \super
  rtf_prop_up = 10,
  rtf_prop_dn = 11,
  rtf_prop_caps = 12,
  rtf_prop_fs = 13,
  rtf_prop_cf = 14,
  rtf_prop_chcbpat = 15,
  rtf_prop_highlight = 16,
  rtf_prop_lang = 17,
  rtf_prop_deflang = 18,
  rtf_prop_sl = 19,
  rtf_prop_slmult = 20,
  rtf_prop_pagebb = 21,
  rtf_prop_li = 22,
  rtf_prop_ri = 23,
  rtf_prop_fi = 24,
  rtf_prop_cols = 25,
  rtf_prop_pgnx = 26,
  rtf_prop_pgny = 27,
  rtf_prop_headery = 28,
  rtf_prop_footery = 29,
  rtf_prop_widowctrl = 30,
  rtf_prop_titlepg = 31,
  rtf_prop_paperw = 32,
  rtf_prop_paperh = 33,
  rtf_prop_margl = 34,
  rtf_prop_margr = 35,
  rtf_prop_margt = 36,
  rtf_prop_margb = 37,
  rtf_prop_pgnstart = 38,
  rtf_prop_sbkType = 39,    // \sbknone \sbkcol \sbkeven \sbkodd \sbkpage
  rtf_prop_pgnFormat = 40,  // \pgndec \pgnucrm \pgnlcrm \pgnucltr \pgnlcltr
  rtf_prop_facingp = 41,
  rtf_prop_margmirror = 42,
  rtf_prop_landscape = 43,
  rtf_prop_viewscale = 44,
  rtf_prop_viewzk = 45,
  rtf_prop_qAlign = 46,        // \ql \qr \qc \qj \qd
  rtf_prop_parDirection = 47,  // \ltrpar \rtlpar
  rtf_prop_pard = 48,
  rtf_prop_plain = 49,
  rtf_prop_sectd = 50,
  rtf_prop_f = 51,
  rtf_prop_af = 52,
  rtf_prop_deff = 53,
  rtf_prop_sb = 54,
  rtf_prop_sa = 55,
  rtf_prop_chbrdr = 56,
  rtf_prop_brdrStyle = 57,  // \brdrnone \brdrs \brdrth \brdrsh \brdrdb \brdrdot \brdrdash \brdrhair \brdrdashsm
                            // \brdrdashd \brdrdashdd \brdrtriple \brdrtnthsg \brdrthtnsg \brdrtnthtnsg \brdrtnthmg
                            // \brdrthtnmg \brdrtnthtnmg \brdrtnthlg \brdrthtnlg \brdrtnthtnlg \brdrwavy \brdrwavydb
                            // \brdrdashdotstr \brdremboss \brdrengrave \brdrinset \brdroutset
  rtf_prop_brdrSide = 58,   // \brdrl \brdrt \brdrr \brdrb
  rtf_prop_brdrw = 59,
  rtf_prop_brdrcf = 60,
  rtf_prop_brsp = 61,
  rtf_prop_cbpat = 62,
  rtf_prop_cfpat = 63,
  rtf_prop_shading = 64,
  rtf_prop_outlinelevel = 65,
  rtf_prop_ansicpg = 66,  // \ansicpg \mac \pc \pca
  rtf_prop_u = 67,
  rtf_prop_uc = 68,
  rtf_prop_page = 69,
  rtf_prop_v = 70,
  rtf_prop_keep = 71,
  rtf_prop_keepn = 72,
  rtf_prop_widctlpar = 73,  // \widctlpar \nowidctlpar
  rtf_prop_tx = 74,
  rtf_prop_tqAlign = 75,   // \tqr \tqc \tqdec
  rtf_prop_tlLeader = 76,  // \tldot \tlmdot \tlhyph \tlul \tlth \tleq
  rtf_prop_jclisttab = 77,
  rtf_prop_red = 78,
  rtf_prop_green = 79,
  rtf_prop_blue = 80,
  rtf_prop_fFamily = 81,  // \fnil \froman \fswiss \fmodern \fscript \fdecor \ftech \fbidi
  rtf_prop_fcharset = 82,
  rtf_prop_s = 83,
  rtf_prop_cs = 84,
  rtf_prop_ts = 85,
  rtf_prop_ds = 86,
  rtf_prop_sbasedon = 87,
  rtf_prop_slink = 88,
  rtf_prop_snext = 89,
  rtf_prop_additive = 90,
  rtf_prop_shidden = 91,
  rtf_prop_sqformat = 92,
  rtf_prop_picw = 93,
  rtf_prop_pich = 94,
  rtf_prop_picscalex = 95,
  rtf_prop_picscaley = 96,
  rtf_prop_picwgoal = 97,
  rtf_prop_pichgoal = 98,
  rtf_prop_wbmwidthbytes = 99,
  rtf_prop_wbmbitspixel = 100,
  rtf_prop_wbmplanes = 101,
  rtf_prop_blipType = 102,  // \emfblip \pngblip \jpegblip \macpict \pmmetafile \dibitmap \wbitmap
  rtf_prop_wmetafile = 103,
  rtf_prop_picbmp = 104,
  rtf_prop_objType = 105,  // \objemb \objlink \objautlink \objsub \objpub \objicemb \objhtml \objocx
  rtf_prop_objw = 106,
  rtf_prop_objh = 107,
  rtf_prop_pnlvl = 108,  // \pnlvl \pnlvlbody \pnlvlblt
  rtf_prop_pnhang = 109,
  rtf_prop_pnFormat = 110,  // \pndec \pnlcltr \pnucltr \pnlcrm \pnucrm
  rtf_prop_pnb = 111,
  rtf_prop_pni = 112,
  rtf_prop_pnul =
      113,  // \pnul \pnuld \pnuldash \pnuldashd \pnuldashdd \pnuldb \pnulhair \pnulth \pnulw \pnulwave \pnulnone
  rtf_prop_pnstrike = 114,
  rtf_prop_pncf = 115,
  rtf_prop_pnf = 116,
  rtf_prop_pnfs = 117,
  rtf_prop_pnindent = 118,
  rtf_prop_pnsp = 119,
  rtf_prop_pnqAlign = 120,  // \pnql \pnqr \pnqc
  rtf_prop_pnstart = 121,
  rtf_prop_pnseclvl = 122,
  rtf_prop_listid = 123,
  rtf_prop_listsimple = 125,
  rtf_prop_levelstartat = 127,
  rtf_prop_levelnfc = 128,
  rtf_prop_leveljc = 129,
  rtf_prop_levelold = 130,
  rtf_prop_levelindent = 131,
  rtf_prop_levelspace = 132,
  rtf_prop_levelfollow = 133,
  rtf_prop_levellegal = 134,
  rtf_prop_levelnorestart = 135,
  rtf_prop_listoverridecount = 136,
  rtf_prop_ls = 137,
  rtf_prop_listoverridestartat = 138,
  rtf_prop_ilvl = 139,
  rtf_prop_ftnalt = 140,
  rtf_prop_chftn = 141,
  rtf_prop_ftnrestart = 142,  // \ftnrstcont \ftnrestart \ftnrstpg
  rtf_prop_row = 143,         // \row \nestrow
  rtf_prop_cell = 144,        // \cell \nestcell
  rtf_prop_intbl = 145,
  rtf_prop_itap = 146,
  rtf_prop_lastrow = 147,
  rtf_prop_trowd = 148,
  rtf_prop_trqAlign = 149,  // \trql \trqr \trqc
  rtf_prop_trgaph = 150,
  rtf_prop_trleft = 151,
  rtf_prop_trrh = 152,
  rtf_prop_trhdr = 153,
  rtf_prop_trpaddl = 154,
  rtf_prop_trpaddr = 155,
  rtf_prop_trpaddt = 156,
  rtf_prop_trpaddb = 157,
  rtf_prop_trpaddfl = 158,
  rtf_prop_trpaddfr = 159,
  rtf_prop_trpaddft = 160,
  rtf_prop_trpaddfb = 161,
  rtf_prop_trspdl = 162,
  rtf_prop_trspdr = 163,
  rtf_prop_trspdt = 164,
  rtf_prop_trspdb = 165,
  rtf_prop_trspdfl = 166,
  rtf_prop_trspdfr = 167,
  rtf_prop_trspdft = 168,
  rtf_prop_trspdfb = 169,
  rtf_prop_trwWidth = 170,
  rtf_prop_trftsWidth = 171,
  rtf_prop_trkeep = 172,
  rtf_prop_clvmrg = 173,      // \clvmgf \clvmrg
  rtf_prop_clmrg = 174,       // \clmgf \clmrg
  rtf_prop_clTextFlow = 175,  // \cltxtbrl \cltxbtlr
  rtf_prop_clwWidth = 176,
  rtf_prop_clftsWidth = 177,
  rtf_prop_clcbpat = 178,  // \clcbpat \clcbpatraw
  rtf_prop_clcfpat = 179,
  rtf_prop_clshdng = 180,
  rtf_prop_clvertal = 181,  // \clvertalt \clvertalb \clvertalc
  rtf_prop_cellx = 182,
  rtf_prop_trbrdrSide = 183,   // \trbrdrl \trbrdrt \trbrdrr \trbrdrb
  rtf_prop_trbrdrInner = 184,  // \trbrdrh \trbrdrv
  rtf_prop_clbrdrSide = 185,   // \clbrdrl \clbrdrt \clbrdrr \clbrdrb
  rtf_prop_absnoovrlp = 186,
  rtf_prop_quilletcbw = 188,
  rtf_prop_quilletcbh = 189,
  rtf_prop_quillettbw = 190,
  rtf_prop_quilletcbwtw = 191,
  rtf_prop_quilletcbhtw = 192,
  rtf_prop_quillettbwtw = 193,
  rtf_prop_sect = 194,
  rtf_prop_scaps = 195,
  rtf_prop_ulw = 196,
  rtf_prop_striked = 197,
  rtf_prop_expnd = 198,
  rtf_prop_ftnnFormat =
      199,  // \ftnnar \ftnnalc \ftnnauc \ftnnrlc \ftnnruc \sftnnar \sftnnalc \sftnnauc \sftnnrlc \sftnnruc
  rtf_prop_aftnnFormat =
      200,  // \aftnnar \aftnnalc \aftnnauc \aftnnrlc \aftnnruc \saftnnar \saftnnalc \saftnnauc \saftnnrlc \saftnnruc
  rtf_prop_pgwsxn = 201,
  rtf_prop_pghsxn = 202,
  rtf_prop_marglsxn = 203,
  rtf_prop_margrsxn = 204,
  rtf_prop_margtsxn = 205,
  rtf_prop_margbsxn = 206,
  rtf_prop_lndscpsxn = 207,
};

// Special codes: words that change how the next bytes are read.
enum TQKRTFSpecCode : int32_t {
  rtf_spec_bin = 0,
  rtf_spec_hex = 1,   // \'
  rtf_spec_star = 2,  // \*
};

// Character formatting: \b ... \lang, \plain, \f, \af, \uc, \v, the font-table words
// and \scaps ... \expnd. A new run starts before them.
constexpr bool IsCharPropCode(int32_t code) {
  return code <= rtf_prop_lang || code == rtf_prop_plain || code == rtf_prop_f || code == rtf_prop_af ||
         code == rtf_prop_uc || code == rtf_prop_v || code == rtf_prop_fFamily || code == rtf_prop_fcharset ||
         (code >= rtf_prop_scaps && code <= rtf_prop_expnd);
}
// Row and cell words, \row ... \quillettbwtw, except \intbl and \itap, which belong to the
// paragraph.
constexpr bool IsTablePropCode(int32_t code) {
  return code >= rtf_prop_row && code <= rtf_prop_quillettbwtw && code != rtf_prop_intbl && code != rtf_prop_itap;
}
// Words of a style-sheet entry: \s, \cs, \ts, \ds and \sbasedon ... \sqformat.
constexpr bool IsStyleEntryPropCode(int32_t code) { return code >= rtf_prop_s && code <= rtf_prop_sqformat; }
// \red, \green, \blue of a colour-table entry.
constexpr bool IsColorPropCode(int32_t code) { return code >= rtf_prop_red && code <= rtf_prop_blue; }
// Words of a picture: \picw ... \picbmp.
constexpr bool IsPicturePropCode(int32_t code) { return code >= rtf_prop_picw && code <= rtf_prop_picbmp; }
// Words of an old-style paragraph number (\pn group): \pnlvl ... \pnstart.
constexpr bool IsMarkerPropCode(int32_t code) { return code >= rtf_prop_pnlvl && code <= rtf_prop_pnstart; }
// Words a Word 97 list level reads: the character words it shares with text, \li, \fi,
// \tx and \levelstartat ... \levelnorestart.
constexpr bool IsListLevelPropCode(int32_t code) {
  switch (code) {
    case rtf_prop_b:
    case rtf_prop_i:
    case rtf_prop_strike:
    case rtf_prop_ul:
    case rtf_prop_fs:
    case rtf_prop_cf:
    case rtf_prop_li:
    case rtf_prop_fi:
    case rtf_prop_f:
    case rtf_prop_af:
    case rtf_prop_tx:
      return true;
    default:
      return code >= rtf_prop_levelstartat && code <= rtf_prop_levelnorestart;
  }
}
