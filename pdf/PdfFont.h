// Fonts of a PDF document. TPdfFont is the abstract base every font kind derives from;
// TPdfFontWinAnsi adds a width table for code page 1252 codes 32-255; TPdfFontType1 is
// a standard Type 1 font, never embedded. TrueType fonts derive from TPdfFontWinAnsi in
// their own unit and override the virtual hooks below.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

#include "pdf/PdfCatalog.h"
#include "platform/LogFont.h"

class TPdfPageWorker;

class TPdfCanvas;
class TPdfDocument;
class TPdfWrite;
class TPdfXref;
struct TPdfStdFontMetrics;

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
// A set of font styles, one bit per enumerator.
using TFontStyles = uint8_t;
constexpr TFontStyles FontStyle(TFontStyle s) { return static_cast<TFontStyles>(1u << s); }

class TPdfFont : public TPdfDictionaryWrapper {
 public:
  // Makes the font dictionary ("Type" /Font) and registers it as an indirect object.
  TPdfFont(TPdfXref& xref, std::string name);

  // Width of the byte at the 1-based position, in 1/1000 em.
  virtual int GetAnsiCharWidth(std::string_view text, int position) const;
  // Width of one UTF-16 code unit in 1/1000 em (0 when the font has no such character).
  virtual int GetWideCharWidth(char16_t c) const;
  // GetWideCharWidth of each code unit of `text` into `widths` (text.size() entries): one
  // call for a whole run of text.
  virtual void GetWideCharWidths(std::u16string_view text, int* widths) const;
  virtual bool IsTrueType() const { return false; }
  // Shows UTF-16 text in a content stream (a string and "Tj", or several runs). The
  // base version writes the code page 1252 form, "?" for characters without one.
  virtual void ShowUnicodeText(TPdfWrite& w, std::u16string_view text, bool nextLine, TPdfCanvas& canvas);
  // Called once when the file is finished (widths, ToUnicode, embedding).
  virtual void FinishFont(TPdfDocument& /*doc*/) {}
  // Called, when the document has a worker, once nothing more is shown in the font and
  // before FinishFont: starts there the part of the finishing that needs the font alone
  // (cutting the subset of an embedded face), so that fonts are cut side by side. The
  // file is the same with or without it.
  virtual void PrepareFinish(const TPdfDocument& /*doc*/, TPdfPageWorker& /*worker*/) {}
  // True when the font was made from an equal logical font (TrueType fonts).
  virtual bool MatchesLogFont(const TLogFont& /*font*/) const { return false; }

  // The 8-bit variant to use for byte text (a Unicode TrueType variant answers its
  // WinAnsi twin); the font itself by default.
  virtual TPdfFont* WinAnsiVariant() { return this; }

  void MarkUsed(uint8_t b) { UsedChars.set(b); }

  std::string Name;
  std::string ShortCut;
  int FirstChar = 32;
  int LastChar = 255;
  uint16_t DefaultWidth = 0;
  int Ascent = 0;
  int Descent = 0;
  bool Unicode = false;
  int TrueTypeIndex = 0;
  std::bitset<256> UsedChars;
};

class TPdfFontWinAnsi : public TPdfFont {
 public:
  TPdfFontWinAnsi(TPdfXref& xref, std::string name);
  int GetAnsiCharWidth(std::string_view text, int position) const override;
  int CharWidth(uint8_t b) const { return b > 31 ? Widths[b - 32] : DefaultWidth; }
  std::array<uint16_t, 224> Widths{};
};

class TPdfFontType1 : public TPdfFontWinAnsi {
 public:
  // `metrics` may be null: every width is then 600 (the Courier fonts).
  TPdfFontType1(TPdfXref& xref, std::string name, const TPdfStdFontMetrics* metrics);
};

// Makes TrueType fonts for a document. The TrueType unit supplies it; without one the
// canvas finds no TrueType font and selects nothing.
class TPdfTrueTypeFontFactory {
 public:
  virtual ~TPdfTrueTypeFontFactory() = default;
  // The 8-bit font of the installed family `familyIndex` (index into the document's
  // InstalledFamilies) in that style and character set, reused or made and registered;
  // nothing when it cannot be made.
  virtual TPdfFont* FindOrCreate(TPdfDocument& doc, int familyIndex, TFontStyles style, int charSet) = 0;
  // The installed-family index a family name not installed under that name resolves to
  // (an alias such as a metric-compatible substitute), or -1.
  virtual int ResolveFamily(TPdfDocument& /*doc*/, std::string_view /*name*/) { return -1; }
  // The document has dropped every font it registered (NewDoc): none may be reused.
  virtual void ForgetFonts() {}
};
