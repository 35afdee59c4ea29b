// Codes, flags and property identifiers shared by the items of a document.
#pragma once

#include <cstdint>

#include "suite/model/QKStyleTypes.h"

// Item options (one byte in stored files; bit values as named).
enum TQKItemOption : int32_t {
  qkioSameAsPrev,       // 1: continues the line of the previous item
  qkioPageBreakBefore,  // 2: a page break precedes the item
  qkioBR,               // 4: starts a new line but not a new paragraph
  qkioUnicode,          // 8: ItemText holds UTF-16LE
  qkioClearLeft,        // 16
  qkioClearRight,       // 32
  qkioGroupWithNext,    // 64
};
using TQKItemOptions = TQKSet<TQKItemOption, 7>;

enum TQKItemStateFlag : int32_t { qkisSpellChecked };
using TQKItemState = TQKSet<TQKItemStateFlag, 1>;

// StyleNo of a text item in its paragraph's default text style.
inline constexpr int32_t kQKDefaultTextStyleNo = INT32_MAX;

// Kinds of object items (negative StyleNo).
inline constexpr int32_t qksBreak = -1;
inline constexpr int32_t qksCheckpoint = -2;  // stored-file record only
inline constexpr int32_t qksPicture = -3;
inline constexpr int32_t qksHotspot = -4;
inline constexpr int32_t qksComponent = -5;
inline constexpr int32_t qksBullet = -6;
inline constexpr int32_t qksBack = -7;         // stored-file record only
inline constexpr int32_t qksVersionInfo = -8;  // stored-file record only
inline constexpr int32_t qksDocProperty = -9;  // stored-file record only
inline constexpr int32_t qksHotPicture = -10;
inline constexpr int32_t qksListMarker = -11;
inline constexpr int32_t qksTab = -12;
inline constexpr int32_t qksTable = -60;
inline constexpr int32_t qksLabel = -200;
inline constexpr int32_t qksSequence = -202;
inline constexpr int32_t qksFootnote = -203;
inline constexpr int32_t qksEndnote = -204;
inline constexpr int32_t qksNoteReference = -205;
inline constexpr int32_t qksSidenote = -206;
inline constexpr int32_t qksTextBox = -207;
inline constexpr int32_t qksPageNumber = -208;
inline constexpr int32_t qksPageCount = -209;

enum TQKVAlign : int32_t { qkvaBaseline, qkvaMiddle, qkvaAbsTop, qkvaAbsBottom, qkvaAbsMiddle, qkvaLeft, qkvaRight };
enum TQKBreakStyle : int32_t { qkbsLine, qkbsRectangle, qkbs3d, qkbsDotted, qkbsDashed };

// Properties the layout asks of items (GetBoolValue).
enum TQKItemBoolProperty : int32_t {
  qkbpFullWidth,
  qkbpValid,
  qkbpRequiresQKFLines,
  qkbpDrawingChangesFont,
  qkbpCanSaveUnicode,
  qkbpAlwaysInText,
  qkbpImmediateControlOwner,
  qkbpResizable,
  qkbpResizeHandlesOutside,
  qkbpHasSubQKData,
  qkbpSwitchToAssStyleNo,
  qkbpFloating,
  qkbpIgnorePara,
  qkbpKeepWithPrior,
  qkbpIsNote,
  qkbpDocXOnlyBeforeAfter,
  qkbpPlaceholder,
  qkbpIsPrintField,
  qkbpNoHTML_P,
  qkbpDocXInRun,
};

// Properties that depend on the style sheet (GetBoolValueEx).
enum TQKItemBoolPropertyEx : int32_t {
  qkbpJump,
  qkbpAllowsFocus,
  qkbpXORFocus,
  qkbpHotColdJump,
  qkbpActualPrintSize,
  qkbpDisplayActiveState,
  qkbpPrintToBMP,
  qkbpPrintToBMPIfNoMetafiles,
};

// Uniform access to class-specific fields; the order is the order of the stored
// extra-property names ("vshift" ... "valign").
enum TQKExtraItemProperty : int32_t {
  qkepUnknown,
  qkepVShift,
  qkepVShiftAbs,
  qkepImageWidth,
  qkepImageHeight,
  qkepTransparent,
  qkepTransparentMode,
  qkepTransparentColor,
  qkepMinHeightOnPage,
  qkepSpacing,
  qkepResizable,
  qkepDeleteProtect,
  qkepNoHTMLImageSize,
  qkepAnimationInterval,
  qkepVisible,
  qkepHidden,
  qkepShared,
  qkepBorderWidth,
  qkepColor,
  qkepBorderColor,
  qkepOuterHSpacing,
  qkepOuterVSpacing,
  qkepVAlign,
};
enum TQKExtraItemStrProperty : int32_t { qkespUnknown, qkespHint, qkespAlt, qkespImageFileName, qkespTag };
