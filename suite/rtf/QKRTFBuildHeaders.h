// Headers and footers of an RTF load: the main text's header and footer groups go to the
// documents the options give for their kind (QKRTFBuilder.h); groups without a target,
// and groups inside other groups, are skipped by the reader.
#pragma once

#include "suite/rtf/QKRTF.h"

struct TQKRTFBuildState;
class TQKRTFTableEvents;

class TQKRTFHeaderFooterBuilder {
 public:
  TQKRTFHeaderFooterBuilder(TQKRTFBuildState& state, TQKRTFTableEvents& tables) : FState(state), FTables(tables) {}

  // Empties the targets before the load.
  void ClearTargets();
  // A header or footer group starts (`starting`) or ends; `supported` is answered true
  // when its content is read into a target.
  void HeaderFooter(TQKRTFHeaderFooterType kind, bool starting, bool& supported);

 private:
  // False when the group has no target or is not read from the main text.
  bool Enter(TQKRTFHeaderFooterType kind);
  void Leave(TQKRTFHeaderFooterType kind);

  TQKRTFBuildState& FState;
  TQKRTFTableEvents& FTables;
};
