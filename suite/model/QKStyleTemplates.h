// Named style templates as data. Documents of the converter do not use templates;
// the sheet keeps them so that loaders can store and match them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "suite/model/QKFontInfo.h"
#include "suite/model/QKListInfo.h"
#include "suite/model/QKParaInfo.h"

enum TQKStyleTemplateKind : int32_t { qkstkParaText, qkstkPara, qkstkText };

class TQKSTFontInfo : public TCustomQKFontInfo {
 public:
  const char* ClassName() const override { return "TQKSTFontInfo"; }
};
class TQKSTParaInfo : public TCustomQKParaInfo {
 public:
  const char* ClassName() const override { return "TQKSTParaInfo"; }
};
class TQKSTListInfo : public TQKListInfo {
 public:
  const char* ClassName() const override { return "TQKSTListInfo"; }
};

class TQKStyleTemplateCollection;

class TQKStyleTemplate {
 public:
  explicit TQKStyleTemplate(TQKStyleTemplateCollection* owner) : FOwner(owner) {}

  std::u16string Name;
  int32_t ParentId = -1;
  int32_t NextId = -1;
  TQKStyleTemplateKind Kind = qkstkParaText;
  bool QuickAccess = true;
  TQKSTFontInfo TextStyle;
  TQKSTParaInfo ParaStyle;
  TQKSTListInfo ListStyle;
  TQKFontInfoProperties ValidTextProperties;  // the properties the template defines
  TQKParaInfoProperties ValidParaProperties;

  // A positive number drawn on first request, distinct from the other templates' ids
  // and from the collection's forbidden ids.
  int32_t Id();
  int32_t PeekId() const { return FId; }
  void SetId(int32_t id) { FId = id; }

 private:
  TQKStyleTemplateCollection* FOwner;  // borrowed
  int32_t FId = 0;
};

class TQKStyleTemplateCollection {
 public:
  std::u16string DefStyleName = u"Style %d";
  std::vector<int32_t> ForbiddenIds;

  int Count() const { return static_cast<int>(FItems.size()); }
  TQKStyleTemplate& Add();
  TQKStyleTemplate& operator[](int i) { return *FItems.at(static_cast<size_t>(i)); }
  const TQKStyleTemplate& operator[](int i) const { return *FItems.at(static_cast<size_t>(i)); }
  void Delete(int i);
  void Clear() { FItems.clear(); }
  int FindByName(std::u16string_view name) const;  // exact name; -1 if none
  int FindById(int32_t id) const;                  // -1 if none

  // The first DefStyleName formatted with n = the name counter + 1, + 2, ... that no
  // template uses (the counter wraps to 0 after the largest integer).
  std::u16string GetUniqueName();
  // A fresh id for `forTemplate` (random, positive, unused, not forbidden).
  int32_t DrawId(const TQKStyleTemplate* forTemplate) const;

  void ConvertToDifferentUnits(const TQKStyleLengths& sheet, TQKStyleUnits newUnits);

 private:
  std::vector<std::unique_ptr<TQKStyleTemplate>> FItems;
  int32_t FNameCounter = 0;
};
