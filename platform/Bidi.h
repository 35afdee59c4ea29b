// Bidirectional analysis of one paragraph of UTF-16 text (Unicode Bidirectional
// Algorithm, UAX #9, through ICU).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace plat {

// A run of one embedding level, in visual order (left to right on the screen).
struct TBidiRun {
  int32_t Start = 0;   // logical index of its first code unit
  int32_t Length = 0;  // code units
  bool RightToLeft = false;
};

struct TBidiAnalysis {
  std::vector<uint8_t> Levels;           // embedding level of each code unit
  std::vector<TBidiRun> Runs;            // visual order
  std::vector<int32_t> VisualToLogical;  // code unit shown at each visual position
  std::vector<int32_t> LogicalToVisual;
  bool HasRightToLeft = false;  // some level is odd
};

// Analyses `text` with a left-to-right (or, with rtlBase, right-to-left) paragraph
// level. Gives false (and a plain left-to-right analysis) when the text is too long
// for the algorithm or the analysis fails.
bool AnalyzeBidi(std::u16string_view text, bool rtlBase, TBidiAnalysis& out);

// True when `text` holds a right-to-left character or a bidi control, so that it needs
// the analysis at all.
bool NeedsBidi(std::u16string_view text);

// True when `text` holds a strong right-to-left character (Hebrew, Arabic, ...).
bool HasRightToLeftCharacter(std::u16string_view text);

}  // namespace plat
