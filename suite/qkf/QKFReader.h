// The QKF reader: records of a file held in memory read into a document. One reader
// reads one stream; the documents nested in it (notes, table cells, extra documents)
// are read by readers that share its context (options, warnings, file units,
// nesting depth).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "suite/qkf/QKF.h"

class TCustomQKData;
struct TQKFReaderContext;

// Reads `data` into `doc` (appending after its items). `replaceStyles` lets style
// records replace the style sheet's collections; nested documents never do.
// False with `error` (the reason, naming the line) on failure.
bool QKFReadStream(TQKFReaderContext& context, TCustomQKData& doc, std::string_view data, bool replaceStyles,
                   std::string& error);

struct TQKFReaderContext {
  TQKFLoadSettings Settings;
  TQKFLoadResult* Result = nullptr;
  int32_t FileUnits = 0;  // TQKStyleUnits of the file
  int Depth = 0;
};
