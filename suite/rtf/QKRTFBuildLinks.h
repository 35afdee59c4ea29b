// The HYPERLINK field around what an RTF load delivers now, parsed once per field code,
// and the tag, hint and style it gives an item.
#pragma once

#include <cstdint>
#include <string>

#include "suite/rtf/QKRTFHyperlink.h"

class TCustomQKItemInfo;
struct TQKRTFBuildState;

class TQKRTFLinkTracker {
 public:
  explicit TQKRTFLinkTracker(TQKRTFBuildState& state) : FState(state) {}

  // The hyperlink enclosing what is delivered now, or nullptr.
  const TQKRTFHyperlink* Current();

  // The tag of an item of style `styleNo` inside `link`, and the style it takes, as the
  // current document's ReadHyperlink gives them.
  int32_t ReadLink(const TQKRTFHyperlink& link, int32_t styleNo, std::u16string& tag);
  // Tag and hint of an item inside `link`; returns the style ReadHyperlink chose.
  int32_t ApplyLink(TCustomQKItemInfo& item, const TQKRTFHyperlink& link, int32_t styleNo);

 private:
  TQKRTFBuildState& FState;
  std::u16string FCode;   // the field code FLink was parsed from
  TQKRTFHyperlink FLink;  // its target resolved
};
