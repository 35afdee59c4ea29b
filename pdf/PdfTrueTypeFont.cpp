#include "pdf/PdfTrueTypeFont.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "pdf/PdfCanvas.h"
#include "pdf/PdfDocument.h"
#include "pdf/PdfErrors.h"
#include "pdf/PdfFontFallback.h"
#include "pdf/PdfPage.h"
#include "pdf/PdfPageWorker.h"
#include "pdf/PdfToUnicode.h"
#include "pdf/PdfWrite.h"
#include "platform/Bidi.h"
#include "platform/CodePages.h"
#include "platform/FontFace.h"
#include "platform/FontService.h"
#include "platform/FontSubset.h"
#include "platform/Shaper.h"

namespace {

constexpr int kCapHeight = 666;
constexpr int kStemV = 87;
constexpr int kFlagSymbolic = 4, kFlagNonSymbolic = 32;
constexpr int kSubsetTagLength = 6;
constexpr uint32_t kMaxGlyphId = 0xFFFF;
constexpr int32_t kBoldWeight = 700, kNormalWeight = 400;
constexpr char kNoSuchFamily[] = "qk-no-such-family";

// The family name with every byte <= 32 or > 126 removed; empty when nothing is left
// or the name is not plain ASCII.
std::string AsciiBaseName(std::string_view family) {
  std::string s;
  for (unsigned char c : family) {
    if (c > 126) return {};
    if (c > 32) s += static_cast<char>(c);
  }
  return s;
}

std::string BaseName(const plat::TFontFace& face, std::string_view family, TFontStyles style) {
  std::string name = AsciiBaseName(family);
  if (name.empty()) {
    for (char c : face.PostScriptName())
      if (c > 32 && c < 127 && c != '/' && c != '(' && c != ')' && c != '[' && c != ']') name += c;
    return name.empty() ? std::string("Font") : name;
  }
  const bool bold = style & FontStyle(fsBold), italic = style & FontStyle(fsItalic);
  if (bold && italic) return name + ",BoldItalic";
  if (bold) return name + ",Bold";
  if (italic) return name + ",Italic";
  return name;
}

int Scale(const plat::TFontFace& face, int32_t units) {
  return static_cast<int>(std::lround(static_cast<double>(units) * 1000.0 / face.UnitsPerEm()));
}

// Six upper-case letters that depend on the kept glyphs (ISO 32000-1, 9.6.4).
std::string SubsetTag(const std::map<uint16_t, std::u16string>& glyphs, const std::bitset<256>& bytes) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  for (auto& g : glyphs) mix(g.first);
  for (size_t i = 0; i < bytes.size(); ++i)
    if (bytes.test(i)) mix(0x10000 + i);
  std::string tag;
  for (int i = 0; i < kSubsetTagLength; ++i) {
    tag += static_cast<char>('A' + h % 26);
    h /= 26;
  }
  return tag;
}

// Why a face cannot go into the file as FontFile2; empty when it can. FontFile2 holds
// TrueType outlines only, and the OS/2 fsType bits (OpenType 1.9, OS/2 table) may
// forbid embedding: 0x0002 restricted licence, 0x0200 bitmap embedding only.
std::string EmbeddingRefusal(const plat::TFontFace& face) {
  constexpr uint16_t kRestrictedLicence = 0x0002, kUsagePermissionMask = 0x000F, kBitmapOnly = 0x0200;
  if (!face.HasTrueTypeOutlines()) return "it has no TrueType outlines";
  const uint16_t fsType = face.Values().FsType;
  if ((fsType & kUsagePermissionMask) == kRestrictedLicence) return "its licence does not allow embedding";
  if (fsType & kBitmapOnly) return "its licence allows bitmap embedding only";
  return {};
}

