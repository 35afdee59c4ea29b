/*
 * Deletes unused text, paragraph and list styles from a document's style sheet and rewrites every
 * index that refers to them. Usage is held in three flag vectors. Kinds not asked for start as all
 * used, and standard styles and DefUnicodeStyle are marked. Items of the root data and their
 * nested sub-data are then walked, and the flags spread along base/next links and paragraph
 * default text styles. Shift tables are built from the flags before anything is deleted, each
 * collection is cut from the back, and every reference is shifted by the table.
 */
#include "suite/model/QKUnusedStyles.h"

#include <vector>

#include "suite/model/CQKData.h"
#include "suite/model/QKNonTextItems.h"
#include "suite/model/QKStyle.h"

namespace {

struct Usage {
  std::vector<bool> text, para, list;
};

void MarkIndex(std::vector<bool>& used, int32_t index) {
  // Negative or out-of-range indices are ignored, so a stale item reference never throws.
  if (index >= 0 && static_cast<size_t>(index) < used.size()) used[static_cast<size_t>(index)] = true;
}

void MarkItems(const TCustomQKData& doc, Usage& u) {
  for (int i = 0; i < doc.GetItemCount(); ++i) {
    const TCustomQKItemInfo& item = doc.GetItem(i);
    MarkIndex(u.para, item.ParaNo);
    // Text items carrying kQKDefaultTextStyleNo mark nothing through their StyleNo.
    if (item.IsText() && item.StyleNo != kQKDefaultTextStyleNo) MarkIndex(u.text, item.StyleNo);
    MarkIndex(u.text, item.GetAssociatedTextStyleNo());
    // Only marker items carry a list reference.
    if (auto* marker = dynamic_cast<const TQKMarkerItemInfo*>(&item)) MarkIndex(u.list, marker->ListNo);
    for (int k = 0; k < item.SubDataCount(); ++k)
      if (const TCustomQKData* sub = item.GetSubData(k)) MarkItems(*sub, u);
  }
}

// Flags everything reachable from the used styles through the references `refs`
// gives; a reference out of range is reset to -1. Each style is expanded once, so
// cycles end.
template <class Collection, class Refs>
void MarkReachable(Collection& styles, std::vector<bool>& used, Refs refs) {
  std::vector<int> work;
  std::vector<bool> expanded(used.size(), false);
  for (size_t i = 0; i < used.size(); ++i)
    if (used[i]) work.push_back(static_cast<int>(i));
  while (!work.empty()) {
    int i = work.back();
    work.pop_back();
    // A style can be pushed several times through different references. The expanded flag turns
    // later pops into no-ops, so a cycle such as A to B to A terminates.
    if (expanded[static_cast<size_t>(i)]) continue;
    expanded[static_cast<size_t>(i)] = true;
    for (int32_t* ref : refs(styles.ItemAt(i))) {
      if (*ref < 0) continue;
      if (!styles.IsValidIndex(*ref)) {
        *ref = -1;
        continue;
      }
      used[static_cast<size_t>(*ref)] = true;
      work.push_back(*ref);
    }
  }
}

// removedBefore[i]: unused styles below index i; the new index of a kept style i is
// i - removedBefore[i].
std::vector<int> RemovedBefore(const std::vector<bool>& used) {
  std::vector<int> r(used.size(), 0);
  int count = 0;
  for (size_t i = 0; i < used.size(); ++i) {
    // Example: used = {T,F,T,F,T} gives {0,0,1,1,2}, so kept style 4 moves to index 2.
    r[i] = count;
    if (!used[i]) ++count;
  }
  return r;
}

int32_t Renumber(int32_t ref, const std::vector<int>& removedBefore) {
  // Negative and out-of-range values pass through unchanged.
  if (ref < 0 || static_cast<size_t>(ref) >= removedBefore.size()) return ref;
  return ref - removedBefore[static_cast<size_t>(ref)];
}

template <class Collection>
void RemoveUnused(Collection& styles, const std::vector<bool>& used) {
  // Deleting from the highest index down keeps the lower indices still to be visited valid.
  for (int i = static_cast<int>(used.size()) - 1; i >= 0; --i)
    if (!used[static_cast<size_t>(i)]) styles.Delete(i);
}

struct Shifts {
  std::vector<int> text, para, list;
};

void RenumberItems(TCustomQKData& doc, const Shifts& s) {
  for (int i = 0; i < doc.GetItemCount(); ++i) {
    TCustomQKItemInfo& item = doc.GetItem(i);
    item.ParaNo = Renumber(item.ParaNo, s.para);
    if (item.IsText() && item.StyleNo != kQKDefaultTextStyleNo) item.StyleNo = Renumber(item.StyleNo, s.text);
    int32_t assoc = item.GetAssociatedTextStyleNo();
    if (assoc >= 0) item.SetAssociatedTextStyleNo(Renumber(assoc, s.text));
    if (auto* marker = dynamic_cast<TQKMarkerItemInfo*>(&item)) marker->ListNo = Renumber(marker->ListNo, s.list);
    for (int k = 0; k < item.SubDataCount(); ++k)
      if (TCustomQKData* sub = item.GetSubData(k)) RenumberItems(*sub, s);
  }
}

}  // namespace

