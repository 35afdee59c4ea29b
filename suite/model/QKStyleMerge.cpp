/*
 * Adds the text, paragraph or list styles of a source collection to a target collection and
 * records, for each source index, the target index it ended up at. One template, Merge, runs the
 * loop for all three kinds; each public function supplies how reuse is judged in smart mode, how
 * the most similar style is chosen in map mode, how a copy is appended and how an appended copy's
 * references are renumbered. Only styles present before the merge are candidates for reuse or
 * mapping. MergeParaStyles reads DefStyleNo through a text-style mapping given by the caller, such
 * as one filled by MergeTextStyles.
 */
#include "suite/model/QKStyleMerge.h"

#include <functional>
#include <set>

#include "suite/model/CQKData.h"
#include "suite/model/QKStyle.h"
#include "suite/model/QKStyleSimilarity.h"

namespace {

// A reference the mapping cannot answer counts as a match: with mapping {0, 5}, other reference 1
// matches only mine == 5, while references -1 and 2 match anything.
bool RefMatches(int32_t mine, int32_t otherRef, const std::vector<int>& mapping) {
  if (otherRef < 0 || static_cast<size_t>(otherRef) >= mapping.size()) return true;
  return mapping[static_cast<size_t>(otherRef)] == mine;
}

// Negative references pass through unchanged, so -1 stays -1; a reference past the mapping becomes
// -1. A mapping entry may itself be -1 when map mode found no target style.
int32_t MapRef(int32_t ref, const std::vector<int>& mapping) {
  if (ref < 0) return ref;
  return static_cast<size_t>(ref) < mapping.size() ? mapping[static_cast<size_t>(ref)] : -1;
}

// A collection without an owner is scored as if its lengths were pixels.
TQKStyleUnits UnitsOf(const TQKStyle* sheet) { return sheet ? sheet->Units : qkstuPixels; }

void Notify(TCustomQKData* doc, TCustomQKInfo& style) {
  if (doc) doc->GetRootData().AfterAddStyle(style);
}

// The shared frame of the three merges. `equal(target, source, mapping)` decides
// reuse in the smart mode, `best(sourceIndex)` the mapped index in the map mode,
// `append(sourceIndex)` adds a copy and returns it.
template <class Target, class Source, class Equal, class Best, class Append, class Renumber>
void Merge(Target& target, const Source& source, TQKStyleMergeMode mode, TCustomQKData* doc, std::vector<int>& mapping,
           Equal equal, Best best, Append append, Renumber renumber) {
  // Filled in source order: while source style i is matched, the mapping covers only
  // the styles before it, and a reference to a later one counts as equal.
  mapping.clear();
  mapping.reserve(static_cast<size_t>(source.Count()));
  // Copies appended during this merge lie at or after `before`, so later source styles are never
  // matched against them and every candidate search stops there.
  const int before = target.Count();
  for (int i = 0; i < source.Count(); ++i) {
    const auto& s = source.ItemAt(i);
    int found = -1;
    if (mode == qks_merge_Map) {
      // Map mode may get -1 (an empty target) and appends nothing, so the mapping then holds -1
      // for that source style.
      found = best(i);
    } else if (mode == qks_merge_SmartMerge) {
      // Source style i is first tested against target style i, so a sheet merged into a copy of
      // itself maps each index to itself; only then is the first equal style in index order taken.
      if (i < before && equal(i, s, mapping)) {
        found = i;
      } else {
        for (int j = 0; j < before && found < 0; ++j)
          if (equal(j, s, mapping)) found = j;
      }
    }
    // In append mode `found` is still -1 here, so every source style is copied.
    if (found < 0 && mode != qks_merge_Map) {
      auto& added = append(i);
      added.Standard = false;
      found = target.Count() - 1;
      Notify(doc, added);
    }
    mapping.push_back(found);
  }
  // Renumbering waits until the whole mapping is filled, so a copy's reference to a later source
  // style is still translated: source style 0 with NextStyleNo 3 gets mapping[3].
  for (int k = before; k < target.Count(); ++k) renumber(target.ItemAt(k));
}

// The index of the highest score among the candidates (the first on ties), or -1.
template <class Score, class Accept>
int BestIndex(int count, Score score, Accept accept) {
  // The strict comparison keeps the earliest of equal scores; -1 is returned only when no
  // candidate is accepted.
  int best = -1;
  int64_t bestScore = 0;
  for (int j = 0; j < count; ++j) {
    if (!accept(j)) continue;
    int64_t v = score(j);
    if (best < 0 || v > bestScore) {
      best = j;
      bestScore = v;
    }
  }
  return best;
}

}  // namespace

bool IsSimpleEqualEx(const TFontInfo& mine, const TFontInfo& other, const std::vector<int>& mapping) {
  // BaseStyleNo is not compared at all; only the next-style reference is checked through the
  // mapping.
  return mine.IsSimpleEqual(other, true, false) && RefMatches(mine.NextStyleNo, other.NextStyleNo, mapping);
}

