/*
 * Loads one face of a TrueType or OpenType file or collection from memory. ReadDirectory checks
 * the table directory and fills the table list that Table searches, and ReadValues reads metrics
 * from head, hhea, maxp, hmtx, OS/2 and post and inspects cmap. Only after both succeed are a
 * FreeType face and a HarfBuzz face and font made over the same bytes. The face keeps those bytes
 * through a shared pointer, and FreeType and HarfBuzz read them without a copy. Faces are created
 * and freed under one process-wide mutex.
 */
#include "platform/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace plat {
namespace {

// Big-endian reads within a span; every caller checks the length first.
uint16_t U16(std::span<const uint8_t> d, size_t at) { return static_cast<uint16_t>(d[at] << 8 | d[at + 1]); }
int16_t S16(std::span<const uint8_t> d, size_t at) { return static_cast<int16_t>(U16(d, at)); }
uint32_t U32(std::span<const uint8_t> d, size_t at) {
  return static_cast<uint32_t>(d[at]) << 24 | static_cast<uint32_t>(d[at + 1]) << 16 |
         static_cast<uint32_t>(d[at + 2]) << 8 | d[at + 3];
}

constexpr uint32_t kTagTtcf = FontTag('t', 't', 'c', 'f');
constexpr uint32_t kTagHead = FontTag('h', 'e', 'a', 'd');
constexpr uint32_t kTagHhea = FontTag('h', 'h', 'e', 'a');
constexpr uint32_t kTagMaxp = FontTag('m', 'a', 'x', 'p');
constexpr uint32_t kTagHmtx = FontTag('h', 'm', 't', 'x');
constexpr uint32_t kTagCmap = FontTag('c', 'm', 'a', 'p');
constexpr uint32_t kTagOS2 = FontTag('O', 'S', '/', '2');
constexpr uint32_t kTagPost = FontTag('p', 'o', 's', 't');
constexpr uint32_t kTagName = FontTag('n', 'a', 'm', 'e');
constexpr uint32_t kTagGlyf = FontTag('g', 'l', 'y', 'f');

constexpr uint16_t kMinUnitsPerEm = 16;
constexpr uint16_t kMaxUnitsPerEm = 16384;

// The process-wide FreeType library. Faces are made and freed under FreeTypeLock (the
// library is shared by the services of every thread); each face is then used by the
// service that loaded it alone.
FT_Library FreeTypeLibrary() {
  // A function-local static is set up once even with several threads; if FreeType cannot start,
  // the value stays null for the whole process and every Load fails.
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) return static_cast<FT_Library>(nullptr);
    return l;
  }();
  return lib;
}

std::mutex& FreeTypeLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

// The size is taken from the end position and checked against kMaxFontFileBytes before anything is
// allocated; the guard closes the file on every return. An empty file gives an empty vector, which
// ReadDirectory later rejects as truncated.
std::shared_ptr<const std::vector<uint8_t>> TFontFace::ReadFontFile(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = path + ": " + why;
    return nullptr;
  };
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return fail("cannot open the font file");
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> guard(f, std::fclose);
  if (std::fseek(f, 0, SEEK_END) != 0) return fail("cannot read the font file");
  long size = std::ftell(f);
  if (size < 0) return fail("cannot read the font file");
  if (static_cast<unsigned long>(size) > kMaxFontFileBytes) return fail("the font file is too large");
  std::rewind(f);
  auto data = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(size));
  if (size > 0 && std::fread(data->data(), 1, data->size(), f) != data->size())
    return fail("cannot read the font file");
  return data;
}

std::unique_ptr<TFontFace> TFontFace::LoadFile(const std::string& path, uint32_t index, std::string* error) {
  auto data = ReadFontFile(path, error);
  if (!data) return nullptr;
  std::string why;
  auto face = Load(std::move(data), index, &why, path);
  // Errors from ReadFontFile already carry the path; only errors from Load get it here.
  if (!face && error) *error = path + ": " + why;
  return face;
}

