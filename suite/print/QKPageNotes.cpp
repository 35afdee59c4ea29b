/*
 * Lays out footnotes and endnotes on output pages. Prepare builds one formatted printable per
 * footnote document and indexes it by source document. PlaceMainPage, called for main pages in
 * order, queues what the previous page left in FWaiting ahead of the page's own footnotes.
 * PlaceQueue then cuts the queue into pieces in FLayouts and leaves any rest in FWaiting for the
 * next call. Finish gives what still waits pages of its own and lays out the endnotes after it.
 * ResetPlacement must run before placing again, and Draw paints one page's layout.
 */
#include "suite/print/QKPageNotes.h"

#include <algorithm>
#include <climits>

#include "platform/Numbers.h"
#include "suite/model/QKNote.h"
#include "suite/print/QKPageDraw.h"

namespace {

// Footnotes inside footnotes are followed this deep; deeper ones print only their mark.
constexpr int kMaxNestedFootnoteDepth = 4;

}  // namespace

// Returns an owned printable for the note, or null without a document; its nested footnotes, up to
// the depth limit, are stored in FFootnotes and FBySource here and linked from Nested.
std::unique_ptr<TQKFootnotePtblQKData> TQKPageNotes::MakeFootnote(TQKFootnoteItemInfo& note,
                                                                  const TQKFormatParams& params, int depth) {
  TQKNoteData* doc = note.Document();
  if (!doc) return nullptr;
  auto printable = std::make_unique<TQKFootnotePtblQKData>(note, *doc);
  printable->FormatFor(params);
  if (depth < kMaxNestedFootnoteDepth) {
    for (TQKFootnoteItemInfo* inner = QKFindNextFootnote(*doc, nullptr, true); inner;
         inner = QKFindNextFootnote(*doc, inner, true)) {
      // A document that already has a printable is skipped, so each footnote document is formatted
      // once.
      if (!inner->Document() || FBySource.count(inner->Document())) continue;
      if (auto nested = MakeFootnote(*inner, params, depth + 1)) {
        printable->Nested.push_back(nested.get());
        FBySource[inner->Document()] = nested.get();
        FFootnotes.push_back(std::move(nested));
      }
    }
  }
  return printable;
}

void TQKPageNotes::Prepare(TCustomQKData& main, const TQKFormatParams& params, int32_t separatorHeight,
                           int32_t lineWidth, const std::vector<TCustomQKData*>& others) {
  // FFootnotes is emptied first, so ResetPlacement finds no pieces to reset.
  FFootnotes.clear();
  FBySource.clear();
  FFromOthers.clear();
  FEndnotes.clear();
  ResetPlacement();
  FSeparatorHeight = std::max(separatorHeight, 0);
  // The separator line is drawn at least one pixel wide.
  FLineWidth = std::max(lineWidth, 1);
  TCustomQKData& root = main.GetAbsoluteRootData();
  for (TQKFootnoteItemInfo* note = QKFindNextFootnote(root, nullptr, true); note;
       note = QKFindNextFootnote(root, note, true)) {
    // Page-local numbers are cleared even for skipped notes; PlaceMainPage assigns them again.
    note->PageLocalNumber = 0;
    if (!note->Document() || FBySource.count(note->Document())) continue;
    if (auto printable = MakeFootnote(*note, params, 0)) {
      FBySource[note->Document()] = printable.get();
      FFootnotes.push_back(std::move(printable));
    }
  }
  // Notes of headers and footers go to FFromOthers as well; the root was already scanned, so it is
  // skipped.
  for (TCustomQKData* other : others) {
    if (!other || other == &root) continue;
    for (TQKFootnoteItemInfo* note = QKFindNextFootnote(*other, nullptr, true); note;
         note = QKFindNextFootnote(*other, note, true)) {
      if (!note->Document() || FBySource.count(note->Document())) continue;
      if (auto printable = MakeFootnote(*note, params, 0)) {
        FBySource[note->Document()] = printable.get();
        FFromOthers.push_back(printable.get());
        FFootnotes.push_back(std::move(printable));
      }
    }
  }
}

void TQKPageNotes::ResetPlacement() {
  for (auto& f : FFootnotes) {
    f->ResetPieces();
    f->IndexOnPage = f->ReferencePage = 0;
  }
  // Endnote printables are dropped because Finish creates them again.
  FEndnotes.clear();
  FWaiting.clear();
  FLayouts.clear();
  FPlacedPages = 0;
  FExtraPages = 0;
}

