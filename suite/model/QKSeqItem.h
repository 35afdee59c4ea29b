// A numbered sequence field: a label whose text is its number in a named sequence
// ("Figure", "Table"; notes use sequences of their own). Counting is done by the
// sequence list of the document (QKSeqItemList.h).
#pragma once

#include "suite/model/QKLabelItem.h"
#include "suite/model/QKNumbering.h"

class TQKSeqList;

class TQKSeqItemInfo : public TQKLabelItemInfo {
 public:
  static constexpr int32_t kExtraStartFrom = 300;
  static constexpr int32_t kExtraReset = 301;
  static constexpr int32_t kExtraNumberType = 302;
  static constexpr int32_t kExtraSeqName = 300;
  static constexpr int32_t kExtraFormatString = 301;
  static constexpr const char16_t* kDefaultSeqName = u"tquillet";

  std::u16string SeqName = kDefaultSeqName;
  int32_t Counter = 1;
  bool Reset = false;
  int32_t StartFrom = 1;
  std::u16string FormatString;  // empty: the number text alone

  TQKSeqItemInfo();
  // An empty name gives "tquillet"; the text is computed when the item is added.
  TQKSeqItemInfo(TCustomQKData* doc, bool reset, int32_t startFrom, int32_t textStyleNo, TQKSeqType numberType,
                 std::u16string seqName);
  const char* ClassName() const override { return "TQKSeqItemInfo"; }
  const char* KindName() const override { return "sequence"; }

  // Sequence fields keep their own numbering type; notes read the style sheet's.
  virtual TQKSeqType NumberType() const { return FNumberType; }
  virtual void SetNumberType(TQKSeqType t) { FNumberType = t; }
  // The text for number `counter`: the number text, through FormatString when set.
  virtual std::u16string GetDisplayString(int64_t counter) const;
  // Sets the text to GetDisplayString(Counter) and invalidates the measurement.
  void CalcDisplayString();
  // The item's position in `list`, or -1; the remembered position is checked first.
  int GetIndexInList(const TQKSeqList& list) const;
  void SetCachedIndex(int index) const { FCachedIndexInList = index; }

  bool GetExtraIntPropertyEx(int32_t prop, int32_t& value) const override;
  bool SetExtraIntPropertyEx(int32_t prop, int32_t value) override;
  bool GetExtraStrPropertyEx(int32_t prop, std::u16string& value) const override;
  bool SetExtraStrPropertyEx(int32_t prop, std::u16string_view value) override;
  void Inserted(TCustomQKData& doc, int index) override;
  void Removing(TCustomQKData& doc, bool clearing) override;
  std::string DumpDetails() const override;

 protected:
  TQKSeqType FNumberType = qkseqDecimal;
  mutable int FCachedIndexInList = -1;
};
