// Property records of the RTF reader: the character, paragraph, section, document, row and
// cell formatting that a group carries, with their borders, tab stops and numbering.
//
// The records are plain data read by the receiver of the reader's events. A group copies
// them on every "{", so the parts that live on the heap (tab list, numbering, row and
// section lists) are shared between copies and cloned only when a copy writes to them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "suite/rtf/QKRTFTypes.h"

// RGB value of a colour: system colours take the default Windows scheme, clNone and
// clDefault give `fallback`.
TColor QKRTFColorToRGB(TColor c, TColor fallback = clWhite);
// Per channel (back * (10000 - shading) + fore * shading) / 10000, shading in 0..10000;
// a background of clNone counts as white.
TColor QKRTFShadeColor(TColor back, TColor fore, int32_t shading);

// Copy-on-write holder: copies share the object until one of them asks to write.
template <class T>
class TQKShared {
 public:
  const T* Get() const { return FPtr.get(); }
  bool Exists() const { return FPtr != nullptr; }
  // The object for writing: created on first use, cloned when shared.
  T& Edit() {
    if (!FPtr)
      FPtr = std::make_shared<T>();
    else if (FPtr.use_count() > 1)
      FPtr = std::make_shared<T>(*FPtr);
    return *FPtr;
  }
  void Drop() { FPtr.reset(); }

 private:
  std::shared_ptr<T> FPtr;
};

struct TQKRTFBorderSide {
  TQKRTFBorderType FBorderType = rtf_brdr_None;
  int32_t FWidthTw = 0;
  TColor FColor = clNone;
  int32_t FSpaceTw = 0;
  void Reset() { *this = TQKRTFBorderSide(); }
};

// Four border sides; a side exists once something addressed it.
class TQKRTFParaBorder {
 public:
  TQKRTFBorderSide& GetSides(TQKRTFSide index) {
    FExists |= static_cast<uint8_t>(1u << index);
    return FSides[index];
  }
  const TQKRTFBorderSide* FindSide(TQKRTFSide index) const {
    return (FExists & (1u << index)) ? &FSides[index] : nullptr;
  }
  // Resets the sides that exist (they keep existing).
  void Reset() {
    for (auto& s : FSides) s.Reset();
  }
  // Copies the sides the source has; the others stop existing.
  void Assign(const TQKRTFParaBorder& source) { *this = source; }
  // True when some existing side has a border type other than none.
  bool HasBorder() const;

 private:
  std::array<TQKRTFBorderSide, 4> FSides{};
  uint8_t FExists = 0;
};

struct TQKRTFTab {
  int32_t FPositionTW = 0;
  TQKRTFTabAlign FAlign = rtf_tab_Left;
  TQKRTFTabLeader FLeader = rtf_tl_None;
  bool FIsListTab = false;
};

struct TQKRTFTabList {
  std::vector<TQKRTFTab> FItems;
  int Count() const { return static_cast<int>(FItems.size()); }
  const TQKRTFTab& operator[](int i) const { return FItems[static_cast<size_t>(i)]; }
  void Assign(const TQKRTFTabList& source) { FItems = source.FItems; }
};

// Common part of old-style (\pn) numbering and Word 97 list levels.
struct TQKRTFCustomMarkerProperties {
  TQKRTFParaListType FListType = rtf_pn_Default;
  int32_t FFontIndex = -1;
  int32_t FIndentTw = 0;
  int32_t FSpaceTw = 0;
  int32_t FStart = 0;
  TQKRTFFontStyles FFontStyle = 0;
  TColor FColor = clWindowText;
  TQKRTFAlignment FAlignment = rtf_al_Left;
  TQKRTFMarkerProps FFixedProperties = 0;  // bits (1 << TQKRTFMarkerProp) given explicitly
  int32_t FFontSize = 12;                  // points