TQKFootnotePtblQKData* TQKPageNotes::FindFootnote(const TCustomQKData& note) const {
  auto it = FBySource.find(&note);
  return it == FBySource.end() ? nullptr : it->second;
}

// Example: a footnote 60 high with nested footnotes of 20 and 30 reserves 110; negative heights
// count as 0.
int32_t TQKPageNotes::FootnoteReserve(const TCustomQKData& note) const {
  const TQKFootnotePtblQKData* f = FindFootnote(note);
  if (!f) return 0;
  int64_t height = std::max(f->DocumentHeight, 0);
  for (const TQKFootnotePtblQKData* nested : f->Nested) height += FootnoteReserve(nested->Source());
  return plat::SaturateToInt32(height);
}

// Grows the layouts so that page pageNo (from 1) exists, unlike Layout, which returns null out of
// range.
TQKNotePageLayout& TQKPageNotes::LayoutFor(int pageNo) {
  if (FLayouts.size() < static_cast<size_t>(pageNo)) FLayouts.resize(static_cast<size_t>(pageNo));
  return FLayouts[static_cast<size_t>(pageNo - 1)];
}

const TQKNotePageLayout* TQKPageNotes::Layout(int pageNo) const {
  if (pageNo < 1 || static_cast<size_t>(pageNo) > FLayouts.size()) return nullptr;
  return &FLayouts[static_cast<size_t>(pageNo - 1)];
}

// Queues depth first (each note, then its nested notes) and stops at the depth MakeFootnote stops
// at.
void TQKPageNotes::AddWithNested(TQKFootnotePtblQKData& note, std::vector<TQKPlacedPtblQKData*>& queue, int depth) {
  queue.push_back(&note);
  if (depth >= kMaxNestedFootnoteDepth) return;
  for (TQKFootnotePtblQKData* nested : note.Nested) AddWithNested(*nested, queue, depth + 1);
}

void TQKPageNotes::PlaceMainPage(int pageNo, const TQKFootnoteRefList* refs, int32_t textBottom,
                                 const TQKPageArea& area) {
  // What waited from the previous page goes first, ahead of this page's own footnotes.
  std::vector<TQKPlacedPtblQKData*> queue = std::move(FWaiting);
  FWaiting.clear();
  if (refs) {
    std::vector<TQKFootnotePtblQKData*> own;
    own.reserve(refs->size());
    for (const TCustomQKData* doc : *refs)
      if (TQKFootnotePtblQKData* f = doc ? FindFootnote(*doc) : nullptr) own.push_back(f);
    // Sorting by counter puts the notes in numbering order, and equal counters keep their
    // reference order; they are then numbered 1, 2, … on the page.
    std::stable_sort(own.begin(), own.end(), [](const TQKFootnotePtblQKData* a, const TQKFootnotePtblQKData* b) {
      return a->Footnote->Counter < b->Footnote->Counter;
    });
    for (size_t k = 0; k < own.size(); ++k) {
      own[k]->IndexOnPage = static_cast<int>(k + 1);
      own[k]->ReferencePage = pageNo;
      own[k]->Footnote->PageLocalNumber = static_cast<int32_t>(k + 1);
      AddWithNested(*own[k], queue, 0);
    }
  }
  // Footnotes of headers and footers are queued on page 1 only, after that page's own.
  if (pageNo == 1)
    for (TQKFootnotePtblQKData* f : FFromOthers) AddWithNested(*f, queue, 0);
  PlaceQueue(pageNo, std::move(queue), textBottom, area, false);
  FPlacedPages = std::max(FPlacedPages, pageNo);
}

