/*
 * Holds style templates in a collection that owns them through unique_ptr, so references returned
 * by Add stay valid as more are added. Ids are assigned lazily: a template's first Id() call asks
 * its owner's DrawId for a random positive value. That value is held by no other template and is
 * not listed in ForbiddenIds. GetUniqueName advances a counter that persists across calls,
 * formatting it through DefStyleName until FindByName reports the name unused.
 */
#include "suite/model/QKStyleTemplates.h"

#include <algorithm>

#include "platform/Format.h"

namespace {
constexpr int kMaxIdDraws = 1000;
}  // namespace

int32_t TQKStyleTemplate::Id() {
  // A template without an owner, or an owner's result that is not positive, falls back to
  // QKRandom31 draws that only have to be positive.
  if (FId <= 0) FId = FOwner ? FOwner->DrawId(this) : 0;
  while (FId <= 0) FId = QKRandom31();
  return FId;
}

TQKStyleTemplate& TQKStyleTemplateCollection::Add() {
  FItems.push_back(std::make_unique<TQKStyleTemplate>(this));
  return *FItems.back();
}

void TQKStyleTemplateCollection::Delete(int i) {
  if (i >= 0 && i < Count()) FItems.erase(FItems.begin() + i);
}

int TQKStyleTemplateCollection::FindByName(std::u16string_view name) const {
  for (int i = 0; i < Count(); ++i)
    if (FItems[static_cast<size_t>(i)]->Name == name) return i;
  return -1;
}

int TQKStyleTemplateCollection::FindById(int32_t id) const {
  for (int i = 0; i < Count(); ++i)
    if (FItems[static_cast<size_t>(i)]->PeekId() == id) return i;
  return -1;
}

std::u16string TQKStyleTemplateCollection::GetUniqueName() {
  // Count() + 1 candidates always contain a name nobody uses.
  for (int tries = 0; tries <= Count(); ++tries) {
    FNameCounter = FNameCounter == INT32_MAX ? 0 : FNameCounter + 1;
    std::u16string name = plat::FormatTemplate(DefStyleName, {int64_t{FNameCounter}});
    if (FindByName(name) < 0) return name;
  }
  return plat::FormatTemplate(DefStyleName, {int64_t{FNameCounter}});
}

int32_t TQKStyleTemplateCollection::DrawId(const TQKStyleTemplate* forTemplate) const {
  auto taken = [&](int32_t id) {
    return std::find(ForbiddenIds.begin(), ForbiddenIds.end(), id) != ForbiddenIds.end() ||
           std::any_of(FItems.begin(), FItems.end(),
                       [&](const auto& t) { return t.get() != forTemplate && t->PeekId() == id; });
  };
  // A bounded number of draws; a source that keeps repeating itself falls back to the
  // smallest free number.
  for (int tries = 0; tries < kMaxIdDraws; ++tries) {
    int32_t id = QKRandom31();
    // Zero and negative draws are rejected here, so they count as failed tries.
    if (id > 0 && !taken(id)) return id;
  }
  int32_t id = 1;
  while (taken(id)) ++id;
  return id;
}

void TQKStyleTemplateCollection::ConvertToDifferentUnits(const TQKStyleLengths& sheet, TQKStyleUnits newUnits) {
  for (auto& t : FItems) {
    t->TextStyle.ConvertToDifferentUnits(sheet, newUnits);
    t->ParaStyle.ConvertToDifferentUnits(sheet, newUnits);
    t->ListStyle.ConvertToDifferentUnits(sheet, newUnits);
  }
}
