// The geometry of a page's paragraph sections: which draw items a section holds, the
// vertical span each draw item takes on the page, and the runs of text backgrounds.
// All results are in document coordinates (device pixels of the format canvas).
#pragma once

#include <cstdint>
#include <vector>

#include "suite/layout/CQKFData.h"

// The draw items of one page: StartNo ... EndNo, the page beginning with part Part of
// StartNo (-1: StartNo begins whole).
struct TQKPageSpan {
  int StartNo = 0, EndNo = -1, Part = -1;
};

// The last draw item of the section that starts at i: the draw items up to, not
// including, the next one whose item starts a paragraph, and not beyond the page.
int QKSectionLast(const TCustomQKFormattedData& data, int i, const TQKPageSpan& page);

// The span of draw item j on the page: its top less the extra space above to its
// bottom plus the extra space below; the part a split item shows when it begins the
// page; the first part of a split item that ends the page.
void QKDrawItemVSpan(const TCustomQKFormattedData& data, int j, const TQKPageSpan& page, int32_t& top, int32_t& bottom);

// The rectangle of the section i ... last: from the paragraph's left indent (first
// indent too when negative) to its right indent within the text area, over the
// vertical spans of its draw items. Right and bottom are exclusive.
TRect QKSectionRect(const TCustomQKFormattedData& data, int i, int last, const TQKPageSpan& page);

struct TQKTextBackRun {
  int FirstDItem = 0;
  int32_t StyleNo = 0;
  TRect R;  // right and bottom exclusive
};

// The runs of one text style within a section (a run ends at a new line and at a
// change of style; other items end a run). With wholeLines the vertical span is that
// of the whole line.
std::vector<TQKTextBackRun> QKTextBackRuns(const TCustomQKFormattedData& data, int i, int last, const TQKPageSpan& page,
                                           bool wholeLines);
