#include "pdf/PdfToUnicode.h"

#include <algorithm>
#include <vector>

namespace {

void AddHex4(std::string& s, uint16_t v) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) s += kHex[(v >> shift) & 15];
}

}  // namespace

std::string PdfToUnicodeCMap(const std::map<uint16_t, std::u16string>& codes, std::string_view name) {
  std::string s;
  s.reserve(512 + codes.size() * 16);
  s += "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n/CIDSystemInfo\n<<\n/Registry (";
  s += name;
  s += "+0)\n/Ordering (UCS)\n/Supplement 0\n>> def\n/CMapName /";
  s += name;
  s += "+0 def\n/CMapType 2 def\n1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  std::vector<const std::pair<const uint16_t, std::u16string>*> entries;
  entries.reserve(codes.size());
  for (auto& e : codes)
    if (!e.second.empty()) entries.push_back(&e);
  for (size_t start = 0; start < entries.size(); start += kToUnicodeBlock) {
    size_t end = std::min(entries.size(), start + kToUnicodeBlock);
    s += std::to_string(end - start);
    s += " beginbfchar\n";
    for (size_t i = start; i < end; ++i) {
      s += '<';
      AddHex4(s, entries[i]->first);
      s += "> <";
      for (char16_t c : entries[i]->second) AddHex4(s, c);
      s += ">\n";
    }
    s += "endbfchar\n";
  }
  s += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend";
  return s;
}
