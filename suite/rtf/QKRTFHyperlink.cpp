/*
 * Reads HYPERLINK field instructions into a target, tooltip and switch text, decodes percent
 * escapes, recognises URL-like targets and joins relative targets to a base path.
 * QKRTFParseHyperlink splits the instruction with the reader's field-command helper, then
 * unescapes the target and scans the remaining switches. The other three functions stand alone,
 * except that QKRTFResolveLinkTarget calls QKRTFIsURL to leave URLs as they are.
 */
#include "suite/rtf/QKRTFHyperlink.h"

#include <string>

#include "platform/CodePages.h"
#include "platform/TextCase.h"
#include "suite/rtf/QKRTF.h"

namespace {

std::u16string_view Trim(std::u16string_view s) {
  while (!s.empty() && s.front() <= u' ') s.remove_prefix(1);
  while (!s.empty() && s.back() <= u' ') s.remove_suffix(1);
  return s;
}

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Backslash escapes of the target: "\\" and "\"" keep the second character; scanned from
// the end so that a kept character is never read as an escape again.
std::u16string UnescapeTarget(std::u16string_view t) {
  std::u16string rev;
  rev.reserve(t.size());
  // Example: a target made of a, backslash, backslash, b becomes a, backslash, b, and backslash
  // followed by a quote becomes a plain quote.
  size_t i = t.size();
  while (i > 0) {
    char16_t c = t[i - 1];
    if ((c == u'\\' || c == u'"') && i >= 2 && t[i - 2] == u'\\') {
      rev.push_back(c);
      i -= 2;
    } else {
      rev.push_back(c);
      --i;
    }
  }
  return std::u16string(rev.rbegin(), rev.rend());
}

}  // namespace

bool QKRTFParseHyperlink(std::u16string_view code, TQKRTFHyperlink& out) {
  out = {};
  std::u16string_view c = Trim(code);
  // Dropping one leading backslash lets an instruction written as \HYPERLINK match too.
  if (!c.empty() && c.front() == u'\\') c.remove_prefix(1);
  if (!plat::StartsWithNoCase(c, u"HYPERLINK")) return false;
  int start = 0, len = 0;
  // start and len place the target inside c. The erase below uses start - 1, so start is taken as
  // a 1-based position, and a 0 in either leaves the text whole.
  std::u16string target = TQKRTFReader::GetFieldCommandValueEx(c, start, false, len);
  std::u16string rest(c);
  if (start > 0 && len > 0) rest.erase(static_cast<size_t>(start - 1), static_cast<size_t>(len));
  // Once the target is gone, the first nine characters are the keyword itself.
  rest.erase(0, std::min<size_t>(9, rest.size()));
  out.Switches = std::u16string(Trim(rest));
  out.Target = UnescapeTarget(target);

  // Switches: \o "tooltip", \l "location"; other quoted strings and switches are skipped.
  std::u16string location;
  const std::u16string& sw = out.Switches;
  size_t i = 0;
  while (i < sw.size()) {
    char16_t ch = sw[i];
    // A quoted string outside a recognised switch is skipped whole, so a \o or \l inside it is not
    // read as a switch. An unclosed quote ends the scan.
    if (ch == u'"') {
      size_t j = sw.find(u'"', i + 1);
      i = j == std::u16string::npos ? sw.size() : j + 1;
      continue;
    }
    // The switch letter must be followed by a space and at least one more character. dest is
    // cleared first, so a later \o or \l replaces an earlier value; an unquoted value ends at the
    // first space.
    if (ch == u'\\' && i + 2 < sw.size() && (sw[i + 1] == u'o' || sw[i + 1] == u'l') && sw[i + 2] == u' ') {
      std::u16string* dest = sw[i + 1] == u'o' ? &out.Tooltip : &location;
      i += 3;
      while (i < sw.size() && sw[i] == u' ') ++i;
      dest->clear();
      bool quoted = i < sw.size() && sw[i] == u'"';
      if (quoted) ++i;
      while (i < sw.size()) {
        char16_t v = sw[i];
        if (quoted && v == u'"') {
          ++i;
          break;
        }
        if (!quoted && v == u' ') break;
        if (v == u'\\' && i + 1 < sw.size() && (sw[i + 1] == u'"' || sw[i + 1] == u'\\')) {
          dest->push_back(sw[i + 1]);
          i += 2;
          continue;
        }
        dest->push_back(v);
        ++i;
      }
      continue;
    }
    ++i;
  }
  // Example: target doc.htm with \l "part2" gives doc.htm#part2. True comes back for any
  // instruction that starts with the keyword, even one with an empty target.
  if (!location.empty()) {
    if (location.front() != u'#') out.Target.push_back(u'#');
    out.Target += location;
  }
  return true;
}

