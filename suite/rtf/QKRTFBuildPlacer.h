// Where the items of an RTF load go: at the insertion point of the loaded document
// (the load may insert into a document that has items already) or at the end of a
// note's, a header's or a table cell's document. A numbered paragraph starts with its
// list marker; pending bookmarks and page breaks go to the next item placed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "suite/rtf/QKRTFBuildSections.h"

class TCustomQKItemInfo;
struct TQKRTFBuildState;

class TQKRTFItemPlacer {
 public:
  explicit TQKRTFItemPlacer(TQKRTFBuildState& state);

  // The paragraph style of an item at `pos`: the reader's paragraph for a new paragraph,
  // otherwise the style of the paragraph the item continues.
  int32_t ParaFor(TQKRTFPosition pos);

  // Inserts an item at `pos` (after the list marker of a numbered paragraph it starts);
  // returns its index in the current document.
  int Insert(std::unique_ptr<TCustomQKItemInfo> item, std::string raw, TQKRTFPosition pos);
  // Inserts an item without a list marker.
  int Place(std::unique_ptr<TCustomQKItemInfo> item, std::string raw, TQKRTFPosition pos);
  // Moves items taken out of a cell to the reading position of the current document.
  void PlaceExtracted(std::vector<std::unique_ptr<TCustomQKItemInfo>> items);

  // The index of the item before the reading position of the current document (-1 when
  // there is none; the index may be out of range).
  int PreviousIndex() const;
  // Nothing was inserted into the loaded document yet.
  bool NothingInserted() const { return FFirstTime; }

  TQKRTFSectionPages& Sections() { return FSections; }
  const TQKRTFSectionPages& Sections() const { return FSections; }

 private:
  int32_t LastParaNo() const;
  // Pending bookmark and page break, and the row being read learns that it has content.
  void TakePending(TCustomQKItemInfo& item);

  TQKRTFBuildState& FState;
  const bool FAllowNewPara;  // items that would start a paragraph start a line when false
  bool FFirstTime = true;    // the first insertion into the loaded document is still to come
  int FInsertPoint = 0;      // where the next item of the loaded document goes
  TQKRTFSectionPages FSections;
};
