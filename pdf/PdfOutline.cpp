/*
 * Builds the outline as doubly linked entries and writes them into their dictionaries. AddChild
 * keeps each ancestor's Count up to date. Save on the root then walks the tree depth first.
 */
#include "pdf/PdfOutline.h"

#include "pdf/PdfDestination.h"
#include "pdf/PdfDocument.h"

TPdfOutlineEntry& TPdfOutlineEntry::AddChild() {
  TPdfOutlineEntry& child = FDoc.NewOutlineEntry();
  child.Parent = this;
  // The walk includes this entry itself. Adding a grandchild under root → chapter raises both the
  // chapter's and the root's Count by one.
  for (TPdfOutlineEntry* p = this; p; p = p->Parent) ++p->Count;
  if (Last) {
    Last->Next = &child;
    child.Prev = Last;
  } else {
    First = &child;
  }
  Last = &child;
  return child;
}

void TPdfOutlineEntry::Save() {
  TPdfDictionary& d = Data();
  if (Parent) d.AddRef("Parent", Parent->Data());
  // A closed entry stores its descendant count as negative.
  d.AddNumber("Count", Opened ? Count : -Count);
  d.AddItemTextUTF8("Title", Title);
  if (Dest) d.AddItem("Dest", Dest->GetValue());
  if (First) d.AddRef("First", First->Data());
  if (Last) d.AddRef("Last", Last->Data());
  if (Prev) d.AddRef("Prev", Prev->Data());
  if (Next) d.AddRef("Next", Next->Data());
  for (TPdfOutlineEntry* c = First; c; c = c->Next) c->Save();
}

TPdfOutlineRoot::TPdfOutlineRoot(TPdfDocument& doc) : TPdfOutlineEntry(doc) { Opened = true; }

void TPdfOutlineRoot::Save() {
  TPdfDictionary& d = Data();
  d.AddNumber("Count", Count);
  if (First) d.AddRef("First", First->Data());
  if (Last) d.AddRef("Last", Last->Data());
  for (TPdfOutlineEntry* c = First; c; c = c->Next) c->Save();
}
