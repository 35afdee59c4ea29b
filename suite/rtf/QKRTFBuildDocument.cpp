/*
 * At the end of a whole-document load, copies the reader's page size, margins, view settings,
 * document information and header and footer distances into the root document's parameters, then
 * lets the section pages store theirs. Separately, the file's footnote and endnote numbering is
 * adopted into the style sheet, and the notes are renumbered only when either kind changed.
 */
#include "suite/rtf/QKRTFBuildDocument.h"

#include "suite/model/CQKData.h"
#include "suite/model/QKDocParams.h"
#include "suite/model/QKStyle.h"
#include "suite/rtf/QKRTFBuildNotes.h"
#include "suite/rtf/QKRTFBuildSections.h"
#include "suite/rtf/QKRTFBuildState.h"

namespace {

// Twip values go through the parameters' own FromTwips. Header and footer distances of zero or
// less leave the existing FooterY and HeaderY as they were. Section values come from the state the
// reader is in at the time of the call. sections.Store runs last, after every other field is set.
void StoreDocParameters(const TQKRTFReader& reader, TQKDocParameters& p, const TQKRTFSectionPages& sections) {
  const TQKRTFDocProperties& dp = reader.DocProps();
  p.PageWidth = p.FromTwips(dp.FPaperWidthTw);
  p.PageHeight = p.FromTwips(dp.FPaperHeightTw);
  p.LeftMargin = p.FromTwips(dp.FLeftMarginTw);
  p.RightMargin = p.FromTwips(dp.FRightMarginTw);
  p.TopMargin = p.FromTwips(dp.FTopMarginTw);
  p.BottomMargin = p.FromTwips(dp.FBottomMarginTw);
  p.ZoomPercent = dp.FViewScale;
  p.FacingPages = dp.FFacingPages;
  // Full page maps to full page, best fit to page width, and any other zoom kind to custom.
  p.ZoomMode = dp.FZoomKind == rtf_zk_FullPage  ? qkzmFullPage
               : dp.FZoomKind == rtf_zk_BestFit ? qkzmPageWidth
                                                : qkzmCustom;
  p.MirrorMargins = dp.FMirrorMargins;
  p.Author = dp.FAuthor;
  p.Title = dp.FTitle;
  p.Comments = dp.FComments;
  p.Subject = dp.FSubject;
  p.Keywords = dp.FKeywords;
  p.Creator = dp.FGenerator;
  p.Orientation = dp.FLandscape ? poLandscape : poPortrait;
  const TQKRTFSectionProperties& sp = reader.RTFState().FSectProps;
  if (sp.FFooterYTw > 0) p.FooterY = p.FromTwips(sp.FFooterYTw);
  if (sp.FHeaderYTw > 0) p.HeaderY = p.FromTwips(sp.FHeaderYTw);
  p.TitlePage = sp.FHasTitlePage;
  sections.Store(p);
}

void StoreNoteNumbering(const TQKRTFDocProperties& dp, TCustomQKData& data) {
  TQKStyle& sheet = data.GetQKStyle();
  sheet.FootnotePageReset = dp.FFootnotePageRestart;
  // A negative numbering means the file named none, so the sheet's current kind is kept.
  const TQKSeqType footnotes =
      dp.FFootnoteNumbering >= 0 ? static_cast<TQKSeqType>(dp.FFootnoteNumbering) : sheet.FootnoteNumbering;
  const TQKSeqType endnotes =
      dp.FEndnoteNumbering >= 0 ? static_cast<TQKSeqType>(dp.FEndnoteNumbering) : sheet.EndnoteNumbering;
  // Renumbering walks every note, so it runs only when a kind actually changed.
  if (footnotes != sheet.FootnoteNumbering || endnotes != sheet.EndnoteNumbering) {
    sheet.FootnoteNumbering = footnotes;
    sheet.EndnoteNumbering = endnotes;
    TQKRTFNoteBuilder::RenumberNotes(data.GetRootData());
  }
}

}  // namespace

void QKRTFStoreDocumentEnd(TQKRTFBuildState& state, const TQKRTFSectionPages& sections) {
  if (state.Options.ReadDocParameters) {
    // A null result leaves the parameters untouched.
    if (TQKDocParameters* p = state.Data.GetRootData().GetDocParameters(true))
      StoreDocParameters(state.Reader, *p, sections);
  }
  if (!state.Options.IgnoreNotes) StoreNoteNumbering(state.Reader.DocProps(), state.Data);
}
