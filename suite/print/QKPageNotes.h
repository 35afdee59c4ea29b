// Footnotes and endnotes on the pages of a report.
//
// Init prepares one printable document per footnote (formatted at the main text's
// width); the page cut reserves each referenced footnote's height and the separator
// above the footnotes (FootnoteReserve). When a page is complete its footnotes are
// placed at the foot of its text area, in numbering order, under a short separator
// line:
//
//   queue := what the previous page could not hold, then this page's footnotes
//   if the queue fits below the text:   stack it upwards from the bottom of the area
//   else: place from just below the text; the footnote that reaches the bottom is cut
//         at a line (at least one line on a page without text) and the rest of it, and
//         everything after it, waits for the next page
//
// The next page reserves what waits (at most half its text area). After the last page
// what still waits gets pages of its own, then the endnotes follow the main text: on
// its last page when their first line fits, else on new pages, each page they continue
// on under a full-width separator. Pages added this way are the "extra" pages; the
// report's page count includes them.
//
// Positions are device pixels below the top of an output page's text area.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/Canvas.h"
#include "suite/print/QKPageInfo.h"
#include "suite/print/QKPlacedData.h"

struct TQKPageDrawContext;
class TCustomQKData;

// The text area of an output page: Top is where its text begins, Bottom where the
// room for text and notes ends.
struct TQKPageArea {
  int32_t Top = 0, Bottom = 0;
};

struct TQKPlacedPiece {
  TQKPlacedPtblQKData* Doc = nullptr;  // borrowed
  int PieceNo = 0;
};

struct TQKNoteSeparator {
  int32_t Y = 0;      // the line lies half a separator height above Y
  bool Full = false;  // the whole text width (else the first third)
};

// What one output page shows of the notes.
struct TQKNotePageLayout {
  std::vector<TQKPlacedPiece> Footnotes;  // top to bottom
  std::vector<TQKPlacedPiece> Endnotes;
  std::vector<TQKNoteSeparator> Separators;
  bool HasFootnotes() const { return !Footnotes.empty(); }
  int32_t FootnoteTop = 0;  // top of the first footnote (valid with footnotes)
};

class TQKPageNotes {
 public:
  // Prepares the footnotes of `main` (its absolute root's footnote sequence, table
  // cells included) with its formatting parameters. separatorHeight is the room kept
  // above the footnotes of a page and above endnotes. Footnotes referenced from
  // `others` (headers and footers, which repeat on every page) print once, on page 1.
  void Prepare(TCustomQKData& main, const TQKFormatParams& params, int32_t separatorHeight, int32_t lineWidth,
               const std::vector<TCustomQKData*>& others = {});
  // Forgets every placement (the prepared documents stay).
  void ResetPlacement();

  int32_t SeparatorHeight() const { return FSeparatorHeight; }
  // The height reserved on a page for the footnote whose document is `note` (nested
  // footnotes included); 0 for documents that are no prepared footnote.
  int32_t FootnoteReserve(const TCustomQKData& note) const;
  TQKFootnotePtblQKData* FindFootnote(const TCustomQKData& note) const;
  int FootnoteCount() const { return static_cast<int>(FFootnotes.size()); }

  // Number of main pages whose footnotes are placed.
  int PlacedPages() const { return FPlacedPages; }
  // Places the footnotes of main page pageNo (refs: its footnote list, may be null),
  // whose text ends at textBottom.
  void PlaceMainPage(int pageNo, const TQKFootnoteRefList* refs, int32_t textBottom, const TQKPageArea& area);
  // Height page 1 keeps for the footnotes of headers and footers (separator included).
  int32_t FirstPageReserve() const;
  // Height the next page keeps for footnotes that wait (separator included), at most
  // half of `textHeight`.
  int32_t WaitingReserve(int32_t textHeight) const;
  // After the last main page (mainPages, its text ending at endAt): pages for the
  // footnotes that wait, then the endnotes of `main`. `area` gives any page's text
  // area. Returns the bottom of the last endnote on the last page (endAt when none).
  int32_t Finish(TCustomQKData& main, const TQKFormatParams& params, int mainPages, int32_t endAt,
                 const std::function<TQKPageArea(int)>& area, bool showHidden);
  // Pages after the main document's last page.
  int ExtraPages() const { return FExtraPages; }

  const TQKNotePageLayout* Layout(int pageNo) const;
  // Draws the notes of output page pageNo; separators run from x over fullWidth.
  void Draw(int pageNo, plat::TCanvas& canvas, const TQKPageDrawContext& ctx, int32_t x, int32_t fullWidth,
            bool rightToLeft) const;

 private:
  TQKNotePageLayout& LayoutFor(int pageNo);
  void AddWithNested(TQKFootnotePtblQKData& note, std::vector<TQKPlacedPtblQKData*>& queue, int depth);
  void PlaceQueue(int pageNo, std::vector<TQKPlacedPtblQKData*> queue, int32_t textBottom, const TQKPageArea& area,
                  bool mustProgress);
  std::unique_ptr<TQKFootnotePtblQKData> MakeFootnote(TQKFootnoteItemInfo& note, const TQKFormatParams& params,
                                                      int depth);
  void DrawSeparator(plat::TCanvas& canvas, const TQKPageDrawContext& ctx, const TQKNoteSeparator& sep, int32_t x,
                     int32_t fullWidth, bool rightToLeft) const;

  int32_t FSeparatorHeight = 0, FLineWidth = 1;
  std::vector<std::unique_ptr<TQKFootnotePtblQKData>> FFootnotes;  // nested ones included
  std::unordered_map<const TCustomQKData*, TQKFootnotePtblQKData*> FBySource;
  std::vector<TQKFootnotePtblQKData*> FFromOthers;  // footnotes of headers and footers
  std::vector<std::unique_ptr<TQKEndnotePtblQKData>> FEndnotes;
  std::vector<TQKPlacedPtblQKData*> FWaiting;  // footnotes (or their rest) for the next page
  std::vector<TQKNotePageLayout> FLayouts;     // by output page
  int FPlacedPages = 0;
  int FExtraPages = 0;
};
