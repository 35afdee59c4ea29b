// The document tables an RTF file declares — fonts, colours, style sheet, Word 97 lists and
// list overrides — and the picture and object records, as the reader fills them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "suite/rtf/QKRTFProps.h"

// Index from a number (font number, style number, list id) to the first entry that has it,
// rebuilt after a change, so that lookups in body text stay constant-time however long the
// table is.
class TQKRTFNumberIndex {
 public:
  void Invalidate() { FValid = false; }
  template <class Get>
  int Find(int32_t number, int count, Get numberOf) const {
    if (!FValid) {
      FMap.clear();
      for (int i = 0; i < count; ++i) FMap.emplace(numberOf(i), i);
      FValid = true;
    }
    auto it = FMap.find(number);
    return it == FMap.end() ? -1 : it->second;
  }

 private:
  mutable std::unordered_map<int32_t, int> FMap;
  mutable bool FValid = false;
};

struct TQKRTFFont {
  int32_t Number = 0;
  std::u16string Name;
  TQKRTFFontFamily Family = rtf_ff_Default;
  int32_t Charset = 1;  // the default charset
};

// Upper bound of entries in each document table; further entries are ignored.
inline constexpr int kQKRTFMaxTableEntries = 32767;

class TQKRTFFontList {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TQKRTFFont& operator[](int i) { return FItems[static_cast<size_t>(i)]; }
  const TQKRTFFont& operator[](int i) const { return FItems[static_cast<size_t>(i)]; }
  bool IsValidIndex(int i) const { return i >= 0 && i < Count(); }
  // Appends a font; nullptr when the table is full.
  TQKRTFFont* Add(int32_t number);
  // Index of the font numbered `number`; else of the one numbered `def`; else 0.
  int GetFontIndex(int32_t number, int32_t def) const;
  void Clear() {
    FItems.clear();
    FIndex.Invalidate();
  }
  // Removes " greek", " tur", " baltic", " cyr", " ce" from the names of fonts of the
  // matching charset.
  void RemoveCharsetSuffixes();

 private:
  int Find(int32_t number) const;
  std::vector<TQKRTFFont> FItems;
  TQKRTFNumberIndex FIndex;
};

class TQKRTFColorList {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TColor operator[](int i) const { return FItems[static_cast<size_t>(i)]; }
  TColor& Last() { return FItems.back(); }
  bool IsValidIndex(int i) const { return i >= 0 && i < Count(); }
  void Add() {
    if (Count() < kQKRTFMaxTableEntries) FItems.push_back(clWindowText);
  }
  void RemoveLast() {
    if (!FItems.empty()) FItems.pop_back();
  }
  void Clear() { FItems.clear(); }

 private:
  std::vector<TColor> FItems;
};

// The heading level of a paragraph style named "heading 1" ... "heading 9" (any case,
// blanks between the word and the digit); 0 for any other name.
int32_t HeadingLevelOfStyleName(std::u16string_view name);

struct TQKRTFStyleSheetEntry {
  TQKRTFParaProperties FParaProps;
  TQKRTFCharProperties FCharProps;
  bool FAdditive = false, FHidden = false;
  int32_t FNumber = 0;
  TQKRTFStyleSheetType FStyleType = rtf_sst_Char;
  int32_t FBasedOnIndex = -1, FNextIndex = -1, FLinkIndex = -1;
  int32_t FBasedOnNumber = -1, FNextNumber = -1, FLinkNumber = -1;
  std::u16string FName;
  bool FQuickAccess = false;
};

class TQKRTFStyleSheet {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TQKRTFStyleSheetEntry& operator[](int i) { return *FItems[static_cast<size_t>(i)]; }
  const TQKRTFStyleSheetEntry& operator[](int i) const { return *FItems[static_cast<size_t>(i)]; }
  TQKRTFStyleSheetEntry* Last() { return FItems.empty() ? nullptr : FItems.back().get(); }
  TQKRTFStyleSheetEntry* Add();  // nullptr when full
  void Clear() {
    FItems.clear();
    FLastParaIndex = FLastCharIndex = -1;
    FIndex.Invalidate();
  }
  // Call after changing an entry's number.
  void NumbersChanged() { FIndex.Invalidate(); }
  // Index of the entry numbered `number`; -1 when number < 0 or none.
  int GetEntry(int32_t number) const;
  int GetParaEntry(int32_t number) { return Cached(number, FLastParaIndex); }
  int GetCharEntry(int32_t number) { return Cached(number, FLastCharIndex); }
  // Trims the names and resolves based-on, next and link numbers to indices.
  void CalculateLinks();

 private:
  int Cached(int32_t number, int& cache);
  std::vector<std::unique_ptr<TQKRTFStyleSheetEntry>> FItems;
  int FLastParaIndex = -1, FLastCharIndex = -1;
  TQKRTFNumberIndex FIndex;
};

