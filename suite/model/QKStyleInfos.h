// The indexed style collections of a style sheet: text styles, paragraph styles and
// list styles. Indices are 0 ... Count()-1; reading a text or paragraph style outside
// that range gives the collection's fallback style and never fails.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "suite/model/QKFontInfo.h"
#include "suite/model/QKListInfo.h"
#include "suite/model/QKParaInfo.h"

class TQKStyle;

template <class T>
class TCustomQKInfos {
 public:
  explicit TCustomQKInfos(TQKStyle* owner) : FOwner(owner) {}
  TCustomQKInfos(const TCustomQKInfos&) = delete;
  TCustomQKInfos& operator=(const TCustomQKInfos&) = delete;

  int Count() const { return static_cast<int>(FItems.size()); }
  bool IsValidIndex(int i) const { return i >= 0 && i < Count(); }
  // A reference to another style of the collection, or -1 when it is out of range.
  int ValidRef(int ref) const { return IsValidIndex(ref) ? ref : -1; }
  // The style at a valid index (std::out_of_range otherwise).
  T& ItemAt(int i) { return *FItems.at(static_cast<size_t>(i)); }
  const T& ItemAt(int i) const { return *FItems.at(static_cast<size_t>(i)); }
  TQKStyle* GetOwner() const { return FOwner; }

  // Appends a style made by the caller; returns it.
  T& Append(std::unique_ptr<T> style) {
    FItems.push_back(std::move(style));
    return *FItems.back();
  }
  void Delete(int i) {
    if (IsValidIndex(i)) FItems.erase(FItems.begin() + i);
  }
  void Clear() { FItems.clear(); }

  // The indices reached from `start` by repeatedly following `next` (for example the
  // BaseStyleNo chain), `start` excluded. A reference out of range ends the chain as
  // -1 does, and a style is never visited twice, so a cycle ends the walk too.
  template <class Next>
  std::vector<int> Chain(int start, Next next) const {
    std::vector<int> out;
    std::vector<bool> seen(FItems.size(), false);
    if (IsValidIndex(start)) seen[static_cast<size_t>(start)] = true;
    int cur = IsValidIndex(start) ? ValidRef(next(ItemAt(start))) : -1;
    while (cur >= 0 && !seen[static_cast<size_t>(cur)]) {
      seen[static_cast<size_t>(cur)] = true;
      out.push_back(cur);
      cur = ValidRef(next(ItemAt(cur)));
    }
    return out;
  }
  std::vector<int> BaseChain(int start) const {
    return Chain(start, [](const T& s) { return s.BaseStyleNo; });
  }

 protected:
  std::vector<std::unique_ptr<T>> FItems;
  TQKStyle* FOwner;  // borrowed; none for a free collection
};

class TFontInfos : public TCustomQKInfos<TFontInfo> {
 public:
  using TCustomQKInfos::TCustomQKInfos;

  // Appends a style with default properties (Unicode inside a style sheet).
  TFontInfo& Add();
  // Appends a style with these values; `size` in points.
  TFontInfo& AddFont(std::u16string_view name, int32_t size, TFontStyles style = {}, TColor backColor = clNone,
                     TColor color = clWindowText);
  TFontInfo& AddFontEx(std::u16string_view name, int32_t size, TFontStyles style, TColor backColor, TColor color,
                       uint8_t charset);

  // The style at i, or the fallback style (white on red) outside the collection.
  TFontInfo& GetItem(int i);
  const TFontInfo& GetItem(int i) const;
  TFontInfo& operator[](int i) { return GetItem(i); }
  const TFontInfo& operator[](int i) const { return GetItem(i); }
  const TFontInfo& InvalidItem() const;

  // The index of a style equal to `style` in every property of `mask`: the base index
  // when that style matches, else the first match; -1 when none. Never an index
  // outside the collection.
  int FindSuchStyle(int baseStyle, const TCustomQKFontInfo& style, TQKFontInfoProperties mask) const;
  // The same, but without a match a non-standard copy of `style` is appended.
  int FindSuchStyleEx(int baseStyle, const TCustomQKFontInfo& style, TQKFontInfoProperties mask);

  // A style equal to the base style in everything but the named properties and having
  // the given values; the base itself when it already has them; -1 if none.
  int FindStyleWithFont(int baseStyle, std::u16string_view name, uint8_t charset) const;
  int FindStyleWithFontName(int baseStyle, std::u16string_view name) const;
  int FindStyleWithFontSize(int baseStyle, int32_t sizeDouble) const;
  int FindStyleWithColor(int baseStyle, TColor color, TColor backColor) const;
  int FindStyleWithCharset(int baseStyle, uint8_t charset) const;
  // The style bits in `mask` take the values they have in `style`.
  int FindStyleWithFontStyle(int baseStyle, TFontStyles style, TFontStyles mask) const;

  // The first other index whose style equals style i (empty ignore set), or -1.
  int FindDuplicate(int index) const;

  void ConvertToDifferentUnits(const TQKStyleLengths& sheet, TQKStyleUnits newUnits);

 private:
  template <class Change>
  int FindStyleWith(int baseStyle, Change change) const;
  mutable std::unique_ptr<TErrFontInfo> FInvalidItem;
};

class TParaInfos : public TCustomQKInfos<TParaInfo> {
 public:
  using TCustomQKInfos::TCustomQKInfos;

  TParaInfo& Add();
  TParaInfo& GetItem(int i);
  const TParaInfo& GetItem(int i) const;
  TParaInfo& operator[](int i) { return GetItem(i); }
  const TParaInfo& operator[](int i) const { return GetItem(i); }
  const TParaInfo& InvalidItem() const;

  int FindSuchStyle(int baseStyle, const TCustomQKParaInfo& style, TQKParaInfoProperties mask) const;
  int FindSuchStyleEx(int baseStyle, const TCustomQKParaInfo& style, TQKParaInfoProperties mask);
  int FindStyleWithAlignment(int baseStyle, TQKAlignment alignment) const;
  int FindDuplicate(int index) const;

  void ConvertToDifferentUnits(const TQKStyleLengths& sheet, TQKStyleUnits newUnits);

 private:
  mutable std::unique_ptr<TErrParaInfo> FInvalidItem;
};

class TQKListInfos : public TCustomQKInfos<TQKListInfo> {
 public:
  using TCustomQKInfos::TCustomQKInfos;

  TQKListInfo& Add();
  // The style at i; nullptr outside the collection (list styles have no fallback).
  TQKListInfo* GetItem(int i) { return IsValidIndex(i) ? &ItemAt(i) : nullptr; }
  const TQKListInfo* GetItem(int i) const { return IsValidIndex(i) ? &ItemAt(i) : nullptr; }

  // The first list style simply equal to `style` with identifiers ignored; without
  // one, -1, or when `addIfNotFound` a non-standard copy appended and its index.
  int FindSuchStyle(const TQKListInfo& style, bool addIfNotFound);
  // The first list style whose levels equal `levels`; without one, -1, or a new
  // non-standard style named `name` with OneLevelPreview and a copy of the levels.
  int FindStyleWithLevels(const std::vector<TQKListLevel>& levels, std::u16string_view name, bool addIfNotFound);

  void ConvertToDifferentUnits(const TQKStyleLengths& sheet, TQKStyleUnits newUnits);
};
