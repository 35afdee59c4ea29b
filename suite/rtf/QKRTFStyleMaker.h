// Text and paragraph styles for RTF formatting: the style a run or a paragraph wants,
// found in the style sheet or added to it.
//
// Finding is the first existing style equal to the wanted one in the compared
// properties. Styles are only appended while a document loads and an existing style
// never changes, so the first match of a given wanted style stays the first match: the
// maker remembers each answer under a key made of the RTF values it was computed from,
// and a later run with the same formatting costs one hash lookup instead of a scan.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "suite/model/QKFontInfo.h"
#include "suite/model/QKParaInfo.h"
#include "suite/model/QKReaderStyleMode.h"
#include "suite/rtf/QKRTF.h"

class TQKStyle;
class TCustomQKData;
class TQKRTFStyleTemplateMap;

// Takes part in text style matching, scoring and filling when a host assigns one to a
// load (for properties of its own that the built-in comparison does not know).
class TQKRTFStyleComparer {
 public:
  virtual ~TQKRTFStyleComparer() = default;
  // Whether an existing style, equal to the wanted one in the compared properties, also
  // fits the run's properties.
  virtual bool AreMatched(const TFontInfo& TextStyle, const TQKRTFCharProperties& RTFCharProps) = 0;
  // Added to a style's score when the closest style is looked for.
  virtual int32_t SimilarityValue(const TFontInfo& TextStyle, const TQKRTFCharProperties& RTFCharProps) = 0;
  // Fills the comparer's own properties into the wanted style.
  virtual void AssignFromRTF(TFontInfo& TextStyle, const TQKRTFCharProperties& RTFCharProps) = 0;
};

// Whether the text style StyleNo may stand for the wanted style TextStyle when the
// closest style is looked for (qkrsUseClosest).
using TQKRTFAllowUseStyleEvent = std::function<void(int32_t StyleNo, const TFontInfo& TextStyle, bool& Allow)>;

// What a text run asks for beyond its character properties.
struct TQKRTFRunKind {
  bool Unicode = true;
  bool Jump = false;           // inside a hyperlink
  bool NoteReference = false;  // a note reference mark ("do not auto switch")
};

class TQKRTFStyleMaker {
 public:
  TQKReaderStyleMode TextStyleMode = qkrsUseClosest;
  TQKReaderStyleMode ParaStyleMode = qkrsUseClosest;
  int32_t TextStyleNo = 0, ParaStyleNo = 0;
  bool UseHypertextStyles = false;
  bool UseCharsetForUnicode = false;
  uint8_t CharsetForUnicode = 1;
  // Optional: a comparer (borrowed), a filter of the closest-style search, and the map
  // of the source's style templates when the document uses templates (borrowed). With a
  // comparer, or a filter in closest mode, answers depend on more than the RTF values,
  // so text styles are not remembered.
  TQKRTFStyleComparer* Comparer = nullptr;
  TQKRTFAllowUseStyleEvent AllowUseStyle;
  const TQKRTFStyleTemplateMap* Templates = nullptr;

  // The sheet styles are found in and added to now; keeps what was remembered when it
  // is the same sheet.
  void SetSheet(TQKStyle* sheet, TCustomQKData* root);
  TQKStyle* Sheet() const { return FSheet; }

  // Forgets every remembered answer (a new load, or another style sheet).
  void Reset(TQKStyle* sheet, TCustomQKData* root);

  // The text style of a run with the current character properties of `reader`.
  int32_t TextStyle(const TQKRTFReader& reader, const TQKRTFCharProperties& cp, TQKRTFRunKind kind);
  // The paragraph style of the current paragraph properties; `firstIndentTw` replaces
  // the paragraph's first indent when given (a list marker was just inserted).
  int32_t ParaStyle(const TQKRTFReader& reader, const TQKRTFParaProperties& pp, const int32_t* firstIndentTw = nullptr);
  // Style of generated paragraphs (table cells): style 0 or a copy with no indents.
  int32_t EmptyParaStyle();
  // The paragraph style of a table item: the generated empty-paragraph style with the
  // table's alignment and left indent (in the sheet's units).
  int32_t TableParaStyle(TQKAlignment alignment, TQKStyleLength leftIndent);

  // The wanted styles themselves (exposed for tests of the mapping).
  TFontInfo WantedTextStyle(const TQKRTFReader& reader, const TQKRTFCharProperties& cp, TQKRTFRunKind kind) const;
  TParaInfo WantedParaStyle(const TQKRTFReader& reader, const TQKRTFParaProperties& pp,
                            const int32_t* firstIndentTw) const;

 private:
  int32_t ClosestText(const TFontInfo& wanted, const TQKRTFCharProperties& cp) const;
  bool Remembers() const { return !Comparer && !(AllowUseStyle && TextStyleMode == qkrsUseClosest); }
  int32_t ClosestPara(const TParaInfo& wanted) const;
  // The keys of the caches below, written into `key`.
  static void TextKey(std::string& key, const TQKRTFCharProperties& cp, TQKRTFRunKind kind);
  void TextKeyWithTemplates(std::string& key, const TQKRTFReader& reader, const TQKRTFCharProperties& cp,
                            TQKRTFRunKind kind) const;
  // The first style equal to `wanted` in `mask` that the comparer (if any) accepts.
  int32_t FindEqualText(const TFontInfo& wanted, const TQKRTFCharProperties& cp,
                        const TQKFontInfoProperties& mask) const;
  static void ParaKey(std::string& key, const TQKRTFParaProperties& pp, const int32_t* firstIndentTw);

  TQKStyle* FSheet = nullptr;
  TCustomQKData* FRoot = nullptr;
  std::unordered_map<std::string, int32_t> FTextCache, FParaCache;
  std::string FKey;  // scratch, reused
  int32_t FEmptyPara = -1;
  std::unordered_map<int64_t, int32_t> FTableParaCache;
};

// Number similarity with weight w: Round((1 - 2|a - b| / |a + b|) * w), w when both are
// equal. Never divides by zero (a + b == 0 with a != b scores -w) and never overflows
// (computed in double, saturated to the 32-bit range).
int32_t QKRTFNumberSimilarity(int64_t a, int64_t b, int32_t w);
