// Code pages: 8-bit text <-> UTF-16, and UTF-8 <-> UTF-16.
//
// The process locale is never consulted. Code page 0 (the system ANSI page) is 1252,
// 1 (OEM) is 437 and 2 (Macintosh) is 10000. Single-byte pages use built-in tables;
// double-byte pages (932, 936, 949, 950, 1361) go through iconv one character at a
// time so that a bad sequence becomes one "?" and does not spoil the rest.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

inline constexpr int kSystemAnsiCodePage = 1252;
inline constexpr int kOemCodePage = 437;
inline constexpr int kMacCodePage = 10000;
inline constexpr int kSymbolCharset = 2;

// 0, 1 and 2 to the pages they stand for; any other value unchanged.
int ResolveCodePage(int codePage);
// True for every code page this layer converts (after ResolveCodePage).
bool IsSupportedCodePage(int codePage);
bool IsDoubleByteCodePage(int codePage);
// True when `b` starts a two-byte character in a double-byte code page.
bool IsLeadByte(int codePage, uint8_t b);

// The code page of a font character set, the one table every reader and writer
// uses. Unknown charsets, and DEFAULT_CHARSET (1), give `defaultCodePage` (by default
// 0, the system ANSI page); SYMBOL_CHARSET gives 0 as well.
int CharsetToCodePage(int charset, int defaultCodePage = 0);

// Converts 8-bit text. An unsupported code page falls back to the system ANSI page.
std::u16string AnsiToUnicode(std::string_view bytes, int codePage);
// Appends the conversion of `bytes` to `out` (no temporary for the caller).
void AppendAnsiToUnicode(std::u16string& out, std::string_view bytes, int codePage);

struct UnicodeToAnsiOptions {
  bool discardNonSpacing = false;  // drop combining marks instead of writing "?"
};
// Converts UTF-16 text; a character the page cannot represent becomes "?".
// `usedDefault`, when given, tells whether any "?" was substituted.
std::string UnicodeToAnsi(std::u16string_view text, int codePage, bool* usedDefault = nullptr,
                          UnicodeToAnsiOptions options = {});
// True when every character of `text` has a form in `codePage`.
bool CanRepresent(std::u16string_view text, int codePage);

// The single byte of `c` in a single-byte page, or -1 when it has none.
int UnicodeToSingleByte(char32_t c, int codePage);

// UTF-8 <-> UTF-16. Malformed UTF-8 and lone surrogates become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
void AppendUtf8(std::string& out, char32_t c);

}  // namespace plat
