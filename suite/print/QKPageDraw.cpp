#include "suite/print/QKPageDraw.h"

void QKDrawPage(TCustomPrintableQKData& /*data*/, int /*pageNo*/, int /*globalPageNo*/, plat::TCanvas& /*canvas*/,
                const TQKPageDrawContext& /*context*/) {}
