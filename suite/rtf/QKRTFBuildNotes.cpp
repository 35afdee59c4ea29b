/*
 * Builds footnotes and endnotes during an RTF load. A reference character inserts a reference
 * item. A note start replaces the pending reference, or one made from the last character of the
 * preceding text, with a footnote item, then switches Current into that note's own document after
 * pushing the previous document and its table count onto OpenNotes. An endnote marker seen while
 * the note is still empty converts it, using FOwnerData and FOwnerIndex. The note's end closes its
 * tables, finishes list markers and returns Current. RenumberNotes refreshes numbers and
 * references after the numbering changes.
 */
#include "suite/rtf/QKRTFBuildNotes.h"

#include "platform/CodePages.h"
#include "suite/model/CQKData.h"
#include "suite/model/QKNote.h"
#include "suite/model/QKNoteReference.h"
#include "suite/model/QKSeqItemList.h"
#include "suite/model/QKStyle.h"
#include "suite/rtf/QKRTFBuildPlacer.h"
#include "suite/rtf/QKRTFBuildState.h"
#include "suite/rtf/QKRTFBuildTables.h"

void TQKRTFNoteBuilder::Note(TQKRTFNoteEventType what, TQKRTFPosition pos) {
  switch (what) {
    case rtf_ne_Character:
      ReferenceCharacter(pos);
      break;
    case rtf_ne_Start:
      NoteStart(pos);
      break;
    case rtf_ne_EndNote:
      BecomesEndnote();
      break;
    case rtf_ne_End:
      NoteEnd();
      break;
  }
}

// The reference takes the current text style, marked as a note reference; in skipped hidden text
// nothing is inserted.
void TQKRTFNoteBuilder::ReferenceCharacter(TQKRTFPosition pos) {
  if (FState.HiddenSkipped()) return;
  TQKRTFRunKind kind;
  kind.Unicode = FState.Options.UnicodeMode == qkruOnlyUnicode;
  kind.NoteReference = true;
  InsertReference(pos, FState.Styles.TextStyle(FState.Reader, FState.Reader.RTFState().FCharProps, kind));
}

// Without a pending reference, the last character before the note becomes its mark. An empty cut
// gives "?", and a mark longer than one character (other than a surrogate pair) also gives "?", so
// "ab" becomes "?". If nothing can be cut, the mark stays empty and the note keeps its own
// FormatString.
void TQKRTFNoteBuilder::NoteStart(TQKRTFPosition pos) {
  std::u16string mark;
  if (!PendingReference()) {
    int32_t style = 0;
    std::u16string cut;
    if (CutLastCharacter(cut, style)) mark = cut.empty() ? u"?" : cut;
    if (!mark.empty() && (mark.size() > 2 || (mark.size() == 2 && !(mark[0] >= 0xD800 && mark[0] <= 0xDBFF))))
      mark = u"?";
    InsertReference(pos, style);
  }
  // The reference may still not be found in Current, and then no note is opened.
  if (!PendingReference()) return;
  TCustomQKNoteItemInfo* note = ReplaceWithNote(FState.LastNoteRefIndex, false, mark);
  // The enclosing document and table count are saved before Current switches, so the note's end
  // and BecomesEndnote can restore and compare them.
  FState.OpenNotes.push_back({FState.Current, FState.Tables.size()});
  FState.Lists.PushContext();
  FState.Current = &note->EnsureDocument(FState.Current->GetQKStyle());
  FOwnerIndex = FState.LastNoteRefIndex;
  FOwnerData = FState.OpenNotes.back().PrevQKData;
  // Forgetting the reference keeps a later note start from replacing it again.
  FState.ForgetNoteReference();
}