// True when `b` shows the printable ASCII characters with the same advances as `a`
// (within one unit in 1000), so that text measured with `a` fits when drawn with `b`.
bool SameAsciiMetrics(const plat::TFontFace& a, const plat::TFontFace& b) {
  for (char32_t c = 32; c < 127; ++c) {
    const uint32_t ga = a.GlyphIndex(c), gb = b.GlyphIndex(c);
    if ((ga == 0) != (gb == 0)) return false;
    if (std::abs(Scale(a, a.DesignAdvance(ga)) - Scale(b, b.DesignAdvance(gb))) > 1) return false;
  }
  return true;
}

std::string StyleText(TFontStyles style) {
  const bool bold = style & FontStyle(fsBold), italic = style & FontStyle(fsItalic);
  return bold && italic ? " Bold Italic" : bold ? " Bold" : italic ? " Italic" : "";
}

// Decodes one character at `i` (a surrogate pair counts as one) and moves past it.
char32_t NextChar(std::u16string_view s, size_t& i) {
  char16_t c = s[i++];
  if (c >= 0xD800 && c < 0xDC00 && i < s.size() && s[i] >= 0xDC00 && s[i] < 0xE000)
    return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (s[i++] - 0xDC00);
  return c;
}

}  // namespace

// ---- creation --------------------------------------------------------------------

TPdfFontTrueType::TPdfFontTrueType(TPdfDocument& doc, TPdfTrueTypeFonts& fonts, const plat::TFontFace& face,
                                   int familyIndex, TFontStyles style, std::string familyName)
    : TPdfFontWinAnsi(doc.Xref(), BaseName(face, familyName, style)),
      FDoc(doc),
      FFonts(fonts),
      FFace(face),
      FStyle(style),
      FFamily(std::move(familyName)) {
  FWinAnsi = this;
  FAnsiGlyph.fill(-1);
  TrueTypeIndex = familyIndex + 1;
  FSymbol = face.IsSymbol();
  FFixedWidth = face.IsFixedPitch();
  TPdfDictionary& d = Data();
  d.AddName("BaseFont", Name);
  d.AddName("Subtype", "TrueType");
  if (!FSymbol) d.AddName("Encoding", "WinAnsiEncoding");

  for (int b = 32; b < 256; ++b) {
    const char ch = static_cast<char>(b);
    std::u16string u = plat::AnsiToUnicode(std::string_view(&ch, 1), 1252);
    FCodeChars[static_cast<size_t>(b - 32)] = u.empty() ? u'\0' : u[0];
  }
  DefaultWidth = static_cast<uint16_t>(std::max(0, GlyphWidth(face.GlyphIndex(U' '))));
  for (size_t i = 0; i < Widths.size(); ++i) {
    uint32_t g = face.GlyphIndex(FCodeChars[i]);
    Widths[i] = FFixedWidth || g == 0 ? DefaultWidth : static_cast<uint16_t>(std::max(0, GlyphWidth(g)));
  }

  const auto& v = face.Values();
  const bool os2 = v.HasOS2 && (v.TypoAscender != 0 || v.TypoDescender != 0);
  Ascent = Scale(face, os2 ? v.TypoAscender : v.HheaAscender);
  Descent = Scale(face, os2 ? v.TypoDescender : v.HheaDescender);
  TPdfDictionary& fd = doc.CreateIndirectDictionary();
  FDescriptor = &fd;
  fd.SaveAtTheEnd = true;  // embedding adds the font file when the document is finished
  fd.AddName("Type", "FontDescriptor");
  fd.AddName("FontName", Name);
  fd.AddNumber("Ascent", Ascent);
  fd.AddNumber("CapHeight", kCapHeight);
  fd.AddNumber("Descent", Descent);
  fd.AddReal("ItalicAngle", v.ItalicAngle / 65536.0);  // degrees (16.16 in the post table)
  fd.AddNumber("StemV", kStemV);
  fd.AddNumber("Flags", FSymbol ? kFlagSymbolic : kFlagNonSymbolic);
  fd.AddItem("FontBBox", TPdfArray::FromIntegers(
                             {Scale(face, v.XMin), Scale(face, v.YMin), Scale(face, v.XMax), Scale(face, v.YMax)}));
  d.AddRef("FontDescriptor", fd);
}

