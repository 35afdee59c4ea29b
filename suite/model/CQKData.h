// A document or sub-document (table cell, note, text box): a flat, ordered list of
// items with their checkpoints, built by appending and queried by item number.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Format.h"
#include "suite/model/QKAbstractGraphic.h"
#include "suite/model/QKDocParams.h"
#include "suite/model/QKItem.h"

class TQKStyle;
class TCustomQKInfo;
class TQKSeqList;
class TQKMarkerList;
class TCustomQKData;

// The format a reader loads from; the reading hooks below are told which.
enum TQKReadFormat : uint8_t { qkrfRTF, qkrfQKF };

// How a load treats the named style templates of its source when the document uses
// templates: map them by name to the document's own (adding the missing ones), or
// ignore them (the loaded text keeps its formatting without templates).
enum TQKStyleTemplateInsertMode : uint8_t { qkstimUseTargetStyleTemplates, qkstimIgnoreSourceStyleTemplates };

// A host's answer to a hyperlink a reader found: it sets the item's tag and may change
// the item's style.
using TQKReadHyperlinkEvent =
    std::function<void(TCustomQKData& sender, std::u16string_view target, std::u16string_view extras,
                       TQKReadFormat format, int32_t& styleNo, std::u16string& tag)>;

class TCustomQKData {
 public:
  // `style` is borrowed and must outlive the document; `parent` is the document that
  // owns this one through an item (none for a root document).
  explicit TCustomQKData(TQKStyle& style, TCustomQKData* parent = nullptr);
  virtual ~TCustomQKData();
  TCustomQKData(const TCustomQKData&) = delete;
  TCustomQKData& operator=(const TCustomQKData&) = delete;

  // ---- the document and its relatives ----
  TQKStyle& GetQKStyle() const { return FStyle; }
  TCustomQKData* GetParentData() const { return FParent; }
  // Documents owned by items (notes) follow their owner when it moves to a document.
  void SetParentData(TCustomQKData* parent) { FParent = parent; }
  TCustomQKData& GetRootData();
  TCustomQKData& GetAbsoluteRootData() { return GetRootData(); }
  // The page parameters, held by the root document; created on request.
  TQKDocParameters* GetDocParameters(bool allowCreate);
  // Form feeds in added text become page breaks only where pages exist.
  virtual bool SupportsPageBreaks() const { return FParent == nullptr; }
  // Called on the root document after a style was appended by GetOrAdd*Style.
  virtual void AfterAddStyle(TCustomQKInfo&) {}
  int GetOrAddTextStyle(const class TCustomQKFontInfo& style);
  int GetOrAddParaStyle(const class TCustomQKParaInfo& style);
  // Removes the styles of the kinds asked for that the whole document does not use
  // (see QKUnusedStyles.h).
  void DeleteUnusedStyles(bool textStyles, bool paraStyles, bool listStyles);

  std::vector<std::u16string> DocProperties;

  // ---- reading hooks (RTF and QKF readers) ----
  // Named style templates: used by the loaders only when on (the converter leaves it off).
  bool UseStyleTemplates = false;
  TQKStyleTemplateInsertMode StyleTemplateInsertMode = qkstimUseTargetStyleTemplates;
  // Answers ReadHyperlink on the root document when assigned.
  TQKReadHyperlinkEvent OnReadHyperlink;
  // A hyperlink read into an item of style `styleNo` (a text style or an item kind):
  // a picture becomes a hot picture and an image-list bullet a hotspot; then the root's
  // OnReadHyperlink sets the tag (and may change the style), or the tag is the target.
  virtual void ReadHyperlink(std::u16string_view target, std::u16string_view extras, TQKReadFormat format,
                             int32_t& styleNo, std::u16string& tag);
  // Called by the readers after a note item was placed at `itemNo` of this document.
  virtual void AfterReadNote(int itemNo) { (void)itemNo; }
  int32_t FirstParaListNo = -1;
  int32_t FirstParaLevel = -1;