// The note turns out to be an endnote: while its document is still empty the footnote
// in the enclosing document becomes an endnote.
void TQKRTFNoteBuilder::BecomesEndnote() {
  // Conversion is possible only while a note is open, its footnote is known and the note's
  // document has no items.
  if (FState.OpenNotes.empty() || !FOwnerData || FState.Current->GetItemCount() > 0) return;
  // A table opened in the note already lives in the footnote's document, which turning
  // the note into an endnote would free: such a note stays a footnote.
  if (FState.Tables.size() > FState.OpenNotes.back().TableBase) return;
  if (FOwnerIndex < 0 || FOwnerIndex >= FOwnerData->GetItemCount()) return;
  auto* foot = dynamic_cast<TQKFootnoteItemInfo*>(&FOwnerData->GetItem(FOwnerIndex));
  if (!foot) return;
  // The endnote keeps the footnote's mark.
  std::u16string mark = foot->FormatString;
  // ReplaceWithNote works on Current, so Current is pointed back at the enclosing document first.
  // It then moves into the endnote's new document.
  FState.Current = FOwnerData;
  TCustomQKNoteItemInfo* endnote = ReplaceWithNote(FOwnerIndex, true, mark);
  FState.Current = &endnote->EnsureDocument(FOwnerData->GetQKStyle());
  FState.ForgetNoteReference();
}

void TQKRTFNoteBuilder::NoteEnd() {
  if (FState.OpenNotes.empty()) return;
  // As when leaving a header: markers are completed before and after the note's tables are closed,
  // and the items are merged before Current is restored.
  FState.Lists.CompleteMarker(FState.Reader, *FState.Current);
  FTables.CloseTablesAbove(FState.OpenNotes.back().TableBase);
  FState.Lists.CompleteMarker(FState.Reader, *FState.Current);
  FState.Current->MassSimpleConcateAll();
  FState.Current = FState.OpenNotes.back().PrevQKData;
  FState.OpenNotes.pop_back();
  FState.Lists.PopContext();
  FState.ForgetNoteReference();
  FOwnerData = nullptr;
  FOwnerIndex = -1;
  // The index is checked against the restored document before AfterReadNote is called with it.
  const int noteIndex = FPlacer.PreviousIndex();
  if (noteIndex >= 0 && noteIndex < FState.Current->GetItemCount()) FState.Current->AfterReadNote(noteIndex);
}

// A reference counts only if it was recorded in Current, is still in range and is a reference
// item.
TQKNoteReferenceItemInfo* TQKRTFNoteBuilder::PendingReference() const {
  TCustomQKData* doc = FState.Current;
  if (FState.LastNoteRefIndex < 0 || FState.LastNoteRefData != doc || FState.LastNoteRefIndex >= doc->GetItemCount())
    return nullptr;
  return dynamic_cast<TQKNoteReferenceItemInfo*>(&doc->GetItem(FState.LastNoteRefIndex));
}

void TQKRTFNoteBuilder::InsertReference(TQKRTFPosition pos, int32_t styleNo) {
  pos = FState.AdjustPosition(pos);
  int32_t paraNo = FPlacer.ParaFor(pos);
  auto ref = std::make_unique<TQKNoteReferenceItemInfo>(FState.Current, styleNo);
  ref->ParaNo = paraNo;
  // Insert's returned index is kept together with the document it belongs to.
  FState.LastNoteRefIndex = FPlacer.Insert(std::move(ref), {}, pos);
  FState.LastNoteRefData = FState.Current;
}

