/*
 * Converts between 8-bit code-page text, UTF-16 and UTF-8. Each public entry first resolves the
 * pseudo pages 0, 1 and 2. A single-byte page is decoded by indexing its built-in table and
 * encoded through a reverse table that is built on first use. The five double-byte pages are
 * handed to a per-thread iconv descriptor one character at a time, so a failure costs a single
 * "?". Reverse tables sit in a mutex-guarded map that is never cleared, which lets each thread
 * keep a raw pointer to the last one it used. UTF-8 and UTF-16 are converted by hand, and
 * malformed input becomes U+FFFD.
 */
#include "platform/CodePages.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <map>
#include <memory>
#include <mutex>

#include "platform/CodePageTables.h"

namespace plat {
namespace {

// A linear search over the generated list; null for every page without a single-byte table, which
// includes the double-byte pages.
const char16_t* SingleByteTableOf(int cp) {
  for (int i = 0; i < detail::kSingleByteTableCount; ++i)
    if (detail::kSingleByteTables[i].codePage == cp) return detail::kSingleByteTables[i].toUnicode;
  return nullptr;
}

// Reverse table of a single-byte page: UTF-16 unit -> byte, 0xFFFF when unmapped.
class ReverseTable {
 public:
  explicit ReverseTable(const char16_t* forward) {
    // Filled first so that any UTF-16 unit no byte produces stays unmapped and Lookup reports -1
    // for it.
    map_.fill(0xFFFF);
    // Walk upwards so the lowest byte wins when two bytes share a character.
    for (int b = 255; b >= 0; --b) map_[forward[b]] = static_cast<uint16_t>(b);
  }
  // A code point above U+FFFF, as built from a surrogate pair, never has a byte here.
  int Lookup(char32_t c) const { return c > 0xFFFF || map_[c] == 0xFFFF ? -1 : map_[c]; }