void TQKPageNotes::PlaceQueue(int pageNo, std::vector<TQKPlacedPtblQKData*> queue, int32_t textBottom,
                              const TQKPageArea& area, bool mustProgress) {
  int64_t total = 0;
  for (TQKPlacedPtblQKData* doc : queue) total += doc->RemainingHeight();
  if (queue.empty()) return;
  const int64_t minTop = int64_t{textBottom} + FSeparatorHeight;
  // Example: area bottom 1000, text bottom 700, separator 20 gives minTop 720. A queue 200 high
  // fits, so it starts at 800; one 400 high starts at 720 and gets cut.
  int64_t y = total <= area.Bottom - minTop ? area.Bottom - total : minTop;
  TQKNotePageLayout& layout = LayoutFor(pageNo);
  bool continued = false;
  for (size_t k = 0; k < queue.size(); ++k) {
    TQKPlacedPtblQKData* doc = queue[k];
    const int32_t rest = doc->RemainingHeight();
    if (rest <= 0 && doc->Started()) continue;          // nothing left of it
    if (rest <= 0 && doc->DrawItems.Empty()) continue;  // an empty note
    const bool first = layout.Footnotes.empty();
    // The page's first note decides the separator: a note already begun on an earlier page gets a
    // full-width line.
    if (first) continued = doc->Started();
    int32_t room = INT32_MAX;
    if (y + rest > area.Bottom) {
      // Example: y 720 with area bottom 1000 and rest 400 leaves room 280 for this note.
      room = plat::SaturateToInt32(int64_t{area.Bottom} - y);
      // A footnote whose next line does not fit waits for the next page, unless the
      // page must take something (a page without text).
      if (room < doc->NextLineHeight() && !(first && mustProgress)) {
        // This note and every note after it wait for the next page, keeping their order.
        FWaiting.assign(queue.begin() + static_cast<std::ptrdiff_t>(k), queue.end());
        break;
      }
    }
    int32_t height = 0;
    // When the rest fits, room stays INT32_MAX and the cut takes all of it.
    const int piece = doc->CutPiece(room, plat::SaturateToInt32(y), height);
    if (first) layout.FootnoteTop = plat::SaturateToInt32(y);
    layout.Footnotes.push_back({doc, piece});
    y += height;
    if (!doc->Done()) {
      // A partly placed note stays at the head of the waiting list, followed by every note after
      // it.
      FWaiting.assign(queue.begin() + static_cast<std::ptrdiff_t>(k), queue.end());
      break;
    }
  }
  if (layout.HasFootnotes()) {
    // A footnote continued from the page before sits under a full-width line.
    layout.Separators.push_back({layout.FootnoteTop, continued});
  }
}

// Example: header footnotes reserving 50 and 30 with separator 20 give 100; none give 0.
int32_t TQKPageNotes::FirstPageReserve() const {
  int64_t height = 0;
  for (const TQKFootnotePtblQKData* f : FFromOthers) height += FootnoteReserve(f->Source());
  return height > 0 ? plat::SaturateToInt32(height + FSeparatorHeight) : 0;
}

int32_t TQKPageNotes::WaitingReserve(int32_t textHeight) const {
  int64_t waiting = 0;
  for (const TQKPlacedPtblQKData* doc : FWaiting) waiting += doc->RemainingHeight();
  if (waiting <= 0) return 0;
  waiting += FSeparatorHeight;
  // Example: 300 waiting, separator 20, textHeight 500 gives min(320, 250) = 250.
  return plat::SaturateToInt32(std::min<int64_t>(waiting, std::max(textHeight, 0) / 2));
}