TPdfFontTrueType::TPdfFontTrueType(TPdfFontTrueType& w)
    : TPdfFontWinAnsi(w.FDoc.Xref(), w.Name),
      FDoc(w.FDoc),
      FFonts(w.FFonts),
      FFace(w.FFace),
      FStyle(w.FStyle),
      FFamily(w.FFamily),
      FWinAnsi(&w),
      FDescriptor(w.FDescriptor),
      FCodeChars(w.FCodeChars),
      FFixedWidth(w.FFixedWidth),
      FSymbol(w.FSymbol) {
  FAnsiGlyph.fill(-1);
  Unicode = true;
  TrueTypeIndex = w.TrueTypeIndex;
  DefaultWidth = w.DefaultWidth;
  Widths = w.Widths;
  Ascent = w.Ascent;
  Descent = w.Descent;
  TPdfDictionary& d = Data();
  d.AddName("BaseFont", Name);
  d.AddName("Subtype", "Type0");
  d.AddName("Encoding", "Identity-H");
}

TPdfFontTrueType& TPdfFontTrueType::UnicodeVariant() {
  TPdfFontTrueType& w = *FWinAnsi;
  if (!w.FUnicode) {
    auto& reg = FDoc.RegisterFont(std::make_unique<TPdfFontTrueType>(w));
    w.FUnicode = static_cast<TPdfFontTrueType*>(&reg);
    w.FUnicode->FUnicode = w.FUnicode;
  }
  return *w.FUnicode;
}

// ---- widths ----------------------------------------------------------------------

int TPdfFontTrueType::GlyphWidth(uint32_t glyph) const { return Scale(FFace, FFace.DesignAdvance(glyph)); }

int TPdfFontTrueType::CharWidth32(char32_t c) const {
  if (uint32_t g = FFace.GlyphIndex(c)) return GlyphWidth(g);
  if (!FDoc.UseFontFallBack) return 0;
  const plat::TFontFace* f = FFonts.FallbackFace(c, FStyle);
  if (!f) return 0;
  return Scale(*f, f->DesignAdvance(f->GlyphIndex(c)));
}

int TPdfFontTrueType::GetWideCharWidth(char16_t c) const {
  // ASCII is its own byte in code page 1252.
  int b = c < 0x80 ? static_cast<int>(c) : plat::UnicodeToSingleByte(c, 1252);
  if (b >= 32 && !FSymbol) return Widths[static_cast<size_t>(b - 32)];
  if (b >= 0 && b < 32) return DefaultWidth;
  if (c >= 0xD800 && c < 0xE000) return 0;  // halves of a pair: measured as a whole elsewhere
  return CharWidth32(c);
}

void TPdfFontTrueType::GetWideCharWidths(std::u16string_view text, int* widths) const {
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // ASCII from the table, as GetWideCharWidth reads it.
    widths[i] = c >= 32 && c < 0x80 && !FSymbol ? Widths[static_cast<size_t>(c - 32)] : GetWideCharWidth(c);
  }
}

void TPdfFontTrueType::UseGlyph(uint16_t glyph, std::u16string_view text) {
  auto [it, added] = FWinAnsi->UnicodeVariant().FUsedGlyphs.try_emplace(glyph, text);
  if (!added && it->second.empty()) it->second = text;
}

bool TPdfFontTrueType::MatchesLogFont(const TLogFont& lf) const {
  if (Unicode) return false;
  const bool bold = lf.lfWeight >= 600, italic = lf.lfItalic != 0;
  if (bold != ((FStyle & FontStyle(fsBold)) != 0) || italic != ((FStyle & FontStyle(fsItalic)) != 0)) return false;
  if ((lf.lfUnderline != 0) != ((FStyle & FontStyle(fsUnderline)) != 0)) return false;
  if ((lf.lfStrikeOut != 0) != ((FStyle & FontStyle(fsStrikeOut)) != 0)) return false;
  return plat::CompareTextAscii(plat::Utf16ToUtf8(lf.lfFaceName), FFamily) == 0;
}

