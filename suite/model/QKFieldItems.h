// Page fields: the page number and the page count, whose text is known only when a
// page is printed. The absolute root document keeps them in its print-field list.
#pragma once

#include <vector>

#include "suite/model/QKLabelItem.h"
#include "suite/model/QKNumbering.h"

class TCustomQKFieldItemInfo : public TQKLabelItemInfo {
 public:
  using TQKLabelItemInfo::TQKLabelItemInfo;
};

class TCustomQKPageNumberItemInfo : public TCustomQKFieldItemInfo {
 public:
  static constexpr int32_t kExtraNumberType = 600;
  // Measuring numbers and the largest value a page-number type has.
  static constexpr int32_t kMeasuringPageNo = 14;

  bool AlwaysUseText = false;  // keep the last printed text and measure it
  TQKPageNumberType NumberType = qkpntDefault;

  bool GetBoolValue(TQKItemBoolProperty prop) const override;
  bool GetExtraIntPropertyEx(int32_t prop, int32_t& value) const override;
  bool SetExtraIntPropertyEx(int32_t prop, int32_t value) override;
  void Inserted(TCustomQKData& doc, int index) override;
  void Removing(TCustomQKData& doc, bool clearing) override;
  std::string DumpDetails() const override;
  // With AlwaysUseText, the printing text becomes the item's text.
  std::u16string GetTextForPrinting(int32_t pageCount, int32_t pageNo) override;

 protected:
  TCustomQKPageNumberItemInfo(TCustomQKData* doc, std::u16string text, int32_t textStyleNo, TQKPageNumberType type);
  virtual std::u16string PrintingText(int32_t pageCount, int32_t pageNo) const = 0;
};

class TQKPageNumberItemInfo : public TCustomQKPageNumberItemInfo {
 public:
  explicit TQKPageNumberItemInfo(TCustomQKData* doc = nullptr, int32_t textStyleNo = 0,
                                 TQKPageNumberType type = qkpntDefault);
  const char* ClassName() const override { return "TQKPageNumberItemInfo"; }
  const char* KindName() const override { return "pagenumber"; }
  std::u16string GetMeasuringText() const override;

 protected:
  std::u16string PrintingText(int32_t, int32_t pageNo) const override { return PageNumberText(NumberType, pageNo); }
};

class TQKPageCountItemInfo : public TCustomQKPageNumberItemInfo {
 public:
  explicit TQKPageCountItemInfo(TCustomQKData* doc = nullptr, int32_t textStyleNo = 0,
                                TQKPageNumberType type = qkpntDefault);
  const char* ClassName() const override { return "TQKPageCountItemInfo"; }
  const char* KindName() const override { return "pagecount"; }
  std::u16string GetMeasuringText() const override { return AlwaysUseText ? FText : u"00"; }

 protected:
  std::u16string PrintingText(int32_t pageCount, int32_t) const override { return QKDecimalText(pageCount); }
};

// The print fields of `doc`'s absolute root in the order they were added (none for
// documents of notes).
const std::vector<TCustomQKItemInfo*>* QKGetPrintFieldList(TCustomQKData& doc);
void QKAddPrintFieldInList(TCustomQKData& doc, TCustomQKItemInfo& item);
void QKDeletePrintFieldFromList(TCustomQKData& doc, TCustomQKItemInfo& item);
