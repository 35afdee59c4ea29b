// Page records of a paginated document: where each page begins in the draw-item list
// and in document coordinates, how much content it holds, and the note documents it
// shows.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class TCustomQKData;

// The footnote documents referenced from one page, in the order of their references.
// Pagination only collects them; placing them on the page is the notes' business.
using TQKFootnoteRefList = std::vector<TCustomQKData*>;
// The sidenote and text-box documents of one page (collected by no step of pagination).
using TQKSidenoteList = std::vector<TCustomQKData*>;

// One page. Coordinates are device pixels of the canvas the document was formatted for,
// measured from the top of the document (its formatted draw items' coordinate space).
class TQKPageInfo {
 public:
  // Document Y shown at the top of the page's text area: the line top (paragraph space
  // before included) of the page's first line, or the top of the split item minus its
  // paragraph's space before when the page starts with a part of a split item.
  int32_t StartY = 0;
  // Index of the first draw item on the page.
  int32_t StartDrawItemNo = 0;
  // 0: the page begins with a whole draw item; k >= 1: it begins with part k of the
  // split draw item StartDrawItemNo (a table or a tall picture).
  int32_t StartPart = 0;
  // Only for pages that start inside a split item: the document Y shown at the top of
  // the page from the first draw item after the split item on (the split item's last
  // part ends the page's use of StartY).
  int32_t StartY2 = 0;
  // Height of the content placed on the page: from its start Y (StartY2 when StartPart
  // > 0) to the bottom of its last line, that paragraph's space after included.
  int32_t DocumentHeight = 0;
  // Footnote documents referenced from the page (none: no footnotes). The documents are
  // borrowed; the list is the page's.
  std::unique_ptr<TQKFootnoteRefList> FootnoteQKDataList;
  // Sidenote and text-box documents of the page; stays empty.
  std::unique_ptr<TQKSidenoteList> Sidenotes;

  TQKPageInfo() = default;
  TQKPageInfo(const TQKPageInfo& other) { Assign(other); }
  TQKPageInfo& operator=(const TQKPageInfo& other) {
    if (this != &other) Assign(other);
    return *this;
  }
  TQKPageInfo(TQKPageInfo&&) = default;
  TQKPageInfo& operator=(TQKPageInfo&&) = default;

  // Copies every field (the lists as copies of the same borrowed documents).
  void Assign(const TQKPageInfo& source);
};

// The pages of a document; page n (from 1) is item n - 1.
class TQKPageCollection {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  bool Empty() const { return FItems.empty(); }
  TQKPageInfo& Add() { return FItems.emplace_back(); }
  // Item index (0-based); raises std::out_of_range outside the collection.
  TQKPageInfo& Items(int index) { return FItems.at(static_cast<size_t>(index)); }
  const TQKPageInfo& Items(int index) const { return FItems.at(static_cast<size_t>(index)); }
  TQKPageInfo& Last() { return FItems.back(); }
  const TQKPageInfo& Last() const { return FItems.back(); }
  void Clear() { FItems.clear(); }

 private:
  std::vector<TQKPageInfo> FItems;
};
