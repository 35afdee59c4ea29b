// Draw items: positioned boxes that show a whole non-text item or a run of characters
// of one text item on one line, and the list that owns them.
//
// Coordinates are device pixels of the format canvas, relative to the document's
// top-left corner. The class of a draw item carries only what its paragraph needs:
// justification data for justified and distributed lines and list markers, extra space
// below for proportional and fixed spacing, extra space above for at-least and exact
// line heights, and the floating box for floating items.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "suite/model/QKItemTypes.h"

class TCustomQKData;

enum TQKFloatType : int32_t { qkdifLeft, qkdifRight };

class TQKDrawLineInfo {
 public:
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  int32_t ItemNo = 0;
  int32_t Offs = 0;    // text: 1-based first character; non-text: 0 or 1
  int32_t Length = 0;  // text: characters shown; non-text: 0
  bool FromNewLine = false;
  bool FromNewPara = false;
  bool FloatingAboveUsed = false;

  virtual ~TQKDrawLineInfo() = default;
  // Class codes written ahead of the fields when formatting is stored.
  virtual int32_t ClassCode() const { return 0; }

  virtual int32_t GetSpaceAtLeft() const { return 0; }
  virtual void SetSpaceAtLeft(int32_t) {}
  virtual int32_t GetExtraSpaceAbove() const { return 0; }
  virtual void SetExtraSpaceAbove(int32_t) {}
  virtual int32_t GetExtraSpaceBelow() const { return 0; }
  virtual void SetExtraSpaceBelow(int32_t) {}
  // The object's own box: the draw item's box except for floating items.
  virtual int32_t ObjectLeft() const { return Left; }
  virtual int32_t ObjectTop() const { return Top; }
  virtual int32_t ObjectWidth() const { return Width; }
  virtual int32_t ObjectHeight() const { return Height; }
  // Width before justification (= Width when the class keeps none).
  virtual int32_t GetTextWidth() const { return Width; }
  virtual void SetTextWidth(int32_t) {}
  virtual int32_t GetSpaceCount() const { return 0; }
  virtual void SetSpaceCount(int32_t) {}
  virtual int32_t GetLeftNoExpandIndex() const { return 0; }
  virtual void SetLeftNoExpandIndex(int32_t) {}
  virtual int32_t GetRightNoExpandIndex() const { return 0; }
  virtual void SetRightNoExpandIndex(int32_t) {}
  virtual bool IsFloating() const { return false; }

  void SetData(int32_t left, int32_t top, int32_t itemNo, bool fromNewLine) {
    Left = left;
    Top = top;
    ItemNo = itemNo;
    FromNewLine = fromNewLine;
  }
  void SetSize(int32_t width, int32_t height) {
    Width = width;
    Height = height;
  }
  // Page splitting of tall draw items belongs to pagination; plain draw items cannot split.
  virtual bool InitSplit() { return false; }
  virtual bool CanSplitFirst(int32_t) const { return false; }
  virtual bool SplitAt(int32_t) { return false; }
};

class TQKJustifyDrawLineInfo : public TQKDrawLineInfo {
 public:
  int32_t FTextWidth = 0;
  int32_t FSpaceCount = 0;  // kQKDistributeSpacing (-100) for distributed lines
  int32_t FLeftNoExpandIndex = 0, FRightNoExpandIndex = 0;

  int32_t ClassCode() const override { return 1; }
  int32_t GetTextWidth() const override { return FTextWidth; }
  void SetTextWidth(int32_t v) override { FTextWidth = v; }
  int32_t GetSpaceCount() const override { return FSpaceCount; }
  void SetSpaceCount(int32_t v) override { FSpaceCount = v; }
  int32_t GetLeftNoExpandIndex() const override { return FLeftNoExpandIndex; }
  void SetLeftNoExpandIndex(int32_t v) override { FLeftNoExpandIndex = v; }
  int32_t GetRightNoExpandIndex() const override { return FRightNoExpandIndex; }
  void SetRightNoExpandIndex(int32_t v) override { FRightNoExpandIndex = v; }
  // List markers keep their content offset in the text-width field.
  int32_t MarkerOffset() const { return FTextWidth; }
  void SetMarkerOffset(int32_t v) { FTextWidth = v; }
};

class TQKSimpleLineHeightDrawLineInfo : public TQKJustifyDrawLineInfo {
 public:
  int32_t FExtraSpaceBelow = 0;
  int32_t ClassCode() const override { return 2; }
  int32_t GetExtraSpaceBelow() const override { return FExtraSpaceBelow; }
  void SetExtraSpaceBelow(int32_t v) override { FExtraSpaceBelow = v; }
};

class TQKComplexLineHeightDrawLineInfo : public TQKSimpleLineHeightDrawLineInfo {
 public:
  int32_t FExtraSpaceAbove = 0;
  int32_t ClassCode() const override { return 3; }
  int32_t GetExtraSpaceAbove() const override { return FExtraSpaceAbove; }
  void SetExtraSpaceAbove(int32_t v) override { FExtraSpaceAbove = v; }
};

// A floating box: the draw item is a zero-width marker at the anchor whose Top and
// Height span its line; the box itself is FloatLeft ... FloatRight.
class TQKFloatingDrawLineInfo : public TQKComplexLineHeightDrawLineInfo {
 public:
  int32_t FloatLeft = 0, FloatTop = 0, FloatWidth = 0, FloatHeight = 0;
  TQKFloatType FloatType = qkdifLeft;

  int32_t FloatRight() const { return FloatLeft + FloatWidth; }
  int32_t FloatBottom() const { return FloatTop + FloatHeight; }
  bool IsFloating() const override { return true; }
  int32_t ObjectLeft() const override { return FloatLeft; }
  int32_t ObjectTop() const override { return FloatTop; }
  int32_t ObjectWidth() const override { return FloatWidth; }
  int32_t ObjectHeight() const override { return FloatHeight; }
};