struct TQKRTFListLevel97 : TQKRTFCustomMarkerProperties {
  bool FOldStyle = false, FLegal = false, FNoRestart = false;
  std::u16string FText;  // the level text, its length character first
  std::string FNumbers;  // 8-bit
  std::u16string FTextW;
  TQKRTFLevelFollow97 FFollow = rtf_lf_Tab;
  int32_t FLeftIndentTw = 0, FFirstIndentTw = 0;
  int32_t FTabPosTw = -1000;
  bool FFontSizeDefined = false, FIndentsUpdated = false;

  TQKRTFListLevel97() = default;
  TQKRTFListLevel97(const TQKRTFListLevel97&) = default;
  TQKRTFListLevel97& operator=(const TQKRTFListLevel97&) = default;
  void Reset() override { *this = TQKRTFListLevel97(); }
  void Assign(const TQKRTFListLevel97& s);
};

class TQKRTFList97 {
 public:
  int32_t FId = 0, FTemplateId = 0;
  bool FSimple = false;
  std::string FName;

  int Count() const { return static_cast<int>(FLevels.size()); }
  TQKRTFListLevel97* AddLevel();  // nullptr when the list has all its levels
  TQKRTFListLevel97* LastLevel() { return FLevels.empty() ? nullptr : &FLevels.back(); }
  // Level `index`; levels up to it are made from the last one when 0 <= index < 9.
  TQKRTFListLevel97* Get(int index);

 private:
  std::vector<TQKRTFListLevel97> FLevels;
};

class TQKRTFListTable97 {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TQKRTFList97& operator[](int i) { return *FItems[static_cast<size_t>(i)]; }
  TQKRTFList97* Add();
  TQKRTFList97* Last() { return FItems.empty() ? nullptr : FItems.back().get(); }
  int FindListById(int32_t id) const;
  void Clear() {
    FItems.clear();
    FIndex.Invalidate();
  }
  void NumbersChanged() { FIndex.Invalidate(); }

 private:
  std::vector<std::unique_ptr<TQKRTFList97>> FItems;
  TQKRTFNumberIndex FIndex;
};

struct TQKRTFListOverrideLevel97 {
  bool FUseStart = false;
  int32_t FStart = 1;
  bool Used = false;
};

class TQKRTFListOverride97 {
 public:
  int32_t FListIndex = -1, FNumber = 0, FOverrideCount = 0;
  int Count() const { return static_cast<int>(FLevels.size()); }
  TQKRTFListOverrideLevel97* AddNew();
  TQKRTFListOverrideLevel97* GetLastLevel() { return FLevels.empty() ? nullptr : &FLevels.back(); }
  // Override level `i`, nullptr when the override has no such level.
  TQKRTFListOverrideLevel97* LevelAt(int i) {
    return i >= 0 && i < Count() ? &FLevels[static_cast<size_t>(i)] : nullptr;
  }

 private:
  std::vector<TQKRTFListOverrideLevel97> FLevels;
};

class TQKRTFListOverrideTable97 {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TQKRTFListOverride97& operator[](int i) { return *FItems[static_cast<size_t>(i)]; }
  TQKRTFListOverride97* Add();
  TQKRTFListOverride97* Last() { return FItems.empty() ? nullptr : FItems.back().get(); }
  int FindByNumber(int32_t number) const;
  void Clear() {
    FItems.clear();
    FIndex.Invalidate();
  }
  void NumbersChanged() { FIndex.Invalidate(); }

 private:
  std::vector<std::unique_ptr<TQKRTFListOverride97>> FItems;
  TQKRTFNumberIndex FIndex;
};

struct TQKRTFPicture {
  TQKRTFPictureType FType = rtf_pict_EMF;
  int32_t FMetafileMapMode = 0;
  int32_t FPicW = 0, FPicH = 0, FPicWGoalTw = 0, FPicHGoalTw = 0;
  int32_t FPicScaleX = 100, FPicScaleY = 100;
  int32_t FWBMWidthBytes = 0, FWBMBitsPixel = 1, FWBMPlanes = 1;
  bool FMetafileWithBitmap = false;
  bool FShpPict = false;
  std::string FData;  // the picture bytes; a DIB keeps 14 bytes for its file header first
  int32_t SuggestedWidthTw = 0, SuggestedHeightTw = 0;

  TQKRTFPictureType PicType() const { return FType; }
  // Sets the type; a DIB reserves room for the 14-byte file header.
  void SetType(TQKRTFPictureType t);
  // Fills the BMP file header of a DIB ("BM", total size, reserved 0, pixel offset 0).
  void CompleteDIBHeader();
};

struct TQKRTFObject {
  TQKRTFObjectType FType = rtf_obj_Emb;
  std::string FData;
  int32_t FWidthTw = 0, FHeightTw = 0;
};
