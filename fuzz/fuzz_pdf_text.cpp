// Document text reaching the PDF engine: titles, bookmark names, outline entries, text on
// pages (wrapped and clipped), raw PDF text in an encrypted file, and the text forms of
// the engine's settings. Nothing may crash, hang or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "pdf/PdfCanvas.h"
#include "pdf/PdfDocument.h"
#include "pdf/PdfErrors.h"
#include "pdf/PdfOptions.h"
#include "pdf/PdfOutline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t flags = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  TPdfSettings settings;
  std::string error;
  ParsePdfPermissions(text, settings.Encryption.Permissions, error);
  ParsePdfEncryptionLevel(text, settings.Encryption.Level, error);
  ParsePdfVersion(text, settings.Document.Version, error);
  (void)ParsePdfDate(text);

  try {
    std::unique_ptr<TPdfEncryption> enc;
    if (flags & 1) enc = TPdfEncryption::New((flags & 2) ? elRC4_128 : elRC4_40, u"", u"owner", {});
    TPdfDocument doc(true, (flags & 4) ? 1253 : 0, false, std::move(enc), TPdfEnvironment::Fixed(1700000000));
    if (flags & 8) doc.SetGeneratePDF15File(true);
    doc.SetStandardFontsReplace(true);
    doc.Info().SetTitle(text);
    doc.Info().Data().AddItem("Raw", std::make_unique<TPdfRawText>(text));
    doc.AddPage();
    TPdfCanvas& c = doc.Canvas();
    c.SetFont((flags & 16) ? "Times" : "Courier", 1 + (flags >> 5), 0);
    c.SetLeading(12);
    c.TextOut(10, 800, text);
    c.MultilineTextRect({10, 700, 200, 100}, text, (flags & 32) != 0);
    c.TextRect({10, 90, 200, 10}, text, static_cast<TPdfAlignment>(flags % 3), true);
    doc.CreateOutline(text, flags % 4, 100);
    try {
      doc.CreateBookMark(50, text);
    } catch (const EPdfInvalidValue&) {
    }
    doc.CreateLink({0, 0, 10, 10}, text);
    std::ostringstream out;
    doc.SaveToStream(out);
  } catch (const EPdfError&) {
  }
  return 0;
}
