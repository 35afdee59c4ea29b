// One formatting pass over a TCustomQKFormattedData: the line state and the steps that
// place items on lines (see the .cpp for the loop).
#pragma once

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "suite/layout/CQKFData.h"
#include "suite/layout/QKFontInfoCache.h"

class TQKLineBuilder {
 public:
  explicit TQKLineBuilder(TCustomQKFormattedData& data);
  // Lays out every item into data.DrawItems, or, given a point where an earlier pass
  // can go on, the items from there on (the draw items after the point are dropped).
  // With stopY, the pass ends before the first shown paragraph that starts once the lines
  // reach stopY; data's tail point is then where a later pass goes on.
  void Run(const TQKFormatResumePoint* from = nullptr, int32_t stopY = INT32_MAX);
  int32_t BottomY() const { return FY; }
  int32_t LastSpaceAfter() const { return FPrevSpaceAfter; }
  int32_t FloatBottom() const { return FFloatBottom; }
  // The widest unbreakable word or object of the items laid out, with its paragraph's
  // indents (as CalculateMinDocWidthPlus measures it).
  int32_t MinDocWidth() const { return FMinDocWidth; }

 private:
  struct TLineItem {     // per draw item of the open line
    int32_t Ascent = 0;  // above the baseline (shift included)
    TQKVAlign VAlign = qkvaBaseline;
    bool IsText = false;
    bool SpansLine = false;  // floating markers and placeholders take the line's height
    // Text: the width when the line breaks after this run (trailing spaces hidden, a
    // soft hyphen at the end shown as a hyphen); -1 when it is to be measured.
    int32_t EndWidth = -1;
  };
  // What laying out one text item needs of its style, taken once per item.
  struct TTextRunMetrics {
    int32_t StyleNo = 0;
    int32_t Height = 0;
    int32_t Ascent = 0;  // shift included
    int32_t HyphenWidth = 0;
    int32_t AvgWidth = 0;
    bool Unicode = false;
    bool Anywhere = false;  // the style wraps lines at any character
  };
  struct TPendingTab {
    int DItemNo = -1;
    TQKTabAlign Align = qktaLeft;
    int32_t Position = 0;
  };

  int32_t DevX(TQKStyleLength v) const;
  int32_t DevY(TQKStyleLength v) const;
  const TParaInfo& Para(int32_t paraNo) const;
  bool NoWrap() const;

  void SaveResumePoint(TQKFormatResumePoint& p, int itemNo) const;
  void LoadResumePoint(const TQKFormatResumePoint& p);
  // wrapped: the open line ends because it is full (not at a line or paragraph start).
  void StartLine(int itemNo, bool newPara, int32_t minWidth, bool wrapped = true);
  // The first item of itemNo's paragraph. Lines are laid out in item order, so the answer
  // is carried forward from the previous call: a paragraph of many items is not scanned
  // back to its start for each of its lines.
  int LineParaFirstItem(int itemNo);
  void FinishLine(bool paraEnd, bool wrapped);
  void FinishTab();
  void AddHeight(int32_t ascent, int32_t descent, TQKVAlign valign);
  TQKDrawLineInfo& NewDrawItem(int itemNo, int32_t width, int32_t height, int32_t ascent, TQKVAlign valign, bool isText,
                               std::unique_ptr<TQKDrawLineInfo> made = nullptr);

