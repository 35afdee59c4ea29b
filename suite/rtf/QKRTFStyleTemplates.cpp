/*
 * Maps the reader's RTF style sheet onto the model sheet's style templates by name: the first
 * existing template of a name is reused, and a template is added for each named paragraph or
 * character entry that has none. An added template takes its text and paragraph formatting from
 * the style maker's wanted styles and marks as valid only the properties in which that formatting
 * differs from what plain character and paragraph properties produce. Parent and next links are
 * filled in a second pass, after every entry has its id, so an entry based on a later entry still
 * finds that entry's template.
 */
#include "suite/rtf/QKRTFStyleTemplates.h"

#include <unordered_map>

#include "suite/model/QKStyle.h"
#include "suite/model/QKStyleTemplates.h"
#include "suite/rtf/QKRTF.h"
#include "suite/rtf/QKRTFStyleMaker.h"

namespace {

// The properties in which `a` differs from `b`.
TQKFontInfoProperties TextDifferences(const TCustomQKFontInfo& a, const TCustomQKFontInfo& b) {
  // Each property is tested with its own mask, All without that property, so the result takes one
  // IsEqual call per property.
  TQKFontInfoProperties out;
  for (int i = 0; i < kQKFontInfoPropertyCount; ++i) {
    auto p = static_cast<TQKFontInfoProperty>(i);
    TQKFontInfoProperties others = TQKFontInfoProperties::All();
    others.Exclude(p);
    if (!a.IsEqual(b, others)) out.Include(p);
  }
  return out;
}

TQKParaInfoProperties ParaDifferences(const TCustomQKParaInfo& a, const TCustomQKParaInfo& b) {
  TQKParaInfoProperties out;
  for (int i = 0; i < kQKParaInfoPropertyCount; ++i) {
    auto p = static_cast<TQKParaInfoProperty>(i);
    TQKParaInfoProperties others = TQKParaInfoProperties::All();
    others.Exclude(p);
    if (!a.IsEqual(b, others)) out.Include(p);
  }
  return out;
}

}  // namespace

// After clearing, TemplateId answers -1 for every index.
void TQKRTFStyleTemplateMap::Clear() {
  FIds.clear();
  FHyperlink = -1;
}

// Any index outside the map, negative ones included, gives -1, so callers may pass an entry's raw
// based-on or next index unchecked.
int32_t TQKRTFStyleTemplateMap::TemplateId(int entryIndex) const {
  if (entryIndex < 0 || entryIndex >= Count()) return -1;
  return FIds[static_cast<size_t>(entryIndex)];
}

void TQKRTFStyleTemplateMap::Build(const TQKRTFReader& reader, TQKStyle& sheet, const TQKRTFStyleMaker& styles) {
  Clear();
  const TQKRTFStyleSheet& ss = reader.StyleSheet();
  TQKStyleTemplateCollection& templates = sheet.StyleTemplates;
  TQKRTFRunKind kind;
  const TQKRTFCharProperties plainChar;
  const TQKRTFParaProperties plainPara;
  // Plain properties are turned into wanted styles once; they are the baseline that every added
  // template is compared against.
  const TFontInfo plainText = styles.WantedTextStyle(reader, plainChar, kind);
  const TParaInfo plainParagraph = styles.WantedParaStyle(reader, plainPara, nullptr);
  // Holds, per entry, the index of the template added in this build; entries matched to an
  // existing template or skipped keep -1 and get no links below.
  std::vector<int> added(static_cast<size_t>(ss.Count()), -1);  // entry -> template index added now
  FIds.assign(static_cast<size_t>(ss.Count()), -1);
  // Names looked up through an index: a style sheet may have thousands of entries.
  std::unordered_map<std::u16string, int> byName;
  // Walking backwards lets earlier indices overwrite later ones, so each name ends at its lowest
  // index: "A" at 5 and 2 maps to 2.
  for (int t = templates.Count() - 1; t >= 0; --t) byName[templates[t].Name] = t;  // the first of a name wins
  for (int i = 0; i < ss.Count(); ++i) {
    const TQKRTFStyleSheetEntry& e = ss[i];
    // Entries of other types and unnamed entries are skipped and keep id -1.
    if ((e.FStyleType != rtf_sst_Par && e.FStyleType != rtf_sst_Char) || e.FName.empty()) continue;
    auto found = byName.find(e.FName);
    int t = found != byName.end() ? found->second : -1;
    if (t < 0) {
      TQKStyleTemplate& nt = templates.Add();
      nt.Name = e.FName;
      nt.QuickAccess = e.FQuickAccess;
      TFontInfo text = styles.WantedTextStyle(reader, e.FCharProps, kind);
      // The wanted style may carry template ids taken from the maker; the template's own stored
      // style holds none.
      text.StyleTemplateId = -1;
      text.ParaStyleTemplateId = -1;
      nt.TextStyle.Assign(static_cast<const TCustomQKFontInfo&>(text));
      nt.ValidTextProperties = TextDifferences(text, plainText);
      if (e.FStyleType == rtf_sst_Par) {
        nt.Kind = qkstkParaText;
        TParaInfo para = styles.WantedParaStyle(reader, e.FParaProps, nullptr);
        para.StyleTemplateId = -1;
        nt.ParaStyle.Assign(static_cast<const TCustomQKParaInfo&>(para));
        nt.ValidParaProperties = ParaDifferences(para, plainParagraph);
      } else {
        nt.Kind = qkstkText;
      }
      // The new template is the last of the collection.
      t = templates.Count() - 1;
      added[static_cast<size_t>(i)] = t;
      // Later entries with the same name now find this template instead of adding another.
      byName.emplace(e.FName, t);
    }
    // The map holds template ids, not indices into the collection.
    FIds[static_cast<size_t>(i)] = templates[t].Id();
  }
  // Parents and followers of the templates added now.
  for (int i = 0; i < ss.Count(); ++i) {
    int t = added[static_cast<size_t>(i)];
    if (t < 0) continue;
    const TQKRTFStyleSheetEntry& e = ss[i];
    int32_t parent = TemplateId(e.FBasedOnIndex), next = TemplateId(e.FNextIndex);
    TQKStyleTemplate& nt = templates[t];
    // An entry based on itself gets no parent, so no template is its own parent.
    nt.ParentId = parent != nt.Id() ? parent : -1;
    nt.NextId = next;
  }
  // Looked up only after all additions, so a "Hyperlink" entry added in this build counts.
  int h = templates.FindByName(u"Hyperlink");
  FHyperlink = h >= 0 ? templates[h].Id() : -1;
}
