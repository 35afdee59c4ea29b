/*
 * Turns a borrowed source document into a paginated one that is cut, piece by piece, into the room
 * a caller offers, and remembers where each piece is drawn. FormatFor lays out the source's items
 * with zero top and bottom margins and forgets earlier pieces. CutPiece cuts the next page with
 * room as its height limit and records the piece's top, which GetPageOriginY and GetPageOriginY2
 * subtract so the piece is drawn at that offset. RemainingHeight and NextLineHeight let the caller
 * check whether content fits before it cuts.
 */
#include "suite/print/QKPlacedData.h"

#include <algorithm>
#include <climits>

TQKPlacedPtblQKData::TQKPlacedPtblQKData(TCustomQKData& source)
    : TCustomMultiPagePtblQKData(source.GetQKStyle(), source.GetParentData()), FSource(source) {
  ShowItemsOf(&source);
  // Page breaks mean nothing inside a note or a header; the page behind paints the
  // background.
  IgnorePageBreaks = true;
  ParentDrawsBack = true;
}

void TQKPlacedPtblQKData::FormatFor(const TQKFormatParams& params) {
  ResetPieces();
  ClearTemporal();
  Params = params;
  // Zero margins keep a piece's height to its content alone; the caller places it.
  Params.TopMargin = Params.BottomMargin = 0;
  AlreadyFormatted = false;
  // An empty source is left unformatted, and the height queries then answer 0.
  if (GetItemCount() > 0) Format();
}

void TQKPlacedPtblQKData::ResetPieces() {
  ResetPages(Cut);
  FPieceTops.clear();
}

int32_t TQKPlacedPtblQKData::RemainingHeight() const {
  if (GetItemCount() == 0 || DrawItems.Empty()) return 0;
  if (Pages.Empty()) return std::max(DocumentHeight, 0);
  if (PagesFinished(Cut)) return 0;
  return std::max(DocumentHeight - Pages.Last().StartY, 0);
}

int32_t TQKPlacedPtblQKData::NextLineHeight() const {
  if (GetItemCount() == 0 || DrawItems.Empty() || (!Pages.Empty() && PagesFinished(Cut))) return 0;
  const int first = Pages.Empty() ? 0 : Pages.Last().StartDrawItemNo;
  const int32_t top = Pages.Empty() ? 0 : Pages.Last().StartY;
  int64_t bottom = top;
  for (int d = first; d < DrawItems.Count(); ++d) {
    const TQKDrawLineInfo& item = DrawItems.Get(d);
    // The first line still to place runs from the first draw item up to the next one that starts a
    // new line. Its height is the lowest bottom, extra space below included, less the piece's
    // starting Y.
    if (d > first && item.FromNewLine) break;
    bottom = std::max<int64_t>(bottom, int64_t{item.Top} + item.Height + item.GetExtraSpaceBelow());
  }
  return static_cast<int32_t>(std::clamp<int64_t>(bottom - top, 0, INT32_MAX));
}

int TQKPlacedPtblQKData::CutPiece(int32_t room, int32_t top, int32_t& height) {
  const int pieceNo = Pages.Empty() ? 1 : Pages.Count();
  // The page limit is StartY + room: keep it inside 32 bits.
  const int32_t startY = Pages.Empty() ? 0 : std::max(Pages.Last().StartY, 0);
  int32_t maxHeight = std::min<int32_t>(room, INT32_MAX / 2 - startY);
  FormatNextPage(Cut, maxHeight, false);
  // Grows the list with zero tops so that index pieceNo - 1 exists.
  if (FPieceTops.size() < static_cast<size_t>(pieceNo)) FPieceTops.resize(static_cast<size_t>(pieceNo), 0);
  FPieceTops[static_cast<size_t>(pieceNo - 1)] = top;
  height = pieceNo <= Pages.Count() ? std::max(Pages.Items(pieceNo - 1).DocumentHeight, 0) : 0;
  return pieceNo;
}

int32_t TQKPlacedPtblQKData::PieceTop(int pieceNo) const {
  // Numbers outside the recorded pieces have a top of 0, which leaves the base origin unchanged.
  if (pieceNo < 1 || static_cast<size_t>(pieceNo) > FPieceTops.size()) return 0;
  return FPieceTops[static_cast<size_t>(pieceNo - 1)];
}

void TQKPlacedPtblQKData::SetPieceTop(int pieceNo, int32_t top) {
  if (pieceNo >= 1 && static_cast<size_t>(pieceNo) <= FPieceTops.size())
    FPieceTops[static_cast<size_t>(pieceNo - 1)] = top;
}

int32_t TQKPlacedPtblQKData::GetPageOriginY(int pageNo) const {
  // Subtracting the top makes document Y content appear that much lower. For a base origin of 500
  // and a top of 120 the origin is 380, so document Y 500 is drawn 120 below the text area's top.
  return TCustomMultiPagePtblQKData::GetPageOriginY(pageNo) - PieceTop(pageNo);
}

int32_t TQKPlacedPtblQKData::GetPageOriginY2(int pageNo) const {
  return TCustomMultiPagePtblQKData::GetPageOriginY2(pageNo) - PieceTop(pageNo);
}
