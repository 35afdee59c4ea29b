// Item classes by StyleNo. Built-in kinds are created directly; the kinds that other
// modules contribute (tables, labels, notes, fields, ...) are registered once,
// before documents are built, by RegisterQKItemClasses.
#pragma once

#include <cstdint>
#include <memory>

#include "suite/model/QKItem.h"

using TQKItemFactory = std::unique_ptr<TCustomQKItemInfo> (*)();

struct TQKItemClass {
  const char* Name;  // the class name; the same name may be registered again
  TQKItemFactory Create;
};

// Registers an item class for a negative StyleNo. Codes from -12 up (the built-in
// kinds and the stored-file record codes) and a code already taken by another class
// raise EQuilletError; registering the same class again is accepted.
void RegisterItemClass(int32_t styleNo, TQKItemClass itemClass);

// An empty item of the right class for a StyleNo: text items for StyleNo >= 0 (and
// the default-text-style code), built-in objects, registered classes; nullptr for an
// unknown or record-only code.
std::unique_ptr<TCustomQKItemInfo> CreateItemOfStyle(int32_t styleNo);

// Registers every item class of the document model. Idempotent and thread-safe; it
// is called by whoever creates documents (a TCustomQKData does it itself).
void RegisterQKItemClasses();
