// Documents printed in pieces at places the page layout chooses: footnotes at the foot
// of the page that references them, endnotes after the main text, headers and footers
// in the page margins.
//
// A placed document shows the items of its source document (a note's document, a
// header's document) without copying them, is formatted at the main text's width, and
// is cut into pieces with the page cut of paginated documents: piece k is its "page" k,
// drawn with its top at PieceTop(k) below the top of the output page's text area.
#pragma once

#include <cstdint>
#include <vector>

#include "suite/print/QKPrintable.h"

class TQKFootnoteItemInfo;
class TQKEndnoteItemInfo;

class TQKPlacedPtblQKData : public TCustomMultiPagePtblQKData {
 public:
  // `source` is borrowed and must outlive this document.
  explicit TQKPlacedPtblQKData(TCustomQKData& source);

  TCustomQKData& Source() const { return FSource; }
  // Formats the source's items with `params` (the main document's canvas, interface,
  // resolution and width) and forgets every piece.
  void FormatFor(const TQKFormatParams& params);

  // ---- pieces ----
  // The cut state between pieces.
  TQKPageCutState Cut;
  bool Started() const { return !Pages.Empty(); }
  bool Done() const { return PagesFinished(Cut); }
  // Height still to place: the whole document before the first piece.
  int32_t RemainingHeight() const;
  // Height of the first line still to place (0 when nothing is left).
  int32_t NextLineHeight() const;
  // Cuts the next piece, at most `room` high (a piece always holds at least one line),
  // and puts its top at `top`. Returns the piece's number (from 1) and its height.
  int CutPiece(int32_t room, int32_t top, int32_t& height);
  // Forgets every piece.
  void ResetPieces();
  int32_t PieceTop(int pieceNo) const;
  // Moves an existing piece (a header drawn at the top of every page).
  void SetPieceTop(int pieceNo, int32_t top);

  // A piece is drawn with its top at PieceTop: the document Y of its first line
  // shown there.
  int32_t GetPageOriginY(int pageNo) const override;
  int32_t GetPageOriginY2(int pageNo) const override;

 private:
  TCustomQKData& FSource;
  std::vector<int32_t> FPieceTops;
};

// The printable copy of a footnote's document.
class TQKFootnotePtblQKData : public TQKPlacedPtblQKData {
 public:
  TQKFootnotePtblQKData(TQKFootnoteItemInfo& footnote, TCustomQKData& source)
      : TQKPlacedPtblQKData(source), Footnote(&footnote) {}
  TQKFootnoteItemInfo* Footnote;  // borrowed
  // 1-based position among the footnotes referenced from its page (0: not placed).
  int IndexOnPage = 0;
  // The output page that holds its reference (0: not placed).
  int ReferencePage = 0;
  // Footnotes referenced from inside this one's document: printed right after it.
  std::vector<TQKFootnotePtblQKData*> Nested;
};

// The printable copy of an endnote's document.
class TQKEndnotePtblQKData : public TQKPlacedPtblQKData {
 public:
  TQKEndnotePtblQKData(TQKEndnoteItemInfo& endnote, TCustomQKData& source)
      : TQKPlacedPtblQKData(source), Endnote(&endnote) {}
  TQKEndnoteItemInfo* Endnote;  // borrowed
  bool FromNewPage = false;     // begins at the top of a page of its own
};