// The owning list of draw items of a formatted document.
class TQKDrawLines {
 public:
  int Count() const { return FBase + static_cast<int>(FItems.size()); }
  bool Empty() const { return Count() == 0; }
  TQKDrawLineInfo& Get(int i) const { return Checked(FItems.at(SlotIndex(i))); }
  TQKDrawLineInfo& operator[](int i) const { return Get(i); }
  TQKDrawLineInfo& Last() const { return Checked(FItems.at(SlotIndex(Count() - 1))); }
  void Add(std::unique_ptr<TQKDrawLineInfo> item) { FItems.push_back(std::move(item)); }
  void Insert(int i, std::unique_ptr<TQKDrawLineInfo> item);
  void Put(int i, std::unique_ptr<TQKDrawLineInfo> item) { FItems.at(SlotIndex(i)) = std::move(item); }
  void Delete(int i);
  void Clear();
  void Reserve(size_t n) { FItems.reserve(n); }
  // Frees draw items 0 ... end - 1 while keeping their places (Count and every index stay
  // as they were): for a caller that has drawn the pages holding them and will not
  // come back to them. Reading a released draw item raises EQuilletError; Clear, as a
  // new formatting does, ends the state.
  void ReleaseBefore(int end);
  bool Released(int i) const { return i >= 0 && i < Count() && (i < FBase || !FItems[static_cast<size_t>(i - FBase)]); }

  // Batched deletion: ranges marked are removed by one DeleteMarked (the marked
  // ranges must be adjacent, as they are when a range of paragraphs is re-formatted).
  void MarkForDelete(int index1, int index2);
  void DeleteMarked();
  int StartDeletedIndex() const { return FStartDeletedIndex; }
  int DeletedCount() const { return FDeletedCount; }

  // The characters of draw item `index` of `data` (empty for non-text items).
  std::u16string GetString(int index, const TCustomQKData& data) const;
  std::u16string GetSubString(int index, const TCustomQKData& data, int from, int count) const;
  std::u16string GetRightString(int index, const TCustomQKData& data, int from) const;

  // Walking back from index - 1 to minIndex: the earliest floating draw item whose box
  // reaches bottom (the top of draw item index unless useBottom) or lower, stopping after
  // a line start not placed beside floating boxes; -1 when there is none.
  int FindFirstFloatingAboveDrawItem(int index, int minIndex, bool useBottom, int32_t bottom) const;
  // The floating draw items before dItemNo, back to the first line start not beside
  // floats, whose box bottom >= y - 1, inserted at the front of `list` in order.
  void AssignFloatingCrossingY(int32_t y, int dItemNo, std::vector<TQKFloatingDrawLineInfo*>& list) const;
  void AssignFloatingAboveDrawItem(int dItemNo, std::vector<TQKFloatingDrawLineInfo*>& list) const {
    AssignFloatingCrossingY(Get(dItemNo).Top, dItemNo, list);
  }

 private:
  static TQKDrawLineInfo& Checked(const std::unique_ptr<TQKDrawLineInfo>& item) {
    if (!item) ThrowReleased();
    return *item;
  }
  [[noreturn]] static void ThrowReleased();
  // Where draw item i's place is in FItems (out of range for FItems.at when i is); the
  // places of released ones before FBase are gone.
  size_t SlotIndex(int i) const {
    if (i < FBase && i >= 0) ThrowReleased();
    return static_cast<size_t>(static_cast<int64_t>(i) - FBase);
  }

  // Draw items FBase ... Count() - 1; the places of released ones before FBase are given
  // up once they outnumber the rest, so a document drawn page by page keeps the places
  // of a window of pages rather than one for every line.
  std::vector<std::unique_ptr<TQKDrawLineInfo>> FItems;
  int FBase = 0;
  int FReleasedBefore = 0;  // draw items before this one are released
  int FStartDeletedIndex = -1;
  int FDeletedCount = 0;
};

// The floating boxes that still affect lines (borrowed from a TQKDrawLines).
class TQKFloatingDrawItems {
 public:
  std::vector<TQKFloatingDrawLineInfo*> Items;
  std::vector<bool> Marked;  // parallel to Items: no longer affecting lines

  bool Empty() const { return Items.empty(); }
  void Add(TQKFloatingDrawLineInfo& item);
  void Clear();
  void FillFloatingAboveDrawItem(const TQKDrawLines& lines, int dItemNo);
  void FillFloatingCrossingY(const TQKDrawLines& lines, int dItemNo, int32_t y);
  // Drops the boxes whose bottom is at or above y.
  void RemoveNonOverlapping(int32_t y);
  // Marks them instead.
  void MarkNonOverlapping(int32_t y);
  // The largest box bottom (0 when empty).
  int32_t GetFloatBottom() const;
  // Fits a line (or a floating box) around the active boxes: the left edge becomes
  // the right-most right edge of the left boxes crossing y (not left of minLeftIndent),
  // the right limit the left-most left edge of the right boxes (not right of
  // maxRightSide). While the width is below minWidth, or a box to be cleared is still
  // active at y, y moves down to the next box bottom below it. Stops when no box lies
  // below y any more, or when minWidth exceeds the full width (no box can help then).
  void AdjustLineSize(int32_t minLeftIndent, int32_t minWidth, int32_t maxRightSide, int32_t& y, int32_t& leftIndent,
                      int32_t& lineWidth, bool allowDelete, bool clearLeft, bool clearRight,
                      const std::vector<TQKFloatingDrawLineInfo*>* clearIgnore);
};