// ---- showing text ----------------------------------------------------------------

// One string of the output: the font it is shown in, 8-bit or glyph codes.
struct TPdfFontTrueType::TRun {
  TPdfFontTrueType* Font = nullptr;
  bool Hex = false;
};

void TPdfFontTrueType::ShowUnicodeText(TPdfWrite& w, std::u16string_view text, bool nextLine, TPdfCanvas& canvas) {
  // Right-to-left text is always shaped: its glyphs go in visual order, Arabic joined.
  if ((FDoc.UseUniscribe || plat::HasRightToLeftCharacter(text)) && plat::NeedsShaping(text) &&
      ShowShaped(w, text, nextLine, canvas))
    return;
  ShowRuns(w, text, nextLine, canvas);
}

bool TPdfFontTrueType::HasAnsiGlyph(int byte, char32_t c) {
  int8_t& known = FAnsiGlyph[static_cast<size_t>(byte - 32)];
  if (known < 0) known = FFace.GlyphIndex(c) != 0 ? 1 : 0;
  return known != 0;
}

void TPdfFontTrueType::ShowRuns(TPdfWrite& w, std::u16string_view text, bool nextLine, TPdfCanvas& canvas) {
  const double size = canvas.Page().FontSize();
  TPdfFontTrueType& main = *FWinAnsi;
  bool open = false, first = true;
  TRun run;
  auto close = [&]() {
    if (!open) return;
    w.Add(run.Hex ? '>' : ')').Add(first && nextLine ? " '\n" : " Tj\n");
    first = false;
    open = false;
  };
  auto begin = [&](TPdfFontTrueType* font, bool hex) {
    if (open && run.Font == font && run.Hex == hex) return;
    close();
    run = {font, hex};
    if (canvas.Page().Font != font) canvas.SetPDFFont(font, size);
    w.Add(hex ? '<' : '(');
    open = true;
  };
  for (size_t i = 0; i < text.size();) {
    // Most characters: ASCII the font is known to have, inside a string already open in
    // the main font. They go out as the general case below would write them.
    if (const char16_t u = text[i]; u >= 32 && u < 0x80 && open && run.Font == &main && !run.Hex && !main.FSymbol &&
                                    (u == u' ' || main.FAnsiGlyph[u - 32] > 0)) {
      main.MarkUsed(static_cast<uint8_t>(u));
      w.AddEscapeByte(static_cast<uint8_t>(u));
      ++i;
      continue;
    }
    const size_t start = i;
    char32_t c = NextChar(text, i);
    if (c == 0) break;
    int b = c < 0x80 ? static_cast<int>(c) : c < 0x10000 ? plat::UnicodeToSingleByte(c, 1252) : -1;
    if (b >= 32 && !main.FSymbol && (b == 160 || c == U' ' || main.HasAnsiGlyph(b, c))) {
      if (!open || run.Font != &main || run.Hex) begin(&main, false);
      main.MarkUsed(static_cast<uint8_t>(b));
      if (b == 160) main.MarkUsed(' ');
      w.AddEscapeByte(static_cast<uint8_t>(b));
      continue;
    }
    TPdfFontTrueType* font = &main;
    uint32_t g = main.FFace.GlyphIndex(c);
    if (g == 0 && main.FSymbol && b > 0) g = main.FFace.GlyphIndex(0xF000 + static_cast<char32_t>(b));
    if (g == 0) {
      if (FDoc.UseFontFallBack) {
        if (const plat::TFontFace* f = FFonts.FallbackFace(c, FStyle)) {
          font = &FFonts.ForFace(FDoc, *f, -1, FStyle);
          g = font->FFace.GlyphIndex(c);  // the face written, which may stand in for f
        }
      } else if (FDoc.PDFA1()) {
        throw EPdfInvalidOperation(
            "PDFA/1 expects font fallback to be enabled, and the required font is not available on this system");
      }
    }
    if (g > kMaxGlyphId) g = 0;
    TPdfFontTrueType& uni = font->UnicodeVariant();
    if (g == 0) {
      // No face shows it: the empty glyph, with the character as its actual text so
      // that the text still extracts correctly (ISO 32000-1, 14.9.4).
      FDoc.NoteMissingCharacter(c);
      close();
      w.Add("/Span<</ActualText<FEFF");
      for (size_t k = start; k < i; ++k) w.AddHex4(text[k]);
      w.Add(">>>BDC\n");
      begin(&uni, true);
      uni.UseGlyph(0, {});
      w.AddHex4(0);
      close();
      w.Add("EMC\n");
      continue;
    }
    begin(&uni, true);
    uni.UseGlyph(static_cast<uint16_t>(g), text.substr(start, i - start));
    w.AddHex4(static_cast<uint16_t>(g));
    if (main.FSymbol) close();  // a symbol face shows one string per character
  }
  close();
}

