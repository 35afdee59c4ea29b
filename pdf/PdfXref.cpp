/*
 * Owns the numbered indirect objects of a document and writes the classic cross-reference table,
 * the trailer and the version header. Object numbers are indices into the entry vector, with entry
 * 0 the head of the free list. WriteTable writes each entry's byte offset as it stands when it
 * runs.
 */
#include "pdf/PdfXref.h"

#include "pdf/PdfErrors.h"

// Entry 0 is the free head with generation 65535, so the first registered object gets number 1.
TPdfXref::TPdfXref() {
  TPdfXrefEntry zero;
  zero.EntryType = 'f';
  zero.GenerationNumber = 65535;
  FEntries.push_back(std::move(zero));
}

TPdfObject& TPdfXref::AddObject(std::unique_ptr<TPdfObject> object) {
  if (!object || object->ObjectType() != otDirectObject) throw EPdfInvalidOperation("AddObject");
  // Count() before the push is the new entry's index, e.g. with entries 0, 1 and 2 present the
  // object becomes number 3.
  object->SetObjectNumber(Count());
  TPdfXrefEntry e;
  e.Value = std::move(object);
  FEntries.push_back(std::move(e));
  return *FEntries.back().Value;
}

TPdfObject* TPdfXref::GetObject(int32_t number) const {
  if (number < 0 || number >= Count()) return nullptr;
  return FEntries[static_cast<size_t>(number)].Value.get();
}

void TPdfXref::WriteTable(TPdfWrite& w) const {
  w.Add("xref\n0 ").Add(Count()).Add('\n');
  for (auto& e : FEntries) {
    // Each line is 10 digits, a space, 5 digits, a space, the type and " \n", exactly 20 bytes,
    // e.g. "0000001234 00000 n \n"; an offset still at -1 is written as 0.
    w.Add(e.ByteOffset < 0 ? 0 : e.ByteOffset, 10);
    w.Add(e.GenerationNumber, 5);
    w.Add(e.EntryType).Add(" \n");
  }
}

TPdfTrailer::TPdfTrailer() : Attributes(std::make_unique<TPdfDictionary>()) { Attributes->AddNumber("Size", 0); }

void TPdfTrailer::WriteTo(TPdfWrite& w) {
  w.Add("trailer\n");
  Attributes->WriteTo(w);
  w.Add("\nstartxref\n").Add(XrefAddress).Add("\n%%EOF\n");
}

void WritePdfHeader(TPdfWrite& w, TPdfFileFormat format) {
  switch (format) {
    case pdf13:
      w.Add("%PDF-1.3\n");
      break;
    case pdf14:
      // From 1.4 on, a second comment line of bytes above 127 follows the version line; 1.3 gets
      // the version line alone.
      w.Add("%PDF-1.4\n%\xE4\xE5\xE6\xF0\n");
      break;
    case pdf15:
      w.Add("%PDF-1.5\n%\xF1\xF2\xF3\xF4\n");
      break;
    case pdf16:
      w.Add("%PDF-1.6\n%\xF5\xF6\xF7\xF8\n");
      break;
  }
}

// Example: an address of 50000 gives 2 bytes, 60000 gives 3; for indices, 254 packed objects give
// 1 byte and 255 give 2.
int XrefOffsetWidth(int64_t xrefAddress) {
  if (xrefAddress < 60000) return 2;
  if (xrefAddress < 13421772) return 3;
  return 4;
}

int XrefIndexWidth(int packedObjects) {
  if (packedObjects < 255) return 1;
  if (packedObjects < 65535) return 2;
  return 3;
}
