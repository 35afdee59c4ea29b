// The cross-reference table that numbers and owns indirect objects, the trailer, and
// the file header (ISO 32000-1, 7.5).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pdf/PdfObjects.h"
#include "pdf/PdfTypes.h"

class TPdfStream;
class TPdfObjectStream;

struct TPdfXrefEntry {
  char EntryType = 'n';     // 'n' in use, 'f' free
  int64_t ByteOffset = -1;  // -1 until written
  int32_t GenerationNumber = 0;
  int32_t ObjectStreamIndex = -1;  // index inside the object stream, or -1
  std::unique_ptr<TPdfObject> Value;
};

class TPdfXref : public TPdfObjectMgr {
 public:
  // Offset given to an entry packed into the object stream so that it is never
  // written again.
  static constexpr int64_t kPackedOffset = INT32_MAX;

  TPdfXref();
  // Registers a direct object: numbers run 1, 2, 3... in registration order.
  // No object, or one already registered or a reference: EPdfInvalidOperation "AddObject".
  TPdfObject& AddObject(std::unique_ptr<TPdfObject> object) override;
  template <class T>
  T& Register(std::unique_ptr<T> object) {
    return static_cast<T&>(AddObject(std::move(object)));
  }
  TPdfObject* GetObject(int32_t number) const override;
  int Count() const { return static_cast<int>(FEntries.size()); }
  TPdfXrefEntry& Entry(int index) { return FEntries.at(static_cast<size_t>(index)); }

  // "xref\n0 N\n" and one 20-byte line per entry.
  void WriteTable(TPdfWrite& w) const;

 private:
  std::vector<TPdfXrefEntry> FEntries;
};

struct TPdfTrailer {
  TPdfTrailer();
  // "trailer\n", the dictionary, "\nstartxref\n", XrefAddress, "\n%%EOF\n".
  void WriteTo(TPdfWrite& w);

  std::unique_ptr<TPdfDictionary> Attributes;
  int64_t XrefAddress = 0;
  TPdfStream* XrefStream = nullptr;  // PDF 1.5 and later; owned by the table
  TPdfObjectStream* ObjectStream = nullptr;
};

// "%PDF-1.x" and the binary comment line of each version.
void WritePdfHeader(TPdfWrite& w, TPdfFileFormat format);

// Field widths of a cross-reference stream: offsets take 2 bytes below 60000, 3 below
// 13421772, else 4; indices take 1 byte without an object stream or below 255 packed
// objects, 2 below 65535, else 3.
int XrefOffsetWidth(int64_t xrefAddress);
int XrefIndexWidth(int packedObjects);
