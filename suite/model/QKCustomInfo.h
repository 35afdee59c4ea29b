// The base of every style of the style sheet (text, paragraph and list styles).
#pragma once

#include <cstdint>
#include <string>

#include "suite/model/QKStyleTypes.h"

class TCustomQKInfo {
 public:
  int32_t BaseStyleNo = -1;  // the style this one is based on, in the same collection
  std::u16string StyleName;
  bool Standard = true;  // standard styles survive the removal of unused styles

  virtual ~TCustomQKInfo() = default;

  virtual const char* ClassName() const = 0;
  // Equality used when merging collections: every stored property except the name,
  // with the references to other styles and list identifiers optionally ignored.
  virtual bool IsSimpleEqual(const TCustomQKInfo& other, bool ignoreReferences, bool ignoreId) const;
  // Every property back to the defaults of a new style (the name included).
  virtual void Reset() = 0;
  // Converts every length from the units of `sheet` to `newUnits`.
  virtual void ConvertToDifferentUnits(const TQKStyleLengths& sheet, TQKStyleUnits newUnits) = 0;
  // Copies every property from a style of the same family; raises plat::EAssignError
  // for a source of an unrelated class.
  virtual void Assign(const TCustomQKInfo& source);

 protected:
  TCustomQKInfo() = default;
  TCustomQKInfo(const TCustomQKInfo&) = default;
  TCustomQKInfo& operator=(const TCustomQKInfo&) = default;
  [[noreturn]] void AssignError(const TCustomQKInfo& source) const;
};

class TCustomFontOrParaQKInfo : public TCustomQKInfo {
 public:
  int32_t StyleTemplateId = -1;  // -1: no template
  void Assign(const TCustomQKInfo& source) override;

 protected:
  TCustomFontOrParaQKInfo() = default;
  TCustomFontOrParaQKInfo(const TCustomFontOrParaQKInfo&) = default;
  TCustomFontOrParaQKInfo& operator=(const TCustomFontOrParaQKInfo&) = default;
};
