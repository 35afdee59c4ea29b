// Notes: footnotes and endnotes (and, in QKSidenote.h, sidenotes and text boxes) are
// numbered sequence items that own a document of their own.
#pragma once

#include <memory>

#include "suite/model/CQKData.h"
#include "suite/model/QKSeqItem.h"
#include "suite/model/QKStyle.h"

// A document owned by an item. Its parent is the absolute root of the document that
// holds the owner (re-set whenever the owner moves); it counts its own sequence items
// and list markers.
class TQKSubData : public TCustomQKData {
 public:
  TQKSubData(TQKStyle& style, TCustomQKItemInfo& owner) : TCustomQKData(style), FOwner(owner) {}
  TCustomQKItemInfo& Owner() const { return FOwner; }
  TCustomQKData* MainQKData() const { return FMainQKData; }
  // Follows the owner into `holder` (null: the owner is in no document).
  void SetMainQKData(TCustomQKData* holder);
  bool SupportsPageBreaks() const override { return false; }

 private:
  TCustomQKItemInfo& FOwner;
  TCustomQKData* FMainQKData = nullptr;  // borrowed
};

class TCustomQKNoteItemInfo;

// The document of a note.
class TQKNoteData : public TQKSubData {
 public:
  TQKNoteData(TQKStyle& style, TCustomQKNoteItemInfo& owner);
  std::u16string NoteTextForPrinting;  // empty: not set
  // The owning note's current text.
  std::u16string GetNoteText() const;
  std::u16string GetNoteTextForPrinting() const {
    return NoteTextForPrinting.empty() ? GetNoteText() : NoteTextForPrinting;
  }
};

// The note text seen from `doc`: the text of the note owning the nearest note
// document at or above `doc`; empty outside notes.
std::u16string QKGetNoteText(const TCustomQKData& doc);

class TCustomQKNoteItemInfo : public TQKSeqItemInfo {
 public:
  // The note's document, created with the note when it knows its style sheet
  // (`doc` given) or when it is first inserted into a document.
  TQKNoteData* Document() const { return FDocument.get(); }
  TQKNoteData& EnsureDocument(TQKStyle& style);

  // Notes number by the style sheet; writes are ignored.
  TQKSeqType NumberType() const override;
  void SetNumberType(TQKSeqType) override {}
  virtual TQKSeqType SheetNumberType(const TQKStyle& style) const = 0;

  bool GetBoolValue(TQKItemBoolProperty prop) const override;
  int SubDataCount() const override { return FDocument ? 1 : 0; }
  TCustomQKData* GetSubData(int i) const override { return i == 0 ? FDocument.get() : nullptr; }
  std::string SubDataLabel(int) const override { return "document"; }
  void Inserted(TCustomQKData& doc, int index) override;
  void Removing(TCustomQKData& doc, bool clearing) override;

 protected:
  TCustomQKNoteItemInfo(const char16_t* seqName, TCustomQKData* doc, bool reset, int32_t startFrom,
                        int32_t textStyleNo);

 private:
  std::unique_ptr<TQKNoteData> FDocument;
};

class TQKFootOrEndnoteItemInfo : public TCustomQKNoteItemInfo {
 protected:
  using TCustomQKNoteItemInfo::TCustomQKNoteItemInfo;
};

class TQKFootnoteItemInfo : public TQKFootOrEndnoteItemInfo {
 public:
  static constexpr const char16_t* kSeqName = u"@footnote@";
  explicit TQKFootnoteItemInfo(TCustomQKData* doc = nullptr, bool reset = false, int32_t startFrom = 1,
                               int32_t textStyleNo = 0);
  const char* ClassName() const override { return "TQKFootnoteItemInfo"; }
  const char* KindName() const override { return "footnote"; }
  TQKSeqType SheetNumberType(const TQKStyle& style) const override { return style.FootnoteNumbering; }
  // With the sheet's FootnotePageReset a footnote is measured as number 4 and prints
  // the page-local number it is given; otherwise it uses its text.
  std::u16string GetMeasuringText() const override;
  std::u16string TextForPageLocalNumber(int32_t number) const;
  // The footnote's number among those of the page that prints it (0: not placed).
  // Pagination sets it; with FootnotePageReset it is the number printed.
  int32_t PageLocalNumber = 0;
  bool UsesPageLocalNumber() const;
  std::u16string GetTextForPrinting(int32_t pageCount, int32_t pageNo) override;
};

class TQKEndnoteItemInfo : public TQKFootOrEndnoteItemInfo {
 public:
  static constexpr const char16_t* kSeqName = u"@endnote@";
  explicit TQKEndnoteItemInfo(TCustomQKData* doc = nullptr, bool reset = false, int32_t startFrom = 1,
                              int32_t textStyleNo = 0);
  const char* ClassName() const override { return "TQKEndnoteItemInfo"; }
  const char* KindName() const override { return "endnote"; }
  TQKSeqType SheetNumberType(const TQKStyle& style) const override { return style.EndnoteNumbering; }
};

// Pagination's searches: the first footnote (after == null) or the next one after.
TQKFootnoteItemInfo* QKFindNextFootnote(TCustomQKData& root, const TQKSeqItemInfo* after, bool includeHidden);
TQKEndnoteItemInfo* QKFindNextEndnote(TCustomQKData& root, const TQKSeqItemInfo* after, bool includeHidden);
