/*
 * Fills and searches the tables the RTF reader builds: fonts, style sheet, Word 97 lists and list
 * overrides, and picture bytes. Each Add returns nullptr once its table holds
 * kQKRTFMaxTableEntries entries, or a list holds kQKRTFMaxListLevels levels. Each table that is
 * searched by number invalidates its TQKRTFNumberIndex on Add, so the next Find rebuilds the map
 * from every entry. Style sheet links become indices only when CalculateLinks runs, after all
 * entries are read. A DIB picture reserves 14 bytes at SetType, and CompleteDIBHeader later
 * overwrites them with a file header.
 */
#include "suite/rtf/QKRTFTables.h"

#include <algorithm>
#include <cctype>

#include "platform/TextCase.h"

TQKRTFFont* TQKRTFFontList::Add(int32_t number) {
  if (Count() >= kQKRTFMaxTableEntries) return nullptr;
  TQKRTFFont& f = FItems.emplace_back();
  f.Number = number;
  FIndex.Invalidate();
  return &f;
}

int TQKRTFFontList::Find(int32_t number) const {
  // The map is rebuilt lazily on the first lookup after a change. Because emplace keeps an
  // existing key, two fonts with the same number resolve to the earlier one. Gives -1 when no font
  // has the number.
  return FIndex.Find(number, Count(), [this](int i) { return FItems[static_cast<size_t>(i)].Number; });
}

// Example: fonts numbered 0 and 5, so indices 0 and 1. GetFontIndex(3, 5) gives 1, and
// GetFontIndex(3, 4) falls through to 0.
int TQKRTFFontList::GetFontIndex(int32_t number, int32_t def) const {
  int i = Find(number);
  if (i >= 0) return i;
  // When number equals def, that lookup has already failed, so it is not repeated.
  if (number != def) {
    i = Find(def);
    if (i >= 0) return i;
  }
  return 0;
}

void TQKRTFFontList::RemoveCharsetSuffixes() {
  for (auto& f : FItems) {
    std::u16string_view suffix;
    // The suffix depends only on the charset number. Fonts of any other charset go to the next
    // font untouched.
    switch (f.Charset) {
      case 161:
        suffix = u" greek";
        break;
      case 162:
        suffix = u" tur";
        break;
      case 186:
        suffix = u" baltic";
        break;
      case 204:
        suffix = u" cyr";
        break;
      case 238:
        suffix = u" ce";
        break;
      default:
        continue;
    }
    // The strict > keeps a name that is nothing but the suffix. Example: "Arial CYR" with charset
    // 204 becomes "Arial", since the match ignores case.
    if (f.Name.size() > suffix.size() && plat::EndsWithNoCase(f.Name, suffix))
      f.Name.resize(f.Name.size() - suffix.size());
  }
}

// Trace: "Heading  3" passes the prefix test, has a blank at index 7, skips blanks to index 9,
// which is the last character and a digit, and so returns 3. "heading 10" fails the last-character
// test and returns 0.
int32_t HeadingLevelOfStyleName(std::u16string_view name) {
  constexpr std::u16string_view kHeading = u"heading";
  // Needs room for at least one blank and one digit, so name[i] below is in range.
  if (name.size() < kHeading.size() + 2) return 0;
  if (!plat::StartsWithNoCase(name, kHeading)) return 0;
  size_t i = kHeading.size();
  // At least one blank is required: "heading3" gives 0.
  if (name[i] != u' ') return 0;
  while (i < name.size() && name[i] == u' ') ++i;
  if (i + 1 != name.size() || name[i] < u'1' || name[i] > u'9') return 0;
  return name[i] - u'0';
}

TQKRTFStyleSheetEntry* TQKRTFStyleSheet::Add() {
  if (Count() >= kQKRTFMaxTableEntries) return nullptr;
  FIndex.Invalidate();
  return FItems.emplace_back(std::make_unique<TQKRTFStyleSheetEntry>()).get();
}

int TQKRTFStyleSheet::GetEntry(int32_t number) const {
  if (number < 0) return -1;
  return FIndex.Find(number, Count(), [this](int i) { return FItems[static_cast<size_t>(i)]->FNumber; });
}

// Reuses the last index found while it is still in range and still holds the same number. A miss
// leaves the cache as it was and returns -1.
int TQKRTFStyleSheet::Cached(int32_t number, int& cache) {
  if (cache >= 0 && cache < Count() && number >= 0 && FItems[static_cast<size_t>(cache)]->FNumber == number)
    return cache;
  int i = GetEntry(number);
  if (i >= 0) cache = i;
  return i;
}