std::unique_ptr<TFontFace> TFontFace::Load(std::shared_ptr<const std::vector<uint8_t>> data, uint32_t index,
                                           std::string* error, std::string path) {
  std::string why;
  std::unique_ptr<TFontFace> face(new TFontFace());
  face->FPath = std::move(path);
  // A null buffer becomes an empty one, so later code can always dereference FData.
  face->FData = data ? std::move(data) : std::make_shared<const std::vector<uint8_t>>();
  if (face->FData->size() > kMaxFontFileBytes) why = "the font file is too large";
  if (why.empty() && face->ReadDirectory(index, why) && face->ReadValues(why)) {
    FT_Library lib = FreeTypeLibrary();
    // The lock is held until the end of this block, covering face creation, charmap selection and
    // the HarfBuzz setup. A failed face is destroyed at the return below, after the lock is
    // released, so its destructor can take the lock again.
    std::lock_guard<std::mutex> lock(FreeTypeLock());
    if (!lib || FT_New_Memory_Face(lib, face->FData->data(), static_cast<FT_Long>(face->FData->size()),
                                   static_cast<FT_Long>(index), &face->FFtFace) != 0) {
      face->FFtFace = nullptr;
      why = "FreeType cannot read the face";
    } else {
      if (face->FSymbol)
        FT_Select_Charmap(face->FFtFace, FT_ENCODING_MS_SYMBOL);
      else if (FT_Select_Charmap(face->FFtFace, FT_ENCODING_UNICODE) != 0)
        why = "the face has no Unicode character map";
      face->FFamily = face->FFtFace->family_name ? face->FFtFace->family_name : "";
      face->FStyle = face->FFtFace->style_name ? face->FFtFace->style_name : "";
    }
    if (why.empty()) {
      // The blob points at FData with no destroy callback; this holds because FData lives as long
      // as the face. hb_face_create keeps its own reference, so dropping ours here is fine.
      hb_blob_t* blob =
          hb_blob_create(reinterpret_cast<const char*>(face->FData->data()), static_cast<unsigned>(face->FData->size()),
                         HB_MEMORY_MODE_READONLY, nullptr, nullptr);
      face->FHbFace = hb_face_create(blob, index);
      hb_blob_destroy(blob);
      face->FHbFont = hb_font_create(face->FHbFace);
      // Scaling to the em size makes HarfBuzz positions come out in design units.
      hb_font_set_scale(face->FHbFont, face->FValues.UnitsPerEm, face->FValues.UnitsPerEm);
      return face;
    }
  }
  if (error) *error = why;
  return nullptr;
}

TFontFace::~TFontFace() {
  if (FHbFont) hb_font_destroy(FHbFont);
  if (FHbFace) hb_face_destroy(FHbFace);
  if (FFtFace) {
    std::lock_guard<std::mutex> lock(FreeTypeLock());
    FT_Done_Face(FFtFace);
  }
}

bool TFontFace::ReadDirectory(uint32_t index, std::string& error) {
  std::span<const uint8_t> d(FData->data(), FData->size());
  size_t sfnt = 0;
  if (d.size() < 12) {
    error = "the font file is truncated";
    return false;
  }
  if (U32(d, 0) == kTagTtcf) {
    FCollection = true;
    FFaceCount = U32(d, 8);
    // The collection header holds the face count at 8 and 4-byte offsets from 12; face 1's offset
    // is at 16. Sums use 64 bits so huge counts cannot wrap.
    if (FFaceCount == 0 || FFaceCount > kMaxCollectionFaces || 12 + uint64_t{4} * FFaceCount > d.size()) {
      error = "the font collection header is damaged";
      return false;
    }
    if (index >= FFaceCount) {
      error = "the font collection has no face " + std::to_string(index);
      return false;
    }
    sfnt = U32(d, 12 + size_t{4} * index);
  } else if (index != 0) {
    error = "the font file has no face " + std::to_string(index);
    return false;
  }
  FIndex = index;
  // The sfnt header needs 12 bytes before the table count can be read.
  if (uint64_t{sfnt} + 12 > d.size()) {
    error = "the table directory lies outside the file";
    return false;
  }
  uint32_t version = U32(d, sfnt);
  if (version != 0x00010000 && version != FontTag('t', 'r', 'u', 'e') && version != FontTag('O', 'T', 'T', 'O')) {
    error = "not a TrueType or OpenType font";
    return false;
  }
  uint32_t numTables = U16(d, sfnt + 4);
  if (numTables == 0 || numTables > kMaxFontTables || sfnt + 12 + uint64_t{16} * numTables > d.size()) {
    error = "the table directory is damaged";
    return false;
  }
  for (uint32_t i = 0; i < numTables; ++i) {
    size_t at = sfnt + 12 + size_t{16} * i;
    // Directory entries are 16 bytes (tag, checksum, offset, length); the checksum at +4 is not
    // read.
    TTableEntry e{U32(d, at), U32(d, at + 8), U32(d, at + 12)};
    // Because every table is checked against the file here, each span that Table returns lies
    // inside FData.
    if (uint64_t{e.Offset} + e.Length > d.size()) {
      error = "a table lies outside the file";
      return false;
    }
    FTables.push_back(e);
  }
  return true;
}