  // ---- items: queries (an item number out of range raises EQuilletError) ----
  int GetItemCount() const { return static_cast<int>(ItemStore().size()); }
  int GetLineCount() const { return GetItemCount(); }
  int LineCount() const { return GetItemCount(); }
  TCustomQKItemInfo& GetItem(int itemNo) const;
  // Frees the plain text items before itemNo that nothing but their lines refers to (no
  // checkpoint, hyperlink target or tooltip), keeping their places: for a caller that has
  // drawn every page showing them and will only draw later pages and then clear the
  // document (the command line). Reading a freed item raises EQuilletError; editing the
  // items is refused until Clear.
  void ReleaseTextItemsBefore(int itemNo);
  int GetItemNo(const TCustomQKItemInfo* item) const;  // -1 when not here
  // The text style of a text item (the default-text-style code resolved), or the
  // item's negative kind code.
  int32_t GetItemStyle(int itemNo) const;
  int32_t GetActualStyle(const TCustomQKItemInfo& item) const;
  int32_t GetActualStyleEx(int32_t styleNo, int32_t paraNo) const;
  int32_t GetItemPara(int itemNo) const { return GetItem(itemNo).ParaNo; }
  TQKItemOptions GetItemOptions(int itemNo) const { return GetItem(itemNo).ItemOptions; }
  bool IsParaStart(int itemNo) const { return GetItem(itemNo).IsParaStart(); }
  bool IsFromNewLine(int itemNo) const { return GetItem(itemNo).IsFromNewLine(); }
  int GetFirstParaItem(int itemNo) const;
  std::u16string GetItemText(int itemNo) const { return GetItemTextW(itemNo); }
  std::u16string GetItemTextW(int itemNo) const;
  // Characters [first, first + count) of an item's text (clipped to the text), converting
  // only those where the storage allows: drawing and justifying one line of a paragraph
  // that may hold millions of characters must not convert the whole of it each time.
  std::u16string GetItemTextRangeW(int itemNo, size_t first, size_t count) const;
  std::string GetItemTextA(int itemNo) const;
  std::string GetItemTextR(int itemNo) const { return GetItem(itemNo).ItemText.str(); }
  void SetItemTextW(int itemNo, std::u16string_view text);
  void SetItemTextA(int itemNo, std::string_view text);
  void SetItemTextR(int itemNo, std::string raw) { GetItem(itemNo).ItemText = std::move(raw); }
  // Characters of a text item; 1 for any other item.
  int ItemLength(int itemNo) const;
  const std::u16string& GetItemTag(int itemNo) const { return GetItem(itemNo).GetTag(); }
  void SetItemTag(int itemNo, std::u16string tag) { GetItem(itemNo).SetTag(std::move(tag)); }
  TQKVAlign GetItemVAlign(int itemNo) const;
  void SetItemVAlign(int itemNo, TQKVAlign align);
  bool GetItemExtraIntProperty(int itemNo, TQKExtraItemProperty prop, int32_t& value) const;
  bool SetItemExtraIntProperty(int itemNo, TQKExtraItemProperty prop, int32_t value);
  bool GetItemExtraIntPropertyEx(int itemNo, int32_t prop, int32_t& value) const;
  bool SetItemExtraIntPropertyEx(int itemNo, int32_t prop, int32_t value);
  bool GetItemExtraStrProperty(int itemNo, TQKExtraItemStrProperty prop, std::u16string& value) const;
  bool SetItemExtraStrProperty(int itemNo, TQKExtraItemStrProperty prop, std::u16string_view value);
  bool GetPageBreaksBeforeItems(int itemNo) const { return GetItem(itemNo).PageBreakBefore(); }
  // Only the first item of a paragraph can carry a page break.
  void SetPageBreaksBeforeItems(int itemNo, bool on);
  bool GetClearLeft(int itemNo) const { return GetItem(itemNo).ItemOptions.Has(qkioClearLeft); }
  bool GetClearRight(int itemNo) const { return GetItem(itemNo).ItemOptions.Has(qkioClearRight); }
  void SetClearLeft(int itemNo, bool on) { GetItem(itemNo).SetClearLeft(on); }
  void SetClearRight(int itemNo, bool on) { GetItem(itemNo).SetClearRight(on); }
  // Typed access; each raises EQuilletError when the item is of another kind.
  void GetBreakInfo(int itemNo, TQKStyleLength& width, TQKBreakStyle& style, TColor& color, std::u16string& tag) const;
  void GetPictureInfo(int itemNo, std::string& name, const TQKAbstractGraphic*& graphic, TQKVAlign& valign,
                      std::u16string& tag) const;
  void GetBulletInfo(int itemNo, std::string& name, int32_t& imageIndex, int32_t& imageListTag,
                     std::u16string& tag) const;
  void GetHotspotInfo(int itemNo, std::string& name, int32_t& imageIndex, int32_t& hotImageIndex, int32_t& imageListTag,
                      std::u16string& tag) const;
  void GetTextInfo(int itemNo, std::u16string& text, std::u16string& tag) const;

