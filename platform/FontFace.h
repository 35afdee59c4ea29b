// One face of an installed (or in-memory) TrueType/OpenType font file: its bytes, its
// checked table directory, the values of the tables that metrics need, the character
// map and the design advances.
//
// A face is loaded once and shared (read-only) by every realised font, by shaping and
// by the PDF writer: the face that measured a run is the face whose data is embedded.
// Loading checks the sfnt directory before any other library sees the bytes: a table
// that lies outside the file, a directory that does not fit, a missing required table
// or an em square outside 16...16384 units refuses the face.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

typedef struct FT_FaceRec_* FT_Face;
typedef struct hb_face_t hb_face_t;
typedef struct hb_font_t hb_font_t;

namespace plat {

// Font files larger than this are refused (the largest collections are ~60 MB).
inline constexpr size_t kMaxFontFileBytes = size_t{128} << 20;
// sfnt directories with more tables than this are refused (real fonts have < 40).
inline constexpr uint32_t kMaxFontTables = 256;
// Collections with more faces than this are refused.
inline constexpr uint32_t kMaxCollectionFaces = 256;

constexpr uint32_t FontTag(char a, char b, char c, char d) {
  return static_cast<uint32_t>(static_cast<uint8_t>(a)) << 24 | static_cast<uint32_t>(static_cast<uint8_t>(b)) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(c)) << 8 | static_cast<uint32_t>(static_cast<uint8_t>(d));
}

// Values read from the head, hhea, maxp, OS/2 and post tables, in font units.
struct TFontFaceValues {
  uint16_t UnitsPerEm = 1000;
  int16_t XMin = 0, YMin = 0, XMax = 0, YMax = 0;
  uint16_t MacStyle = 0;
  uint16_t LowestRecPPEM = 0;
  int16_t HheaAscender = 0, HheaDescender = 0, HheaLineGap = 0;
  uint16_t AdvanceWidthMax = 0;
  uint16_t NumberOfHMetrics = 0;
  uint16_t NumGlyphs = 0;
  bool HasOS2 = false;
  uint16_t OS2Version = 0;
  int16_t XAvgCharWidth = 0;
  uint16_t WeightClass = 400;
  uint16_t FsType = 0;
  int16_t SubscriptXSize = 0, SubscriptYSize = 0, SubscriptXOffset = 0, SubscriptYOffset = 0;
  int16_t SuperscriptXSize = 0, SuperscriptYSize = 0, SuperscriptXOffset = 0, SuperscriptYOffset = 0;
  int16_t StrikeoutSize = 0, StrikeoutPosition = 0;
  int16_t FamilyClass = 0;
  uint8_t Panose[10] = {};
  uint16_t FsSelection = 0;
  uint16_t FirstCharIndex = 0, LastCharIndex = 0;
  int16_t TypoAscender = 0, TypoDescender = 0, TypoLineGap = 0;
  uint16_t WinAscent = 0, WinDescent = 0;
  int16_t XHeight = 0, CapHeight = 0;
  int32_t ItalicAngle = 0;  // 16.16 fixed, degrees counter-clockwise from vertical
  int16_t UnderlinePosition = 0, UnderlineThickness = 0;
  bool PostFixedPitch = false;
};

class TFontFace {
 public:
  // Loads face `index` of a font file held in memory (a single font or a collection).
  // Gives nothing, with a message in `error` when given, for damaged or unsupported data.
  // `path` is only remembered (Path()).
  static std::unique_ptr<TFontFace> Load(std::shared_ptr<const std::vector<uint8_t>> data, uint32_t index,
                                         std::string* error = nullptr, std::string path = {});
  // Reads `path` (at most kMaxFontFileBytes) and loads face `index` of it.
  static std::unique_ptr<TFontFace> LoadFile(const std::string& path, uint32_t index, std::string* error = nullptr);
  // Reads a whole font file; nothing when it cannot be read or is too large.
  static std::shared_ptr<const std::vector<uint8_t>> ReadFontFile(const std::string& path, std::string* error);

  ~TFontFace();
  TFontFace(const TFontFace&) = delete;
  TFontFace& operator=(const TFontFace&) = delete;

  const std::string& Path() const { return FPath; }
  const std::string& FamilyName() const { return FFamily; }  // UTF-8
  const std::string& StyleName() const { return FStyle; }    // UTF-8
  // A string of the "name" table (Windows Unicode, US English preferred, else Macintosh
  // Roman); empty when absent.
  std::u16string NameString(uint16_t nameId) const;
  std::string PostScriptName() const;

  // The whole file (the whole collection for a face of a collection).
  std::span<const uint8_t> FileData() const { return {FData->data(), FData->size()}; }
  uint32_t FaceIndex() const { return FIndex; }
  uint32_t FaceCount() const { return FFaceCount; }
  bool IsCollection() const { return FCollection; }
  // True when the face has TrueType outlines (a "glyf" table), as FontFile2 requires.
  bool HasTrueTypeOutlines() const { return FTrueTypeOutlines; }
  // The bytes of a table of this face (range-checked at load); empty when absent.
  std::span<const uint8_t> Table(uint32_t tag) const;

  const TFontFaceValues& Values() const { return FValues; }
  uint16_t UnitsPerEm() const { return FValues.UnitsPerEm; }
  uint32_t GlyphCount() const { return FValues.NumGlyphs; }
  // A symbol face has a (3,0) character map and no (3,1) one.
  bool IsSymbol() const { return FSymbol; }
  bool IsFixedPitch() const { return FValues.PostFixedPitch; }
  bool IsBold() const { return (FValues.MacStyle & 1) != 0 || FValues.WeightClass >= 600; }
  bool IsItalic() const { return (FValues.MacStyle & 2) != 0 || (FValues.FsSelection & 1) != 0; }

  // The glyph of a character, 0 when the face lacks it. A symbol face is also asked for
  // 0xF000 + c when c <= 0xFF (symbol fonts place their glyphs there).
  uint32_t GlyphIndex(char32_t c) const;
  // The unhinted advance of a glyph in font units (the last hmtx advance for glyphs
  // past numberOfHMetrics; 0 for glyphs past the glyph count).
  int32_t DesignAdvance(uint32_t glyph) const;

  // The underlying library objects (owned by the face).
  FT_Face FreeTypeFace() const { return FFtFace; }
  hb_face_t* HarfBuzzFace() const { return FHbFace; }
  // A HarfBuzz font at a scale of one unit per font unit.
  hb_font_t* HarfBuzzFont() const { return FHbFont; }

 private:
  struct TTableEntry {
    uint32_t Tag, Offset, Length;
  };
  TFontFace() = default;
  bool ReadDirectory(uint32_t index, std::string& error);
  bool ReadValues(std::string& error);

  std::shared_ptr<const std::vector<uint8_t>> FData;
  std::string FPath, FFamily, FStyle;
  uint32_t FIndex = 0, FFaceCount = 1;
  bool FCollection = false, FSymbol = false, FTrueTypeOutlines = false;
  std::vector<TTableEntry> FTables;
  TFontFaceValues FValues;
  std::span<const uint8_t> FHmtx;
  FT_Face FFtFace = nullptr;
  hb_face_t* FHbFace = nullptr;
  hb_font_t* FHbFont = nullptr;
};

}  // namespace plat
