// ASCII case folding for names and keywords: file extensions, font and class names,
// field words, URL schemes. Only A-Z and a-z are folded; every other character (bytes of
// 0x80 and above included) must match exactly, whatever the locale.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }
constexpr char16_t AsciiLower(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

namespace detail {
// Code units widened without sign extension, so that a byte 0xE9 stays 0xE9.
constexpr char32_t Folded(char c) { return static_cast<unsigned char>(AsciiLower(c)); }
constexpr char32_t Folded(char16_t c) { return AsciiLower(c); }

template <class A, class B>
constexpr bool EqualFolded(std::basic_string_view<A> a, std::basic_string_view<B> b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Folded(a[i]) != Folded(b[i])) return false;
  return true;
}
}  // namespace detail

// Equal after ASCII case folding.
constexpr bool EqualsNoCase(std::string_view a, std::string_view b) { return detail::EqualFolded(a, b); }
constexpr bool EqualsNoCase(std::u16string_view a, std::u16string_view b) { return detail::EqualFolded(a, b); }
// A UTF-16 text against an ASCII name.
constexpr bool EqualsNoCase(std::u16string_view a, std::string_view b) { return detail::EqualFolded(a, b); }

constexpr bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && EqualsNoCase(s.substr(0, prefix.size()), prefix);
}
constexpr bool StartsWithNoCase(std::u16string_view s, std::u16string_view prefix) {
  return s.size() >= prefix.size() && EqualsNoCase(s.substr(0, prefix.size()), prefix);
}
constexpr bool EndsWithNoCase(std::u16string_view s, std::u16string_view suffix) {
  return s.size() >= suffix.size() && EqualsNoCase(s.substr(s.size() - suffix.size()), suffix);
}

// Ordinal comparison after ASCII case folding (bytes compare as unsigned): negative,
// zero or positive. Sorting with it keeps names that differ only in case together.
constexpr int CompareTextAscii(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const char32_t x = detail::Folded(a[i]), y = detail::Folded(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

inline std::string AsciiLowerCopy(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

}  // namespace plat