  // ---- building (items are appended at the end) ----
  // Text items. A negative StyleNo becomes the default-text-style code; ParaNo -1
  // continues the current paragraph, >= 0 starts a paragraph of that style.
  void AddNLR(std::string raw, int32_t styleNo, int32_t paraNo) { AddNLRTag(std::move(raw), styleNo, paraNo, {}); }
  void AddNLRTag(std::string raw, int32_t styleNo, int32_t paraNo, std::u16string tag);
  void AddNLWTag(std::u16string_view text, int32_t styleNo, int32_t paraNo, std::u16string tag);
  void AddNLTag(std::u16string_view text, int32_t styleNo, int32_t paraNo, std::u16string tag) {
    AddNLWTag(text, styleNo, paraNo, std::move(tag));
  }
  void AddNL(std::u16string_view text, int32_t styleNo, int32_t paraNo) { AddNLWTag(text, styleNo, paraNo, {}); }
  void AddNLATag(std::string_view text, int32_t styleNo, int32_t paraNo, std::u16string tag);
  // Plain text split at control characters: CR, LF (a CR LF or LF CR pair once) and
  // U+2029 start paragraphs (CR and LF only line breaks `asSingleParagraph`), VT and
  // U+2028 line breaks, FF a page break, TAB a tab item unless SpacesInTab > 0.
  void AddTextNLW(std::u16string_view text, int32_t styleNo, int32_t firstParaNo, int32_t otherParaNo,
                  bool asSingleParagraph = false);
  void AddTextNL(std::u16string_view text, int32_t styleNo, int32_t firstParaNo, int32_t otherParaNo) {
    AddTextNLW(text, styleNo, firstParaNo, otherParaNo);
  }
  void AddTextNLA(std::string_view text, int32_t styleNo, int32_t firstParaNo, int32_t otherParaNo,
                  bool asSingleParagraph = false);
  void AddTextNLR(std::string_view raw, int32_t styleNo, int32_t firstParaNo, int32_t otherParaNo,
                  bool asSingleParagraph = false);
  void AddTextBlockNLA(std::string_view text, int32_t styleNo, int32_t paraNo) {
    AddTextNLA(text, styleNo, paraNo, paraNo, true);
  }
  void AddFmt(std::u16string_view format, const std::vector<plat::FormatArg>& args, int32_t paraNo, int32_t styleNo);
  void AddTab(int32_t textStyleNo, int32_t paraNo);
  // A horizontal line; it always starts a paragraph of style 0.
  void AddBreakExTag(TQKStyleLength width, TQKBreakStyle style, TColor color, std::u16string tag);
  void AddBreakEx(TQKStyleLength width, TQKBreakStyle style, TColor color) { AddBreakExTag(width, style, color, {}); }
  void AddBreakTag(std::u16string tag) { AddBreakExTag(1, qkbsLine, clNone, std::move(tag)); }
  void AddBreak() { AddBreakExTag(1, qkbsLine, clNone, {}); }
  void AddPictureExTag(std::string name, TQKGraphicPtr picture, int32_t paraNo, TQKVAlign valign, std::u16string tag);
  void AddPictureEx(std::string name, TQKGraphicPtr picture, int32_t paraNo, TQKVAlign valign) {
    AddPictureExTag(std::move(name), std::move(picture), paraNo, valign, {});
  }
  void AddHotPictureTag(std::string name, TQKGraphicPtr picture, int32_t paraNo, TQKVAlign valign, std::u16string tag);
  void AddHotPicture(std::string name, TQKGraphicPtr picture, int32_t paraNo, TQKVAlign valign) {
    AddHotPictureTag(std::move(name), std::move(picture), paraNo, valign, {});
  }
  void AddBulletExTag(std::string name, int32_t imageIndex, int32_t imageListTag, int32_t paraNo, std::u16string tag);
  void AddHotspotExTag(std::string name, int32_t imageIndex, int32_t hotImageIndex, int32_t imageListTag,
                       int32_t paraNo, std::u16string tag);
  // Creates the pending checkpoint, which the next item appended takes; only one can
  // be pending (a second call returns it). Returns its checkpoint number.
  int AddNamedCheckpointExTag(std::u16string name, bool raiseEvent, std::u16string tag);

