// Feeds arbitrary bytes to the metafile translation twice: as a metafile picture
// (validated as a whole, then played into a page recording) and as a page recording of
// its own (checked record by record while it is translated). The document must then
// save, or fail with an exception of the engine, never crash or hang.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <sstream>
#include <vector>

#include "pdf/PdfDocumentGDI.h"
#include "pdf/PdfPageRecording.h"
#include "platform/EmfPlayer.h"
#include "platform/EmfReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const plat::TBytes bytes(data, size);
  TPdfDocumentGDI doc(false, 0, false, nullptr, TPdfEnvironment::Fixed(0));
  doc.CompressionMethod = cmNone;
  doc.AddPage();
  plat::TEmfReader reader;
  if (reader.Open(bytes)) plat::PlayEmf(doc.VCLCanvas(), reader, TRect{10, 10, 400, 300});
  auto& page = static_cast<TPdfPageGDI&>(doc.AddPage());
  page.RecordSize = TSize{794, 1123};
  page.Recordings.emplace_back(PdfPackRecording(std::vector<uint8_t>(data, data + size)));
  std::ostringstream out;
  try {
    doc.SaveToStream(out);
  } catch (const std::exception&) {
  }
  return 0;
}
