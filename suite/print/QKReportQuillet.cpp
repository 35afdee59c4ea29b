#include "suite/print/QKReportQuillet.h"

#include "suite/layout/QKUniscribeGrIn.h"
#include "suite/layout/QKWinGrIn.h"
#include "suite/model/QKErrors.h"
#include "suite/model/QKStyle.h"

TReportQuillet::TReportQuillet() = default;
TReportQuillet::~TReportQuillet() = default;

void TReportQuillet::SetStyle(TQKStyle* style) {
  FData.reset();
  FStyle = style;
  if (style) FData = std::make_unique<TReportQKData>(*style);
}

TQKGraphicInterface& TReportQuillet::GraphicInterface() {
  if (!FGI) {
    if (FStyle && FStyle->TextEngine == qkteWindows)
      FGI = std::make_unique<TQKWinGraphicInterface>();
    else
      FGI = std::make_unique<TQKUniscribeGraphicInterface>();
  }
  return *FGI;
}

void TReportQuillet::Clear() {
  if (!FData) return;
  FData->ResetPages(FData->Cut);
  FData->ClearTemporal();
  FData->Clear();
}

int32_t TReportQuillet::LineCount() const {
  if (!FData) return 0;
  int32_t lines = 0;
  for (int i = 0; i < FData->GetItemCount(); ++i)
    if (FData->IsFromNewLine(i)) ++lines;
  return lines;
}

void TReportQuillet::Format() {
  throw EQuilletError("Do not call QKReportHelper.Quillet.Format. Use QKReportHelper.Init");
}
