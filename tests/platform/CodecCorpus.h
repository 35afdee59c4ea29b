// Test helper: pictures of the RTF corpus. A tiny scanner finds the hex data of the
// first {\pict ...} group whose kind keyword matches, skipping nested groups and
// control words; it serves the codec tests only.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace codec_corpus {

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The bytes of the first picture of `kind` ("pngblip", "jpegblip", "wmetafile", ...)
// in the RTF file; empty when there is none.
inline std::vector<uint8_t> FirstPicture(const std::string& rtfPath, const std::string& kind) {
  const std::string rtf = ReadFile(rtfPath);
  size_t pos = 0;
  while ((pos = rtf.find("\\pict", pos)) != std::string::npos) {
    pos += 5;
    int depth = 0;
    bool isKind = false;
    std::vector<uint8_t> out;
    int nibble = -1;
    for (size_t i = pos; i < rtf.size(); ++i) {
      char c = rtf[i];
      if (c == '{') {
        ++depth;
      } else if (c == '}') {
        if (depth == 0) break;
        --depth;
      } else if (depth > 0) {
        continue;
      } else if (c == '\\') {
        size_t j = i + 1;
        while (j < rtf.size() && isalpha(static_cast<unsigned char>(rtf[j]))) ++j;
        if (rtf.compare(i + 1, j - i - 1, kind) == 0) isKind = true;
        while (j < rtf.size() && (isdigit(static_cast<unsigned char>(rtf[j])) || rtf[j] == '-')) ++j;
        if (j < rtf.size() && rtf[j] == ' ') ++j;
        i = j - 1;
      } else if (isxdigit(static_cast<unsigned char>(c))) {
        int v = isdigit(static_cast<unsigned char>(c)) ? c - '0' : (tolower(c) - 'a' + 10);
        if (nibble < 0) {
          nibble = v;
        } else {
          out.push_back(static_cast<uint8_t>(nibble << 4 | v));
          nibble = -1;
        }
      }
    }
    if (isKind && !out.empty()) return out;
  }
  return {};
}

inline std::string CorpusFile(const std::string& rel) { return std::string(QK_CORPUS_DIR) + "/rtf/" + rel; }

}  // namespace codec_corpus