int32_t TQKPageNotes::Finish(TCustomQKData& main, const TQKFormatParams& params, int mainPages, int32_t endAt,
                             const std::function<TQKPageArea(int)>& area, bool showHidden) {
  int page = std::max(mainPages, 1);
  int32_t start = endAt;
  // Footnotes that wait get pages of their own; every such page takes at least a line.
  while (!FWaiting.empty()) {
    ++page;
    const TQKPageArea a = area(page);
    std::vector<TQKPlacedPtblQKData*> queue = std::move(FWaiting);
    FWaiting.clear();
    PlaceQueue(page, std::move(queue), a.Top, a, true);
    start = a.Top;
  }
  auto roomEnd = [&](int p) {
    const TQKPageArea a = area(p);
    const TQKNotePageLayout* l = Layout(p);
    // Endnotes must end above a page's footnotes and their separator; without footnotes they may
    // run to the area's bottom.
    return l && l->HasFootnotes() ? plat::SaturateToInt32(int64_t{l->FootnoteTop} - FSeparatorHeight) : a.Bottom;
  };
  TCustomQKData& root = main.GetAbsoluteRootData();
  bool separatorDone = false;
  // Leaves room for the separator line above the first endnote.
  start = plat::SaturateToInt32(int64_t{start} + FSeparatorHeight);
  for (TQKEndnoteItemInfo* note = QKFindNextEndnote(root, nullptr, showHidden); note;
       note = QKFindNextEndnote(root, note, showHidden)) {
    if (!note->Document()) continue;
    auto printable = std::make_unique<TQKEndnotePtblQKData>(*note, *note->Document());
    printable->FormatFor(params);
    TQKEndnotePtblQKData& e = *printable;
    FEndnotes.push_back(std::move(printable));
    // An endnote with nothing to show is kept but gets no piece and no separator.
    if (e.RemainingHeight() <= 0) continue;
    // When the first line does not fit, the endnote starts a new page under a full-width
    // separator.
    if (int64_t{roomEnd(page)} - start < e.NextLineHeight()) {
      ++page;
      start = plat::SaturateToInt32(int64_t{area(page).Top} + FSeparatorHeight);
      e.FromNewPage = true;
      LayoutFor(page).Separators.push_back({start, true});
      separatorDone = true;
    } else if (!separatorDone) {
      LayoutFor(page).Separators.push_back({start, false});
      separatorDone = true;
    }
    for (;;) {
      int32_t height = 0;
      const int piece = e.CutPiece(plat::SaturateToInt32(int64_t{roomEnd(page)} - start), start, height);
      LayoutFor(page).Endnotes.push_back({&e, piece});
      start = plat::SaturateToInt32(int64_t{start} + height);
      if (e.Done()) break;
      // Each continuation starts a new page below a full-width separator.
      ++page;
      start = plat::SaturateToInt32(int64_t{area(page).Top} + FSeparatorHeight);
      LayoutFor(page).Separators.push_back({start, true});
    }
  }
  FExtraPages = page - std::max(mainPages, 1);
  // With no endnote created, endAt comes back unchanged, even after waiting footnotes added pages.
  return FEndnotes.empty() ? endAt : start;
}

void TQKPageNotes::Draw(int pageNo, plat::TCanvas& canvas, const TQKPageDrawContext& ctx, int32_t x, int32_t fullWidth,
                        bool rightToLeft) const {
  const TQKNotePageLayout* layout = Layout(pageNo);
  if (!layout) return;
  for (const TQKNoteSeparator& sep : layout->Separators) DrawSeparator(canvas, ctx, sep, x, fullWidth, rightToLeft);
  for (const TQKPlacedPiece& piece : layout->Footnotes) QKDrawPage(*piece.Doc, piece.PieceNo, pageNo, canvas, ctx);
  if (layout->Endnotes.empty()) return;
  // Endnotes report neither hyperlinks nor checkpoints.
  TQKPageDrawContext quiet = ctx;
  quiet.OnHyperlink = nullptr;
  quiet.OnCheckpoint = nullptr;
  for (const TQKPlacedPiece& piece : layout->Endnotes) QKDrawPage(*piece.Doc, piece.PieceNo, pageNo, canvas, quiet);
}

void TQKPageNotes::DrawSeparator(plat::TCanvas& canvas, const TQKPageDrawContext& ctx, const TQKNoteSeparator& sep,
                                 int32_t x, int32_t fullWidth, bool rightToLeft) const {
  TQKGraphicInterface* gi = ctx.GI;
  if (!gi) return;
  const int32_t s = FSeparatorHeight;
  int64_t left = x;
  int64_t width = fullWidth;
  if (!sep.Full) {
    // Example: fullWidth 600, separator 20 gives width 200, starting at x + 400 right to left; the
    // line runs from left + 10 to left + 180 at Y - 10.
    width = fullWidth / 3;
    if (rightToLeft) left += fullWidth - width;
  }
  const int64_t y = int64_t{sep.Y} - s / 2;
  const int64_t x1 = left + s / 2, x2 = left + width - s;
  // A width too small for the line draws nothing.
  if (x2 <= x1) return;
  // The caller's pen is saved and restored after the line.
  const plat::TPen old = canvas.Pen();
  canvas.Pen() = plat::TPen{clGray, FLineWidth, plat::TPenStyle::psSolid, false};
  gi->Line(canvas, plat::SaturateToInt32(x1), plat::SaturateToInt32(y), plat::SaturateToInt32(x2),
           plat::SaturateToInt32(y));
  canvas.Pen() = old;
}