// The first entry with the tag wins; a missing table gives an empty span.
std::span<const uint8_t> TFontFace::Table(uint32_t tag) const {
  for (const TTableEntry& e : FTables)
    if (e.Tag == tag) return {FData->data() + e.Offset, e.Length};
  return {};
}

bool TFontFace::ReadValues(std::string& error) {
  TFontFaceValues& v = FValues;
  auto head = Table(kTagHead), hhea = Table(kTagHhea), maxp = Table(kTagMaxp), hmtx = Table(kTagHmtx);
  // These minimum sizes cover the furthest field read from each table: head up to 48, hhea 36,
  // maxp 6, cmap 4.
  if (head.size() < 54 || hhea.size() < 36 || maxp.size() < 6 || Table(kTagCmap).size() < 4) {
    error = "a required table is missing or truncated";
    return false;
  }
  v.UnitsPerEm = U16(head, 18);
  if (v.UnitsPerEm < kMinUnitsPerEm || v.UnitsPerEm > kMaxUnitsPerEm) {
    error = "the em square is out of range";
    return false;
  }
  v.XMin = S16(head, 36);
  v.YMin = S16(head, 38);
  v.XMax = S16(head, 40);
  v.YMax = S16(head, 42);
  v.MacStyle = U16(head, 44);
  v.LowestRecPPEM = U16(head, 46);
  v.HheaAscender = S16(hhea, 4);
  v.HheaDescender = S16(hhea, 6);
  v.HheaLineGap = S16(hhea, 8);
  v.AdvanceWidthMax = U16(hhea, 10);
  v.NumberOfHMetrics = U16(hhea, 34);
  v.NumGlyphs = U16(maxp, 4);
  // hmtx must hold NumberOfHMetrics 4-byte entries; FHmtx keeps only those, and at least one is
  // guaranteed for DesignAdvance.
  if (v.NumGlyphs == 0 || v.NumberOfHMetrics == 0 || v.NumberOfHMetrics > v.NumGlyphs ||
      hmtx.size() < size_t{4} * v.NumberOfHMetrics) {
    error = "the horizontal metrics are damaged";
    return false;
  }
  FHmtx = hmtx.first(size_t{4} * v.NumberOfHMetrics);
  auto os2 = Table(kTagOS2);
  // 78 bytes is the OS/2 version 0 size, ending with WinDescent; XHeight and CapHeight need
  // version 2 and 90 bytes.
  if (os2.size() >= 78) {
    v.HasOS2 = true;
    v.OS2Version = U16(os2, 0);
    v.XAvgCharWidth = S16(os2, 2);
    v.WeightClass = U16(os2, 4);
    v.FsType = U16(os2, 8);
    v.SubscriptXSize = S16(os2, 10);
    v.SubscriptYSize = S16(os2, 12);
    v.SubscriptXOffset = S16(os2, 14);
    v.SubscriptYOffset = S16(os2, 16);
    v.SuperscriptXSize = S16(os2, 18);
    v.SuperscriptYSize = S16(os2, 20);
    v.SuperscriptXOffset = S16(os2, 22);
    v.SuperscriptYOffset = S16(os2, 24);
    v.StrikeoutSize = S16(os2, 26);
    v.StrikeoutPosition = S16(os2, 28);
    v.FamilyClass = S16(os2, 30);
    std::copy_n(os2.begin() + 32, 10, v.Panose);
    v.FsSelection = U16(os2, 62);
    v.FirstCharIndex = U16(os2, 64);
    v.LastCharIndex = U16(os2, 66);
    v.TypoAscender = S16(os2, 68);
    v.TypoDescender = S16(os2, 70);
    v.TypoLineGap = S16(os2, 72);
    v.WinAscent = U16(os2, 74);
    v.WinDescent = U16(os2, 76);
    if (v.OS2Version >= 2 && os2.size() >= 90) {
      v.XHeight = S16(os2, 86);
      v.CapHeight = S16(os2, 88);
    }
  } else {
    // Without OS/2 the hhea values stand in for the Windows and typographic ones.
    v.WinAscent = static_cast<uint16_t>(std::max<int>(0, v.HheaAscender));
    // A hhea descender of -200 gives WinDescent 200; macStyle bit 0 (bold) picks weight 700.
    v.WinDescent = static_cast<uint16_t>(std::max<int>(0, -v.HheaDescender));
    v.TypoAscender = v.HheaAscender;
    v.TypoDescender = v.HheaDescender;
    v.TypoLineGap = v.HheaLineGap;
    v.WeightClass = (v.MacStyle & 1) ? 700 : 400;
  }
  auto post = Table(kTagPost);
  if (post.size() >= 16) {
    // The angle stays in raw 16.16 fixed point: -12 degrees is stored as -786432.
    v.ItalicAngle = static_cast<int32_t>(U32(post, 4));
    v.UnderlinePosition = S16(post, 8);
    v.UnderlineThickness = S16(post, 10);
    v.PostFixedPitch = U32(post, 12) != 0;
  }
  FTrueTypeOutlines = !Table(kTagGlyf).empty();

  // A symbol face has a (3,0) subtable and no (3,1) one. The cmap header and its
  // encoding records are range-checked here; the subtables are read by FreeType.
  auto cmap = Table(kTagCmap);
  // The loop stops at the end of the table even when the count is larger, and skips records whose
  // subtable offset lies outside cmap.
  uint32_t n = U16(cmap, 2);
  bool has31 = false, has30 = false;
  for (uint32_t i = 0; i < n && 4 + size_t{8} * (i + 1) <= cmap.size(); ++i) {
    uint16_t pid = U16(cmap, 4 + 8 * i), eid = U16(cmap, 6 + 8 * i);
    if (U32(cmap, 8 + 8 * i) >= cmap.size()) continue;
    if (pid == 3 && (eid == 1 || eid == 10)) has31 = true;
    if (pid == 0) has31 = true;  // Unicode platform
    if (pid == 3 && eid == 0) has30 = true;
  }
  FSymbol = has30 && !has31;
  return true;
}