bool IsSimpleEqualEx(const TParaInfo& mine, const TParaInfo& other, const std::vector<int>& mapping) {
  // DefStyleNo is compared as given, so a caller holding a source style must translate it first,
  // as the smart-mode test in MergeParaStyles does.
  return mine.IsSimpleEqual(other, true, false) && RefMatches(mine.NextParaNo, other.NextParaNo, mapping) &&
         mine.DefStyleNo == other.DefStyleNo;
}

void MergeTextStyles(TFontInfos& target, const TFontInfos& source, TQKStyleMergeMode mode, TCustomQKData* doc,
                     std::vector<int>& mapping) {
  const TQKStyleUnits units = UnitsOf(target.GetOwner());
  const int before = target.Count();
  auto best = [&](int i) {
    const TFontInfo& s = source.ItemAt(i);
    auto score = [&](int j) { return SimilarityValue(s, target.ItemAt(j), units); };
    // Hypertext and Unicode matter most: narrow the candidates step by step.
    const std::function<bool(int)> filters[] = {
        [&](int j) { return target.ItemAt(j).Jump == s.Jump && target.ItemAt(j).Unicode == s.Unicode; },
        [&](int j) { return target.ItemAt(j).Jump == s.Jump; },
        [&](int j) { return target.ItemAt(j).Unicode == s.Unicode; },
        [](int) { return true; },
    };
    // The filters are tried in order and the first that admits any candidate decides, even if a
    // style rejected by it scores higher: a same-Jump, same-Unicode style beats a closer match
    // that differs in either.
    for (const auto& accept : filters) {
      int b = BestIndex(before, score, accept);
      if (b >= 0) return b;
    }
    // Reached only when the target had no styles before the merge.
    return -1;
  };
  Merge(
      target, source, mode, doc, mapping,
      [&](int j, const TFontInfo& s, const std::vector<int>& m) { return IsSimpleEqualEx(target.ItemAt(j), s, m); },
      best,
      [&](int i) -> TFontInfo& {
        TFontInfo& added = target.Add();
        added.Assign(source.ItemAt(i));
        return added;
      },
      [&](TFontInfo& f) {
        f.BaseStyleNo = MapRef(f.BaseStyleNo, mapping);
        f.NextStyleNo = MapRef(f.NextStyleNo, mapping);
      });
}

void MergeParaStyles(TParaInfos& target, const TParaInfos& source, TQKStyleMergeMode mode, TCustomQKData* doc,
                     const std::vector<int>* textMapping, std::vector<int>& mapping) {
  const TQKStyleUnits units = UnitsOf(target.GetOwner());
  const int before = target.Count();
  Merge(
      target, source, mode, doc, mapping,
      [&](int j, const TParaInfo& s, const std::vector<int>& m) {
        // The source's DefStyleNo is compared after its own text-style mapping.
        TParaInfo probe;
        probe.Assign(s);
        if (textMapping) probe.DefStyleNo = MapRef(s.DefStyleNo, *textMapping);
        return IsSimpleEqualEx(target.ItemAt(j), probe, m);
      },
      [&](int i) {
        return BestIndex(
            before, [&](int j) { return SimilarityValue(source.ItemAt(i), target.ItemAt(j), units); },
            [](int) { return true; });
      },
      [&](int i) -> TParaInfo& {
        TParaInfo& added = target.Add();
        added.Assign(source.ItemAt(i));
        return added;
      },
      [&](TParaInfo& p) {
        p.BaseStyleNo = MapRef(p.BaseStyleNo, mapping);
        p.NextParaNo = MapRef(p.NextParaNo, mapping);
        if (textMapping) p.DefStyleNo = MapRef(p.DefStyleNo, *textMapping);
      });
}

void MergeListStyles(TQKListInfos& target, const TQKListInfos& source, TQKStyleMergeMode mode, TCustomQKData* doc,
                     std::vector<int>& mapping) {
  const int before = target.Count();
  // Once a numbered source list has reused target list j, a later numbered source list cannot
  // reuse j and is appended instead; lists without numbering may share it freely.
  std::set<int> takenByNumbered;  // a numbered source list never shares a target list
  Merge(
      target, source, mode, doc, mapping,
      [&](int j, const TQKListInfo& s, const std::vector<int>&) {
        if (s.HasNumbering() && takenByNumbered.count(j)) return false;
        // The target list is claimed only when it really matched, so a failed comparison leaves it
        // available.
        bool eq = target.ItemAt(j).IsSimpleEqual(s, true, false);
        if (eq && s.HasNumbering()) takenByNumbered.insert(j);
        return eq;
      },
      [&](int i) {
        return BestIndex(
            before, [&](int j) { return SimilarityValue(source.ItemAt(i), target.ItemAt(j)); },
            [](int) { return true; });
      },
      [&](int i) -> TQKListInfo& {
        TQKListInfo& added = target.Add();
        added.AssignEx(source.ItemAt(i), true);  // keeps the source's list identifier
        return added;
      },
      [&](TQKListInfo& l) { l.BaseStyleNo = MapRef(l.BaseStyleNo, mapping); });
}
