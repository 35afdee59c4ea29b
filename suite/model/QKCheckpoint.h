// A checkpoint: a named anchor placed before an item. The item owns it; the
// document links its checkpoints in document order through Next and Prev.
#pragma once

#include <string>

class TCustomQKItemInfo;

struct TQKCPInfo {
  std::u16string Name;
  std::u16string Tag;
  bool RaiseEvent = false;
  bool Persistent = false;
  TQKCPInfo* Next = nullptr;  // borrowed: the next checkpoint in document order
  TQKCPInfo* Prev = nullptr;
  TCustomQKItemInfo* ItemInfo = nullptr;  // borrowed: the item it precedes; none while pending
};
