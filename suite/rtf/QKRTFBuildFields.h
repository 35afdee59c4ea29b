// Fields of an RTF load that become items of their own: SEQ fields become sequence
// items, PAGE and NUMPAGES page-number and page-count items, in the run's text style.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "suite/rtf/QKRTF.h"

struct TQKRTFBuildState;
class TQKRTFItemPlacer;
class TQKRTFLinkTracker;

class TQKRTFFieldBuilder {
 public:
  TQKRTFFieldBuilder(TQKRTFBuildState& state, TQKRTFItemPlacer& placer, TQKRTFLinkTracker& links)
      : FState(state), FPlacer(placer), FLinks(links) {}

  void NewSeq(TQKRTFPosition pos, const std::u16string& name, TQKRTFSeqType type, bool reset, int32_t startFrom);
  // A page number, or the page count when `count`.
  void NewPageField(TQKRTFPosition pos, TQKRTFPageNumberType type, bool count);

 private:
  int32_t FieldTextStyle();
  template <class Item>
  void InsertField(std::unique_ptr<Item> item, TQKRTFPosition pos);

  TQKRTFBuildState& FState;
  TQKRTFItemPlacer& FPlacer;
  TQKRTFLinkTracker& FLinks;
};