void DeleteUnusedStyles(TCustomQKData& doc, bool textStyles, bool paraStyles, bool listStyles) {
  TQKStyle& sheet = doc.GetQKStyle();
  TFontInfos& texts = sheet.TextStyles;
  TParaInfos& paras = sheet.ParaStyles;
  TQKListInfos& lists = sheet.ListStyles;
  Usage u{std::vector<bool>(static_cast<size_t>(texts.Count()), !textStyles),
          std::vector<bool>(static_cast<size_t>(paras.Count()), !paraStyles),
          std::vector<bool>(static_cast<size_t>(lists.Count()), !listStyles)};
  // Standard styles count as used whether or not anything refers to them.
  for (int i = 0; i < texts.Count(); ++i)
    u.text[static_cast<size_t>(i)] = u.text[static_cast<size_t>(i)] || texts.ItemAt(i).Standard;
  for (int i = 0; i < paras.Count(); ++i)
    u.para[static_cast<size_t>(i)] = u.para[static_cast<size_t>(i)] || paras.ItemAt(i).Standard;
  for (int i = 0; i < lists.Count(); ++i)
    u.list[static_cast<size_t>(i)] = u.list[static_cast<size_t>(i)] || lists.ItemAt(i).Standard;
  // Normalized through ValidRef before marking, so it stays in the sheet even if no item uses it.
  sheet.DefUnicodeStyle = texts.ValidRef(sheet.DefUnicodeStyle);
  MarkIndex(u.text, sheet.DefUnicodeStyle);
  MarkItems(doc.GetRootData(), u);

  // Paragraphs are expanded first. The DefStyleNo loop then marks text styles, and only after that
  // does the text pass run, so defaults reached through used paragraphs are also followed along
  // their own base/next links.
  MarkReachable(paras, u.para, [](TParaInfo& p) { return std::vector<int32_t*>{&p.BaseStyleNo, &p.NextParaNo}; });
  for (int i = 0; i < paras.Count(); ++i) {
    TParaInfo& p = paras.ItemAt(i);
    if (!u.para[static_cast<size_t>(i)]) continue;
    // Only used paragraphs contribute, and an out-of-range default is cleared before it is marked.
    if (p.DefStyleNo >= 0 && !texts.IsValidIndex(p.DefStyleNo)) p.DefStyleNo = -1;
    MarkIndex(u.text, p.DefStyleNo);
  }
  MarkReachable(texts, u.text, [](TFontInfo& f) { return std::vector<int32_t*>{&f.BaseStyleNo, &f.NextStyleNo}; });
  MarkReachable(lists, u.list, [](TQKListInfo& l) { return std::vector<int32_t*>{&l.BaseStyleNo}; });

  // The tables index the old positions, so they must be built before any deletion.
  Shifts s{RemovedBefore(u.text), RemovedBefore(u.para), RemovedBefore(u.list)};
  RemoveUnused(texts, u.text);
  RemoveUnused(paras, u.para);
  RemoveUnused(lists, u.list);
  for (int i = 0; i < texts.Count(); ++i) {
    TFontInfo& f = texts.ItemAt(i);
    f.BaseStyleNo = Renumber(f.BaseStyleNo, s.text);
    f.NextStyleNo = Renumber(f.NextStyleNo, s.text);
  }
  for (int i = 0; i < paras.Count(); ++i) {
    TParaInfo& p = paras.ItemAt(i);
    p.BaseStyleNo = Renumber(p.BaseStyleNo, s.para);
    p.NextParaNo = Renumber(p.NextParaNo, s.para);
    // An index at or beyond the old text count becomes -1; any other index maps through the text
    // shifts.
    p.DefStyleNo = p.DefStyleNo >= static_cast<int32_t>(s.text.size()) ? -1 : Renumber(p.DefStyleNo, s.text);
  }
  for (int i = 0; i < lists.Count(); ++i) {
    TQKListInfo& l = lists.ItemAt(i);
    l.BaseStyleNo = Renumber(l.BaseStyleNo, s.list);
  }
  sheet.DefUnicodeStyle = Renumber(sheet.DefUnicodeStyle, s.text);
  // Items are renumbered last, against tables built from the old indices.
  RenumberItems(doc.GetRootData(), s);
}
