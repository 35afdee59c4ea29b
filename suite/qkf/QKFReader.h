// The QKF reader: records of a file held in memory read into a document. One reader
// reads one stream; the documents nested in it (notes, table cells, extra documents)
// are read by readers that share its context (options, warnings, file units,
// nesting depth).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "suite/qkf/QKF.h"

class TCustomQKData;
struct TQKFReaderContext;

// Reads `data` into `doc` (appending after its items). `replaceStyles` lets style
// records replace the style sheet's collections; nested documents never do.
// False with `error` (the reason, naming the line) on failure.
bool QKFReadStream(TQKFReaderContext& context, TCustomQKData& doc, std::string_view data, bool replaceStyles,
                   std::string& error);

// Numbers the list markers of `doc` and, with `noteReferences`, updates the note
// references inside the notes of its root (their notes' numbers are known only when
// every note is in place).
void QKFRenumber(TCustomQKData& doc, bool noteReferences);

// From a style index of the file to the index of the style it became in the sheet
// (inserting into a document whose styles stay); -1 for a style with no counterpart.
struct TQKFStyleMapping {
  bool Exists = false;
  std::vector<int> Map;
};

struct TQKFReaderContext {
  TQKFLoadSettings Settings;
  TQKFLoadResult* Result = nullptr;
  int32_t FileUnits = 0;  // TQKStyleUnits of the file
  int Depth = 0;
  // Inserting: the file's style records are merged into (or mapped onto) the sheet's
  // collections, and the style references read go through the mappings.
  bool Inserting = false;
  TQKFStyleMapping TextMap, ParaMap, ListMap;
  // Whether the first item of the outermost document continued a paragraph (its
  // record's paragraph style was -1).
  bool FirstItemSeen = false;
  bool FirstItemContinues = false;
};