  // Appends an item: paragraph adjustment, the text converted by the item's
  // qkioUnicode flag, then the checkpoint and the item's hooks.
  void AddItem(std::u16string_view text, std::unique_ptr<TCustomQKItemInfo> item);
  void AddItemR(std::string raw, std::unique_ptr<TCustomQKItemInfo> item, bool adjustPara = true);
  void AddItemAsIsR(std::string raw, std::unique_ptr<TCustomQKItemInfo> item) {
    AddItemR(std::move(raw), std::move(item), false);
  }
  // Off: items that would start a paragraph start a line instead.
  void SetAddParagraphMode(bool allowNewParagraphs) { FAllowNewPara = allowNewParagraphs; }

  // Inserts an item at `index` (0 ... count), linking a checkpoint it carries, or the
  // pending one, in document order. The first item and an item after a full-width
  // item start a line; full-width items start a paragraph.
  void InsertItemR(int index, std::string raw, std::unique_ptr<TCustomQKItemInfo> item);
  // The first item of a loaded range: a text item continuing the line is joined to a
  // text item of the same kind before `index`; otherwise the item is inserted. False
  // (nothing done) when the text before is protected against insertion of loaded
  // content. On success `index` is the position after the item.
  bool InsertFirstQKFItem(int& index, std::string raw, std::unique_ptr<TCustomQKItemInfo> item);
  // Tabs of raw text become SpacesInTab spaces when the sheet asks for that.
  void ReplaceTabs(std::string& raw, bool unicode) const;

  // Joins adjacent text items of items first ... last (see the .cpp); the "All" form
  // covers the whole document and every sub-document.
  void MassSimpleConcate(int first, int last);
  void MassSimpleConcateAll();

  // Frees every item and checkpoint (the pending one too) and the properties.
  virtual void Clear();
  // Frees items first ... first + count - 1 (clipped to the list) and their checkpoints.
  void DeleteItems(int first, int count);
  // Takes every item out of the document, in order, each with its own checkpoint (the
  // pending one stays); the items leave the lists of numbered items they were in.
  std::vector<std::unique_ptr<TCustomQKItemInfo>> ExtractAllItems();
  // Inserts items taken out of a document at `index` (0 ... count), in order, each
  // keeping its own checkpoint; they join this document's lists. Paragraph flags are
  // kept except where the first item or a full-width item must start a paragraph.
  void InsertExtractedItems(int index, std::vector<std::unique_ptr<TCustomQKItemInfo>> items);
  // Converts the lengths of every item, in sub-documents too, from the sheet's units.
  void ConvertItemsToDifferentUnits(TQKStyleUnits newUnits);

  // A document that shows the items of `source` (borrowed; it must outlive this one)
  // instead of its own: a printable copy of a note or a header formats and draws them
  // without copying. Only the item queries read the source; such a document is never
  // edited. Null goes back to the document's own items.
  void ShowItemsOf(const TCustomQKData* source) { FItemSource = source == this ? nullptr : source; }
  const TCustomQKData* ItemSource() const { return FItemSource; }

