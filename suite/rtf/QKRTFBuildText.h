// Text runs of an RTF load become text items (or tab items), in the run's text style
// found in or added to the sheet, as Unicode or in the run's code page as the options
// ask; symbol fonts are mapped to Unicode.
#pragma once

#include <string_view>

#include "suite/rtf/QKRTF.h"

struct TQKRTFBuildState;
class TQKRTFCharProperties;
class TQKRTFItemPlacer;
class TQKRTFLinkTracker;

class TQKRTFTextBuilder {
 public:
  TQKRTFTextBuilder(TQKRTFBuildState& state, TQKRTFItemPlacer& placer, TQKRTFLinkTracker& links)
      : FState(state), FPlacer(placer), FLinks(links) {}

  // A run of bytes in the run's code page (`wide` false) or of UTF-16 text.
  void NewText(std::string_view text8, std::u16string_view text16, bool wide, TQKRTFPosition pos);

 private:
  // Small capitals and word-only underline cut a run in pieces; false when the run has
  // neither effect.
  bool NewTextWithEffects(std::string_view text8, std::u16string_view text16, bool wide, TQKRTFPosition pos);
  // The run's bytes as the item keeps them.
  std::string ItemText(std::string_view text8, std::u16string_view text16, bool wide, bool unicode);
  // The face of the current run: a SYMBOL field's font, else the font table's.
  std::u16string_view RunFontName(const TQKRTFCharProperties& cp) const;

  TQKRTFBuildState& FState;
  TQKRTFItemPlacer& FPlacer;
  TQKRTFLinkTracker& FLinks;
  bool FInEffects = false;  // a run cut by its character effects is being inserted
  std::u16string FText16;   // a run's bytes decoded, reused from run to run
};
