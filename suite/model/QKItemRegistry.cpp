/*
 * Maps StyleNo codes to item classes. Non-negative codes make text items, and the built-in kinds
 * come from a switch. Other codes are looked up in a mutex-guarded map filled by
 * RegisterItemClass, through the once-only RegisterQKItemClasses. Creation reads the factory under
 * the lock and calls it after releasing it.
 */
#include "suite/model/QKItemRegistry.h"

#include <cstring>
#include <map>
#include <mutex>

#include "suite/model/QKErrors.h"
#include "suite/model/QKFieldItems.h"
#include "suite/model/QKNoteReference.h"
#include "suite/model/QKRectItems.h"
#include "suite/model/QKTable.h"
#include "suite/model/QKTextBox.h"

namespace {

// Codes from this one up are built in or belong to stored-file records.
constexpr int32_t kHighestRegistrableCode = qksTab - 1;

struct Registry {
  std::mutex lock;
  std::map<int32_t, TQKItemClass> classes;
};

// The function-local static is built on first use, so registration from other static initialisers
// finds it ready.
Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

template <class T>
std::unique_ptr<TCustomQKItemInfo> Make() {
  return std::make_unique<T>();
}

}  // namespace

void RegisterItemClass(int32_t styleNo, TQKItemClass itemClass) {
  static const char* const kMessage = "Can't register Quillet item type - this StyleNo is already registered";
  // Codes above the limit, and a missing name or factory, are refused with the same message as a
  // clash.
  if (styleNo > kHighestRegistrableCode || !itemClass.Name || !itemClass.Create) throw EQuilletError(kMessage);
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  auto it = r.classes.find(styleNo);
  if (it != r.classes.end()) {
    // Names are compared by text, not pointer. The same name registered again is ignored; a
    // different name raises.
    if (std::strcmp(it->second.Name, itemClass.Name) != 0) throw EQuilletError(kMessage);
    return;
  }
  r.classes.emplace(styleNo, itemClass);
}

std::unique_ptr<TCustomQKItemInfo> CreateItemOfStyle(int32_t styleNo) {
  if (styleNo >= 0) return std::make_unique<TQKTextItemInfo>(styleNo);
  switch (styleNo) {
    case qksBreak:
      return Make<TQKBreakItemInfo>();
    case qksPicture:
      return Make<TQKGraphicItemInfo>();
    case qksHotspot:
      return Make<TQKHotspotItemInfo>();
    case qksComponent:
      return Make<TQKControlItemInfo>();
    case qksBullet:
      return Make<TQKBulletItemInfo>();
    case qksHotPicture:
      return Make<TQKHotGraphicItemInfo>();
    case qksListMarker:
      return Make<TQKMarkerItemInfo>();
    case qksTab:
      return Make<TQKTabItemInfo>();
    default:
      break;
  }
  // Codes above the limit that the switch did not take are record-only and are never looked up.
  if (styleNo > kHighestRegistrableCode) return nullptr;
  TQKItemFactory create = nullptr;
  {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.classes.find(styleNo);
    if (it != r.classes.end()) create = it->second.Create;
  }
  if (!create) return nullptr;
  std::unique_ptr<TCustomQKItemInfo> item = create();
  // The item gets the code it was asked for, whatever its constructor set.
  if (item) item->StyleNo = styleNo;
  return item;
}

void RegisterQKItemClasses() {
  static std::once_flag once;
  // call_once runs the list once, even under concurrent first calls; later calls return at once.
  std::call_once(once, [] {
    // The classes of tables, labels, sequences, notes, text boxes and page fields
    // register here as they join the model.
    RegisterItemClass(qksTable, {"TQKTableItemInfo", Make<TQKTableItemInfo>});
    RegisterItemClass(qksLabel, {"TQKLabelItemInfo", Make<TQKLabelItemInfo>});
    RegisterItemClass(qksSequence, {"TQKSeqItemInfo", Make<TQKSeqItemInfo>});
    RegisterItemClass(qksFootnote, {"TQKFootnoteItemInfo", Make<TQKFootnoteItemInfo>});
    RegisterItemClass(qksEndnote, {"TQKEndnoteItemInfo", Make<TQKEndnoteItemInfo>});
    RegisterItemClass(qksNoteReference, {"TQKNoteReferenceItemInfo", Make<TQKNoteReferenceItemInfo>});
    RegisterItemClass(qksSidenote, {"TQKSidenoteItemInfo", Make<TQKSidenoteItemInfo>});
    RegisterItemClass(qksTextBox, {"TQKTextBoxItemInfo", Make<TQKTextBoxItemInfo>});
    RegisterItemClass(qksPageNumber, {"TQKPageNumberItemInfo", Make<TQKPageNumberItemInfo>});
    RegisterItemClass(qksPageCount, {"TQKPageCountItemInfo", Make<TQKPageCountItemInfo>});
  });
}
