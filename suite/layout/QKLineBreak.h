// Break opportunities inside a run of text: the line-breaking pair table for Unicode
// text (classes 0-21 in the manner of UAX #14: opening and closing punctuation,
// quotation, glue, numerals, ideographs, hyphens, combining marks...) and spaces (and
// soft hyphens) for 8-bit text.
#pragma once

#include <cstdint>
#include <string_view>

// The line-breaking class of one UTF-16 code unit (12 for anything not listed).
uint8_t QKLineBreakClass(char16_t c);

// True when a line may break between a and b; `spacesBetween` tells whether at least
// one space separates them.
bool QKCanBreakBetween(char16_t a, char16_t b, bool spacesBetween);

// The number of code units of str[0 ... ] that go on the line when the line can hold
// `fit` of them: the line ends after the last break opportunity whose next character
// starts at or before `fit`, and the spaces that follow that opportunity stay on the
// line (so the result may exceed `fit` by trailing spaces only). 0 when there is no
// break opportunity inside str[0 ... fit]. `fit` is clamped to str.size().
size_t QKFindLineBreak(std::u16string_view str, size_t fit, bool unicode);

// True when a break is allowed between the end of the content before a run (last
// character `prev`, `prevSpace` when spaces end it) and the run's first character.
bool QKCanBreakBeforeRun(char16_t prev, bool prevSpace, char16_t first, bool unicode);

// The width of the widest piece of `str` between break opportunities (spaces at a
// piece's end hang and do not count); `coords` holds the cumulative widths of the
// characters (coords[i] = width of str[0 ... i]).
int32_t QKWidestUnbreakablePiece(std::u16string_view str, const int32_t* coords, bool unicode);

// Scans text forward for the first break opportunity, across the runs of a line: the
// context (last character that is not a space, and whether spaces followed it) carries
// over from one run to the next.
struct TQKBreakScanner {
  char16_t Prev = 0;
  bool HasPrev = false;
  bool Spaces = false;

  // Takes a run as context without looking for opportunities inside it.
  void Feed(std::u16string_view str);
  // The index of the first character of `str` before which a line may break (spaces
  // before it stay on the line), or str.size() when there is none; the context then
  // covers the part scanned.
  size_t FirstBreak(std::u16string_view str, bool unicode);
};
