/*
 * Keeps a list of print fields at the root document, which is the top of the parent chain, and
 * builds the page-number and page-count field items on it. Page-number items add themselves to
 * that list when inserted and take themselves out before removal. Every list operation first walks
 * up the parent documents; when it meets a TQKSubData on the way, there is no owner and the call
 * does nothing. The NumberType extra property selects the numbering format, and printing can also
 * overwrite the stored text.
 */
#include "suite/model/QKFieldItems.h"

#include <algorithm>

#include "suite/model/CQKData.h"
#include "suite/model/QKNote.h"

namespace {

// The document that keeps print fields for `doc`; null inside notes' documents.
TCustomQKData* PrintFieldOwner(TCustomQKData& doc) {
  TCustomQKData* d = &doc;
  // After 256 levels the walk gives up and returns null, so a deeper parent chain or a cycle gets
  // no print-field list.
  for (int depth = 0; depth < 256; ++depth) {
    if (dynamic_cast<TQKSubData*>(d)) return nullptr;
    if (!d->GetParentData()) return d;
    d = d->GetParentData();
  }
  return nullptr;
}

}  // namespace

// Returns null both when there is no owning root and when its list is empty, so a caller needs
// only one check.
const std::vector<TCustomQKItemInfo*>* QKGetPrintFieldList(TCustomQKData& doc) {
  TCustomQKData* owner = PrintFieldOwner(doc);
  if (!owner || owner->PrintFieldSlot().empty()) return nullptr;
  return &owner->PrintFieldSlot();
}

void QKAddPrintFieldInList(TCustomQKData& doc, TCustomQKItemInfo& item) {
  TCustomQKData* owner = PrintFieldOwner(doc);
  // Only items that report qkbpIsPrintField join the list. An item already present is not added
  // again, so a repeated insert keeps a single entry.
  if (!owner || !item.GetBoolValue(qkbpIsPrintField)) return;
  auto& list = owner->PrintFieldSlot();
  if (std::find(list.begin(), list.end(), &item) == list.end()) list.push_back(&item);
}

void QKDeletePrintFieldFromList(TCustomQKData& doc, TCustomQKItemInfo& item) {
  TCustomQKData* owner = PrintFieldOwner(doc);
  if (!owner) return;
  auto& list = owner->PrintFieldSlot();
  // Removes every entry for the item; an item that is not in the list leaves it unchanged.
  list.erase(std::remove(list.begin(), list.end(), &item), list.end());
}

TCustomQKPageNumberItemInfo::TCustomQKPageNumberItemInfo(TCustomQKData* doc, std::u16string text, int32_t textStyleNo,
                                                         TQKPageNumberType type)
    : TCustomQKFieldItemInfo(doc, std::move(text), textStyleNo) {
  NumberType = type;
}

bool TCustomQKPageNumberItemInfo::GetBoolValue(TQKItemBoolProperty prop) const {
  // Page-number fields always count as print fields, which lets Inserted register them.
  if (prop == qkbpIsPrintField) return true;
  return TCustomQKFieldItemInfo::GetBoolValue(prop);
}

bool TCustomQKPageNumberItemInfo::GetExtraIntPropertyEx(int32_t prop, int32_t& value) const {
  if (prop != kExtraNumberType) return TCustomQKFieldItemInfo::GetExtraIntPropertyEx(prop, value);
  value = NumberType;
  return true;
}

bool TCustomQKPageNumberItemInfo::SetExtraIntPropertyEx(int32_t prop, int32_t value) {
  if (prop != kExtraNumberType) return TCustomQKFieldItemInfo::SetExtraIntPropertyEx(prop, value);
  // Values outside qkpntDefault to qkpntUpperRoman are rejected without changing anything; a valid
  // value also clears FUpdated.
  if (value < qkpntDefault || value > qkpntUpperRoman) return false;
  NumberType = static_cast<TQKPageNumberType>(value);
  FUpdated = false;
  return true;
}

void TCustomQKPageNumberItemInfo::Inserted(TCustomQKData& doc, int index) {
  TCustomQKFieldItemInfo::Inserted(doc, index);
  QKAddPrintFieldInList(doc, *this);
}

// Removal reverses the order used by Inserted: the item leaves the list first, then the base
// removal runs.
void TCustomQKPageNumberItemInfo::Removing(TCustomQKData& doc, bool clearing) {
  QKDeletePrintFieldFromList(doc, *this);
  TCustomQKFieldItemInfo::Removing(doc, clearing);
}

std::u16string TCustomQKPageNumberItemInfo::GetTextForPrinting(int32_t pageCount, int32_t pageNo) {
  std::u16string text = PrintingText(pageCount, pageNo);
  // With AlwaysUseText set, the computed text also replaces the stored text, and only when it
  // differs; otherwise the stored text is left alone.
  if (AlwaysUseText && text != FText) SetText(text);
  return text;
}

std::string TCustomQKPageNumberItemInfo::DumpDetails() const {
  std::string out = TCustomQKFieldItemInfo::DumpDetails();
  if (NumberType != qkpntDefault) out += " pagenumbertype=" + std::to_string(NumberType);
  if (AlwaysUseText) out += " alwaysusetext";
  return out;
}

// Starts with the placeholder text "{p}" and the page-number style code; the page-count item below
// uses "{P}" instead.
TQKPageNumberItemInfo::TQKPageNumberItemInfo(TCustomQKData* doc, int32_t textStyleNo, TQKPageNumberType type)
    : TCustomQKPageNumberItemInfo(doc, u"{p}", textStyleNo, type) {
  StyleNo = qksPageNumber;
}

std::u16string TQKPageNumberItemInfo::GetMeasuringText() const {
  // Measures the stored text when AlwaysUseText is set; otherwise it measures the number
  // kMeasuringPageNo formatted in this item's NumberType.
  return AlwaysUseText ? FText : PageNumberText(NumberType, kMeasuringPageNo);
}

TQKPageCountItemInfo::TQKPageCountItemInfo(TCustomQKData* doc, int32_t textStyleNo, TQKPageNumberType type)
    : TCustomQKPageNumberItemInfo(doc, u"{P}", textStyleNo, type) {
  StyleNo = qksPageCount;
}