// Shapes the text with HarfBuzz in the face's realised font and writes each run of
// glyphs of one face as one Identity-H string. False when shaping declines (the caller
// then writes runs).
bool TPdfFontTrueType::ShowShaped(TPdfWrite& w, std::u16string_view text, bool nextLine, TPdfCanvas& canvas) {
  TLogFont lf{};
  lf.lfHeight = -1000;
  lf.lfWeight = (FStyle & FontStyle(fsBold)) ? kBoldWeight : kNormalWeight;
  lf.lfItalic = (FStyle & FontStyle(fsItalic)) ? 1 : 0;
  lf.lfFaceName = plat::Utf8ToUtf16(FFamily);
  auto inst = FFonts.Service().Realize(lf);
  if (!inst || &inst->Face() != &FWinAnsi->FFace) return false;
  auto shaped = plat::ShapeText(*inst, text, canvas.RightToLeftText);
  if (!shaped || shaped->Glyphs.empty()) return false;
  // The text of each cluster goes to its first glyph in logical order; the cluster's
  // other glyphs keep their glyph numbers with no text of their own.
  std::vector<int32_t> starts;
  for (size_t i = 0; i < text.size(); ++i)
    if (i == 0 || shaped->ClusterStart[i]) starts.push_back(static_cast<int32_t>(i));
  auto clusterText = [&](int32_t cluster) {
    auto it = std::upper_bound(starts.begin(), starts.end(), cluster);
    size_t end = it == starts.end() ? text.size() : static_cast<size_t>(*it);
    size_t begin = static_cast<size_t>(std::clamp<int32_t>(cluster, 0, static_cast<int32_t>(text.size())));
    return text.substr(begin, end > begin ? end - begin : 0);
  };
  std::vector<TPdfFontTrueType*> fonts;
  fonts.reserve(shaped->Glyphs.size());
  for (const auto& sg : shaped->Glyphs) {
    TPdfFontTrueType* font =
        sg.Face == &FWinAnsi->FFace || !sg.Face ? FWinAnsi : &FFonts.ForFace(FDoc, *sg.Face, -1, FStyle);
    // Glyph numbers belong to the shaped face: a face written in its place declines.
    if (sg.Face && &font->FFace != sg.Face) return false;
    fonts.push_back(font);
  }
  const double size = canvas.Page().FontSize();
  if (nextLine) w.Add("T*\n");
  std::vector<bool> textGiven(text.size() + 1, false);
  TPdfFontTrueType* current = nullptr;
  for (size_t k = 0; k < shaped->Glyphs.size(); ++k) {
    const auto& sg = shaped->Glyphs[k];
    TPdfFontTrueType& uni = fonts[k]->UnicodeVariant();
    if (&uni != current) {
      if (current) w.Add("> Tj\n");
      if (canvas.Page().Font != &uni) canvas.SetPDFFont(&uni, size);
      w.Add('<');
      current = &uni;
    }
    const auto g = static_cast<uint16_t>(sg.Glyph > kMaxGlyphId ? 0 : sg.Glyph);
    if (g == 0 && sg.Cluster >= 0 && static_cast<size_t>(sg.Cluster) < text.size()) {
      size_t at = static_cast<size_t>(sg.Cluster);
      FDoc.NoteMissingCharacter(NextChar(text, at));
    }
    size_t cl = static_cast<size_t>(std::clamp<int32_t>(sg.Cluster, 0, static_cast<int32_t>(text.size())));
    uni.UseGlyph(g, textGiven[cl] ? std::u16string_view() : clusterText(sg.Cluster));
    textGiven[cl] = true;
    w.AddHex4(g);
  }
  w.Add("> Tj\n");
  return true;
}

