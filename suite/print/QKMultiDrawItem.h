// Draw items that can be cut into parts placed on successive pages (tables, and any
// item taller than a page that knows how to split itself).
//
// Pagination drives the protocol: InitSplit once when it meets the item, CanSplitFirst
// to learn whether a first part fits the room left on the current page, then SplitAt
// once per page until it returns false (the last part fitted). ResetPages forgets
// every part when the item moves to a later page or the pagination starts over. The
// base class cannot split: it answers false everywhere, so pagination treats it as an
// ordinary draw item.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "suite/layout/DLines.h"
#include "suite/model/QKUnits.h"
#include "suite/print/QKPageInfo.h"

class TQKMultiDrawItemInfo;

// One part of a split draw item: its height in device pixels.
class TQKMultiDrawItemPart {
 public:
  explicit TQKMultiDrawItemPart(TQKMultiDrawItemInfo* owner = nullptr, int32_t height = 0)
      : FOwner(owner), Height(height) {}
  virtual ~TQKMultiDrawItemPart() = default;
  TQKMultiDrawItemInfo* FOwner;  // borrowed: the draw item
  int32_t Height;
};

class TQKMultiDrawItemInfo : public TQKComplexLineHeightDrawLineInfo {
 public:
  std::vector<std::unique_ptr<TQKMultiDrawItemPart>> FPartsList;

  int32_t ClassCode() const override { return 4; }
  int PartCount() const { return static_cast<int>(FPartsList.size()); }
  int32_t PartHeight(int index) const { return FPartsList.at(static_cast<size_t>(index))->Height; }

  // The plain draw item's forms stay visible beside the ones pagination calls.
  using TQKComplexLineHeightDrawLineInfo::CanSplitFirst;
  using TQKComplexLineHeightDrawLineInfo::InitSplit;
  using TQKComplexLineHeightDrawLineInfo::SplitAt;

  // Prepares splitting; false: the item cannot be split now (treated as a whole).
  virtual bool InitSplit(const TQKScreenAndDevice& sad, bool ignorePageBreaks) {
    (void)sad, (void)ignorePageBreaks;
    return false;
  }
  // True when a first part not taller than y can be cut.
  virtual bool CanSplitFirst(int32_t y, const TQKScreenAndDevice& sad, bool firstOnPage, bool pageHasFootnotes,
                             bool footnotesChangeHeight, bool ignorePageBreaks) {
    (void)y, (void)sad, (void)firstOnPage, (void)pageHasFootnotes, (void)footnotesChangeHeight, (void)ignorePageBreaks;
    return false;
  }
  // Cuts the next part (at most y high; a first part on its page may have to exceed it
  // to make progress) and appends it to the parts list; may add the footnotes of its
  // content and lower maxHeight. True when more parts follow.
  virtual bool SplitAt(int32_t y, const TQKScreenAndDevice& sad, bool firstOnPage, TQKFootnoteRefList* footnotes,
                       int32_t& maxHeight, bool footnotesChangeHeight, bool ignorePageBreaks) {
    (void)y, (void)sad, (void)firstOnPage, (void)footnotes, (void)maxHeight, (void)footnotesChangeHeight,
        (void)ignorePageBreaks;
    return false;
  }
  // Forgets every part and withdraws the footnotes of its content from `footnotes`,
  // adding the height they held to releasedHeight.
  virtual void ResetPages(TQKFootnoteRefList* footnotes, int32_t& releasedHeight, bool footnotesChangeHeight) {
    (void)footnotes, (void)releasedHeight, (void)footnotesChangeHeight;
    FPartsList.clear();
  }
  // Footnote bookkeeping of the item's content.
  virtual void AddAllFootnotes(TQKFootnoteRefList& footnotes, int32_t& maxHeight, bool footnotesChangeHeight) {
    (void)footnotes, (void)maxHeight, (void)footnotesChangeHeight;
  }
  virtual void RemoveAllFootnotes(TQKFootnoteRefList& footnotes, int32_t& maxHeight, bool footnotesChangeHeight) {
    (void)footnotes, (void)maxHeight, (void)footnotesChangeHeight;
  }
};