// Returns false in the main text while the placer has inserted nothing, and for a missing,
// non-text or empty item.
bool TQKRTFNoteBuilder::CutLastCharacter(std::u16string& mark, int32_t& styleNo) {
  TCustomQKData& doc = *FState.Current;
  const int idx = FPlacer.PreviousIndex();
  if (FState.InMain() && FPlacer.NothingInserted()) return false;
  if (idx < 0 || idx >= doc.GetItemCount()) return false;
  TCustomQKItemInfo& item = doc.GetItem(idx);
  if (!item.IsText() || item.ItemText.empty()) return false;
  styleNo = item.StyleNo;
  std::string raw = item.ItemText.str();
  // Unicode text is stored as little-endian byte pairs; bytes 41 00 give 'A'.
  if (item.ItemOptions.Has(qkioUnicode)) {
    size_t units = raw.size() / 2;
    if (units == 0) return false;
    auto unitAt = [&](size_t i) {
      return static_cast<char16_t>(static_cast<uint8_t>(raw[2 * i]) | (static_cast<uint8_t>(raw[2 * i + 1]) << 8));
    };
    size_t cut = 1;
    char16_t last = unitAt(units - 1);
    // A low surrogate (DC00–DFFF) preceded by a high one (D800–DBFF) is cut as a pair, so the mark
    // is one whole character.
    if (last >= 0xDC00 && last <= 0xDFFF && units >= 2) {
      char16_t prev = unitAt(units - 2);
      if (prev >= 0xD800 && prev <= 0xDBFF) cut = 2;
    }
    for (size_t i = units - cut; i < units; ++i) mark.push_back(unitAt(i));
    raw.resize((units - cut) * 2);
    item.ItemText = raw;
  } else {
    const TQKStyle& sheet = doc.GetQKStyle();
    int cpNo = plat::CharsetToCodePage(sheet.TextStyles[item.StyleNo].Charset, sheet.DefCodePage);
    size_t start = 0, lastStart = 0;
    // The last character's start is found by walking forward, since scanning backward cannot tell
    // a lead byte from a trail byte. For the bytes a, b, lead, trail, lastStart ends at 2. A lead
    // byte in the last position counts as one byte.
    while (start < raw.size()) {
      lastStart = start;
      bool lead = plat::IsLeadByte(cpNo, static_cast<uint8_t>(raw[start]));
      start += (lead && start + 1 < raw.size()) ? 2 : 1;
    }
    mark = plat::AnsiToUnicode(std::string_view(raw).substr(lastStart), cpNo);
    raw.resize(lastStart);
    item.ItemText = raw;
  }
  return true;
}

TCustomQKNoteItemInfo* TQKRTFNoteBuilder::ReplaceWithNote(int index, bool endnote, const std::u16string& mark) {
  TCustomQKData& doc = *FState.Current;
  TCustomQKItemInfo& old = doc.GetItem(index);
  // The note takes the old item's associated text style, or style 0 when there is none.
  int32_t style = old.GetAssociatedTextStyleNo() >= 0 ? old.GetAssociatedTextStyleNo() : 0;
  std::unique_ptr<TCustomQKNoteItemInfo> note;
  if (endnote)
    note = std::make_unique<TQKEndnoteItemInfo>(&doc, false, 1, style);
  else
    note = std::make_unique<TQKFootnoteItemInfo>(&doc, false, 1, style);
  // Paragraph, options, tag and hint are copied, so the note stands where the reference stood.
  note->ParaNo = old.ParaNo;
  note->ItemOptions = old.ItemOptions;
  note->SetTag(old.GetTag());
  note->SetHint(old.GetHint());
  if (!mark.empty()) note->FormatString = mark;
  std::u16string cpName;
  bool hasCP = old.GetCheckpoint() != nullptr;
  // The checkpoint name is read before DeleteItems, and the note gets a new checkpoint with the
  // same name.
  if (hasCP) cpName = old.GetCheckpoint()->Name;
  doc.DeleteItems(index, 1);
  if (hasCP) {
    note->SetCheckpoint(std::make_unique<TQKCPInfo>());
    note->GetCheckpoint()->Name = cpName;
  }
  TCustomQKNoteItemInfo* raw = note.get();
  // The note goes in at the same index; the pointer returned stays valid while the document holds
  // it.
  doc.InsertItemR(index, {}, std::move(note));
  return raw;
}

// Without a sequence list there is nothing to renumber. Display strings are recalculated first,
// then every reference in each note's document updates from its note.
void TQKRTFNoteBuilder::RenumberNotes(TCustomQKData& root) {
  TQKSeqList* list = QKGetSeqList(root, false);
  if (!list) return;
  list->RecalcDisplayStrings();
  for (int i = 0; i < list->Count(); ++i) {
    auto* note = dynamic_cast<TCustomQKNoteItemInfo*>(&list->Item(i));
    TCustomQKData* doc = note ? note->Document() : nullptr;
    if (!doc) continue;
    for (int k = 0; k < doc->GetItemCount(); ++k)
      if (auto* ref = dynamic_cast<TQKNoteReferenceItemInfo*>(&doc->GetItem(k))) ref->UpdateFromNote();
  }
}