uint32_t TFontFace::GlyphIndex(char32_t c) const {
  uint32_t g = FT_Get_Char_Index(FFtFace, c);
  // Symbol faces map Latin-1 codes into the 0xF000 area, so 0x41 is retried as 0xF041.
  if (g == 0 && FSymbol && c <= 0xFF) g = FT_Get_Char_Index(FFtFace, 0xF000 + c);
  // Indices at or beyond NumGlyphs become 0, so callers never get a glyph outside the face.
  return g < FValues.NumGlyphs ? g : 0;
}

int32_t TFontFace::DesignAdvance(uint32_t glyph) const {
  if (glyph >= FValues.NumGlyphs) return 0;
  // Glyphs past the last full entry share its advance: with 100 entries, glyph 250 reads entry 99
  // at byte 396.
  uint32_t i = std::min<uint32_t>(glyph, FValues.NumberOfHMetrics - 1u);
  return U16(FHmtx, size_t{4} * i);
}

std::u16string TFontFace::NameString(uint16_t nameId) const {
  auto name = Table(kTagName);
  if (name.size() < 6) return {};
  uint32_t count = U16(name, 2), storage = U16(name, 4);
  std::u16string mac;
  // Records are 12 bytes from offset 6; the first Windows US-English record is returned at once,
  // else the first Mac Roman one with non-ASCII bytes as '?', else an empty string.
  for (uint32_t i = 0; i < count && 6 + size_t{12} * (i + 1) <= name.size(); ++i) {
    size_t at = 6 + size_t{12} * i;
    uint16_t pid = U16(name, at), eid = U16(name, at + 2), lang = U16(name, at + 4), id = U16(name, at + 6);
    uint32_t len = U16(name, at + 8), off = U16(name, at + 10);
    if (id != nameId || uint64_t{storage} + off + len > name.size()) continue;
    auto s = name.subspan(storage + off, len);
    if (pid == 3 && (eid == 1 || eid == 0) && lang == 0x409) {
      std::u16string out;
      // Strings are UTF-16 big-endian; an odd last byte is dropped.
      for (size_t k = 0; k + 1 < s.size(); k += 2) out.push_back(static_cast<char16_t>(U16(s, k)));
      return out;
    }
    if (pid == 1 && eid == 0 && mac.empty())
      for (uint8_t b : s) mac.push_back(b < 0x80 ? b : u'?');
  }
  return mac;
}

std::string TFontFace::PostScriptName() const {
  const char* n = FT_Get_Postscript_Name(FFtFace);
  // A face without a PostScript name gives an empty string.
  return n ? n : "";
}

}  // namespace plat