 private:
  // 65536 two-byte entries, 128 KiB per page, which is why a table is built only when its page is
  // first asked for.
  std::array<uint16_t, 65536> map_;
};

// Builds at most one table per page and returns the same pointer on every later call, so callers
// may keep it. A page without a table gives null, and that result is not stored, so each such call
// repeats the search.
const ReverseTable* ReverseTableOfLocked(int cp) {
  static std::mutex mu;
  static std::map<int, std::unique_ptr<ReverseTable>> tables;
  std::lock_guard<std::mutex> lock(mu);
  auto it = tables.find(cp);
  if (it != tables.end()) return it->second.get();
  const char16_t* fwd = SingleByteTableOf(cp);
  if (!fwd) return nullptr;
  return (tables[cp] = std::make_unique<ReverseTable>(fwd)).get();
}

// Tables are never freed, so each thread remembers the last page it asked for: text is
// converted a character at a time, nearly always to the same page, and the lock and
// map search per character cost more than the conversion itself.
const ReverseTable* ReverseTableOf(int cp) {
  thread_local int lastPage = -1;
  thread_local const ReverseTable* last = nullptr;
  // The `!last` test makes a page that had no table, such as a double-byte page, go through the
  // locked lookup again on every call.
  if (cp != lastPage || !last) {
    last = ReverseTableOfLocked(cp);
    lastPage = cp;
  }
  return last;
}

// These five pages are the only ones sent to iconv; IsDoubleByteCodePage and IsSupportedCodePage
// use this list to recognise double-byte pages.
const char* IconvName(int cp) {
  switch (cp) {
    case 932:
      return "CP932";
    case 936:
      return "CP936";
    case 949:
      return "CP949";
    case 950:
      return "CP950";
    case 1361:
      return "CP1361";
    default:
      return nullptr;
  }
}

// One iconv descriptor per direction and page, per thread (iconv_t is not shareable).
class IconvCache {
 public:
  ~IconvCache() {
    for (auto& [key, cd] : cds_)
      if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
  iconv_t Get(int cp, bool toUnicode) {
    // A positive key for decoding and a negative key for encoding, so both directions of one page
    // share the map without clashing.
    int key = toUnicode ? cp : -cp;
    auto it = cds_.find(key);
    if (it != cds_.end()) return it->second;
    const char* name = IconvName(cp);
    iconv_t cd = toUnicode ? iconv_open("UTF-16LE", name) : iconv_open(name, "UTF-16LE");
    // A failed iconv_open result, (iconv_t)-1, is stored too, so the page is not reopened on every
    // call; IconvOne refuses that descriptor.
    cds_[key] = cd;
    return cd;
  }

 private:
  std::map<int, iconv_t> cds_;
};

IconvCache& Iconvs() {
  thread_local IconvCache cache;
  return cache;
}

// Converts one complete character; false when iconv refuses it.
bool IconvOne(iconv_t cd, const char* in, size_t inLen, char* out, size_t outCap, size_t* outLen) {
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // Resets the conversion state so that anything left by an earlier failed character cannot affect
  // this one.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* inp = const_cast<char*>(in);
  char* outp = out;
  size_t inLeft = inLen, outLeft = outCap;
  size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
  // Input left over means the character was incomplete or only partly converted; either case
  // counts as a failure.
  if (r == static_cast<size_t>(-1) || inLeft != 0) return false;
  // Flush any shift state (none for these pages, but cheap to be sure).
  if (iconv(cd, nullptr, nullptr, &outp, &outLeft) == static_cast<size_t>(-1)) return false;
  // glibc counts characters it substituted in r; a substitution is a failure here.
  if (r != 0) return false;
  *outLen = outCap - outLeft;
  return true;
}

// Example in page 932: bytes 41 82 A0 42. The run containing 41 is copied, 82 is a lead byte so 82
// A0 goes to iconv as one character, and then 42 is copied.
void AppendDoubleByte(std::u16string& out, std::string_view bytes, int cp) {
  iconv_t cd = Iconvs().Get(cp, true);
  size_t i = 0;
  while (i < bytes.size()) {
    // A byte below 0x80 at a character's start is an ASCII character of its own (never a
    // lead byte): a stretch of them is copied at once.
    size_t ascii = i;
    while (ascii < bytes.size() && static_cast<uint8_t>(bytes[ascii]) < 0x80) ++ascii;
    if (ascii > i) {
      const size_t base = out.size();
      out.resize(base + (ascii - i));
      for (size_t k = i; k < ascii; ++k) out[base + (k - i)] = static_cast<char16_t>(bytes[k]);
      i = ascii;
      continue;
    }
    uint8_t b = static_cast<uint8_t>(bytes[i]);
    // A non-ASCII byte outside the lead ranges, such as 0xA1 in page 932, is sent to iconv on its
    // own.
    size_t len = IsLeadByte(cp, b) ? 2 : 1;
    // The incomplete character becomes one "?" and decoding stops there.
    if (i + len > bytes.size()) {  // a lead byte at the very end
      out.push_back(u'?');
      break;
    }
    char buf[8];
    size_t n = 0;
    // The output must be whole UTF-16 units: n is 2 for one unit, or 4 for a surrogate pair.
    if (IconvOne(cd, bytes.data() + i, len, buf, sizeof buf, &n) && n >= 2 && n % 2 == 0) {
      for (size_t k = 0; k < n; k += 2)
        out.push_back(static_cast<char16_t>(static_cast<uint8_t>(buf[k]) | (static_cast<uint8_t>(buf[k + 1]) << 8)));
    } else {
      out.push_back(u'?');
    }
    // A pair that failed still advances by two, so its trail byte is not read again as a character
    // of its own.
    i += len;
  }
}

// Used only when discardNonSpacing is set.
bool IsNonSpacingMark(char32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
         (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

}  // namespace

int ResolveCodePage(int codePage) {
  switch (codePage) {
    case 0:
      return kSystemAnsiCodePage;
    case 1:
      return kOemCodePage;
    case 2:
      return kMacCodePage;
    default:
      return codePage;
  }
}

bool IsDoubleByteCodePage(int codePage) { return IconvName(ResolveCodePage(codePage)) != nullptr; }

// Resolving comes first, so page 0 is tested as 1252.
bool IsSupportedCodePage(int codePage) {
  int cp = ResolveCodePage(codePage);
  return SingleByteTableOf(cp) != nullptr || IconvName(cp) != nullptr;
}

// Every page not listed has no lead bytes, so single-byte text is never read two bytes at a time.
bool IsLeadByte(int codePage, uint8_t b) {
  switch (ResolveCodePage(codePage)) {
    case 932:
      return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936:
    case 949:
    case 950:
      return b >= 0x81 && b <= 0xFE;
    case 1361:
      return (b >= 0x84 && b <= 0xD3) || (b >= 0xD8 && b <= 0xDE) || (b >= 0xE0 && b <= 0xF9);
    default:
      return false;
  }
}

// Results 0, 1 and 2 are pseudo pages that ResolveCodePage later maps, so charset 77 ends on page
// 10000 and charset 255 on page 437.
int CharsetToCodePage(int charset, int defaultCodePage) {
  switch (charset) {
    case 0:
    case 254:
      return 1252;
    case 2:
      return 0;  // the system ANSI page is single-byte here
    case 77:
      return 2;
    case 128:
      return 932;
    case 129:
      return 949;
    case 130:
      return 1361;
    case 134:
      return 936;
    case 136:
      return 950;
    case 161:
      return 1253;
    case 162:
      return 1254;
    case 163:
      return 1258;
    case 177:
      return 1255;
    case 178:
      return 1256;
    case 186:
      return 1257;
    case 204:
      return 1251;
    case 222:
      return 874;
    case 238:
      return 1250;
    case 255:
      return 1;
    default:
      return defaultCodePage;
  }
}

void AppendAnsiToUnicode(std::u16string& out, std::string_view bytes, int codePage) {
  int cp = ResolveCodePage(codePage);
  // An unsupported page falls back to kSystemAnsiCodePage, not to an error.
  if (!IsSupportedCodePage(cp)) cp = kSystemAnsiCodePage;
  if (const char16_t* table = SingleByteTableOf(cp)) {
    size_t base = out.size();
    // A single-byte page gives exactly one unit per byte, so the output is sized once and filled
    // in place.
    out.resize(base + bytes.size());
    char16_t* dst = out.data() + base;
    for (size_t i = 0; i < bytes.size(); ++i) dst[i] = table[static_cast<uint8_t>(bytes[i])];
    return;
  }
  AppendDoubleByte(out, bytes, cp);
}

std::u16string AnsiToUnicode(std::string_view bytes, int codePage) {
  std::u16string out;
  out.reserve(bytes.size());
  AppendAnsiToUnicode(out, bytes, codePage);
  return out;
}

int UnicodeToSingleByte(char32_t c, int codePage) {
  int cp = ResolveCodePage(codePage);
  // There is no fallback here: a double-byte or unknown page has no reverse table and gives -1.
  const ReverseTable* rev = ReverseTableOf(cp);
  return rev ? rev->Lookup(c) : -1;
}

std::string UnicodeToAnsi(std::u16string_view text, int codePage, bool* usedDefault, UnicodeToAnsiOptions options) {
  int cp = ResolveCodePage(codePage);
  if (!IsSupportedCodePage(cp)) cp = kSystemAnsiCodePage;
  bool substituted = false;
  std::string out;
  out.reserve(text.size());
  const ReverseTable* rev = ReverseTableOf(cp);
  // Only one of rev and cd is ever used; a non-null rev means the page is single-byte.
  iconv_t cd = rev ? nullptr : Iconvs().Get(cp, false);
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    size_t units = 1;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      units = 2;
    }
    // A dropped mark is not a substitution, so it leaves usedDefault false.
    if (options.discardNonSpacing && IsNonSpacingMark(c)) {
      i += units - 1;
      continue;
    }
    // ASCII is written as itself without consulting the table or iconv.
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (rev) {
      int b = rev->Lookup(c);
      if (b < 0) {
        out.push_back('?');
        substituted = true;
      } else {
        out.push_back(static_cast<char>(b));
      }
    } else {
      char buf[8];
      size_t n = 0;
      // Sends the original one or two UTF-16 units to iconv as raw bytes, 2 bytes per unit.
      if (IconvOne(cd, reinterpret_cast<const char*>(text.data() + i), units * 2, buf, sizeof buf, &n) && n > 0) {
        out.append(buf, n);
      } else {
        out.push_back('?');
        substituted = true;
      }
    }
    // Skips the low surrogate when a pair was consumed.
    i += units - 1;
  }
  if (usedDefault) *usedDefault = substituted;
  return out;
}

bool CanRepresent(std::u16string_view text, int codePage) {
  bool usedDefault = false;
  // The text is converted only to learn the flag. Combining marks count as unrepresentable here
  // because discardNonSpacing is off.
  UnicodeToAnsi(text, codePage, &usedDefault);
  return !usedDefault;
}

// Example: U+20AC gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string Utf16ToUtf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
        ++i;
      } else {
        // A lone surrogate, high or low, becomes U+FFFD, written as EF BF BD.
        c = 0xFFFD;
      }
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::u16string Utf8ToUtf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    uint8_t b = static_cast<uint8_t>(s[i]);
    char32_t c;
    size_t len;
    if (b < 0x80) {
      c = b;
      len = 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
      c = b & 0x1F;
      len = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      c = b & 0x0F;
      len = 3;
    } else if (b >= 0xF0 && b <= 0xF4) {
      c = b & 0x07;
      len = 4;
    } else {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    size_t k = 1;
    // Stops at the first byte that is not a continuation byte or at the end of input; k counts the
    // bytes consumed.
    for (; k < len && i + k < s.size(); ++k) {
      uint8_t t = static_cast<uint8_t>(s[i + k]);
      if ((t & 0xC0) != 0x80) break;
      c = (c << 6) | (t & 0x3F);
    }
    // Example: E0 80 80 decodes to 0, below 0x800, so it is rejected as overlong.
    bool overlong = (len == 3 && c < 0x800) || (len == 4 && (c < 0x10000 || c > 0x10FFFF));
    if (k != len || overlong || (c >= 0xD800 && c <= 0xDFFF)) {
      out.push_back(0xFFFD);
      // The byte that broke the sequence is not skipped and starts the next character: E2 82 41
      // gives U+FFFD and then "A".
      i += k;  // skip the bytes that belonged to the broken sequence
      continue;
    }
    if (c >= 0x10000) {
      c -= 0x10000;
      // Example: 0x1F600 minus 0x10000 is 0xF600, which splits into D83D and DE00.
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
    i += len;
  }
  return out;
}

}  // namespace plat
