// Streams: an attribute dictionary and byte content written through its own writer.
#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pdf/PdfObjects.h"
#include "pdf/PdfWrite.h"

class TPdfPageWorker;

class TPdfStream : public TPdfObject {
 public:
  // `context` is the document's write context (code page, encryption); may be null.
  TPdfStream(TPdfWriteContext* context, bool flate);

  // Compresses content of 100 bytes or more when Filter is "FlateDecode" (shorter
  // content is left as is and the filter dropped), sets "Length", writes the dictionary,
  // encrypts the bytes unless DoNotEncrypt, and empties the content: a stream is
  // written once.
  void WriteBodyTo(TPdfWrite& w) override;

  // Takes the content gathered so far and compresses it on `worker` (content that
  // WriteBodyTo would compress: Filter "FlateDecode", 100 bytes or more), so that the
  // writing only waits for the result. The bytes written are the same as without.
  // Nothing more may be added to the content afterwards.
  void CompressOn(TPdfPageWorker& worker);
  // The same, on the calling thread and at once (the content of a finished page kept
  // until the file is written takes its compressed size).
  void CompressNow();

  // The bytes the stream holds until it is written: its content, or its compressed form
  // when CompressNow made it (what CompressOn gives is not counted).
  size_t KeptBytes() const;

  TPdfDictionary& Attributes() { return *FAttributes; }
  // The writer of the content; made on first use and dropped once the content is taken,
  // so that the many streams waiting to be filled or already written hold no buffer.
  TPdfWrite& Writer() {
    if (!FWriter) FWriter = std::make_unique<TPdfWrite>(FSink, FContext);
    return *FWriter;
  }
  // Entries written inside the same "<< >>" after the stream's own (the trailer of a
  // cross-reference stream). Not owned.
  const TPdfDictionary* SecondaryAttributes = nullptr;
  bool DoNotEncrypt = false;
  std::string Filter;

 protected:
  // The content gathered so far; empties the writer.
  std::string TakeContent();

 private:
  // Takes into `data` the content that is to be compressed (Filter "FlateDecode", 100
  // bytes or more); false, with the content left in place, otherwise.
  bool TakeContentToCompress(std::string& data);

  std::unique_ptr<TPdfDictionary> FAttributes;
  TPdfWriteContext* FContext;
  TPdfMemorySink FSink;
  std::unique_ptr<TPdfWrite> FWriter;
  std::future<std::string> FCompressed;   // set by CompressOn and CompressNow
  TPdfPageWorker* FCompressor = nullptr;  // the worker it was given to, if any
  size_t FCompressedNowBytes = 0;
};

// Base of images and forms. Subclasses that are images answer MatchesImage so that a
// document can reuse an identical picture.
class TPdfXObject : public TPdfStream {
 public:
  using TPdfStream::TPdfStream;
  virtual bool MatchesImage(const uint8_t (&/*hash*/)[16], int /*width*/, int /*height*/) const { return false; }
  // Adds the fonts a form uses to a page's "Font" resources (forms only).
  virtual void AddFontResources(TPdfDictionary& /*pageFonts*/) const {}
};

// Dictionaries packed into one stream (PDF 1.5, ISO 32000-1, 7.5.7).
class TPdfObjectStream : public TPdfXObject {
 public:
  explicit TPdfObjectStream(TPdfWriteContext* context, bool flate);
  // Writes the object's body into the packed part; returns its index in the stream.
  int Pack(TPdfObject& object);
  int Count() const { return static_cast<int>(FEntries.size()); }
  void WriteBodyTo(TPdfWrite& w) override;

 private:
  std::vector<std::pair<int32_t, int64_t>> FEntries;  // object number, offset
  TPdfMemorySink FPackedSink;
  TPdfWrite FPacked;
};
