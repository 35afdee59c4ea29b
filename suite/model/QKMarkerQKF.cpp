/*
 * Parses the tail of a stored list marker's header into the marker: four blank-separated fields,
 * the first an integer or a double-quoted list-style name, the other three plain integers.
 * NextField splits the tail one field at a time and reports whether each field was quoted.
 * QKReadMarkerHeaderTail writes to the marker only after all four fields have parsed.
 * QKReadMarkerCustomProperty handles the marker's one custom property.
 */
#include "suite/model/QKMarkerQKF.h"

#include "platform/CodePages.h"
#include "suite/model/QKLabelItemQKF.h"
#include "suite/model/QKMarker.h"
#include "suite/model/QKStyle.h"

namespace {

// The next field of `s` from `pos`: a quoted string (quotes doubled inside) or a run
// of non-blank characters. False when nothing is left or a quote is not closed.
bool NextField(std::string_view s, size_t& pos, std::string& field, bool& quoted) {
  while (pos < s.size() && s[pos] == ' ') ++pos;
  if (pos >= s.size()) return false;
  field.clear();
  quoted = s[pos] == '"';
  if (!quoted) {
    while (pos < s.size() && s[pos] != ' ') field.push_back(s[pos++]);
    return true;
  }
  // Skip the opening quote. Inside, a doubled quote gives one literal quote: "a""b" yields a"b.
  ++pos;
  while (pos < s.size()) {
    if (s[pos] == '"') {
      if (pos + 1 < s.size() && s[pos + 1] == '"') {
        field.push_back('"');
        pos += 2;
        continue;
      }
      ++pos;
      return true;
    }
    field.push_back(s[pos++]);
  }
  // The text ended before a closing quote.
  return false;
}

}  // namespace

bool QKReadMarkerHeaderTail(TQKMarkerItemInfo& marker, std::string_view tail, const TQKStyle& style,
                            TQKFMarkerTail& info) {
  size_t pos = 0;
  std::string f[4];
  bool quoted[4] = {};
  for (int i = 0; i < 4; ++i)
    if (!NextField(tail, pos, f[i], quoted[i])) return false;
  int32_t listNo = 0, level = 0, start = 0, reset = 0;
  // A quoted name is converted to UTF-16 and compared exactly with each list style's name. The
  // first match wins; with no match listNo stays 0.
  if (quoted[0]) {
    std::u16string name = plat::Utf8ToUtf16(f[0]);
    for (int i = 0; i < style.ListStyles.Count(); ++i)
      if (style.ListStyles.ItemAt(i).StyleName == name) {
        listNo = i;
        break;
      }
  } else if (!QKFParseInt(f[0], listNo)) {
    return false;
  }
  // Level, start and reset must be unquoted integers, so a quoted number here rejects the whole
  // tail.
  if (quoted[1] || quoted[2] || quoted[3] || !QKFParseInt(f[1], level) || !QKFParseInt(f[2], start) ||
      !QKFParseInt(f[3], reset))
    return false;
  // Nothing is written before this point, so every earlier failure leaves the marker unchanged.
  marker.ListNo = listNo;
  marker.Level = level;
  marker.StartFrom = start;
  marker.Reset = reset != 0;
  info.QuotedList = quoted[0];
  return true;
}

bool QKReadMarkerCustomProperty(TQKMarkerItemInfo& marker, std::string_view name, std::string_view value) {
  if (name != "nohtmlsize") return false;
  // Any value other than "0" sets the flag, including an empty value.
  marker.NoHTMLImageSize = value != "0";
  return true;
}