  // ---- checkpoints ----
  int CPCount() const { return FCPCount; }  // the pending one included
  const TQKCPInfo* NotAddedCP() const { return FNotAddedCP.get(); }
  TQKCPInfo* GetItemCheckpoint(int itemNo) const { return GetItem(itemNo).GetCheckpoint(); }
  void GetCheckpointInfo(const TQKCPInfo* cp, std::u16string& tag, std::u16string& name, bool& raiseEvent) const;
  const TQKCPInfo* FindCheckpointByName(std::u16string_view name) const;
  const TQKCPInfo* FindCheckpointByTag(std::u16string_view tag) const;
  const TQKCPInfo* GetCheckpointByNo(int no) const;
  const TQKCPInfo* GetFirstCheckpoint() const;
  const TQKCPInfo* GetLastCheckpoint() const;
  const TQKCPInfo* GetNextCheckpoint(const TQKCPInfo* cp) const;
  const TQKCPInfo* GetPrevCheckpoint(const TQKCPInfo* cp) const;
  int GetCheckpointItemNo(const TQKCPInfo* cp) const;  // -1 for the pending one
  int GetCheckpointNo(const TQKCPInfo* cp) const;      // -1 when not in this document
  // Sets (creating it when needed) the checkpoint before an item.
  void SetCheckpointInfo(int itemNo, std::u16string name, bool raiseEvent, std::u16string tag);
  bool RemoveCheckpoint(int itemNo);

  // ---- lists of numbered items and print fields (QKSeqItemList.h, QKMarkerList.h,
  // QKFieldItems.h keep them; a document only holds them) ----
  std::unique_ptr<TQKSeqList>& SeqListSlot() { return FSeqList; }
  std::unique_ptr<TQKMarkerList>& MarkerListSlot() { return FMarkers; }
  std::unique_ptr<TQKMarkerList>& PrevMarkerListSlot() { return FPrevMarkers; }
  std::vector<TCustomQKItemInfo*>& PrintFieldSlot() { return FPrintFields; }

 private:
  void CheckItemNo(int itemNo) const;
  void AdjustParagraph(TCustomQKItemInfo& item);
  std::string TextForItem(std::u16string_view text, const TCustomQKItemInfo& item) const;
  void AddTextItemW(std::u16string_view text, int32_t styleNo, int32_t paraNo, bool br, bool pageBreak);
  void TakeCallerCheckpoint(TCustomQKItemInfo& item);
  void AttachPendingCheckpoint(TCustomQKItemInfo& item, int index);
  void LinkCheckpoint(TQKCPInfo* cp, TQKCPInfo* prev);
  void UnlinkCheckpoint(TQKCPInfo* cp);
  TQKCPInfo* LastCheckpointBefore(int index) const;
  bool CanJoinText(const TCustomQKItemInfo& a, const TCustomQKItemInfo& b) const;
  int MergePair(int i, int j);
  void RemoveAt(int index);

  TQKStyle& FStyle;
  TCustomQKData* FParent;
  std::vector<std::unique_ptr<TCustomQKItemInfo>> FItems;
  const TCustomQKData* FItemSource = nullptr;  // borrowed; see ShowItemsOf
  int FItemsReleasedBefore = 0;                // see ReleaseTextItemsBefore
  void RefuseIfReleased() const;
  const std::vector<std::unique_ptr<TCustomQKItemInfo>>& ItemStore() const {
    return FItemSource ? FItemSource->FItems : FItems;
  }
  std::unique_ptr<TQKCPInfo> FNotAddedCP;
  TQKCPInfo* FFirstCP = nullptr;
  TQKCPInfo* FLastCP = nullptr;
  int FCPCount = 0;
  bool FAllowNewPara = true;
  std::unique_ptr<TQKDocParameters> FDocParameters;
  // Declared after the items: the lists, which only point at items, go first.
  std::unique_ptr<TQKSeqList> FSeqList;
  std::unique_ptr<TQKMarkerList> FMarkers;
  std::unique_ptr<TQKMarkerList> FPrevMarkers;
  std::vector<TCustomQKItemInfo*> FPrintFields;
};
