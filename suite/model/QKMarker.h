// A list marker: the first item of a paragraph that belongs to a list. It names a list
// style (ListNo) and a level of it; the document's marker list (QKMarkerList.h)
// computes its Counter and DisplayString.
#pragma once

#include <cstdint>
#include <string>

#include "suite/model/QKListInfo.h"
#include "suite/model/QKNonTextItems.h"
#include "suite/model/QKUnits.h"

namespace plat {
class TCanvas;
}
class TQKGraphicInterface;
class TQKMarkerList;
class TQKStyle;

// Horizontal geometry of a marker for its first line (device pixels, or screen
// pixels without a resolution pair).
struct TQKMarkerGeometry {
  int32_t Width = 0;  // left part + right part
  int32_t Height = 0;
  int32_t Descent = 0;
  int32_t HShift = 0;        // shift of the marker from its position (the overhang)
  int32_t MarkerOffset = 0;  // where the content starts inside the marker's box
  friend bool operator==(const TQKMarkerGeometry&, const TQKMarkerGeometry&) = default;
};

class TQKMarkerItemInfo : public TQKSimpleRectItemInfo {
 public:
  // Levels 0 ... kMaxLevel exist; a marker with another level has no level information.
  static constexpr int32_t kMaxLevel = 255;

  int32_t ListNo = -1;  // -1: no list yet
  int32_t Level = 0;
  int32_t StartFrom = 1;
  bool Reset = false;
  int32_t Counter = 1;
  std::u16string DisplayString;
  bool NoHTMLImageSize = false;

  TQKMarkerItemInfo() { StyleNo = qksListMarker; }
  TQKMarkerItemInfo(bool reset, int32_t startFrom, int32_t level, int32_t listNo);
  const char* ClassName() const override { return "TQKMarkerItemInfo"; }
  const char* KindName() const override { return "marker"; }
  // Copies ListNo, Level, StartFrom, Reset and NoHTMLImageSize.
  void Assign(const TQKMarkerItemInfo& source);

  // The level of list style ListNo (its last level beyond the last), or null when
  // ListNo is not a list style, Level is outside 0 ... kMaxLevel, or there are no levels.
  const TQKListLevel* GetLevelInfo(const TQKStyle& style) const;
  // Position in `list`, or -1; the remembered position is checked first.
  int GetIndexInList(const TQKMarkerList& list) const;
  void SetCachedIndex(int index) const { FCachedIndexInList = index; }

  // Measures the marker (see the .cpp). `sad` null: screen pixels; `rtl` for a
  // right-to-left paragraph. Minimum-width mode returns the narrowest width in Width.
  TQKMarkerGeometry Measure(TQKGraphicInterface& gr, plat::TCanvas& canvas, const TQKStyle& style,
                            const TQKScreenAndDevice* sad, bool rtl) const;
  int32_t GetMinWidth(TQKGraphicInterface& gr, plat::TCanvas& canvas, const TQKStyle& style,
                      const TQKScreenAndDevice* sad) const;
  // Keeps the geometry of a formatting that is not for printing.
  void CacheGeometry(const TQKMarkerGeometry& g);
  int32_t GetWidth() const { return FWidth; }
  int32_t GetHeight() const { return FHeight; }
  int32_t GetDescent() const { return FDescent; }
  int32_t GetLeftOverhang() const { return FOverhang; }
  // The text drawn: FormatStringW for a Unicode bullet, DisplayString for the other
  // text types, empty otherwise (pictures, image lists, no level).
  std::u16string GetTextToDraw(const TQKStyle& style) const;

  bool GetBoolValue(TQKItemBoolProperty prop) const override;
  bool GetBoolValueEx(TQKItemBoolPropertyEx prop, const TQKStyle& style) const override;
  void Removing(TCustomQKData& doc, bool clearing) override;
  std::string DumpDetails() const override;

 private:
  mutable int FCachedIndexInList = -1;
  int32_t FWidth = 0, FHeight = 0, FDescent = 0, FOverhang = 0;
};

// The number text of a list type (decimal, letters, Roman; empty for other types).
std::u16string QKMarkerNumberText(TQKListType type, int64_t n);
