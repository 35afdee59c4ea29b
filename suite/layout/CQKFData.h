// A formatted document: a TCustomQKData whose items have been laid out into draw
// items (DLines.h) for one canvas and width.
//
// Formatting measures through a graphic interface on the format canvas (the printer
// or report canvas) and converts every style length to that canvas's device pixels
// with the document's resolution pair. The result:
//   DrawItems      the lines, in document order; text runs never cross lines
//   DocumentWidth  at least the minimum width of the content (widest unbreakable part)
//   DocumentHeight margins included
//   TabStops       the stop (alignment, leader, position) of every tab draw item
// Items that lay themselves out (tables) plug in through OnMeasureItem.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/QKGrIn.h"
#include "suite/layout/DLines.h"
#include "suite/model/CQKData.h"
#include "suite/model/QKStyle.h"

class TQKLineBuilder;

// What a formatting pass measures with and how wide it may go. Margins are in screen
// pixels (converted with XScreenToDevice); AreaWidth is in device pixels.
struct TQKFormatParams {
  plat::TCanvas* Canvas = nullptr;    // borrowed; required
  TQKGraphicInterface* GI = nullptr;  // borrowed; required
  TQKScreenAndDevice Sad;
  int32_t AreaWidth = 0;
  int32_t LeftMargin = 0, RightMargin = 0, TopMargin = 0, BottomMargin = 0;
  int32_t MinTextWidth = 0;      // screen pixels
  int32_t MaxTextWidth = 0;      // screen pixels; 0: none
  bool ClientTextWidth = false;  // the text width follows the area even below the content's minimum
  bool WordWrap = true;
  bool ShowHiddenText = false;
  bool Trim = false;  // a space at a break is shown at neither line
};

// The size of a non-text item on the format canvas (device pixels).
struct TQKItemSize {
  int32_t Width = 0, Height = 0;
  int32_t Descent = 0;       // part of Height below the baseline
  int32_t MarkerOffset = 0;  // list markers: where the marker's content starts in its box
};

// The state of a formatting pass between two paragraphs, from which a later pass can
// go on when items have been appended (formatting only the tail).
struct TQKFormatResumePoint {
  int ItemNo = -1;  // the item that starts the next paragraph
  int DrawItemCount = 0;
  size_t TabStopCount = 0;
  int nJmps = 0;
  int32_t Y = 0;  // below the last line
  int32_t PrevSpaceAfter = 0;
  int32_t FloatBottom = 0;
  bool FirstPara = true;
  std::vector<TQKFloatingDrawLineInfo*> Floats;  // borrowed from the draw items before
  std::vector<bool> FloatsMarked;
  std::vector<TQKFloatingDrawLineInfo*> Cleared;
  int32_t MinDocWidth = 0;  // of the paragraph sections before ItemNo
};

// The tab stop a tab draw item was placed at.
struct TQKDrawTabInfo {
  int DItemNo = -1;
  TQKNextTab Stop;
};

enum TQKDrawLineClass : int32_t {
  qkdlcPlain,
  qkdlcJustify,
  qkdlcSimpleLineHeight,
  qkdlcComplexLineHeight,
  qkdlcFloating,
};

class TCustomQKFormattedData : public TCustomQKData {
 public:
  using TCustomQKData::TCustomQKData;

  TQKDrawLines DrawItems;
  std::vector<TQKDrawTabInfo> TabStops;
  int32_t DocumentWidth = 0, DocumentHeight = 0, TextWidth = 0;
  int LastItemFormatted = -1;
  bool AlreadyFormatted = false;
  int nJmps = 0;
  TQKFormatParams Params;

  // Text narrower than TextWidth for runs of items (the sections of a document whose
  // pages differ): from FirstItemNo on, lines end RightInset device pixels before the
  // text width's right edge. Sorted by FirstItemNo; items before the first entry use
  // the whole width.
  struct TQKTextInset {
    int FirstItemNo = 0;
    int32_t RightInset = 0;
  };
  std::vector<TQKTextInset> TextInsets;
  // The right inset of the run item itemNo belongs to (0 without runs).
  int32_t RightInsetOf(int itemNo) const;

  // Items that size themselves (tables and other full-width items of later modules):
  // return true after filling the size. Called before the built-in sizes.
  std::function<bool(TCustomQKFormattedData&, int itemNo, int32_t availableWidth, TQKItemSize&)> OnMeasureItem;

