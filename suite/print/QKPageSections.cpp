/*
 * Computes, for the draw items of one page, where a paragraph section ends, how much height each
 * draw item takes on the page, the rectangle around a section, and the runs of same-styled text
 * whose backgrounds are painted. QKSectionRect and QKTextBackRuns both build on QKDrawItemVSpan,
 * folding its spans together with min and max. Sums are widened to 64 bits and saturated back to
 * 32, so large offsets cannot wrap around.
 */
#include "suite/print/QKPageSections.h"

#include <algorithm>
#include <climits>

#include "suite/print/QKItemPrint.h"
#include "suite/print/QKMultiDrawItem.h"

int QKSectionLast(const TCustomQKFormattedData& data, int i, const TQKPageSpan& page) {
  int j = i;
  while (j + 1 <= page.EndNo && !data.IsDrawItemParaStart(j + 1)) ++j;
  return j;
}

void QKDrawItemVSpan(const TCustomQKFormattedData& data, int j, const TQKPageSpan& page, int32_t& top,
                     int32_t& bottom) {
  const TQKDrawLineInfo& d = data.DrawItems.Get(j);
  // A split item that begins the page shows only part page.Part, measured from its Top with no
  // extra space above.
  if (j == page.StartNo && page.Part >= 0) {
    top = d.Top;
    bottom = SaturateInt32(int64_t{d.Top} + QKPartHeight(d, page.Part));
    return;
  }
  top = SaturateInt32(int64_t{d.Top} - d.GetExtraSpaceAbove());
  auto* multi = dynamic_cast<const TQKMultiDrawItemInfo*>(&d);
  // A split item that ends the page shows only its first part, so the extra space below is left
  // out.
  if (j == page.EndNo && multi && multi->PartCount() > 0) {
    bottom = SaturateInt32(int64_t{d.Top} + multi->PartHeight(0));
    return;
  }
  bottom = SaturateInt32(int64_t{d.Top} + d.Height + d.GetExtraSpaceBelow());
}

TRect QKSectionRect(const TCustomQKFormattedData& data, int i, int last, const TQKPageSpan& page) {
  const TQKStyle& style = data.GetQKStyle();
  const TQKScreenAndDevice& sad = data.Params.Sad;
  const TParaInfo& p = style.ParaStyles.GetItem(data.GetItem(data.DrawItems.Get(i).ItemNo).ParaNo);
  const int64_t margin = XScreenToDevice(data.Params.LeftMargin, sad);
  int64_t left = int64_t{style.GetAsDevicePixelsX(p.LeftIndent, &sad)} + margin;
  // A negative first indent pulls the first line left of the left indent, so the rectangle widens
  // to hold it.
  if (p.FirstIndent < 0) left += style.GetAsDevicePixelsX(p.FirstIndent, &sad);
  const int64_t right = margin + data.TextWidth - style.GetAsDevicePixelsX(p.RightIndent, &sad) -
                        data.RightInsetOf(data.DrawItems.Get(i).ItemNo);
  // Starts from an empty range so the loop's min and max take the first span. When i > last the
  // loop never runs, and the check below turns the range into 0..0.
  int32_t top = INT32_MAX, bottom = INT32_MIN;
  for (int j = i; j <= last; ++j) {
    int32_t t, b;
    QKDrawItemVSpan(data, j, page, t, b);
    top = std::min(top, t);
    bottom = std::max(bottom, b);
  }
  if (top > bottom) top = bottom = 0;
  return TRect{SaturateInt32(left), top, SaturateInt32(right), bottom};
}

std::vector<TQKTextBackRun> QKTextBackRuns(const TCustomQKFormattedData& data, int i, int last, const TQKPageSpan& page,
                                           bool wholeLines) {
  std::vector<TQKTextBackRun> runs;
  bool open = false;
  int lineStart = i;
  for (int j = i; j <= last; ++j) {
    const TQKDrawLineInfo& d = data.DrawItems.Get(j);
    // lineStart follows the draw item that began the current line, which the wholeLines span scans
    // from.
    if (d.FromNewLine) lineStart = j;
    const TCustomQKItemInfo& item = data.GetItem(d.ItemNo);
    if (!item.IsText()) {
      // A non-text item closes the run, so text after it starts a new run even in the same style.
      open = false;
      continue;
    }
    const int32_t styleNo = data.GetItemStyle(d.ItemNo);
    int32_t t, b;
    if (wholeLines) {
      t = INT32_MAX, b = INT32_MIN;
      // Takes the union of spans across the whole line, from lineStart up to the next draw item on
      // a new line or up to last. Items of the line after j count as well.
      for (int k = lineStart; k <= last && (k == lineStart || !data.DrawItems.Get(k).FromNewLine); ++k) {
        int32_t kt, kb;
        QKDrawItemVSpan(data, k, page, kt, kb);
        t = std::min(t, kt);
        b = std::max(b, kb);
      }
    } else {
      QKDrawItemVSpan(data, j, page, t, b);
    }
    const int32_t right = SaturateInt32(int64_t{d.Left} + d.Width);
    // Merges only into a run that is still open, on the same line and in the same style.
    if (open && !d.FromNewLine && runs.back().StyleNo == styleNo) {
      TRect& r = runs.back().R;
      r = TRect{std::min(r.Left, d.Left), std::min(r.Top, t), std::max(r.Right, right), std::max(r.Bottom, b)};
      continue;
    }
    runs.push_back(TQKTextBackRun{j, styleNo, TRect{d.Left, t, right, b}});
    open = true;
  }
  return runs;
}
