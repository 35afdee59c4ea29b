// The report helper's hidden document view: it holds the document (a TReportQKData
// over the style sheet it is given), the view's margins, the QKF reading options and
// the RTF style modes of the loads made into it, and the graphic interface that
// formatting and drawing measure and draw with. Loading files is the caller's business
// (the RTF reader fills RVData()); formatting happens only through the report helper.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/QKGrIn.h"
#include "suite/model/QKReaderStyleMode.h"
#include "suite/print/QKPageHeaders.h"
#include "suite/print/QKPageNotes.h"
#include "suite/print/QKReportData.h"

class TQKStyle;
class TCustomQKPrint;

class TReportQuillet {
 public:
  TReportQuillet();
  ~TReportQuillet();
  TReportQuillet(const TReportQuillet&) = delete;
  TReportQuillet& operator=(const TReportQuillet&) = delete;

  // The style sheet (borrowed; the report helper owns it). A new sheet gives the view a
  // new, empty document; without one the view has no document.
  TQKStyle* Style() const { return FStyle; }
  void SetStyle(TQKStyle* style);
  // The document; null without a style sheet.
  TReportQKData* RVData() const { return FData.get(); }

  // Measuring and drawing: by default the interface of the style sheet's text engine.
  TQKGraphicInterface& GraphicInterface();
  void SetGraphicInterface(std::unique_ptr<TQKGraphicInterface> gi) { FGI = std::move(gi); }

  // Margins in screen pixels.
  int32_t LeftMargin = 0, TopMargin = 0, RightMargin = 0, BottomMargin = 0;
  // Width of the (never shown) client area in device pixels, and the text width limits
  // in screen pixels; set by the report helper before formatting.
  int32_t ClientWidth = 0, MinTextWidth = 0, MaxTextWidth = 0;
  uint32_t QKFOptions = 0;
  TQKReaderStyleMode RTFTextStyleMode = qkrsUseClosest, RTFParaStyleMode = qkrsUseClosest;

  TCustomQKPrint* FQKPrint = nullptr;  // borrowed: the report component owning the view
  int32_t FNoteSeparatorHeight = 0;    // device pixels
  int32_t FNoteLineWidth = 0;          // device pixels

  // The footnotes and endnotes placed on the pages (prepared by the report helper's
  // Init).
  TQKPageNotes& Notes() { return *FNotes; }
  const TQKPageNotes& Notes() const { return *FNotes; }
  // The headers and footers of the document; null without a style sheet.
  TQKPageHeaders* Headers() const { return FHeaders.get(); }

  // Empties the document and its headers and footers (and forgets its pages).
  void Clear();
  // Lines (paragraphs and line breaks) of the document; 0 without one.
  int32_t LineCount() const;
  // Refused: a report view formats only through its report helper's Init.
  [[noreturn]] void Format();

 private:
  TQKStyle* FStyle = nullptr;
  std::unique_ptr<TReportQKData> FData;
  // Declared after the document: the printable notes show its notes' items and go first.
  std::unique_ptr<TQKPageNotes> FNotes = std::make_unique<TQKPageNotes>();
  std::unique_ptr<TQKPageHeaders> FHeaders;
  std::unique_ptr<TQKGraphicInterface> FGI;
};
