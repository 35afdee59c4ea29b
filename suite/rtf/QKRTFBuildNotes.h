// Footnotes and endnotes of an RTF load. A note's reference (\chftn) becomes a note
// reference item; when the note's group starts, the reference (or, without one, the
// last character before it, as a custom mark) becomes a footnote item whose document
// receives the note's text; \ftnalt turns it into an endnote while its document is
// still empty.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "suite/rtf/QKRTF.h"

class TCustomQKData;
class TCustomQKNoteItemInfo;
class TQKNoteReferenceItemInfo;
struct TQKRTFBuildState;
class TQKRTFItemPlacer;
class TQKRTFTableEvents;

class TQKRTFNoteBuilder {
 public:
  TQKRTFNoteBuilder(TQKRTFBuildState& state, TQKRTFItemPlacer& placer, TQKRTFTableEvents& tables)
      : FState(state), FPlacer(placer), FTables(tables) {}

  void Note(TQKRTFNoteEventType what, TQKRTFPosition pos);

  // The notes' texts, and the references inside their documents, in the numbering the
  // document asked for.
  static void RenumberNotes(TCustomQKData& root);

 private:
  void ReferenceCharacter(TQKRTFPosition pos);
  void NoteStart(TQKRTFPosition pos);
  void BecomesEndnote();
  void NoteEnd();

  // The pending note reference, checked against its document, its range and its kind.
  TQKNoteReferenceItemInfo* PendingReference() const;
  void InsertReference(TQKRTFPosition pos, int32_t styleNo);
  // Cuts the last character of the text item before the insertion point; gives it as
  // UTF-16 (a whole surrogate pair or double-byte character) and that item's style.
  bool CutLastCharacter(std::u16string& mark, int32_t& styleNo);
  // Puts a note in place of the item at `index` of the current document, with its
  // paragraph, options, checkpoint name and tag.
  TCustomQKNoteItemInfo* ReplaceWithNote(int index, bool endnote, const std::u16string& mark);

  TQKRTFBuildState& FState;
  TQKRTFItemPlacer& FPlacer;
  TQKRTFTableEvents& FTables;
  TCustomQKData* FOwnerData = nullptr;  // the document holding the open note
  int FOwnerIndex = -1;                 // the note's index there
};