// ---- finishing -------------------------------------------------------------------

void TPdfFontTrueType::FinishFont(TPdfDocument& doc) {
  if (Unicode) {
    FinishUnicode(doc);
  } else {
    FinishWinAnsi(doc);
  }
}

void TPdfFontTrueType::FinishWinAnsi(TPdfDocument& doc) {
  int first = -1, last = -1;
  for (int b = 32; b < 256; ++b)
    if (UsedChars.test(static_cast<size_t>(b))) {
      if (first < 0) first = b;
      last = b;
    }
  // An unused font still describes one code, so that readers find its widths.
  if (first < 0) first = last = 32;
  FirstChar = first;
  LastChar = last;
  TPdfDictionary& d = Data();
  d.AddNumber("FirstChar", first);
  d.AddNumber("LastChar", last);
  std::string widths = "[";
  for (int b = first; b <= last; ++b) {
    widths += UsedChars.test(static_cast<size_t>(b)) || first == last
                  ? std::to_string(Widths[static_cast<size_t>(b - 32)])
                  : std::string("0");
    widths += ' ';
  }
  widths += ']';
  d.AddItem("Widths", std::make_unique<TPdfRawText>(widths));
  // The text of each code used, so that text extracts and searches (ISO 32000-1, 9.10.2).
  std::map<uint16_t, std::u16string> codes;
  for (int b = 32; b < 256; ++b)
    if (UsedChars.test(static_cast<size_t>(b)) && FCodeChars[static_cast<size_t>(b - 32)])
      codes.emplace(static_cast<uint16_t>(b), std::u16string(1, FCodeChars[static_cast<size_t>(b - 32)]));
  if (codes.empty()) codes.emplace(static_cast<uint16_t>(32), u" ");  // as the one code an unused font describes
  if (!FSymbol) {
    TPdfStream& map = doc.CreateStream();
    map.Writer().Add(PdfToUnicodeCMap(codes, ShortCut, 1));
    d.AddRef("ToUnicode", map);
  }
  if (ShouldEmbed(doc)) Embed(doc);
}

bool TPdfFontTrueType::ShouldEmbed(const TPdfDocument& doc) const {
  if (doc.PDFA1()) return true;
  if (!doc.EmbeddedTTF) return false;
  for (auto& ignored : doc.EmbeddedTTFIgnore)
    if (plat::CompareTextAscii(ignored, FFamily) == 0) return false;
  return true;
}

bool TPdfFontTrueType::CutsFace(const TPdfDocument& doc) const { return !doc.EmbeddedWholeTTF || FFace.IsCollection(); }

TPdfFontTrueType::TCut TPdfFontTrueType::CutOf(bool subset) const {
  TCut cut;
  if (subset) {
    for (int b = 32; b < 256; ++b)
      if (UsedChars.test(static_cast<size_t>(b)) && FCodeChars[static_cast<size_t>(b - 32)])
        cut.Unicodes.push_back(FCodeChars[static_cast<size_t>(b - 32)]);
    for (auto& g : ShownGlyphs()) cut.GlyphIds.push_back(g.first);
  } else {
    for (uint32_t g = 0; g < FFace.GlyphCount(); ++g) cut.GlyphIds.push_back(g);
    for (auto c : FCodeChars)
      if (c) cut.Unicodes.push_back(c);
  }
  return cut;
}

