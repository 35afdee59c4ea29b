// The RTF style sheet as named style templates, for documents that use templates: each
// paragraph and character entry maps by name to a template of the style sheet, and a
// template of that name is added when there is none. Text and paragraph styles made
// afterwards carry the ids of the templates their \cs and \s entries map to.
#pragma once

#include <cstdint>
#include <vector>

class TQKRTFReader;
class TQKRTFStyleMaker;
class TQKStyle;

class TQKRTFStyleTemplateMap {
 public:
  // Maps every entry of the reader's style sheet (replacing an earlier map). An added
  // template holds the entry's formatting as `styles` turns it into styles; the
  // properties it defines are those that differ from unformatted text; its parent and
  // next template follow \sbasedon and \snext.
  void Build(const TQKRTFReader& reader, TQKStyle& sheet, const TQKRTFStyleMaker& styles);
  void Clear();
  // The template id of style sheet entry `entryIndex`, or -1.
  int32_t TemplateId(int entryIndex) const;
  // The template named "Hyperlink", which hyperlink text takes, or -1.
  int32_t HyperlinkTemplateId() const { return FHyperlink; }
  int Count() const { return static_cast<int>(FIds.size()); }

 private:
  std::vector<int32_t> FIds;
  int32_t FHyperlink = -1;
};
