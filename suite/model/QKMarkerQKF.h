// Reading a list marker's stored (QKF) header tail, for the QKF reader: four fields
// "list level start reset". The list reference is an integer (mapped by the reader
// through its list-style mapping) or a list style's name in double quotes (inner
// quotes doubled), looked up by exact name among the list styles (no match gives 0).
#pragma once

#include <string_view>

class TQKMarkerItemInfo;
class TQKStyle;

struct TQKFMarkerTail {
  bool QuotedList = false;  // ListNo was resolved by name (no mapping applies)
};

// False, marker unchanged, when a field is missing or not a valid value.
bool QKReadMarkerHeaderTail(TQKMarkerItemInfo& marker, std::string_view tail, const TQKStyle& style,
                            TQKFMarkerTail& info);
// "nohtmlsize": true when the name is the marker's own.
bool QKReadMarkerCustomProperty(TQKMarkerItemInfo& marker, std::string_view name, std::string_view value);
