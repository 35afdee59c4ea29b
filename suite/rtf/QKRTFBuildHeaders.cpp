/*
 * Redirects the build into the header and footer documents the options name. Entering finishes the
 * main text's list marker, pushes the list context, clears the target, records the table count and
 * switches Current and HFType. Leaving closes tables opened inside, finishes markers, merges the
 * items, then returns to the main document and pops the context. After either switch, the style
 * and list builders are pointed at the current document's sheet.
 */
#include "suite/rtf/QKRTFBuildHeaders.h"

#include "platform/Numbers.h"
#include "suite/model/CQKData.h"
#include "suite/rtf/QKRTFBuildState.h"
#include "suite/rtf/QKRTFBuildTables.h"

void TQKRTFHeaderFooterBuilder::ClearTargets() {
  const TQKRTFReaderProperties& o = FState.Options;
  // A target that is the document being loaded is never cleared.
  for (TCustomQKData* hf : {o.HeaderQKData, o.FooterQKData, o.EvenPagesHeaderQKData, o.EvenPagesFooterQKData,
                            o.FirstPageHeaderQKData, o.FirstPageFooterQKData})
    if (hf && hf != &FState.Data) hf->Clear();
}

void TQKRTFHeaderFooterBuilder::HeaderFooter(TQKRTFHeaderFooterType kind, bool starting, bool& supported) {
  if (starting) {
    if (!Enter(kind)) return;
    supported = true;
  } else {
    Leave(kind);
  }
  // Reached on every end and on each accepted start, so the builders always follow Current.
  TCustomQKData& doc = *FState.Current;
  FState.Styles.SetSheet(&doc.GetQKStyle(), &doc.GetRootData());
  FState.Lists.SetKind(FState.HFType, &doc.GetQKStyle(), &doc.GetRootData());
}

bool TQKRTFHeaderFooterBuilder::Enter(TQKRTFHeaderFooterType kind) {
  TQKRTFReaderProperties& options = FState.Options;
  TCustomQKData* target = options.GetHFQKData(kind);
  // Refused when already inside a header or footer, which is how nested groups are skipped.
  if (!target || target == &FState.Data || FState.HFType != rtf_hf_MainText || !FState.InMain()) return false;
  // The main text's pending marker is finished before its document is left.
  FState.Lists.CompleteMarker(FState.Reader, *FState.Current);
  FState.Lists.PushContext();
  target->Clear();
  // Tables above this count belong to the header and are closed on leaving it.
  FState.HFTableBase = FState.Tables.size();
  FState.Current = target;
  FState.HFType = kind;
  const TQKRTFSectionProperties& sp = FState.Reader.RTFState().FSectProps;
  // Twips to millimetres: 127/7200 equals 25.4/1440, so 720 twips gives 12.7, rounded to 13.
  if (kind == rtf_hf_Header) options.HeaderYMM = plat::Round(static_cast<double>(sp.FHeaderYTw) * 127 / 7200);
  if (kind == rtf_hf_Footer) options.FooterYMM = plat::Round(static_cast<double>(sp.FFooterYTw) * 127 / 7200);
  return true;
}

void TQKRTFHeaderFooterBuilder::Leave(TQKRTFHeaderFooterType kind) {
  // (A group of another kind nested in this one was skipped; its end changes nothing.)
  if (FState.HFType == rtf_hf_MainText || kind != FState.HFType) return;
  // Markers are completed both before and after the tables above HFTableBase are closed.
  FState.Lists.CompleteMarker(FState.Reader, *FState.Current);
  FTables.CloseTablesAbove(FState.HFTableBase);
  FState.Lists.CompleteMarker(FState.Reader, *FState.Current);
  // This runs before Current returns to the main data, so it acts on the header or footer
  // document.
  FState.Current->MassSimpleConcateAll();
  FState.Current = &FState.Data;
  FState.HFType = rtf_hf_MainText;
  FState.Lists.PopContext();
}
