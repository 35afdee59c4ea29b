/*
 * Holds the view's document, notes and headers, which are rebuilt whenever a style sheet is set,
 * and a graphic interface made on first use; formatting through the view always throws.
 */
#include "suite/print/QKReportQuillet.h"

#include "suite/layout/QKUniscribeGrIn.h"
#include "suite/layout/QKWinGrIn.h"
#include "suite/model/QKErrors.h"
#include "suite/model/QKStyle.h"

TReportQuillet::TReportQuillet() = default;

TReportQuillet::~TReportQuillet() {
  // What shows the document's items goes before the document.
  FNotes.reset();
  FHeaders.reset();
}

void TReportQuillet::SetStyle(TQKStyle* style) {
  FNotes = std::make_unique<TQKPageNotes>();
  FHeaders.reset();
  FData.reset();
  FStyle = style;
  if (style) {
    FData = std::make_unique<TReportQKData>(*style);
    FHeaders = std::make_unique<TQKPageHeaders>(*style);
  }
}

TQKGraphicInterface& TReportQuillet::GraphicInterface() {
  if (!FGI) {
    // The text engine is read from the style only at the first call, so a later SetStyle keeps the
    // interface already made.
    if (FStyle && FStyle->TextEngine == qkteWindows)
      FGI = std::make_unique<TQKWinGraphicInterface>();
    else
      FGI = std::make_unique<TQKUniscribeGraphicInterface>();
  }
  return *FGI;
}

void TReportQuillet::Clear() {
  FNotes = std::make_unique<TQKPageNotes>();
  if (FHeaders) FHeaders->Clear();
  if (!FData) return;
  // The notes object this pointed to was just replaced, so the borrowed pointer is dropped before
  // page shifts and cuts are cleared too.
  FData->Notes = nullptr;
  FData->PageTopShifts.clear();
  FData->ResetPages(FData->Cut);
  FData->ClearTemporal();
  FData->Clear();
}

int32_t TReportQuillet::LineCount() const {
  if (!FData) return 0;
  int32_t lines = 0;
  // A line is counted at each item that starts a new line, so an empty document gives 0.
  for (int i = 0; i < FData->GetItemCount(); ++i)
    if (FData->IsFromNewLine(i)) ++lines;
  return lines;
}

void TReportQuillet::Format() {
  throw EQuilletError("Do not call QKReportHelper.Quillet.Format. Use QKReportHelper.Init");
}
