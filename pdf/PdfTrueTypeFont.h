// TrueType fonts of a PDF document, made from installed faces of the font service.
//
// Every face/style combination in use gets two PDF fonts: the 8-bit variant (Subtype
// /TrueType, WinAnsiEncoding) for characters of code page 1252, and on first need the
// Unicode variant (Type 0, Identity-H, CIDFontType2 descendant) addressed by glyph
// number for every other character and for shaped text. Both share one face, one font
// descriptor and one embedded font program, so the face that measured a run is the face
// whose widths are written and whose data is embedded.
//
// Widths are design advances scaled by 1000 / unitsPerEm (glyphs at or past
// numberOfHMetrics take the last advance). A character the face lacks is shown in the
// service's fall-back face for it (the face measuring used), through that face's own
// Unicode variant.
#pragma once

#include <array>
#include <cstdint>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/PdfFont.h"
#include "platform/LogFont.h"

namespace plat {
class TFontFace;
class TFontService;
}  // namespace plat

class TPdfTrueTypeFonts;

class TPdfFontTrueType : public TPdfFontWinAnsi {
 public:
  // The 8-bit variant of `face` (registered by the caller).
  TPdfFontTrueType(TPdfDocument& doc, TPdfTrueTypeFonts& fonts, const plat::TFontFace& face, int familyIndex,
                   TFontStyles style, std::string familyName);
  // The Unicode variant of `winAnsi` (registered by the caller).
  explicit TPdfFontTrueType(TPdfFontTrueType& winAnsi);

  bool IsTrueType() const override { return true; }
  int GetWideCharWidth(char16_t c) const override;
  void GetWideCharWidths(std::u16string_view text, int* widths) const override;
  void ShowUnicodeText(TPdfWrite& w, std::u16string_view text, bool nextLine, TPdfCanvas& canvas) override;
  void FinishFont(TPdfDocument& doc) override;
  void PrepareFinish(const TPdfDocument& doc, TPdfPageWorker& worker) override;
  bool MatchesLogFont(const TLogFont& font) const override;
  TPdfFont* WinAnsiVariant() override { return FWinAnsi; }

  // Width in 1/1000 em of a glyph of this face.
  int GlyphWidth(uint32_t glyph) const;
  // Width of a character in 1/1000 em: this face's, else the fall-back face's; 0 when
  // no face has it.
  int CharWidth32(char32_t c) const;

  // The Unicode variant, made and registered on first call.
  TPdfFontTrueType& UnicodeVariant();
  // Records that glyph `glyph` shows `text` (for the ToUnicode map); the first text
  // recorded for a glyph stays.
  void UseGlyph(uint16_t glyph, std::u16string_view text);
  const std::map<uint16_t, std::u16string>& UsedGlyphs() const { return FUsedGlyphs; }

  const plat::TFontFace& Face() const { return FFace; }
  TFontStyles Style() const { return FStyle; }
  bool FixedWidth() const { return FFixedWidth; }
  bool Symbol() const { return FSymbol; }
  const std::string& FamilyName() const { return FFamily; }
  TPdfDictionary* FontDescriptor() const { return FDescriptor; }
  bool Embedded() const { return FEmbedded; }

 private:
  struct TRun;
  void FinishWinAnsi(TPdfDocument& doc);
  void FinishUnicode(TPdfDocument& doc);
  void Embed(TPdfDocument& doc);
  // What Embed cuts out of the face: the characters and glyphs of the subset (every
  // glyph when the whole face of a collection is embedded).
  struct TCut {
    std::vector<char32_t> Unicodes;
    std::vector<uint32_t> GlyphIds;
  };
  TCut CutOf(bool subset) const;
  // Whether Embed cuts the face (a subset, or one face of a collection) rather than
  // embedding its file as it is.
  bool CutsFace(const TPdfDocument& doc) const;
  // The glyphs shown, by either variant (both embed the same face).
  const std::map<uint16_t, std::u16string>& ShownGlyphs() const {
    return FUnicode ? FUnicode->FUsedGlyphs : FUsedGlyphs;
  }
  bool ShouldEmbed(const TPdfDocument& doc) const;
  bool ShowShaped(TPdfWrite& w, std::u16string_view text, bool nextLine, TPdfCanvas& canvas);
  void ShowRuns(TPdfWrite& w, std::u16string_view text, bool nextLine, TPdfCanvas& canvas);

  TPdfDocument& FDoc;
  TPdfTrueTypeFonts& FFonts;
  const plat::TFontFace& FFace;
  bool HasAnsiGlyph(int byte, char32_t c);
  TFontStyles FStyle = 0;
  std::string FFamily;
  TPdfFontTrueType* FWinAnsi = nullptr;
  TPdfFontTrueType* FUnicode = nullptr;
  TPdfDictionary* FDescriptor = nullptr;
  std::map<uint16_t, std::u16string> FUsedGlyphs;
  std::array<char16_t, 224> FCodeChars{};  // the character of each byte 32-255
  bool FFixedWidth = false;
  bool FSymbol = false;
  // Whether the face has a glyph for each character of the single-byte encoding (bytes
  // 32-255): -1 not asked yet, 0 no, 1 yes. Text asks for every character it shows.
  std::array<int8_t, 224> FAnsiGlyph;
  bool FEmbedded = false;
  // The cut started by PrepareFinish, and the worker it runs on (which then also
  // compresses the embedded file).
  std::future<std::optional<std::vector<uint8_t>>> FPreparedCut;
  TPdfPageWorker* FPreparedOn = nullptr;
};

// The TrueType factory of a document over the font service: one 8-bit font per face
// and style, families resolved through the service's aliases ("Arial" reaches its
// metric-compatible face), fall-back faces per character. When the document embeds, a
// face that cannot be embedded (no TrueType outlines, or fsType forbids it) is written
// as an embeddable face with the same advances where one is installed; otherwise it
// stays unembedded and the document gets a warning naming it.
class TPdfTrueTypeFonts : public TPdfTrueTypeFontFactory {
 public:
  explicit TPdfTrueTypeFonts(plat::TFontService& service) : FService(service) {}
  TPdfFont* FindOrCreate(TPdfDocument& doc, int familyIndex, TFontStyles style, int charSet) override;
  int ResolveFamily(TPdfDocument& doc, std::string_view name) override;
  void ForgetFonts() override { FFonts.clear(); }
  // The 8-bit font of a face (reused or made and registered).
  TPdfFontTrueType& ForFace(TPdfDocument& doc, const plat::TFontFace& face, int familyIndex, TFontStyles style);
  // The face that shows `c` when `face` lacks it (the service's fall-back), or nothing.
  const plat::TFontFace* FallbackFace(char32_t c, TFontStyles style);
  plat::TFontService& Service() const { return FService; }
  // An installed face that can be embedded and shows printable ASCII with the same
  // advances as `face`, or nothing.
  const plat::TFontFace* EmbeddableStandIn(const plat::TFontFace& face, TFontStyles style);

 private:
  plat::TFontService& FService;
  std::map<std::pair<const plat::TFontFace*, TFontStyles>, TPdfFontTrueType*> FFonts;
};

// Gives `doc` TrueType fonts from `service`, and a fall-back family when it has none
// (PdfFontFallback.h).
void PdfUseTrueTypeFonts(TPdfDocument& doc, plat::TFontService& service);
