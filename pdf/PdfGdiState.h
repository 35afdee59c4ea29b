// The recording device's state as the metafile translation replays it: the object
// table of pens, brushes and fonts addressed by EMF handle, and the stack of 32
// device-context states that SAVEDC and RESTOREDC walk.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pdf/PdfDocument.h"
#include "platform/CanvasXForm.h"
#include "platform/Geometry.h"
#include "platform/LogFont.h"

struct TPdfGdiPen {
  bool Null = false;
  uint32_t Color = 0;  // 0x00BBGGRR
  uint32_t Style = 0;  // the platform's pen style bits
  float Width = 0;     // logical units
};

struct TPdfGdiBrush {
  bool Null = true;
  uint32_t Color = 0;
  uint32_t Style = 0;
};

struct TPdfGdiFont {
  int16_t Angle = 0;  // whole degrees, counter-clockwise
  int16_t Ascent = 0, Descent = 0, EmHeight = 0;
  TLogFont LogFont;
};

enum class TPdfGdiObjectKind : uint8_t { None = 0, Pen = 1, Brush = 2, Font = 6 };

struct TPdfGdiObject {
  TPdfGdiObjectKind Kind = TPdfGdiObjectKind::None;
  TPdfGdiPen Pen;
  TPdfGdiBrush Brush;
  TPdfGdiFont Font;
};

// One entry per handle of the metafile header's handle count; handle 0 is never used.
class TPdfGdiObjects {
 public:
  // Empties the table and sizes it for handles 1 ... handles - 1.
  void Reset(uint32_t handles);
  // The entry of `handle`, or null outside the table.
  TPdfGdiObject* Entry(uint32_t handle);

 private:
  std::vector<TPdfGdiObject> FEntries;
};

// One device-context state (TPdfEnumState).
struct TPdfEnumState {
  TPoint Position;
  bool Moved = false;  // a move-to was already written for the current figure
  TSize WinSize, ViewSize;
  TPoint WinOrg, ViewOrg;
  plat::TXForm WorldTransform;
  TPdfBox MetaRgn;
  TPdfBox ClipRgn;
  bool ClipRgnNull = true;  // no selected clip region is in force
  int32_t MapMode = 1;
  int32_t PolyFillMode = 1;
  int32_t StretchBltMode = 3;
  int32_t ArcDirection = 1;
  TPdfGdiPen Pen;
  TPdfGdiBrush Brush;
  uint32_t TextColor = 0, BkColor = 0;
  uint32_t TextAlign = 0;
  int32_t BkMode = 0;
  TPdfGdiFont Font;
  // Clip "q" levels open in the content stream while this state is current, and how
  // many of them belong to the states below it (opened before the SAVEDC that made
  // this one). Restoring a state closes the levels above its own.
  int32_t ClipDepth = 0;
  int32_t ClipBase = 0;
};

// The 32 states; state 0 is current after Reset.
class TPdfGdiStateStack {
 public:
  static constexpr int kStates = 32;
  void Reset(const TPdfEnumState& initial);
  TPdfEnumState& Current() { return FStates[FIndex]; }
  const TPdfEnumState& Current() const { return FStates[FIndex]; }
  int Index() const { return FIndex; }
  // Copies the current state into the next slot and makes it current. A save when 31
  // are open raises EPdfError "Assertion failure".
  void Save();
  // Makes the previous slot current; with no open save raises EPdfError "Assertion
  // failure".
  void Restore();

 private:
  std::array<TPdfEnumState, kStates> FStates{};
  int FIndex = 0;
};
