// What the parts of one RTF load share (QKRTFBuilder.cpp wires them to the reader's
// events): the reader, the reading options, the loaded document, the document items go
// into now, the tables and notes open around the reading position and what waits for
// the next item. Each part keeps its own state to itself; only this is shared.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "suite/rtf/QKRTF.h"
#include "suite/rtf/QKRTFBuilder.h"
#include "suite/rtf/QKRTFLists.h"
#include "suite/rtf/QKRTFStyleMaker.h"
#include "suite/rtf/QKRTFTableBuilder.h"

class TCustomQKData;

// Raised inside an event to stop the load (the reader reports rtf_ec_Aborted).
struct TQKRTFLoadStopped {};

// A note being read: the document it interrupts and the tables open when it started.
struct TQKRTFOpenNote {
  TCustomQKData* PrevQKData;
  size_t TableBase;
};

struct TQKRTFBuildState {
  TQKRTFBuildState(TQKRTFReaderProperties& options, TQKRTFReader& reader, TCustomQKData& data);
  // Inner tables go first: their cells hold documents the outer ones' lists refer to.
  ~TQKRTFBuildState();
  TQKRTFBuildState(const TQKRTFBuildState&) = delete;
  TQKRTFBuildState& operator=(const TQKRTFBuildState&) = delete;

  TQKRTFReaderProperties& Options;  // the reading options, hooks and targets of this load
  TQKRTFReader& Reader;
  TCustomQKData& Data;      // the loaded document
  TCustomQKData* Current;   // where items go now: Data, a note's, a header's or a cell's document
  TQKRTFStyleMaker Styles;  // text and paragraph styles found in or added to the sheet
  TQKRTFLists Lists;

  // The place being read.
  TQKRTFHeaderFooterType HFType = rtf_hf_MainText;
  size_t HFTableBase = 0;                                 // tables open when the header or footer started
  std::vector<TQKRTFOpenNote> OpenNotes;                  // innermost last
  std::vector<std::unique_ptr<TQKRTFTableBuild>> Tables;  // open tables, innermost last

  // What the next item takes.
  std::u16string BookmarkName;
  bool PageBreak = false;
  TCustomQKData* PageBreakData = nullptr;  // the document the page break was read in

  // The note reference the next note start turns into a note.
  int LastNoteRefIndex = -1;
  TCustomQKData* LastNoteRefData = nullptr;

  // Items go into the loaded document itself (not a note's, a header's or a cell's).
  bool InMain() const { return Current == &Data; }
  bool HiddenSkipped() const { return Options.SkipHiddenText && Reader.RTFState().FCharProps.FHidden; }
  TQKRTFPosition AdjustPosition(TQKRTFPosition pos) const {
    if (Options.LineBreaksAsParagraphs && pos == rtf_ts_NewLine) return rtf_ts_NewPara;
    return pos;
  }
  void RequirePageBreak() {
    PageBreak = true;
    PageBreakData = Current;
  }
  void ForgetNoteReference() {
    LastNoteRefIndex = -1;
    LastNoteRefData = nullptr;
  }
};
