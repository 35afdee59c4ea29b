/*
 * Implements sequence fields: labels that show a counter of a named sequence, written in a
 * numbering type and set into an optional template. On insertion the item joins the document's
 * sequence list; before removal it leaves that list. CalcDisplayString turns the current Counter
 * into FText. StartFrom, Reset, the numbering type, SeqName and FormatString are read and written
 * through the extended property ids.
 */
#include "suite/model/QKSeqItem.h"

#include "suite/model/CQKData.h"
#include "suite/model/QKDocDump.h"
#include "suite/model/QKSeqItemList.h"

TQKSeqItemInfo::TQKSeqItemInfo() { StyleNo = qksSequence; }

TQKSeqItemInfo::TQKSeqItemInfo(TCustomQKData* doc, bool reset, int32_t startFrom, int32_t textStyleNo,
                               TQKSeqType numberType, std::u16string seqName)
    : TQKSeqItemInfo() {
  FParentQKData = doc;
  FTextStyleNo = textStyleNo;
  Reset = reset;
  StartFrom = startFrom;
  FNumberType = numberType;
  SeqName = seqName.empty() ? std::u16string(kDefaultSeqName) : std::move(seqName);
}

std::u16string TQKSeqItemInfo::GetDisplayString(int64_t counter) const {
  // For qkseqUpperRoman, counter 4 and FormatString "(%s)", the number text is "IV" and the result
  // is "(IV)". An empty FormatString gives just "IV".
  return QKApplyNumberFormat(FormatString, SeqNumberText(NumberType(), counter));
}

void TQKSeqItemInfo::CalcDisplayString() {
  FText = GetDisplayString(Counter);
  FUpdated = false;
}

int TQKSeqItemInfo::GetIndexInList(const TQKSeqList& list) const {
  // The cached position is trusted only while it is in range and that slot still holds this very
  // item. Otherwise the position is found again through IndexOf and cached for the next call.
  if (FCachedIndexInList >= 0 && FCachedIndexInList < list.Count() && &list.Item(FCachedIndexInList) == this)
    return FCachedIndexInList;
  FCachedIndexInList = list.IndexOf(*this);
  return FCachedIndexInList;
}

bool TQKSeqItemInfo::GetExtraIntPropertyEx(int32_t prop, int32_t& value) const {
  switch (prop) {
    case kExtraStartFrom:
      value = StartFrom;
      return true;
    case kExtraReset:
      value = Reset ? 1 : 0;
      return true;
    case kExtraNumberType:
      value = NumberType();
      return true;
    default:
      return TQKLabelItemInfo::GetExtraIntPropertyEx(prop, value);
  }
}

bool TQKSeqItemInfo::SetExtraIntPropertyEx(int32_t prop, int32_t value) {
  switch (prop) {
    case kExtraStartFrom:
      StartFrom = value;
      return true;
    case kExtraReset:
      Reset = value != 0;
      return true;
    case kExtraNumberType:
      // A number type outside qkseqDecimal to qkseqUpperRoman is rejected and not stored.
      if (value < qkseqDecimal || value > qkseqUpperRoman) return false;
      SetNumberType(static_cast<TQKSeqType>(value));
      return true;
    default:
      return TQKLabelItemInfo::SetExtraIntPropertyEx(prop, value);
  }
}

bool TQKSeqItemInfo::GetExtraStrPropertyEx(int32_t prop, std::u16string& value) const {
  switch (prop) {
    case kExtraSeqName:
      value = SeqName;
      return true;
    case kExtraFormatString:
      value = FormatString;
      return true;
    default:
      return false;  // the text is computed, not a property
  }
}

bool TQKSeqItemInfo::SetExtraStrPropertyEx(int32_t prop, std::u16string_view value) {
  switch (prop) {
    case kExtraSeqName:
      // An empty name falls back to kDefaultSeqName, just as in the constructor.
      SeqName = value.empty() ? std::u16string(kDefaultSeqName) : std::u16string(value);
      return true;
    case kExtraFormatString:
      FormatString = std::u16string(value);
      return true;
    default:
      return false;
  }
}

void TQKSeqItemInfo::Inserted(TCustomQKData& doc, int index) {
  // The base insertion runs first, then the item joins the sequence list.
  TQKLabelItemInfo::Inserted(doc, index);
  QKAddSeqInList(doc, index);
}

void TQKSeqItemInfo::Removing(TCustomQKData& doc, bool clearing) {
  // The item leaves the sequence list before the base removal runs, the reverse of the order in
  // Inserted.
  QKDeleteSeqFromList(doc, *this, clearing);
  TQKLabelItemInfo::Removing(doc, clearing);
}

std::string TQKSeqItemInfo::DumpDetails() const {
  std::string out = "seq=" + QuoteForDump(SeqName) + " counter=" + std::to_string(Counter) +
                    " numbertype=" + std::to_string(NumberType());
  // StartFrom is shown only when Reset is set, and the format only when one is given.
  if (Reset) out += " reset startfrom=" + std::to_string(StartFrom);
  if (!FormatString.empty()) out += " format=" + QuoteForDump(FormatString);
  return out + " " + TQKLabelItemInfo::DumpDetails();
}