  virtual ~TQKRTFCustomMarkerProperties() = default;
  virtual void Reset() { *this = TQKRTFCustomMarkerProperties(); }
  bool IsFixed(TQKRTFMarkerProp p) const { return (FFixedProperties & (1u << p)) != 0; }
  void Fix(TQKRTFMarkerProp p) { FFixedProperties = static_cast<TQKRTFMarkerProps>(FFixedProperties | (1u << p)); }
  // Copies the numbering; with `fromDefaults` the font, size, colour and font-style bits
  // the copied fixed set names are not taken over.
  void AssignBase(const TQKRTFCustomMarkerProperties& source, bool fromDefaults);
  // Takes font, size, colour, bold, italic and strike-out from the text where not fixed.
  void UpdateFrom(const class TQKRTFCharProperties& charProps);

 protected:
  TQKRTFCustomMarkerProperties() = default;
  TQKRTFCustomMarkerProperties(const TQKRTFCustomMarkerProperties&) = default;
  TQKRTFCustomMarkerProperties& operator=(const TQKRTFCustomMarkerProperties&) = default;
};

// Old-style paragraph numbering (\pn).
struct TQKRTFMarkerProperties : TQKRTFCustomMarkerProperties {
  int32_t FLevel = 0;
  bool FHanging = false;
  std::string FTextAfter, FTextBefore;  // 8-bit

  TQKRTFMarkerProperties() = default;
  TQKRTFMarkerProperties(const TQKRTFMarkerProperties&) = default;
  TQKRTFMarkerProperties& operator=(const TQKRTFMarkerProperties&) = default;
  void Reset() override { *this = TQKRTFMarkerProperties(); }
  void Assign(const TQKRTFMarkerProperties& source, bool fromDefaults);
};

class TQKRTFCharProperties {
 public:
  bool FHidden = false;
  TQKRTFBiDiMode FBiDiMode = rtf_bidi_Unspecified;
  int32_t FSizeDouble = 24;
  TColor FColor = clWindowText;
  TColor FBackColor = clNone;
  TColor FUnderlineColor = clNone;
  int32_t FFontIndex = 0;
  TQKRTFFontStyles FStyle = 0;
  bool FAllCaps = false;        // the only member of TQKRTFFontStylesEx
  bool FSmallCaps = false;      // \scaps
  bool FWordUnderline = false;  // \ulw: words underlined, spaces not
  bool FDoubleStrike = false;   // \striked1
  int32_t FCharScaleX = 100;
  TQKRTFSScriptType FSScriptType = rtf_ss_Normal;
  int32_t FVShiftPt = 0;
  int32_t FCharSpacingTw = 0;
  uint32_t FLanguage = 0;
  std::u16string FFontName;  // explicit font name; not copied by Assign
  TQKRTFUnderlineType FUnderlineType = rtf_qkut_Normal;
  int32_t FHighlight = -1;
  int32_t FSkipAnsiCount = 1;
  int32_t FStyleSheetIndex = -1;

  TQKRTFCharProperties() = default;
  TQKRTFCharProperties(const TQKRTFCharProperties& s) { Assign(s); }
  TQKRTFCharProperties& operator=(const TQKRTFCharProperties& s) {
    Assign(s);
    return *this;
  }
  virtual ~TQKRTFCharProperties() = default;

  virtual void Reset(uint32_t defLanguage, int32_t defFontIndex);
  virtual void Assign(const TQKRTFCharProperties& source);
  // Hooks for words the table does not know; the base class knows none.
  virtual bool CanParseKeyword(std::string_view) const { return false; }
  virtual void ParseKeyword(std::string_view, int32_t, bool) {}

  bool HasStyle(TFontStyle s) const { return (FStyle & FontStyleBit(s)) != 0; }
  void SetStyle(TFontStyle s, bool on) {
    FStyle = static_cast<TQKRTFFontStyles>(on ? (FStyle | FontStyleBit(s)) : (FStyle & ~FontStyleBit(s)));
  }
};

