// List markers of RTF paragraphs: Word 97 lists (\ls, \ilvl) and old-style numbering
// (\pn) become list styles of the style sheet and marker items at paragraph starts.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "suite/model/QKListInfo.h"
#include "suite/rtf/QKRTF.h"
#include "suite/rtf/QKRTFStyleMaker.h"

class TCustomQKData;
class TCustomQKItemInfo;
class TQKStyle;

class TQKRTFLists {
 public:
  explicit TQKRTFLists(TQKRTFStyleMaker& styles) : FStyles(styles) {}

  void Reset(TQKStyle* sheet, TCustomQKData* root, bool enabled);
  // Lists are built only when paragraph styles are added as needed.
  bool Enabled() const { return FEnabled; }

  // The marker a paragraph starting now begins with, or nothing.
  std::unique_ptr<TCustomQKItemInfo> MarkerForParagraph(TQKRTFReader& reader, TCustomQKData& doc);
  // The marker made last went to item `index` of `doc`.
  void MarkerInserted(TCustomQKData& doc, int index);
  // The first indent the paragraph style of the marker's paragraph takes, or nullptr.
  const int32_t* FirstIndentOverride() const { return FHaveFirstIndent ? &FFirstIndentTw : nullptr; }
  // Completes the pending marker of `doc` (its list, indents and paragraph style).
  void CompleteMarker(TQKRTFReader& reader, TCustomQKData& doc);

  // A note's document starts without a pending marker; the outer one is restored after.
  void PushContext();
  void PopContext();
  // Headers and footers map the list table on their own (once per kind), into the sheet
  // of their document; `kind` is a TQKRTFHeaderFooterType.
  void SetKind(int kind, TQKStyle* sheet, TCustomQKData* root);

 private:
  TQKListLevel ConvertLevel(const TQKRTFReader& reader, const TQKRTFListLevel97& lv) const;
  // Once per load: every list of the list table gets a list style (found or added).
  void MapListTable(TQKRTFReader& reader);
  int32_t OldStyleList(const TQKRTFReader& reader, const TQKRTFParaProperties& pp, const TQKRTFMarkerProperties& m);

  struct TPending {
    TCustomQKData* Doc = nullptr;
    int Index = -1;
  };
  TQKRTFStyleMaker& FStyles;
  TQKStyle* FSheet = nullptr;
  TCustomQKData* FRoot = nullptr;
  bool FEnabled = false;
  TPending FPending;
  std::vector<TPending> FSaved;
  int32_t FFirstIndentTw = 0;
  bool FHaveFirstIndent = false;
  bool FWord97 = false;
  int FListIndex = -1;
  std::vector<int32_t> FListMap;  // list table index -> list style
  bool FMapped = false;
  int FCountBefore = 0;
  // The maps of the other header/footer kinds while one kind is in use.
  struct TKindMap {
    std::vector<int32_t> ListMap;
    bool Mapped = false;
    int CountBefore = 0;
  };
  std::array<TKindMap, 7> FKindMaps;
  int FKind = 0;
  std::vector<int32_t> FLevelToListNo;  // old-style levels 1..11 -> list style
};