std::u16string QKRTFPercentDecode(std::u16string_view s) {
  std::u16string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == u'+') {
      out.push_back(u' ');
      ++i;
      continue;
    }
    if (s[i] != u'%') {
      out.push_back(s[i++]);
      continue;
    }
    // A run of %XX sequences decoded together as UTF-8.
    std::string bytes;
    // Example: a%C3%A9+b gives a, e-acute, space, b. Both bytes are collected into one run and
    // converted together, so a multi-byte character survives.
    size_t j = i;
    while (j + 2 < s.size() && s[j] == u'%' && HexValue(s[j + 1]) >= 0 && HexValue(s[j + 2]) >= 0) {
      int b = HexValue(s[j + 1]) * 16 + HexValue(s[j + 2]);
      // Breaking here lets the bytes already in the run be decoded; the next pass then meets the
      // line break with an empty run.
      if (b == 0x0D || b == 0x0A) break;  // encoded line breaks stay encoded
      bytes.push_back(static_cast<char>(b));
      j += 3;
    }
    if (bytes.empty()) {
      // a lone "%" or an encoded line break: copied as it is
      size_t keep = (i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) ? 3 : 1;
      out.append(s.substr(i, keep));
      i += keep;
      continue;
    }
    std::u16string decoded = plat::Utf8ToUtf16(bytes);
    if (decoded.find(u'\uFFFD') != std::u16string::npos)
      out.append(s.substr(i, j - i));  // not UTF-8: keep the escapes
    else
      out += decoded;
    i = j;
  }
  return out;
}

bool QKRTFIsURL(std::u16string_view t) {
  static constexpr std::u16string_view kPrefixes[] = {u"http://", u"ftp://",   u"file://", u"gopher://",
                                                      u"mailto:", u"https://", u"news:",   u"telnet:",
                                                      u"wais:",   u"www.",     u"ftp."};
  for (auto p : kPrefixes)
    if (plat::StartsWithNoCase(t, p)) return true;
  return false;
}

std::u16string QKRTFResolveLinkTarget(std::u16string_view target, std::u16string_view basePath) {
  // The empty-base test also keeps r.back() below from reading an empty string.
  if (target.empty() || target.front() == u'#' || basePath.empty()) return std::u16string(target);
  // Two equal leading separators, as in \\server or //host, keep the target unchanged.
  if (target.size() >= 2 && target[0] == target[1] && (target[0] == u'\\' || target[0] == u'/'))
    return std::u16string(target);
  size_t colon = target.find(u':');
  // A colon at index 1 marks a drive letter, so C:\a.htm stays as it is. A colon elsewhere in a
  // non-URL target, as in foo:bar, falls through to be joined.
  if (colon != std::u16string_view::npos && (QKRTFIsURL(target) || colon == 1)) return std::u16string(target);
  if (QKRTFIsURL(target)) return std::u16string(target);
  if (target.front() == u'\\' || target.front() == u'/') {
    // The root of the base: its scheme and "://" when it has them, then the part
    // before the first separator or "?".
    std::u16string_view b = basePath;
    std::u16string root;
    size_t scheme = b.find(u"://");
    if (scheme != std::u16string_view::npos) {
      root = std::u16string(b.substr(0, scheme + 3));
      b.remove_prefix(scheme + 3);
    }
    size_t end = b.find_first_of(u"/\\?");
    root += std::u16string(b.substr(0, end));
    return root + std::u16string(target);
  }
  std::u16string r(basePath);
  // Example: base C:\docs with target a.htm gives C:\docs/a.htm. A forward slash is added even
  // after a backslash path.
  if (r.back() != u'/' && r.back() != u'\\') r.push_back(u'/');
  return r + std::u16string(target);
}