void TPdfFontTrueType::PrepareFinish(const TPdfDocument& doc, TPdfPageWorker& worker) {
  // Only the 8-bit variant embeds (for both); what Embed would not cut is left to it.
  if (Unicode || FPreparedOn || !ShouldEmbed(doc) || !EmbeddingRefusal(FFace).empty()) return;
  FPreparedOn = &worker;
  if (!CutsFace(doc)) return;
  FPreparedCut = worker.Submit([face = &FFace, what = CutOf(!doc.EmbeddedWholeTTF)] {
    return plat::SubsetFontFace(*face, what.Unicodes, what.GlyphIds);
  });
}

void TPdfFontTrueType::Embed(TPdfDocument& doc) {
  // A face that cannot be embedded (and had no stand-in, see ForFace) stays out of the
  // file; the reader's machine then substitutes a font of its own for it.
  if (const std::string refusal = EmbeddingRefusal(FFace); !refusal.empty()) {
    doc.AddWarning("font \"" + FFamily + StyleText(FStyle) + "\" (" + FFace.Path() + ") is not embedded: " + refusal);
    return;
  }
  std::vector<uint8_t> data;
  std::string name = Name;
  const bool subset = !doc.EmbeddedWholeTTF;
  if (CutsFace(doc)) {
    // A face of a collection is cut out as one font, never embedded as the collection.
    std::optional<std::vector<uint8_t>> cut;
    if (FPreparedCut.valid()) {
      FPreparedOn->Await(FPreparedCut);
      cut = FPreparedCut.get();
    } else {
      const TCut what = CutOf(subset);
      cut = plat::SubsetFontFace(FFace, what.Unicodes, what.GlyphIds);
    }
    if (cut) {
      data = std::move(*cut);
      if (subset) name = SubsetTag(ShownGlyphs(), UsedChars) + "+" + Name;
    } else if (!FFace.IsCollection()) {
      data.assign(FFace.FileData().begin(), FFace.FileData().end());
    }
  } else {
    data.assign(FFace.FileData().begin(), FFace.FileData().end());
  }
  if (data.empty()) return;
  TPdfStream& file = doc.CreateStream();
  file.Attributes().AddNumber("Length1", static_cast<int32_t>(data.size()));
  file.Writer().Add(data.data(), data.size());
  if (FPreparedOn) file.CompressOn(*FPreparedOn);
  FDescriptor->AddRef("FontFile2", file);
  FDescriptor->AddName("FontName", name);
  Data().AddName("BaseFont", name);
  if (FUnicode) FUnicode->Data().AddName("BaseFont", name);
  Name = name;
  if (FUnicode) FUnicode->Name = name;
  FEmbedded = true;
}

void TPdfFontTrueType::FinishUnicode(TPdfDocument& doc) {
  TPdfDictionary& cid = doc.CreateIndirectDictionary();
  cid.AddName("Type", "Font");
  cid.AddName("Subtype", "CIDFontType2");
  cid.AddName("BaseFont", Name);
  if (doc.PDFA1()) cid.AddName("CIDToGIDMap", "Identity");
  auto info = std::make_unique<TPdfDictionary>();
  info->AddNumber("Supplement", 0);
  info->AddItemText("Ordering", "Identity");
  info->AddItemText("Registry", "Adobe");
  cid.AddItem("CIDSystemInfo", std::move(info));
  cid.AddNumber("DW", DefaultWidth);
  if (!FUsedGlyphs.empty()) {
    FirstChar = FUsedGlyphs.begin()->first;
    LastChar = FUsedGlyphs.rbegin()->first;
  }
  if (doc.PDFA1() || !FFixedWidth) {
    std::string wtext = "[";
    for (auto& [g, txt] : FUsedGlyphs) wtext += std::to_string(g) + "[" + std::to_string(GlyphWidth(g)) + "]";
    wtext += ']';
    cid.AddItem("W", std::make_unique<TPdfRawText>(wtext));
  }
  cid.AddRef("FontDescriptor", *FDescriptor);
  auto descendants = std::make_unique<TPdfArray>(&doc.Xref());
  descendants->AddRef(cid);
  Data().AddItem("DescendantFonts", std::move(descendants));
  TPdfStream& map = doc.CreateStream();
  map.Writer().Add(PdfToUnicodeCMap(FUsedGlyphs, ShortCut));
  Data().AddRef("ToUnicode", map);
}

