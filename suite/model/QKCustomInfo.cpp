/*
 * Gives the style-sheet base classes their shared behaviour: Assign copies the base fields, and
 * AssignError raises plat::EAssignError naming both the source class and the target class.
 */
#include "suite/model/QKCustomInfo.h"

#include "platform/Errors.h"

bool TCustomQKInfo::IsSimpleEqual(const TCustomQKInfo&, bool, bool) const { return false; }

void TCustomQKInfo::Assign(const TCustomQKInfo& source) {
  BaseStyleNo = source.BaseStyleNo;
  StyleName = source.StyleName;
  Standard = source.Standard;
}

void TCustomQKInfo::AssignError(const TCustomQKInfo& source) const {
  throw plat::EAssignError(source.ClassName(), ClassName());
}

void TCustomFontOrParaQKInfo::Assign(const TCustomQKInfo& source) {
  TCustomQKInfo::Assign(source);
  // StyleTemplateId is copied only when the source is also a font-or-paragraph style; any other
  // source leaves it unchanged.
  if (auto* s = dynamic_cast<const TCustomFontOrParaQKInfo*>(&source)) StyleTemplateId = s->StyleTemplateId;
}