// Must run after every entry is read, because a style may be based on one declared later. Numbers
// left at -1 or not found resolve to -1.
void TQKRTFStyleSheet::CalculateLinks() {
  // Every character at or below the space counts as blank, control characters included.
  auto isBlank = [](char16_t c) { return c <= u' '; };
  for (auto& e : FItems) {
    auto& n = e->FName;
    size_t b = 0, end = n.size();
    while (b < end && isBlank(n[b])) ++b;
    while (end > b && isBlank(n[end - 1])) --end;
    n = n.substr(b, end - b);
    e->FBasedOnIndex = GetEntry(e->FBasedOnNumber);
    e->FNextIndex = GetEntry(e->FNextNumber);
    e->FLinkIndex = GetEntry(e->FLinkNumber);
  }
}

void TQKRTFListLevel97::Assign(const TQKRTFListLevel97& s) {
  AssignBase(s, false);
  FOldStyle = s.FOldStyle;
  FLegal = s.FLegal;
  FNoRestart = s.FNoRestart;
  FText = s.FText;
  FNumbers = s.FNumbers;
  FTextW = s.FTextW;
  FFollow = s.FFollow;
  FIndentsUpdated = s.FIndentsUpdated;
}

TQKRTFListLevel97* TQKRTFList97::AddLevel() {
  if (Count() >= kQKRTFMaxListLevels) return nullptr;
  return &FLevels.emplace_back();
}

// Example: a list with 2 levels whose level 1 has left indent 360. Get(4) appends levels 2, 3 and
// 4, each copied from the one before, and level 4 ends with 360 + 3 × 720 = 2520. An index of 9 or
// more, or an empty list, gives nullptr.
TQKRTFListLevel97* TQKRTFList97::Get(int index) {
  if (index < 0) return nullptr;
  if (index < Count()) return &FLevels[static_cast<size_t>(index)];
  if (index >= kQKRTFMaxListLevels || FLevels.empty()) return nullptr;
  while (Count() <= index) {
    // A copy by value, because emplace_back may reallocate and leave a reference to back()
    // dangling.
    const TQKRTFListLevel97 last = FLevels.back();
    TQKRTFListLevel97& lv = FLevels.emplace_back();
    lv.Assign(last);
    // Assign copies no indents, so they are set here. The left indent grows by 720 per added
    // level.
    lv.FFirstIndentTw = last.FFirstIndentTw;
    lv.FTabPosTw = last.FTabPosTw;
    lv.FLeftIndentTw = last.FLeftIndentTw + 720;
    lv.FIndentsUpdated = false;
  }
  return &FLevels[static_cast<size_t>(index)];
}

TQKRTFList97* TQKRTFListTable97::Add() {
  if (Count() >= kQKRTFMaxTableEntries) return nullptr;
  FIndex.Invalidate();
  return FItems.emplace_back(std::make_unique<TQKRTFList97>()).get();
}

int TQKRTFListTable97::FindListById(int32_t id) const {
  return FIndex.Find(id, Count(), [this](int i) { return FItems[static_cast<size_t>(i)]->FId; });
}

TQKRTFListOverrideLevel97* TQKRTFListOverride97::AddNew() {
  if (Count() >= kQKRTFMaxListLevels) return nullptr;
  return &FLevels.emplace_back();
}

TQKRTFListOverride97* TQKRTFListOverrideTable97::Add() {
  if (Count() >= kQKRTFMaxTableEntries) return nullptr;
  FIndex.Invalidate();
  return FItems.emplace_back(std::make_unique<TQKRTFListOverride97>()).get();
}

int TQKRTFListOverrideTable97::FindByNumber(int32_t number) const {
  return FIndex.Find(number, Count(), [this](int i) { return FItems[static_cast<size_t>(i)]->FNumber; });
}

void TQKRTFPicture::SetType(TQKRTFPictureType t) {
  FType = t;
  // A DIB's data is padded to at least 14 bytes. Bytes already present are kept.
  if (t == rtf_pict_DIB && FData.size() < 14) FData.resize(14, '\0');
}

void TQKRTFPicture::CompleteDIBHeader() {
  if (FType != rtf_pict_DIB || FData.size() < 14) return;
  // The size counts the whole data, the 14 reserved bytes included, clamped to 32 bits. Example:
  // 1000 bytes are written little-endian as E8 03 00 00 at offsets 2 to 5.
  uint32_t size = static_cast<uint32_t>(std::min<size_t>(FData.size(), UINT32_MAX));
  const char header[14] = {'B',
                           'M',
                           static_cast<char>(size & 0xFF),
                           static_cast<char>((size >> 8) & 0xFF),
                           static_cast<char>((size >> 16) & 0xFF),
                           static_cast<char>(size >> 24),
                           0,
                           0,
                           0,
                           0,
                           0,
                           0,
                           0,
                           0};
  // Overwrites the first 14 bytes in place; the data keeps its length.
  FData.replace(0, 14, header, 14);
}
