// Adding the styles of another sheet to this one (inserting loaded content): each
// source style gets an index here, recorded in a mapping from source index to
// resulting index.
#pragma once

#include <vector>

#include "suite/model/QKStyleInfos.h"

class TCustomQKData;

enum TQKStyleMergeMode {
  qks_merge_SmartMerge,  // reuse an equal style (the same index first), else append a copy
  qks_merge_Map,         // append nothing: map to the most similar existing style
  qks_merge_Append,      // append every source style
};

// Every style appended is non-standard, the document's root gets AfterAddStyle for
// it (when a document is given), and its references are renumbered through the
// mapping (a paragraph's DefStyleNo through `textMapping` when given); a reference
// that the mapping does not cover becomes -1. The source is not changed.
void MergeTextStyles(TFontInfos& target, const TFontInfos& source, TQKStyleMergeMode mode, TCustomQKData* doc,
                     std::vector<int>& mapping);
void MergeParaStyles(TParaInfos& target, const TParaInfos& source, TQKStyleMergeMode mode, TCustomQKData* doc,
                     const std::vector<int>* textMapping, std::vector<int>& mapping);
void MergeListStyles(TQKListInfos& target, const TQKListInfos& source, TQKStyleMergeMode mode, TCustomQKData* doc,
                     std::vector<int>& mapping);

// Simple equality with references ignored, then `other`'s NextStyleNo / NextParaNo
// tested through `mapping` (source index -> index here): equal when the reference is
// negative or not covered by the mapping.
bool IsSimpleEqualEx(const TFontInfo& mine, const TFontInfo& other, const std::vector<int>& mapping);
bool IsSimpleEqualEx(const TParaInfo& mine, const TParaInfo& other, const std::vector<int>& mapping);
