// The control-word table of the RTF reader: every word the reader knows, with the kind
// of action it triggers and its parameters. The table is ordered and indexed at compile
// time; a word is found by its hash and one comparison.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "suite/rtf/QKRTFCodes.h"
#include "suite/rtf/QKRTFTypes.h"

struct TQKRTFsymbol {
  std::string_view Keyword;  // without the backslash; control symbols are one character
  int32_t DefValue;          // parameter when none is given (or always, with UseDef)
  bool UseDef;
  TQKRTFKeywordType Kwd;
  int32_t Idx;  // byte, or a TQKRTFDestCode, TQKRTFPropCode or TQKRTFSpecCode
  TQKRTFKeywordAffect AffectTo;
};

// FNV-1a over the bytes of a word; the scanner feeds it letter by letter.
inline constexpr uint32_t kQKRTFHashSeed = 2166136261u;
constexpr uint32_t QKRTFHashStep(uint32_t h, unsigned char c) { return (h ^ c) * 16777619u; }
constexpr uint32_t QKRTFKeywordHash(std::string_view word) {
  uint32_t h = kQKRTFHashSeed;
  for (char c : word) h = QKRTFHashStep(h, static_cast<unsigned char>(c));
  return h;
}

// The entries in ordinal byte order of their keywords (a prefix first), each once.
std::span<const TQKRTFsymbol> QKRTFKeywordTable();
// The entry of `word` (case-sensitive), or nullptr. `hash` must be QKRTFKeywordHash(word).
const TQKRTFsymbol* QKRTFFindKeyword(std::string_view word, uint32_t hash);
inline const TQKRTFsymbol* QKRTFFindKeyword(std::string_view word) {
  return QKRTFFindKeyword(word, QKRTFKeywordHash(word));
}
