/*
 * Holds the handle table, where handle h lives in slot h - 1, and the state stack, whose saves
 * copy the current state one slot up.
 */
#include "pdf/PdfGdiState.h"

#include "pdf/PdfErrors.h"

void TPdfGdiObjects::Reset(uint32_t handles) {
  FEntries.clear();
  FEntries.resize(handles > 0 ? handles - 1 : 0);
}

TPdfGdiObject* TPdfGdiObjects::Entry(uint32_t handle) {
  if (handle == 0 || handle > FEntries.size()) return nullptr;
  return &FEntries[handle - 1];
}

void TPdfGdiStateStack::Reset(const TPdfEnumState& initial) {
  FIndex = 0;
  FStates[0] = initial;
}

void TPdfGdiStateStack::Save() {
  if (FIndex + 1 >= kStates) throw EPdfError("Assertion failure");
  FStates[FIndex + 1] = FStates[FIndex];
  ++FIndex;
  // Clip levels inherited from the saved state become this state's base.
  FStates[FIndex].ClipBase = FStates[FIndex].ClipDepth;
}

void TPdfGdiStateStack::Restore() {
  if (FIndex == 0) throw EPdfError("Assertion failure");
  --FIndex;
}
