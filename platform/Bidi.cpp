/*
 * Decides whether UTF-16 text needs bidirectional handling and, when it does, runs ICU's bidi
 * algorithm over one paragraph, copying levels, visual runs and both index maps into a
 * TBidiAnalysis. NeedsBidi and HasRightToLeftCharacter are cheap scans that skip code units below
 * U+0590. AnalyzeBidi first fills an identity left-to-right analysis, so the output is usable
 * whichever path it returns on.
 */
#include "platform/Bidi.h"

#include <unicode/ubidi.h>
#include <unicode/uchar.h>

#include <memory>
#include <numeric>

#include "platform/TextScan.h"

namespace plat {
namespace {

struct TUBiDiDeleter {
  void operator()(UBiDi* b) const { ubidi_close(b); }
};

// Identity analysis: every level 0, one run over the whole text (no run for empty text), and both
// maps sending i to i.
void PlainLeftToRight(std::u16string_view text, TBidiAnalysis& out) {
  int32_t n = static_cast<int32_t>(text.size());
  out.Levels.assign(text.size(), 0);
  out.Runs.clear();
  if (n > 0) out.Runs.push_back(TBidiRun{0, n, false});
  out.VisualToLogical.resize(text.size());
  std::iota(out.VisualToLogical.begin(), out.VisualToLogical.end(), 0);
  out.LogicalToVisual = out.VisualToLogical;
  out.HasRightToLeft = false;
}

}  // namespace

bool NeedsBidi(std::u16string_view text) {
  // Scanning starts at the index LeadingBelowU0400 returns; code units below U+0590 are never
  // right-to-left characters or bidi controls.
  for (size_t i = LeadingBelowU0400(text); i < text.size(); ++i) {
    char16_t u = text[i];
    if (u < 0x0590) continue;
    // Any surrogate answers true without decoding the pair, so some left-to-right supplementary
    // text is sent to the full analysis as well.
    if (u >= 0xD800 && u <= 0xDFFF) return true;  // supplementary planes hold RTL scripts too
    switch (u_charDirection(u)) {
      case U_RIGHT_TO_LEFT:
      case U_RIGHT_TO_LEFT_ARABIC:
      case U_RIGHT_TO_LEFT_EMBEDDING:
      case U_RIGHT_TO_LEFT_OVERRIDE:
      case U_RIGHT_TO_LEFT_ISOLATE:
      case U_LEFT_TO_RIGHT_EMBEDDING:
      case U_LEFT_TO_RIGHT_OVERRIDE:
      case U_LEFT_TO_RIGHT_ISOLATE:
      case U_FIRST_STRONG_ISOLATE:
      case U_ARABIC_NUMBER:
        return true;
      default:
        break;
    }
  }
  return false;
}

bool HasRightToLeftCharacter(std::u16string_view text) {
  for (size_t i = LeadingBelowU0400(text); i < text.size();) {
    char32_t c = text[i++];
    if (c >= 0xD800 && c <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF)
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00);
    if (c < 0x0590) continue;
    const UCharDirection d = u_charDirection(static_cast<UChar32>(c));
    if (d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC) return true;
  }
  return false;
}

bool AnalyzeBidi(std::u16string_view text, bool rtlBase, TBidiAnalysis& out) {
  int32_t n = static_cast<int32_t>(text.size());
  PlainLeftToRight(text, out);
  if (text.size() > static_cast<size_t>(INT32_MAX)) return false;
  if (n == 0) return true;
  UErrorCode err = U_ZERO_ERROR;
  // The UBiDi object owns the levels array read below, so it must stay alive until the levels are
  // copied out.
  std::unique_ptr<UBiDi, TUBiDiDeleter> bidi(ubidi_openSized(n, 0, &err));
  if (U_FAILURE(err)) return false;
  // Paragraph level 1 is right-to-left and 0 left-to-right; the UBiDi object keeps a pointer to
  // the text rather than a copy.
  ubidi_setPara(bidi.get(), reinterpret_cast<const UChar*>(text.data()), n, rtlBase ? 1 : 0, nullptr, &err);
  if (U_FAILURE(err)) return false;
  const UBiDiLevel* levels = ubidi_getLevels(bidi.get(), &err);
  if (U_FAILURE(err)) return false;
  int32_t runs = ubidi_countRuns(bidi.get(), &err);
  if (U_FAILURE(err)) return false;
  std::vector<TBidiRun> runList;
  for (int32_t r = 0; r < runs; ++r) {
    int32_t start = 0, len = 0;
    UBiDiDirection dir = ubidi_getVisualRun(bidi.get(), r, &start, &len);
    runList.push_back(TBidiRun{start, len, dir == UBIDI_RTL});
  }
  std::vector<int32_t> v2l(text.size()), l2v(text.size());
  // An ICU call returns at once when err already holds a failure, so the single check after both
  // maps covers both.
  ubidi_getVisualMap(bidi.get(), v2l.data(), &err);
  ubidi_getLogicalMap(bidi.get(), l2v.data(), &err);
  if (U_FAILURE(err)) return false;
  // The output is overwritten only after every ICU call succeeded; any earlier return leaves the
  // identity analysis in place.
  out.Levels.assign(levels, levels + n);
  out.Runs = std::move(runList);
  out.VisualToLogical = std::move(v2l);
  out.LogicalToVisual = std::move(l2v);
  out.HasRightToLeft = false;
  // Odd levels are right-to-left, e.g. level 1 or 3, so one odd level sets the flag.
  for (uint8_t l : out.Levels) out.HasRightToLeft |= (l & 1) != 0;
  return true;
}

}  // namespace plat
