#include "suite/print/QKReportData.h"

int32_t TCustomMainPtblQKData::GetPageOriginY(int pageNo) const {
  return TCustomMultiPagePtblQKData::GetPageOriginY(pageNo) - (GetTmpMForPage(pageNo).Top + TmpTMPix);
}

int32_t TCustomMainPtblQKData::GetPageOriginY2(int pageNo) const {
  return TCustomMultiPagePtblQKData::GetPageOriginY2(pageNo) - (GetTmpMForPage(pageNo).Top + TmpTMPix);
}
