/*
 * Writes PDF stream objects: content gathered through a writer made on demand is deflated when
 * asked, measured into Length, encrypted and framed by stream and endstream. Compression can run
 * earlier, on a page worker or at once, by leaving the packed bytes in a future that WriteBodyTo
 * reads. Object streams pack other objects' bodies into a second writer and prepend the
 * number-offset header when written.
 */
#include "pdf/PdfStream.h"

#include "pdf/PdfDeflate.h"
#include "pdf/PdfEncryption.h"
#include "pdf/PdfPageWorker.h"

namespace {

// Content shorter than this is written as it is: compressing would not make it smaller.
constexpr size_t kMinCompressedSize = 100;

}  // namespace

TPdfStream::TPdfStream(TPdfWriteContext* context, bool flate)
    : FAttributes(std::make_unique<TPdfDictionary>()), FContext(context) {
  FAttributes->AddNumber("Length", 0);
  if (flate) Filter = "FlateDecode";
}

std::string TPdfStream::TakeContent() {
  if (FWriter) FWriter->Save();
  std::string data = std::move(FSink.Data);
  // A moved-from string is left in an unspecified state; assigning an empty one makes the sink
  // surely empty.
  FSink.Data = std::string();
  FWriter.reset();
  return data;
}

namespace {

// Compressed content kept until it is written: without the room of deflate's bound.
std::string KeptCompressed(std::string_view data) {
  std::string packed;
  PdfDeflate(data, packed);
  packed.shrink_to_fit();
  return packed;
}

}  // namespace

bool TPdfStream::TakeContentToCompress(std::string& data) {
  // A valid future means the content was already taken; taking it again would hand over only the
  // empty sink.
  if (Filter != "FlateDecode" || FCompressed.valid()) return false;
  data = TakeContent();
  if (data.size() >= kMinCompressedSize) return true;
  FSink.Data = std::move(data);  // written as it is
  return false;
}

void TPdfStream::CompressOn(TPdfPageWorker& worker) {
  std::string data;
  if (!TakeContentToCompress(data)) return;
  // The job owns its bytes, so it touches nothing of this stream; FCompressor tells WriteBodyTo
  // where to await.
  FCompressor = &worker;
  FCompressed = worker.Submit([data = std::move(data)] { return KeptCompressed(data); });
}

size_t TPdfStream::KeptBytes() const { return FSink.Data.size() + FCompressedNowBytes; }

void TPdfStream::CompressNow() {
  std::string data;
  if (!TakeContentToCompress(data)) return;
  std::string out = KeptCompressed(data);
  // KeptBytes counts this in place of the emptied sink until WriteBodyTo takes the result.
  FCompressedNowBytes = out.size();
  std::promise<std::string> packed;
  packed.set_value(std::move(out));
  FCompressed = packed.get_future();
}

void TPdfStream::WriteBodyTo(TPdfWrite& w) {
  TPdfObject::WriteBodyTo(w);
  std::string data;
  if (FCompressed.valid()) {
    // Await runs queued jobs here while the result is pending; a CompressNow future has no worker
    // and is already ready.
    if (FCompressor) FCompressor->Await(FCompressed);
    data = FCompressed.get();
    FCompressedNowBytes = 0;
  } else if (data = TakeContent(); Filter == "FlateDecode") {
    if (data.size() >= kMinCompressedSize) {
      std::string packed;
      PdfDeflate(data, packed);
      data.swap(packed);
    } else {
      Filter.clear();
    }
  }
  // Length counts the bytes after compression; the encryption below works in place on the same
  // buffer size.
  auto len = static_cast<int32_t>(data.size());
  if (auto* n = FAttributes->PdfNumberByName("Length")) {
    n->Value = len;
  } else {
    FAttributes->AddNumber("Length", len);
  }
  if (!Filter.empty()) FAttributes->AddName("Filter", Filter);
  FAttributes->WriteEntries(w, SecondaryAttributes);
  if (w.Encrypted() && !DoNotEncrypt && !data.empty()) {
    auto* p = reinterpret_cast<uint8_t*>(data.data());
    w.Context()->Encryption->EncryptBuffer(p, p, data.size());
  }
  w.Add("\nstream\n").Add(data).Add("\nendstream");
}

TPdfObjectStream::TPdfObjectStream(TPdfWriteContext* context, bool flate)
    : TPdfXObject(context, flate), FPacked(FPackedSink, context) {
  DoNotEncrypt = true;
}

int TPdfObjectStream::Pack(TPdfObject& object) {
  FEntries.emplace_back(object.ObjectNumber(), FPacked.Position());
  object.WriteBodyTo(FPacked);
  return Count() - 1;
}

void TPdfObjectStream::WriteBodyTo(TPdfWrite& w) {
  std::string header;
  for (auto& [number, offset] : FEntries) {
    header += std::to_string(number);
    header += ' ';
    header += std::to_string(offset);
    header += ' ';
  }
  Attributes().AddName("Type", "ObjStm");
  Attributes().AddNumber("N", Count());
  // First is the header length, where the packed bodies begin; entries (5, 0) and (7, 42) give the
  // header "5 0 7 42 " and First 9.
  Attributes().AddNumber("First", static_cast<int32_t>(header.size()));
  Writer().Add(header);
  Writer().Add(FPacked.ToPDFString());
  FPacked.ResetMemory();
  TPdfStream::WriteBodyTo(w);
}
