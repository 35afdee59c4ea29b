/*
 * Expands a template left to right into a new string, with AppendArg turning each argument into
 * text. The only state carried between directives is the index of the next sequential argument.
 */
#include "platform/Format.h"

namespace plat {
namespace {

void AppendArg(std::u16string& out, const FormatArg& arg) {
  if (const auto* s = std::get_if<std::u16string>(&arg)) {
    out += *s;
    return;
  }
  int64_t v = std::get<int64_t>(arg);
  char buf[24];
  int n = 0;
  // Negating in unsigned arithmetic keeps the most negative int64 in range. Digits come out least
  // significant first and are pushed back reversed, so -42 fills buf with "24" and appends "-42".
  uint64_t u = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  do {
    buf[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  if (v < 0) out.push_back(u'-');
  while (n > 0) out.push_back(static_cast<char16_t>(buf[--n]));
}

}  // namespace

std::u16string FormatTemplate(std::u16string_view t, const std::vector<FormatArg>& args) {
  std::u16string out;
  out.reserve(t.size() + 16);
  size_t next = 0;
  size_t i = 0;
  while (i < t.size()) {
    char16_t c = t[i];
    // A "%" as the last character is copied as text.
    if (c != u'%' || i + 1 >= t.size()) {
      out.push_back(c);
      ++i;
      continue;
    }
    char16_t d = t[i + 1];
    if (d == u'%') {
      out.push_back(u'%');
      i += 2;
      continue;
    }
    if (d == u's' || d == u'd') {
      if (next < args.size()) {
        AppendArg(out, args[next++]);
        i += 2;
      } else {
        out.append(t.substr(i, 2));
        i += 2;
      }
      continue;
    }
    // "%N:s": up to 9 digits, a colon and a conversion letter.
    size_t j = i + 1;
    // At most nine digits are read, so index cannot overflow. With args a, b, c, the template
    // "%1:s %s" gives "b c".
    uint64_t index = 0;
    while (j < t.size() && j - i <= 9 && t[j] >= u'0' && t[j] <= u'9') index = index * 10 + (t[j++] - u'0');
    if (j > i + 1 && j + 1 < t.size() && t[j] == u':' && (t[j + 1] == u's' || t[j + 1] == u'd') &&
        index < args.size()) {
      AppendArg(out, args[index]);
      next = index + 1;
      i = j + 2;
      continue;
    }
    out.push_back(c);  // not a directive we know: copy the "%" and go on
    ++i;
  }
  return out;
}

// For example, "50%" becomes "50%%", which FormatTemplate turns back into "50%".
std::u16string EscapePercent(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    out.push_back(c);
    if (c == u'%') out.push_back(u'%');
  }
  return out;
}

}  // namespace plat