// ---- factory ---------------------------------------------------------------------

TPdfFont* TPdfTrueTypeFonts::FindOrCreate(TPdfDocument& doc, int familyIndex, TFontStyles style, int /*charSet*/) {
  const auto& families = doc.InstalledFamilies();
  if (familyIndex < 0 || static_cast<size_t>(familyIndex) >= families.size()) return nullptr;
  const bool bold = style & FontStyle(fsBold), italic = style & FontStyle(fsItalic);
  const plat::TFontFace* face =
      FService.FaceForFamily(families[static_cast<size_t>(familyIndex)], bold ? kBoldWeight : kNormalWeight, italic);
  if (!face) return nullptr;
  return &ForFace(doc, *face, familyIndex, style);
}

int TPdfTrueTypeFonts::ResolveFamily(TPdfDocument& doc, std::string_view name) {
  if (name.empty()) return -1;
  std::string resolved = FService.ResolveFamily(plat::Utf8ToUtf16(name));
  // A name the service only answers with its last resort is not an alias.
  if (resolved.empty() || resolved == FService.ResolveFamily(plat::Utf8ToUtf16(kNoSuchFamily))) return -1;
  return doc.FindInstalledFamily(resolved);
}

TPdfFontTrueType& TPdfTrueTypeFonts::ForFace(TPdfDocument& doc, const plat::TFontFace& face, int familyIndex,
                                             TFontStyles style) {
  // Underline and strike-out are drawn by the caller: they make no font of their own.
  const TFontStyles key = style & (FontStyle(fsBold) | FontStyle(fsItalic));
  auto it = FFonts.find({&face, key});
  if (it != FFonts.end()) return *it->second;
  // A face that cannot be embedded gives way to an installed one with the same metrics
  // when the document embeds its fonts.
  const plat::TFontFace* written = &face;
  if ((doc.EmbeddedTTF || doc.PDFA1()) && !EmbeddingRefusal(face).empty())
    if (const plat::TFontFace* standIn = EmbeddableStandIn(face, key)) written = standIn;
  if (written != &face) {
    TPdfFontTrueType& font = ForFace(doc, *written, -1, key);
    FFonts[{&face, key}] = &font;
    return font;
  }
  std::string family = face.FamilyName();
  if (familyIndex < 0) familyIndex = doc.FindInstalledFamily(family);
  auto& reg = doc.RegisterFont(std::make_unique<TPdfFontTrueType>(doc, *this, face, familyIndex, key, family));
  auto* font = static_cast<TPdfFontTrueType*>(&reg);
  FFonts[{&face, key}] = font;
  return *font;
}

const plat::TFontFace* TPdfTrueTypeFonts::EmbeddableStandIn(const plat::TFontFace& face, TFontStyles style) {
  const bool bold = style & FontStyle(fsBold), italic = style & FontStyle(fsItalic);
  for (const std::string& family : FService.InstalledTrueTypeFamilies()) {
    const plat::TFontFace* candidate = FService.FaceForFamily(family, bold ? kBoldWeight : kNormalWeight, italic);
    if (!candidate || candidate == &face || !EmbeddingRefusal(*candidate).empty()) continue;
    if (SameAsciiMetrics(face, *candidate)) return candidate;
  }
  return nullptr;
}

const plat::TFontFace* TPdfTrueTypeFonts::FallbackFace(char32_t c, TFontStyles style) {
  return FService.FallbackFace(c, (style & FontStyle(fsBold)) != 0, (style & FontStyle(fsItalic)) != 0);
}

void PdfUseTrueTypeFonts(TPdfDocument& doc, plat::TFontService& service) {
  doc.TrueTypeFactory = std::make_unique<TPdfTrueTypeFonts>(service);
  if (doc.FontFallBackName.empty()) doc.FontFallBackName = PdfDefaultFallbackFamily(doc.InstalledFamilies());
}
