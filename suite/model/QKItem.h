// The items of a document: the base class and text items. An item is a piece of
// text in one text style or one object; paragraphs and line breaks are flags on the
// first item of a paragraph or line.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "suite/model/QKCheckpoint.h"
#include "suite/model/QKItemString.h"
#include "suite/model/QKItemText.h"
#include "suite/model/QKItemTypes.h"

class TCustomQKData;
class TQKStyle;

class TCustomQKItemInfo {
 public:
  // Fields are ordered to leave no padding: a document holds one item per run of text.
  TQKItemText ItemText;  // raw bytes: UTF-16LE with qkioUnicode, else code-page text; a name for objects
  int32_t StyleNo = 0;
  int32_t ParaNo = 0;
  int32_t JumpID = -1;  // hyperlink number assigned by formatting
  int32_t DrawItemNo = -1;
  TQKItemOptions ItemOptions;
  TQKItemState ItemState;

 private:
  struct TExtras {
    std::unique_ptr<TQKCPInfo> Checkpoint;
    TQKItemString Tag, Hint;
  };
  // Null for most items.
  std::unique_ptr<TExtras> FExtras;
  TExtras& Extras() {
    if (!FExtras) FExtras = std::make_unique<TExtras>();
    return *FExtras;
  }
  void DropEmptyExtras() {
    if (FExtras && !FExtras->Checkpoint && FExtras->Tag.empty() && FExtras->Hint.empty()) FExtras.reset();
  }

 public:
  virtual ~TCustomQKItemInfo() = default;
  TCustomQKItemInfo(const TCustomQKItemInfo&) = delete;
  TCustomQKItemInfo& operator=(const TCustomQKItemInfo&) = delete;

  // What few items have lives in one block made when the first of them is set (and given
  // back when the last is cleared): the checkpoint placed before the item, the hyperlink
  // target of hypertext items (Tag) and the tooltip (Hint).
  TQKCPInfo* GetCheckpoint() const { return FExtras ? FExtras->Checkpoint.get() : nullptr; }
  void SetCheckpoint(std::unique_ptr<TQKCPInfo> cp);
  std::unique_ptr<TQKCPInfo> TakeCheckpoint();
  const std::u16string& GetTag() const { return FExtras ? FExtras->Tag.Get() : TQKItemString::Empty(); }
  void SetTag(std::u16string tag);
  const std::u16string& GetHint() const { return FExtras ? FExtras->Hint.Get() : TQKItemString::Empty(); }
  void SetHint(std::u16string hint);
  // True while the item holds any of the three (and so their block).
  bool HasExtras() const { return FExtras != nullptr; }

  virtual const char* ClassName() const = 0;
  // A short lower-case name of the kind of item, used by the document dump.
  virtual const char* KindName() const = 0;
  bool IsText() const { return StyleNo >= 0; }

  // Lines and paragraphs.
  bool SameAsPrev() const { return ItemOptions.Has(qkioSameAsPrev); }
  bool IsParaStart() const { return !ItemOptions.Has(qkioSameAsPrev) && !ItemOptions.Has(qkioBR); }
  bool IsFromNewLine() const { return !ItemOptions.Has(qkioSameAsPrev); }
  bool PageBreakBefore() const { return ItemOptions.Has(qkioPageBreakBefore); }
  // The setters keep the flags consistent: continuing a line clears the page and line
  // breaks; a line break or page break clears continuing. Full-width items always
  // start a paragraph: they refuse both continuing and line breaks.
  void SetSameAsPrev(bool on);
  void SetBR(bool on);
  void SetPageBreakBefore(bool on);
  void SetClearLeft(bool on);   // only on an item that starts a line
  void SetClearRight(bool on);  // only on an item that starts a line

  virtual bool GetBoolValue(TQKItemBoolProperty prop) const;
  virtual bool GetBoolValueEx(TQKItemBoolPropertyEx prop, const TQKStyle& style) const;
  bool IsFullWidth() const { return GetBoolValue(qkbpFullWidth); }

  // The text style a non-text item takes its font from (tabs, labels); -1 if none.
  virtual int32_t GetAssociatedTextStyleNo() const { return -1; }
  virtual void SetAssociatedTextStyleNo(int32_t) {}

  // Sub-documents owned by the item (table cells, notes).
  virtual int SubDataCount() const { return 0; }
  virtual TCustomQKData* GetSubData(int) const { return nullptr; }
  virtual std::string SubDataLabel(int i) const { return "sub " + std::to_string(i); }

  virtual bool GetExtraIntProperty(TQKExtraItemProperty prop, int32_t& value) const;
  virtual bool SetExtraIntProperty(TQKExtraItemProperty prop, int32_t value);
  virtual bool GetExtraStrProperty(TQKExtraItemStrProperty prop, std::u16string& value) const;
  virtual bool SetExtraStrProperty(TQKExtraItemStrProperty prop, std::u16string_view value);
  // Class codes from 200 up reach fields that have no general property.
  virtual bool GetExtraIntPropertyEx(int32_t prop, int32_t& value) const;
  virtual bool SetExtraIntPropertyEx(int32_t prop, int32_t value);

  // Converts the item's own lengths from the sheet's units to `newUnits`.
  virtual void ConvertToDifferentUnits(const TQKStyleLengths&, TQKStyleUnits) {}
  // Extra text for the document dump ("width=2 color=..."), empty by default.
  virtual std::string DumpDetails() const { return {}; }

  // Hooks around appending: before the item is stored, and after (with its index).
  virtual void Inserting(TCustomQKData&, std::string&) {}
  virtual void Inserted(TCustomQKData&, int) {}
  // Called before the item leaves a document; `clearing` when the whole document is
  // being cleared (lists of numbered items are then not renumbered).
  virtual void Removing(TCustomQKData&, bool /*clearing*/) {}
  // True for items whose sub-documents are table cells: the search for the previous
  // sequence item or list marker descends into them (never into notes' documents).
  virtual bool SubDataAreCells() const { return false; }

 protected:
  TCustomQKItemInfo() = default;
};

class TQKTextItemInfo : public TCustomQKItemInfo {
 public:
  TQKTextItemInfo() = default;
  explicit TQKTextItemInfo(int32_t styleNo) { StyleNo = styleNo; }
  const char* ClassName() const override { return "TQKTextItemInfo"; }
  const char* KindName() const override { return "text"; }
  bool GetBoolValueEx(TQKItemBoolPropertyEx prop, const TQKStyle& style) const override;
};

// The text style of a text item: StyleNo itself, or for the default-text-style code
// the DefStyleNo of paragraph style `paraNo` when that is a valid text style, else 0.
// Negative codes are returned unchanged.
int32_t QKResolveTextStyle(const TQKStyle& style, int32_t styleNo, int32_t paraNo);
