// List styles: numbering and bullet levels (the data; marker text and counting live
// with the list markers).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "suite/model/QKAbstractGraphic.h"
#include "suite/model/QKCustomInfo.h"

enum TQKListType : int32_t {
  qklstBullet,
  qklstPicture,
  qklstImageList,
  qklstDecimal,
  qklstLowerAlpha,
  qklstUpperAlpha,
  qklstLowerRoman,
  qklstUpperRoman,
  qklstImageListCounter,
  qklstUnicodeBullet,
};
enum TQKMarkerAlignment : int32_t { qkmaLeft, qkmaRight, qkmaCenter };
enum TQKListLevelOption : int32_t { qkloContinuous, qkloLevelReset, qkloLegalStyleNumbering };
using TQKListLevelOptions = TQKSet<TQKListLevelOption, 3>;

// The font of a marker: Arial 8 pt, window-text colour, default charset, no style.
struct TQKMarkerFont {
  std::u16string Name = u"Arial";
  int32_t Size = 8;  // points
  TColor Color = clWindowText;
  uint8_t Charset = 1;
  TFontStyles Style;
  friend bool operator==(const TQKMarkerFont&, const TQKMarkerFont&) = default;
  bool IsDefault() const { return *this == TQKMarkerFont{}; }
  bool SameFont(const TQKMarkerFont& o) const;  // the name without regard to case
};

class TQKListLevel {
 public:
  TQKListType ListType = qklstBullet;
  int32_t StartFrom = 1;
  int32_t ImageListTag = 0;  // image lists are resolved by tag; 0 = none
  int32_t ImageIndex = 0;
  std::u16string FormatString = u"\u00B7";   // marker text template
  std::u16string FormatStringW = u"\u00B7";  // text of a Unicode bullet
  TQKStyleLength LeftIndent = 0;
  TQKStyleLength FirstIndent = 10;
  TQKStyleLength MarkerIndent = 0;
  TQKMarkerAlignment MarkerAlignment = qkmaLeft;
  TQKGraphicPtr Picture;
  TQKMarkerFont Font;
  TQKListLevelOptions Options{qkloContinuous, qkloLevelReset};

  TQKListLevel() = default;
  TQKListLevel(const TQKListLevel& o) { *this = o; }
  TQKListLevel& operator=(const TQKListLevel& o);

  bool HasNumbering() const { return ListType >= qklstDecimal && ListType <= qklstImageListCounter; }
  bool HasVariableWidth() const { return ListType >= qklstDecimal && ListType <= qklstUpperRoman; }
  bool UsesFont() const { return ListType == qklstBullet || HasVariableWidth() || ListType == qklstUnicodeBullet; }
  bool HasPicture() const { return Picture && !Picture->IsEmpty(); }
  bool IsSimpleEqual(const TQKListLevel& o) const;
  void ConvertToDifferentUnits(const TQKStyleLengths& sheet, TQKStyleUnits newUnits);
};

class TQKListInfo : public TCustomQKInfo {
 public:
  std::vector<TQKListLevel> Levels;
  bool OneLevelPreview = false;

  TQKListInfo() { StyleName = u"List Style"; }
  const char* ClassName() const override { return "TQKListInfo"; }

  // A positive 31-bit number drawn on first request (never 0) and kept.
  int32_t ListID();
  int32_t PeekListID() const { return FListID; }
  void SetListID(int32_t id) { FListID = id; }
  bool HasNumbering() const;

  bool IsSimpleEqual(const TCustomQKInfo& other, bool ignoreReferences, bool ignoreId) const override;
  void Reset() override;
  void ConvertToDifferentUnits(const TQKStyleLengths& sheet, TQKStyleUnits newUnits) override;
  // Copies every property; the list identifier only when `intoCollection` (a list
  // style that belongs to a collection).
  void Assign(const TCustomQKInfo& source) override { AssignEx(source, false); }
  void AssignEx(const TCustomQKInfo& source, bool intoCollection);

 private:
  int32_t FListID = 0;
};

// Random numbers of the model (list identifiers, template ids): a positive 31-bit
// value. Deterministic by default so that the same input gives the same output;
// tests and callers may install another source.
using TQKRandomSource = int32_t (*)();
int32_t QKRandom31();
void SetQKRandomSource(TQKRandomSource source);  // nullptr restores the default
