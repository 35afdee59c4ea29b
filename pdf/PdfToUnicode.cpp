/*
 * Builds a ToUnicode CMap program as text: a fixed header naming the CMap after the resource, a
 * code space of one or two bytes, then code-to-UTF-16 pairs in bfchar blocks.
 */
#include "pdf/PdfToUnicode.h"

#include <algorithm>
#include <vector>

namespace {

void AddHex(std::string& s, uint16_t v, int digits) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // Writes `digits` upper-case hex digits, most significant first; v 0x41 gives "41" with 2 digits
  // and "0041" with 4.
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) s += kHex[(v >> shift) & 15];
}

void AddHex4(std::string& s, uint16_t v) { AddHex(s, v, 4); }

}  // namespace

std::string PdfToUnicodeCMap(const std::map<uint16_t, std::u16string>& codes, std::string_view name, int codeBytes) {
  const bool oneByte = codeBytes == 1;
  std::string s;
  s.reserve(512 + codes.size() * 16);
  s += "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n/CIDSystemInfo\n<<\n/Registry (";
  s += name;
  s += "+0)\n/Ordering (UCS)\n/Supplement 0\n>> def\n/CMapName /";
  s += name;
  s += "+0 def\n/CMapType 2 def\n1 begincodespacerange\n";
  s += oneByte ? "<00> <FF>" : "<0000> <FFFF>";
  s += "\nendcodespacerange\n";
  std::vector<const std::pair<const uint16_t, std::u16string>*> entries;
  entries.reserve(codes.size());
  for (auto& e : codes)
    if (!e.second.empty() && (!oneByte || e.first < 256)) entries.push_back(&e);
  for (size_t start = 0; start < entries.size(); start += kToUnicodeBlock) {
    size_t end = std::min(entries.size(), start + kToUnicodeBlock);
    s += std::to_string(end - start);
    s += " beginbfchar\n";
    for (size_t i = start; i < end; ++i) {
      s += '<';
      AddHex(s, entries[i]->first, oneByte ? 2 : 4);
      s += "> <";
      // Each UTF-16 unit, surrogates included, becomes four hex digits.
      for (char16_t c : entries[i]->second) AddHex4(s, c);
      s += ">\n";
    }
    s += "endbfchar\n";
  }
  s += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend";
  return s;
}
