// The outline tree (ISO 32000-1, 12.3.3). Entries are owned by the document; their
// links to each other are borrowed.
#pragma once

#include <string>

#include "pdf/PdfCatalog.h"

class TPdfDestination;
class TPdfDocument;

class TPdfOutlineEntry : public TPdfDictionaryWrapper {
 public:
  explicit TPdfOutlineEntry(TPdfDocument& doc) : FDoc(doc) {}
  TPdfDocument& Doc() const { return FDoc; }

  // Appends a child after the last one; every ancestor's Count grows by one.
  TPdfOutlineEntry& AddChild();
  // Writes the tree's links, counts, titles and destinations into the dictionaries.
  virtual void Save();

  TPdfOutlineEntry* Parent = nullptr;
  TPdfOutlineEntry* Next = nullptr;
  TPdfOutlineEntry* Prev = nullptr;
  TPdfOutlineEntry* First = nullptr;
  TPdfOutlineEntry* Last = nullptr;
  TPdfDestination* Dest = nullptr;
  std::string Title;  // UTF-8
  bool Opened = false;
  int Count = 0;
  int Level = 0;

 private:
  TPdfDocument& FDoc;
};

class TPdfOutlineRoot : public TPdfOutlineEntry {
 public:
  explicit TPdfOutlineRoot(TPdfDocument& doc);
  void Save() override;
};