struct TQKRTFParaProperties {
  int32_t FLeftIndentTw = 0, FRightIndentTw = 0, FFirstIndentTw = 0;
  int32_t FMarkerTabTw = -1000;
  int32_t FOutlineLevel = 0;
  int32_t FSpaceBeforeTw = 0, FSpaceAfterTw = 0;
  TQKRTFAlignment FAlignment = rtf_al_Left;
  TQKRTFBiDiMode FBiDiMode = rtf_bidi_Unspecified;
  TQKRTFSide FCurBorderSide = rtf_side_Left;
  int32_t FLineSpacing = 240;
  bool FLineSpacingMulti = true;
  bool FPageBreakBefore = false;
  TColor FColor = clNone;
  int32_t FNestingLevel = 1;
  bool FInTable = false;
  int32_t Shading = 0;
  TColor ForeColor = 0;
  int32_t FListOverrideIndex = -1;
  int32_t FListLevel = 0;
  int32_t FStyleSheetIndex = -1;
  bool FKeepLinesTogether = false, FKeepWithNext = false;
  bool NoTableEv = false;
  bool NoResetLev = false;
  TQKRTFParaWidowOrphanControl FWidowOrphanControl = rtf_woc_Default;
  bool FTabsReady = false;

  // Back to the defaults; with NoResetLev the table level is kept.
  void Reset();
  void Assign(const TQKRTFParaProperties& source) { *this = source; }
  // Mixes the shading into the background and prepares the tab stops; run before
  // anything of the paragraph is delivered.
  void Finalize();

  bool HasBorder() const { return FBorder && FBorder->HasBorder(); }
  bool HasMarker() const { return FMarkerProps.Exists(); }
  bool HasTabs() const { return FTabs.Exists() && FTabs.Get()->Count() > 0; }
  // Readers: nullptr while no word created the object.
  const TQKRTFParaBorder* GetBorder() const { return FBorder ? &*FBorder : nullptr; }
  const TQKRTFMarkerProperties* GetMarkerProps() const { return FMarkerProps.Get(); }
  const TQKRTFTabList* GetTabs() const { return FTabs.Get(); }
  // Writers: create the object on first use.
  TQKRTFParaBorder& Border();
  TQKRTFMarkerProperties& MarkerProps() { return FMarkerProps.Edit(); }
  TQKRTFTabList& Tabs() { return FTabs.Edit(); }
  // The tab that collects the words for the next stop, created when there is none.
  TQKRTFTab& PendingTab();
  // The paragraph's table level: FNestingLevel inside a table, else 0.
  int32_t TableLevel() const { return FInTable ? FNestingLevel : 0; }

 private:
  std::optional<TQKRTFParaBorder> FBorder;
  TQKShared<TQKRTFMarkerProperties> FMarkerProps;
  TQKShared<TQKRTFTabList> FTabs;
};

// A section page value the section does not give (the document's value holds).
inline constexpr int32_t kQKRTFSectionUnset = -1;

struct TQKRTFSectionProperties {
  int32_t FColumnCount = 1;
  TQKRTFSectionBreakType FSectionBreakType = rtf_sbk_Page;
  int32_t FPageNumberXTw = 720, FPageNumberYTw = 720;
  TQKRTFPageNumberFormat FPageNumberFormat = rtf_pg_Decimal;
  int32_t FHeaderYTw = 720, FFooterYTw = 720;
  bool FHasTitlePage = false;
  // The section's page in twips; kQKRTFSectionUnset: the document's value.
  int32_t FPageWidthTw = kQKRTFSectionUnset, FPageHeightTw = kQKRTFSectionUnset;
  int32_t FLeftMarginTw = kQKRTFSectionUnset, FRightMarginTw = kQKRTFSectionUnset;
  int32_t FTopMarginTw = kQKRTFSectionUnset, FBottomMarginTw = kQKRTFSectionUnset;
  bool FLandscape = false;  // \lndscpsxn: the section's pages are wider than high

  void Reset() { *this = TQKRTFSectionProperties(); }
  void Assign(const TQKRTFSectionProperties& source) { *this = source; }
  // The \pnseclvl defaults of levels 1..11 (index 0..10), nullptr until first needed.
  const std::vector<TQKRTFMarkerProperties>* GetDefMarkerPropsList() const { return FDefMarkerPropsList.Get(); }
  std::vector<TQKRTFMarkerProperties>& DefMarkerPropsList();
  // Takes over the numbering defaults of `source` (shared until written).
  void ShareDefMarkerPropsFrom(const TQKRTFSectionProperties& source) {
    FDefMarkerPropsList = source.FDefMarkerPropsList;
  }