  // Lays out the whole document with Params. False when nothing was done (no canvas
  // or interface, or AlreadyFormatted, which is cleared instead).
  bool Format();
  // The full formatting pass; depth counts the repeats a change of size causes. With
  // onlyTail, items appended since the last pass are laid out: formatting goes on from
  // the start of the paragraph that holds the first new item, and the result is the
  // one a whole pass would give. False when there was nothing to do.
  bool Format_(bool onlyResized, bool forceFormat, int depth, bool onlyTail);
  // Formatting in a window, for a caller that cuts and draws pages in order and frees
  // the lines of drawn pages: BeginFormatInWindow lays out the first paragraph with
  // Params, and each FormatAhead goes on, whole paragraphs at a time, until the lines
  // reach a document Y. The lines are the ones Format gives as long as the document has
  // no paragraph that does not wrap (their lines follow the document's width, known only
  // at the end); the widths and DocumentHeight are set when the last item is laid out.
  void BeginFormatInWindow();
  void FormatAhead(int32_t bottomY);
  // Items remain to be laid out by FormatAhead.
  bool FormattingInWindow() const { return FWindowOpen; }
  // The lines come from BeginFormatInWindow (until the next Format or ClearTemporal).
  bool FormattedInWindow() const { return FWindowUsed; }
  // Below the last line laid out so far.
  int32_t FormattedBottom() const { return FTailStart.Y; }
  // Drops all draw items (the next tail formatting starts from the beginning).
  void ClearTemporal();
  // Drops the items and the formatting.
  void Clear() override;

  static TQKDrawLineClass GetStandardDrawLineInfoClass(const TCustomQKItemInfo& item, const TParaInfo& para);
  static std::unique_ptr<TQKDrawLineInfo> CreateDrawLineInfo(TQKDrawLineClass cls);

  // Sets a draw item's width and moves the rest of its line by the difference.
  void ChangeDItemWidth(int dItemNo, int32_t newWidth);

  // Queries for pagination and drawing.
  bool IsDrawItemParaStart(int dItemNo) const;
  bool IsDrawItemItemStart(int dItemNo) const;
  bool IsDrawItemFromNewLine(int dItemNo) const { return DrawItems.Get(dItemNo).FromNewLine; }
  bool IsDrawItemParaEnd(int dItemNo) const;
  bool IsDrawItemLastOnWrappedLine(int dItemNo) const;
  int GetOffsBeforeDrawItem(int dItemNo) const;
  int GetOffsAfterDrawItem(int dItemNo) const;

  // Minimum widths (device pixels of Params): the widest unbreakable word or object
  // of an item, of a paragraph with its indents, and of the whole document.
  int32_t CalculateMinItemWidthWrap(int itemNo);
  int32_t CalculateParaSectionMinWidth(int firstItemNo, int& nextItemNo);
  int32_t CalculateMinDocWidthPlus();

  // Full-width items that lay themselves out and bring a draw item of their own (tables
  // on a page): answers that draw item with `size` filled, or none for the built-in rules.
  virtual std::unique_ptr<TQKDrawLineInfo> MakeOwnDrawItem(int itemNo, int32_t availableWidth, TQKItemSize& size) {
    (void)itemNo, (void)availableWidth, (void)size;
    return nullptr;
  }
  // The item's size with the built-in rules (OnMeasureItem first).
  TQKItemSize MeasureItem(int itemNo, int32_t availableWidth);
  // The text of an item as formatted: display case changes applied, one code unit
  // for one code unit.
  std::u16string GetFormattedItemText(int itemNo) const;
  // The same for characters [first, first + count) only (see GetItemTextRangeW).
  std::u16string GetFormattedItemTextRange(int itemNo, size_t first, size_t count) const;
  // True when formatting shows no draw item for the item: hidden text (unless hidden
  // text is shown), hidden objects, and list markers whose line holds only hidden items.
  bool IsItemHiddenForFormatting(int itemNo) const;

 private:
  friend class TQKLineBuilder;
  // Where the last pass can go on from: before the last paragraph it laid out, and
  // after its last item. Valid only while FResumeValid.
  TQKFormatResumePoint FLastParaStart, FTailStart;
  bool FResumeValid = false;
  int32_t FMinDocWidth = -1;  // found by the last pass; -1: none yet
  bool FWindowOpen = false, FWindowUsed = false;

  // The document and text widths for a minimum document width.
  void WidthsFor(int32_t minDocWidth, int32_t& doc, int32_t& text) const;
  // After the last item: the height and the minimum width the pass found.
  void FinishPass(const TQKLineBuilder& builder);
  void FinishWindow(const TQKLineBuilder& builder);

  const TQKFormatResumePoint* FindResumePoint() const;
  // The indents a paragraph section adds to its widest piece (negative ones count 0).
  int64_t ParaSectionIndents(int firstItemNo) const;
  int32_t CalculateMinDocWidthFrom(int firstItemNo);
};
