// Cutting one page from the draw items of a paginated document.
//
// A cutter lives for one FormatNextPage call. It places draw items on the current page
// (the last page record) until one overflows the page's limit
//   Limit = StartY + MaxHeight - StartAt
// or carries a page break, then searches back for the place where the page really
// ends (FindPageBreak) and adds the next page record there. The search honours
// keep-lines-together, keep-with-next and widow/orphan control, moves a line whose
// floating box reaches below the page, and moves lines that sit beside a floating box
// that would be cut. Every page keeps at least its first line, so every cut advances.
// Split items (QKMultiDrawItem.h) are cut into parts, one per page.
#pragma once

#include <cstdint>

#include "suite/print/QKPrintable.h"

class TQKMultiDrawItemInfo;

class TQKPageCutter {
 public:
  TQKPageCutter(TCustomMultiPagePtblQKData& data, TQKPageCutState& state, int32_t& maxHeight,
                bool footnotesChangeHeight);
  // Cuts the current page: either a page record for the next page is added, or the
  // document ends on the current page (DrawItemNo = count, EndAt set).
  void Run();

 private:
  // The paragraph flags the break search reads, taken from one draw item.
  struct TParaKeep {
    bool KeepLinesTogether = false, KeepWithNext = false, WidowOrphanControl = false;
  };

  int32_t Limit() const { return FState.StartY + FMaxHeight - FState.StartAt; }
  TQKPageInfo& CurrentPage() { return FData.Pages.Last(); }
  TParaKeep KeepOf(int k) const;
  TQKMultiDrawItemInfo& Multi(int k) const;

  // Continues a split item on this page; true when the page is complete.
  bool ContinueSplit();
  // Meets a split item in the main loop. Returns 0: treat as a whole item; 1: the page
  // is complete; 2: splitting started on this page, continue with ContinueSplit.
  int PlaceSplitItem(bool forcedBreak);
  // The break search. s: a split item is being placed; n: draw item i itself was not
  // counted (its footnotes not added); b: at the bottom (nothing overflows, only floating
  // boxes matter). True when the page now ends before the draw item it was called for.
  bool FindPageBreak(bool s, bool n, bool b);
  // Steps of the search.
  int SearchBack(int c, TParaKeep p, int pageStart);
  int ForceProgress(int c, int i0, int pageStart) const;
  void Withdraw(int c, int i0, bool n);
  void KeepFootnotesOfKeptItems(int c, int i0, bool n);
  // Adds a page record starting at c with StartY = y; the previous page gets the
  // footnote list and its content height.
  TQKPageInfo& StartNextPage(int c, int32_t y, int32_t prevContentBottom);
  // Footnotes.
  bool InFootnotes(const TCustomQKData* note) const;
  void AddFootnote(TCustomQKData& note);
  void RemoveFootnote(const TCustomQKData* note);
  // The document ended on the current page.
  void FinishLastPage();

  TCustomMultiPagePtblQKData& FData;
  TQKPageCutState& FState;
  int32_t& FMaxHeight;
  bool FFootnotesChangeHeight;
  const TQKDrawItemIndex& FIndex;
  const int FCount;
  int FI = 0;  // the draw item being placed
  bool FPageAdded = false;
};
