/*
 * Holds the data of list styles: per-level marker settings, their equality and unit conversion,
 * and a list identifier drawn lazily from a replaceable 31-bit random source. TQKListInfo owns its
 * levels by value, compares and converts them level by level, and copies the identifier only when
 * assigning into a collection.
 */
#include "suite/model/QKListInfo.h"

#include <random>

namespace {

int32_t DefaultRandom() {
  // Seeded with a fixed value, so each run draws the same sequence unless another source is
  // installed.
  static std::minstd_rand generator(20240601u);
  return static_cast<int32_t>(generator() & 0x7FFFFFFF);
}

TQKRandomSource gRandomSource = nullptr;

}  // namespace

int32_t QKRandom31() {
  int32_t v = gRandomSource ? gRandomSource() : DefaultRandom();
  // Masked again because an installed source may return a negative value; the result always lies
  // in 0 ... INT32_MAX.
  return v & 0x7FFFFFFF;
}

void SetQKRandomSource(TQKRandomSource source) { gRandomSource = source; }

bool TQKMarkerFont::SameFont(const TQKMarkerFont& o) const {
  return Size == o.Size && Style == o.Style && Color == o.Color && Charset == o.Charset && SameFaceName(Name, o.Name);
}

TQKListLevel& TQKListLevel::operator=(const TQKListLevel& o) {
  if (this == &o) return *this;
  ListType = o.ListType;
  StartFrom = o.StartFrom;
  ImageListTag = o.ImageListTag;
  ImageIndex = o.ImageIndex;
  FormatString = o.FormatString;
  FormatStringW = o.FormatStringW;
  LeftIndent = o.LeftIndent;
  FirstIndent = o.FirstIndent;
  MarkerIndent = o.MarkerIndent;
  MarkerAlignment = o.MarkerAlignment;
  // Picture goes through CloneGraphic while every other field is copied plainly; the copy
  // constructor also runs through this operator.
  Picture = CloneGraphic(o.Picture);
  Font = o.Font;
  Options = o.Options;
  return *this;
}

bool TQKListLevel::IsSimpleEqual(const TQKListLevel& o) const {
  if (ListType != o.ListType) return false;
  // StartFrom matters only for numbering types: two bullet levels that differ only in StartFrom
  // compare equal.
  if (HasNumbering() && StartFrom != o.StartFrom) return false;
  bool fontsEqual = (Font.IsDefault() && o.Font.IsDefault()) || Font.SameFont(o.Font);
  return ImageListTag == o.ImageListTag && ImageIndex == o.ImageIndex && FormatString == o.FormatString &&
         FormatStringW == o.FormatStringW && LeftIndent == o.LeftIndent && FirstIndent == o.FirstIndent &&
         MarkerIndent == o.MarkerIndent && MarkerAlignment == o.MarkerAlignment && fontsEqual && Options == o.Options &&
         SameGraphic(Picture, o.Picture);
}

void TQKListLevel::ConvertToDifferentUnits(const TQKStyleLengths& sheet, TQKStyleUnits newUnits) {
  LeftIndent = ConvertLength(sheet, LeftIndent, newUnits);
  FirstIndent = ConvertLength(sheet, FirstIndent, newUnits);
  MarkerIndent = ConvertLength(sheet, MarkerIndent, newUnits);
}

int32_t TQKListInfo::ListID() {
  while (FListID == 0) FListID = QKRandom31();
  return FListID;
}

bool TQKListInfo::HasNumbering() const {
  for (const TQKListLevel& l : Levels)
    if (l.HasNumbering()) return true;
  return false;
}

bool TQKListInfo::IsSimpleEqual(const TCustomQKInfo& other, bool, bool ignoreId) const {
  auto* o = dynamic_cast<const TQKListInfo*>(&other);
  if (!o || OneLevelPreview != o->OneLevelPreview || Levels.size() != o->Levels.size()) return false;
  // With ignoreId, two lists that differ only in their identifier still compare equal.
  if (!ignoreId && FListID != o->FListID) return false;
  for (size_t i = 0; i < Levels.size(); ++i)
    if (!Levels[i].IsSimpleEqual(o->Levels[i])) return false;
  return true;
}

void TQKListInfo::Reset() {
  Levels.clear();
  OneLevelPreview = false;
  // FListID is left as it is; only the style properties and the levels are reset.
  BaseStyleNo = -1;
  StyleName = u"List Style";
  Standard = true;
}

void TQKListInfo::ConvertToDifferentUnits(const TQKStyleLengths& sheet, TQKStyleUnits newUnits) {
  for (TQKListLevel& l : Levels) l.ConvertToDifferentUnits(sheet, newUnits);
}

void TQKListInfo::AssignEx(const TCustomQKInfo& source, bool intoCollection) {
  auto* s = dynamic_cast<const TQKListInfo*>(&source);
  if (!s) AssignError(source);
  TCustomQKInfo::Assign(source);
  Levels = s->Levels;
  OneLevelPreview = s->OneLevelPreview;
  // Plain Assign passes false, so a copy outside a collection keeps its own identifier, or draws
  // one on first request.
  if (intoCollection) FListID = s->FListID;
}
