/*
 * Deep-copies a page record: scalar fields as they are, and each note list as a new list of the
 * same document pointers, or null when the source has none.
 */
#include "suite/print/QKPageInfo.h"

void TQKPageInfo::Assign(const TQKPageInfo& source) {
  StartY = source.StartY;
  StartDrawItemNo = source.StartDrawItemNo;
  StartPart = source.StartPart;
  StartY2 = source.StartY2;
  DocumentHeight = source.DocumentHeight;
  FootnoteQKDataList =
      source.FootnoteQKDataList ? std::make_unique<TQKFootnoteRefList>(*source.FootnoteQKDataList) : nullptr;
  Sidenotes = source.Sidenotes ? std::make_unique<TQKSidenoteList>(*source.Sidenotes) : nullptr;
}
