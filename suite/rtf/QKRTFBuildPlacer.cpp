/*
 * Puts the items of an RTF load into the current document. In the loaded document items go at
 * FInsertPoint, which starts at its item count and advances with each insertion; in a note's,
 * header's or cell's document they go at the end. Insert puts a list marker before the first item
 * of a numbered paragraph; Place sets the item's paragraph flags, gives it the pending bookmark
 * and page break, and in the main text asks the section pages for breaks; PlaceExtracted moves a
 * run of items at once.
 */
#include "suite/rtf/QKRTFBuildPlacer.h"

#include "suite/model/CQKData.h"
#include "suite/model/QKNonTextItems.h"
#include "suite/rtf/QKRTFBuildState.h"

TQKRTFItemPlacer::TQKRTFItemPlacer(TQKRTFBuildState& state)
    : FState(state),
      FAllowNewPara(state.Options.AllowNewPara),
      FInsertPoint(state.Data.GetItemCount()),
      FSections(state.Reader) {}

int TQKRTFItemPlacer::PreviousIndex() const {
  // In the main text the item before the insertion point; elsewhere the last item, since items go
  // to the end.
  return FState.InMain() ? FInsertPoint - 1 : FState.Current->GetItemCount() - 1;
}

int32_t TQKRTFItemPlacer::LastParaNo() const {
  const int idx = PreviousIndex();
  // With no item before the reading position the paragraph style is 0.
  if (idx < 0 || idx >= FState.Current->GetItemCount()) return 0;
  return FState.Current->GetItem(idx).ParaNo;
}

int32_t TQKRTFItemPlacer::ParaFor(TQKRTFPosition pos) {
  if (pos != rtf_ts_NewPara) return LastParaNo();
  return FState.Styles.ParaStyle(FState.Reader, FState.Reader.RTFState().FParaProps);
}

int TQKRTFItemPlacer::Insert(std::unique_ptr<TCustomQKItemInfo> item, std::string raw, TQKRTFPosition pos) {
  if (pos == rtf_ts_NewPara && FState.Lists.Enabled()) {
    // A numbered paragraph starts with its list marker; the item continues it.
    if (auto marker = FState.Lists.MarkerForParagraph(FState.Reader, *FState.Current)) {
      marker->ParaNo = FState.Styles.ParaStyle(FState.Reader, FState.Reader.RTFState().FParaProps,
                                               FState.Lists.FirstIndentOverride());
      item->ParaNo = marker->ParaNo;
      int idx = Place(std::move(marker), {}, rtf_ts_NewPara);
      FState.Lists.MarkerInserted(*FState.Current, idx);
      // The item continues the marker's paragraph instead of starting one.
      pos = rtf_ts_ContinuePara;
    }
  }
  return Place(std::move(item), std::move(raw), pos);
}

void TQKRTFItemPlacer::TakePending(TCustomQKItemInfo& item) {
  if (!FState.BookmarkName.empty()) {
    item.SetCheckpoint(std::make_unique<TQKCPInfo>());
    item.GetCheckpoint()->Name = std::move(FState.BookmarkName);
    // Cleared after the move so the bookmark goes to one item only.
    FState.BookmarkName.clear();
  }
  // A page break read in another document waits until items go there again.
  if (FState.PageBreak && FState.PageBreakData == FState.Current) {
    item.SetPageBreakBefore(true);
    FState.PageBreak = false;
  }
  TCustomQKData& doc = *FState.Current;
  if (!FState.Tables.empty() && &FState.Tables.back()->CurrentCell() == &doc) {
    // Something went into the row being read; a page break in its empty first cell
    // belongs to the row.
    TQKRTFTableBuild& t = *FState.Tables.back();
    // A page break on the first item of an empty first cell moves to the row.
    if (t.CurrentCol() == 0 && doc.GetItemCount() == 0 && item.PageBreakBefore()) t.RowPageBreakBefore = true;
    t.RowFinished = false;
  }
}

int TQKRTFItemPlacer::Place(std::unique_ptr<TCustomQKItemInfo> item, std::string raw, TQKRTFPosition pos) {
  if (pos == rtf_ts_ContinuePara)
    item->SetSameAsPrev(true);
  else if (pos == rtf_ts_NewLine || !FAllowNewPara)
    item->SetBR(true);
  TakePending(*item);
  TCustomQKData& doc = *FState.Current;
  const bool inMain = FState.InMain();
  int at = inMain ? FInsertPoint : doc.GetItemCount();
  if (at == 0 || doc.GetItem(at - 1).IsFullWidth()) {
    // Nothing before to continue: the item starts a paragraph (a leading \line too).
    item->SetSameAsPrev(false);
    item->SetBR(false);
  }
  if (!inMain) {
    doc.InsertItemR(at, std::move(raw), std::move(item));
    return at;
  }
  // Only the main text gets section and \pagebb breaks.
  FSections.BreaksBefore(*item, at, doc);
  if (FFirstTime) {
    FFirstTime = false;
    int index = FInsertPoint;
    // The first item goes through InsertFirstQKFItem, which may move index; when it refuses,
    // FailedBecauseOfProtect is set and the load stops.
    if (!doc.InsertFirstQKFItem(index, std::move(raw), std::move(item))) {
      FState.Options.FailedBecauseOfProtect = true;
      throw TQKRTFLoadStopped{};
    }
    FInsertPoint = index;
    // index ends one past the inserted item, which is returned.
    return FInsertPoint - 1;
  }
  doc.InsertItemR(FInsertPoint, std::move(raw), std::move(item));
  // Returns the item's index and moves the insertion point past it.
  return FInsertPoint++;
}

void TQKRTFItemPlacer::PlaceExtracted(std::vector<std::unique_ptr<TCustomQKItemInfo>> items) {
  if (items.empty()) return;
  const int n = static_cast<int>(items.size());
  // The first extracted item always starts a paragraph.
  items.front()->ItemOptions.Exclude(qkioSameAsPrev).Exclude(qkioBR);
  if (FState.InMain()) {
    FState.Current->InsertExtractedItems(FInsertPoint, std::move(items));
    FInsertPoint += n;
    // Items now exist, so a later Place skips InsertFirstQKFItem.
    FFirstTime = false;
  } else {
    FState.Current->InsertExtractedItems(FState.Current->GetItemCount(), std::move(items));
  }
}
