// The style sheet shared by one or more documents: text, paragraph and list styles,
// style templates, units, the default tab width and the colours and options used when
// drawing. Drawing itself belongs to the print layer.
#pragma once

#include <cstdint>
#include <string>

#include "suite/model/QKStyleInfos.h"
#include "suite/model/QKStyleTemplates.h"
#include "suite/model/QKUnits.h"

enum TQKFieldHighlightType : int32_t { qkfhNever, qkfhCurrent, qkfhAlways };

// The tab stop that follows a position on a line (GetNextTab).
struct TQKNextTab {
  int32_t Position = 0;  // device pixels
  TQKTabAlign Align = qktaLeft;
  std::u16string Leader;
  friend bool operator==(const TQKNextTab&, const TQKNextTab&) = default;
};

class TQKStyle : public TQKStyleLengths {
 public:
  TFontInfos TextStyles{this};
  TParaInfos ParaStyles{this};
  TQKListInfos ListStyles{this};
  TQKStyleTemplateCollection StyleTemplates;

  int32_t SpacesInTab = 0;  // 0: tab characters stay tabs
  TQKStyleLength DefTabWidth = 48;
  TCursor JumpCursor = crJump;
  TCursor LineSelectCursor = crLineSelect;
  TColor Color = clWindow;  // document background
  TColor HoverColor = clNone;
  TColor CurrentItemColor = clNone;
  TColor SelColor = clHighlight;
  TColor InactiveSelColor = clHighlight;
  TColor SelTextColor = clHighlightText;
  TColor InactiveSelTextColor = clHighlightText;
  TColor CheckpointColor = clGreen;
  TColor CheckpointEvColor = clLime;
  TColor PageBreakColor = clBtnShadow;
  TColor SoftPageBreakColor = clBtnFace;
  TColor LiveSpellingColor = clRed;
  TColor FloatingLineColor = 0xBDA28A;
  TColor SpecialCharactersColor = clNone;
  TColor DisabledFontColor = clNone;
  TColor GridColor = clBtnFace;
  TColor GridReadOnlyColor = clBtnFace;
  TColor FieldHighlightColor = clBtnFace;
  TQKFieldHighlightType FieldHighlightType = qkfhCurrent;
  TQKSeqType FootnoteNumbering = qkseqDecimal;
  TQKSeqType EndnoteNumbering = qkseqLowerRoman;
  TQKSeqType SidenoteNumbering = qkseqLowerAlpha;
  bool FootnotePageReset = true;
  TQKLineWrapMode LineWrapMode = qkWrapNormal;
  int32_t DefUnicodeStyle = -1;  // no dedicated style for Unicode text
  int32_t DefCodePage = 0;       // the system ANSI code page
  TQKTextEngine TextEngine = qkteUniscribe;

  TQKStyle();
  TQKStyle(const TQKStyle&) = delete;
  TQKStyle& operator=(const TQKStyle&) = delete;

  // Finds an equal style (every property) or appends a copy; returns its index.
  int FindTextStyle(const TCustomQKFontInfo& style) {
    return TextStyles.FindSuchStyleEx(0, style, TQKFontInfoProperties::All());
  }
  int FindParaStyle(const TCustomQKParaInfo& style) {
    return ParaStyles.FindSuchStyleEx(0, style, TQKParaInfoProperties::All());
  }
  int AddTextStyle();
  void DeleteTextStyle(int index) { TextStyles.Delete(index); }
  // Recreate the six default text styles / the two default paragraph styles.
  void ResetTextStyles();
  void ResetParaStyles();

  // The next tab stop after X on a line of paragraph style `paraNo`, in device pixels
  // of `sad` (whose LeftMargin is the origin); indents in device pixels.
  TQKNextTab GetNextTab(int paraNo, int32_t x, int32_t rightIndent, int32_t leftIndent, TQKBiDiMode defBiDiMode,
                        const TQKScreenAndDevice* sad) const;

  // Converts every length of the sheet (default tab width, fallback styles, every
  // style and every template) to `newUnits`, then sets Units. Setting Units directly
  // converts nothing.
  void ConvertToDifferentUnits(TQKStyleUnits newUnits);
  void ConvertToTwips() { ConvertToDifferentUnits(qkstuTwips); }
  void ConvertToPixels() { ConvertToDifferentUnits(qkstuPixels); }
};
