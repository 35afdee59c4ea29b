/*
 * Page origins here are the inherited ones less the page's top margin and the view's top margin;
 * footnote room comes from the attached notes, or is 0 without them.
 */
#include "suite/print/QKReportData.h"

#include "suite/print/QKPageNotes.h"

int32_t TCustomMainPtblQKData::GetPageOriginY(int pageNo) const {
  // Example: inherited origin 1000, margin top 50, header shift 10 and TmpTMPix 20 give 1000 - 80
  // = 920.
  return TCustomMultiPagePtblQKData::GetPageOriginY(pageNo) - (GetTmpMForPage(pageNo).Top + TmpTMPix);
}

int32_t TCustomMainPtblQKData::GetPageOriginY2(int pageNo) const {
  return TCustomMultiPagePtblQKData::GetPageOriginY2(pageNo) - (GetTmpMForPage(pageNo).Top + TmpTMPix);
}

int32_t TCustomMainPtblQKData::FootnoteReserve(TCustomQKData& note) const {
  return Notes ? Notes->FootnoteReserve(note) : 0;
}

int32_t TCustomMainPtblQKData::NoteSeparatorReserve() const { return Notes ? Notes->SeparatorHeight() : 0; }