 private:
  TQKShared<std::vector<TQKRTFMarkerProperties>> FDefMarkerPropsList;
};

struct TQKRTFDocProperties {
  int32_t FPaperWidthTw = 12240, FPaperHeightTw = 15840;
  int32_t FLeftMarginTw = 1800, FTopMarginTw = 1440, FRightMarginTw = 1800, FBottomMarginTw = 1440;
  int32_t FPageNumberStart = 1;
  bool FFacingPages = false, FMirrorMargins = false, FLandscape = false;
  int32_t FViewScale = 100;
  TQKRTFZoomKind FZoomKind = rtf_zk_None;
  bool FFootnotePageRestart = false;
  // Numbering of footnotes and endnotes as a TQKSeqType ordinal; -1: not given.
  int32_t FFootnoteNumbering = -1, FEndnoteNumbering = -1;
  std::u16string FAuthor, FComments, FTitle, FSubject, FKeywords;
  std::u16string FGenerator;  // the program that wrote the file ({\*\generator})

  void Reset() { *this = TQKRTFDocProperties(); }
  void Assign(const TQKRTFDocProperties& source) { *this = source; }
};

struct TQKRTFCellProperties {
  TQKRTFCellMerge FHMerge = rtf_cm_None, FVMerge = rtf_cm_None;
  bool InvertWidth = false;
  int32_t FBestWidth = 0;
  TColor FColor = clNone;
  TQKRTFVAlign FVAlign = rtf_val_Top;
  TQKRTFParaBorder FBorder;
  TQKRTFSide FCurBorderSide = rtf_side_Left;
  int32_t FRightBoundaryTw = 0;
  TColor ForeColor = 0;
  TQKRTFCellTextFlow FTextFlow = rtf_ctf_Normal;
  int32_t Shading = 0;
  int32_t BestHeightTw = 0;

  void Assign(const TQKRTFCellProperties& source) { *this = source; }
};

struct TQKRTFCellPropsList {
  std::vector<TQKRTFCellProperties> FItems;
  int Count() const { return static_cast<int>(FItems.size()); }
  const TQKRTFCellProperties& operator[](int i) const { return FItems[static_cast<size_t>(i)]; }
  TQKRTFCellProperties& AddNew() { return FItems.emplace_back(); }
  void AssignItems(const TQKRTFCellPropsList& source) { FItems = source.FItems; }
};

// Maximum cell definitions a row keeps; further \cellx words reuse the last one.
inline constexpr int kQKRTFMaxCellsPerRow = 1000;

struct TQKRTFRowProperties {
  bool InvertWidth = false;
  bool FHeading = false;
  bool FLastRow = false;
  int32_t FGapHTw = 0, FLeftTw = 0, FHeightTw = 0;
  int32_t FBestWidth = 0;
  TQKRTFParaBorder FBorder;
  TQKRTFSide FCurBorderSide = rtf_side_Left;
  TQKRTFCellPropsList FCellProps;
  bool NewCellProps = true;
  bool AssumedLastCell = true;
  TQKRTFAlignment FAlignment = rtf_al_Left;
  bool FAlignmentDefined = false;
  bool FKeepTogether = false;
  bool QuilletSpecial = false;
  std::array<int32_t, 4> FPaddingTw{}, FSpacingTw{};
  std::array<bool, 4> FUsePadding{}, FUseSpacing{};

  TQKRTFRowProperties() { FCellProps.AddNew(); }
  void Reset() { *this = TQKRTFRowProperties(); }
  void Assign(const TQKRTFRowProperties& source) { *this = source; }
  int32_t GetPaddingTw(TQKRTFSide i) const { return FPaddingTw[i]; }
  int32_t GetSpacingTw(TQKRTFSide i) const { return FSpacingTw[i]; }
  bool GetUsePadding(TQKRTFSide i) const { return FUsePadding[i]; }
  bool GetUseSpacing(TQKRTFSide i) const { return FUseSpacing[i]; }
  // The cell that collects the cell words; a new one is appended when the last
  // definition was already finalized.
  TQKRTFCellProperties& PendingCell();
  // At \row: drops the pending cell and mixes the cell shading into the backgrounds.
  void Finalize();
};