  void FormatText(int itemNo);
  // Makes item itemNo's text the current text (FText, FCoords), reusing what was read
  // ahead for it.
  void TakeItemText(int itemNo);
  // Where the run FText[pos ...] breaks when only `fit` characters of it fit; 0 when the
  // open line must end first.
  size_t BreakInsideRun(size_t pos, size_t fit, int32_t avail, bool hasContent, const TTextRunMetrics& m);
  // Where the run FText[pos ...], which fits, breaks so that a word going on in the next
  // item stays whole; 0 when the open line must end first.
  size_t BreakBeforeGluedWord(int itemNo, size_t pos, int32_t avail, bool hasContent, const TTextRunMetrics& m);
  // Adds FText[pos ... pos + b) to the open line as one draw item.
  void PlaceRun(int itemNo, size_t pos, size_t b, const TTextRunMetrics& m);
  void FormatObject(int itemNo);
  void FormatTab(int itemNo);
  void FormatFloating(int itemNo, const TQKItemSize& size);
  void FormatFullLine(int itemNo, const TQKItemSize& size, std::unique_ptr<TQKDrawLineInfo> made = nullptr);
  // Measures the current item's text up to `end` (at least; a character boundary) into
  // FCoords, continuing where the last measurement stopped. False when the interface
  // gives no character positions for the text.
  bool MeasureTo(std::u16string_view text, size_t end, bool unicode);
  int64_t Cum(size_t k) const { return k == 0 ? 0 : FCoords[k - 1]; }
  // How many characters of text[pos ...] fit in `avail` (at a character boundary).
  size_t Fit(std::u16string_view text, size_t pos, int32_t avail, bool unicode, int32_t avgWidth);
  // Width of text[pos ... pos + count).
  int32_t WidthOf(std::u16string_view text, size_t pos, size_t count);
  // Moves a break candidate (relative to pos) back until a soft hyphen that ends the
  // line leaves room for its hyphen; never below 0.
  size_t FitSoftHyphen(std::u16string_view text, size_t pos, size_t b, int32_t avail, int32_t hyphenWidth, bool unicode,
                       bool anywhere);
  // The width of what must follow `run` (of item itemNo) on the same line because no
  // break is allowed between them: the start of the next text items up to their first
  // break opportunity. Stops counting once past `limit`. With nextWord, the first word of
  // the next items counts whatever ends the run.
  int64_t GluedWidthAfter(int itemNo, std::u16string_view run, int64_t limit, bool nextWord);
  // Closes the paragraph section that started at FParaFirstItem for the minimum width.
  void CloseParaSection();

  void AlignLine(bool paraEnd);
  // False when the line has nothing to expand (the caller falls back).
  bool JustifyLine(bool distribute, int32_t free);
  void ReorderLine();
  void ShiftLine(int from, int32_t dx);
  int32_t LineEndX() const;
  bool LineIsRtl() const;

  TCustomQKFormattedData& FData;
  TQKStyle& FStyle;
  TQKGraphicInterface& FGI;
  plat::TCanvas& FCanvas;
  const TQKScreenAndDevice& FSad;
  TQKFontInfoCache FFonts;
  // The text item being laid out: its text and the cumulative widths of its characters
  // as far as measured.
  std::u16string FText;
  std::vector<int32_t> FCoords;
  size_t FMeasured = 0;
  bool FNoCoords = false;
  bool FGIGivesCoords = true;  // false when the interface gives no character positions
  // The same for the next item, read ahead to see whether a word goes on in it.
  std::u16string FPeekText;
  std::vector<int32_t> FPeekCoords;
  size_t FPeekMeasured = 0;
  bool FPeekNoCoords = false;
  int FPeekItem = -1;

  // Minimum document width: the widest unbreakable piece of each paragraph section
  // plus its indents.
  int FParaFirstItem = 0;
  int32_t FParaMinWidth = 0;
  int32_t FMinDocWidth = 0;

  // Document geometry (device pixels).
  int32_t FLeftMargin = 0;
  int32_t FY = 0;  // top of the open line
  int32_t FPrevSpaceAfter = 0;
  bool FFirstPara = true;
  // Set by an item that starts a line or paragraph (even a hidden one) for the next
  // visible item.
  bool FPendingLine = false, FPendingPara = false;

  // The open line.
  bool FLineOpen = false;
  bool FLineNewPara = false;
  bool FNoAlign = false;   // a full-line item placed itself
  bool FLineBidi = false;  // the line shows right-to-left characters or bidi controls
  int FLineStart = 0;      // first draw item of the line
  int FLineItemNo = -1;
  int32_t FParaNo = 0;
  int FLineParaFirst = -1, FLineParaScanned = -1;  // what LineParaFirstItem carries forward
  int32_t FX = 0;                                  // next free x
  int32_t FLineLeft = 0;                           // left edge (first-line indent excluded)
  int32_t FRightLimit = 0;
  int32_t FLeftIndent = 0, FRightIndent = 0, FFirstIndent = 0;
  int32_t FAscent = 0, FDescent = 0;
  bool FFixedHeight = false;
  int32_t FFixedAscent = 0, FFixedDescent = 0;
  bool FBesideFloats = false;
  std::vector<TLineItem> FLineItems;
  std::optional<TPendingTab> FTab;
  int FLastTabDItem = -1;  // last tab draw item of the open line
  bool FAfterMarker = false;

  TQKFloatingDrawItems FFloats;
  std::vector<TQKFloatingDrawLineInfo*> FCleared;
  int32_t FFloatBottom = 0;
};
