/*
 * Writes bitmaps and JPEG data as PDF image XObjects and builds form XObjects. Bitmaps become
 * DeviceRGB or a 256-entry Indexed colour space. A 32-bit bitmap with translucent pixels gets a
 * separate gray soft mask, or is flattened onto white for PDF/A-1. JPEG data is embedded unchanged
 * under DCTDecode once its frame header is read. PdfImageFingerprint gives the 16-byte key that
 * MatchesImage compares together with the size.
 */
#include "pdf/PdfImage.h"

#include "pdf/PdfDocument.h"
#include "pdf/PdfErrors.h"
#include "pdf/PdfJpeg.h"
#include "pdf/PdfWrite.h"
#include "platform/JpegCodec.h"

namespace {

constexpr int kIndexedEntries = 256;
// One '<', 256 entries of six hex digits and a space, and one '>' give 1 + 1792 + 1 = 1794.
constexpr size_t kPaletteTextLength = 1794;

struct TCrc32cTable {
  uint32_t Entries[256];
  constexpr TCrc32cTable() : Entries() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0x82F63B78u ^ (c >> 1) : c >> 1;
      Entries[i] = c;
    }
  }
};
constexpr TCrc32cTable kCrc32c;

// The four lanes of the reuse key, fed block by block.
class TImageHasher {
 public:
  // The seed byte fills all four bytes of every lane, so different bit depths start from different
  // states.
  explicit TImageHasher(uint8_t seed) {
    uint32_t v = seed * 0x01010101u;
    for (auto& h : FLanes) h = v;
  }
  void Feed(const uint8_t* p, size_t n) {
    // Lane 0 is stored complemented between calls, so the running checksum and lanes 1 and 2
    // continue unchanged across blocks.
    uint32_t crc = ~FLanes[0], h1 = FLanes[1], h2 = FLanes[2];
    for (size_t i = 0; i < n; ++i) {
      crc = kCrc32c.Entries[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
      h1 = h1 * 31 + p[i];
      h2 = (h2 ^ p[i]) * 16777619u;
    }
    FLanes[0] = ~crc;
    FLanes[1] = h1;
    FLanes[2] = h2;
    // Lane 3 sums the block as little-endian 32-bit words, with a short tail packed into one last
    // word, and mixes the sums in once per call. It therefore depends on how the data is split,
    // and an empty block leaves it alone.
    uint32_t s1 = 0, s2 = 0;
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
      s1 += static_cast<uint32_t>(p[i]) | static_cast<uint32_t>(p[i + 1]) << 8 | static_cast<uint32_t>(p[i + 2]) << 16 |
            static_cast<uint32_t>(p[i + 3]) << 24;
      s2 += s1;
    }
    uint32_t tail = 0;
    for (size_t k = 0; i < n; ++i, ++k) tail |= static_cast<uint32_t>(p[i]) << (8 * k);
    s1 += tail;
    s2 += s1;
    if (n > 0) FLanes[3] ^= s1 ^ (s2 << 16);
  }
  // Sixteen bytes, lane by lane, least significant byte first.
  TPdfImageHash Result() const {
    TPdfImageHash out{};
    for (int l = 0; l < 4; ++l)
      for (int b = 0; b < 4; ++b) out[static_cast<size_t>(l * 4 + b)] = static_cast<uint8_t>(FLanes[l] >> (8 * b));
    return out;
  }

 private:
  uint32_t FLanes[4];
};

bool FlateFor(const TPdfDocument& doc) { return doc.CompressionMethod == cmFlateDecode; }

}  // namespace

TPdfImageHash PdfImageFingerprint(const plat::TBitmap& bmp) {
  TImageHasher h(static_cast<uint8_t>(bmp.BitsPerPixel()));
  // The palette goes in before the pixels, so equal indices over different palettes give different
  // keys.
  if (bmp.IsIndexed()) {
    for (const auto& e : bmp.Palette()) {
      const uint8_t entry[4] = {e.Red, e.Green, e.Blue, e.Flags};
      h.Feed(entry, 4);
    }
  }
  const auto rowBytes = static_cast<size_t>(plat::BytesPerScanline(bmp.Width(), bmp.BitsPerPixel()));
  for (int32_t y = 0; y < bmp.Height(); ++y) h.Feed(bmp.ScanLine(y), rowBytes);
  // Two bitmaps with equal pixels but different transparent colours make different
  // images (the mask is part of the picture).
  if (bmp.Transparent()) {
    const uint32_t c = bmp.TransparentColor();
    const uint8_t key[5] = {1, static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16),
                            static_cast<uint8_t>(c >> 24)};
    h.Feed(key, 5);
  }
  TPdfImageHash out = h.Result();
  // All zero is reserved for "never reuse".
  bool zero = true;
  for (auto b : out) zero = zero && b == 0;
  // Setting one byte keeps every real fingerprint apart from the reserved value.
  if (zero) out[0] = 1;
  return out;
}

std::string PdfPaletteToText(const std::vector<plat::TPaletteEntry>& palette) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string s;
  s.reserve(kPaletteTextLength);
  s += '<';
  for (int i = 0; i < kIndexedEntries; ++i) {
    plat::TPaletteEntry e;
    // Entries past the palette's end stay default-constructed, so the string always lists 256.
    if (static_cast<size_t>(i) < palette.size()) e = palette[static_cast<size_t>(i)];
    for (uint8_t v : {e.Red, e.Green, e.Blue}) {
      s += kHex[v >> 4];
      s += kHex[v & 15];
    }
    s += ' ';
  }
  s += '>';
  return s;
}

TPdfImage::TPdfImage(TPdfDocument& doc, bool flate) : TPdfXObject(&doc.WriteContext(), flate) {}

// An empty bitmap raises EPdfInvalidValue before any attribute is written.
TPdfImage::TPdfImage(TPdfDocument& doc, const plat::TBitmap& bmp) : TPdfImage(doc, FlateFor(doc)) {
  if (bmp.Empty()) throw EPdfInvalidValue("TPdfImage");
  FWidth = bmp.Width();
  FHeight = bmp.Height();
  Attributes().AddName("Type", "XObject");
  Attributes().AddName("Subtype", "Image");
  if (bmp.IsIndexed()) {
    WriteIndexed(bmp);
  } else {
    WriteRgb(bmp);
  }
  AddSize();
}

void TPdfImage::AddSize() {
  Attributes().AddNumber("Width", FWidth);
  Attributes().AddNumber("Height", FHeight);
  Attributes().AddNumber("BitsPerComponent", 8);
}

void TPdfImage::WriteRgb(const plat::TBitmap& bmp) {
  Attributes().AddName("ColorSpace", "DeviceRGB");
  // 32-bit pixels step four bytes, others three.
  const size_t step = bmp.BitsPerPixel() == 32 ? 4 : 3;
  // Non-32-bit bitmaps get a colour-key mask whose low byte is red, so key 0x00FF00 gives the
  // ranges [0 0 255 255 0 0], masking exactly that colour.
  if (step == 3 && bmp.Transparent()) {
    const uint32_t c = bmp.TransparentColor();
    const double r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    Attributes().AddItem("Mask", TPdfArray::CreateReals({r, r, g, g, b, b}));
  }
  for (int32_t y = 0; y < FHeight; ++y) Writer().AddRGB(bmp.ScanLine(y), step, static_cast<size_t>(FWidth));
}

void TPdfImage::WriteIndexed(const plat::TBitmap& bmp) {
  auto cs = std::make_unique<TPdfArray>();
  cs->AddItem(std::make_unique<TPdfName>("Indexed"));
  cs->AddItem(std::make_unique<TPdfName>("DeviceRGB"));
  cs->AddItem(std::make_unique<TPdfNumber>(kIndexedEntries - 1));
  cs->AddItem(std::make_unique<TPdfRawText>(PdfPaletteToText(bmp.Palette())));
  Attributes().AddItem("ColorSpace", std::move(cs));
  // One byte per pixel: 1- and 4-bit rows are widened to palette indices.
  std::string row(static_cast<size_t>(FWidth), '\0');
  for (int32_t y = 0; y < FHeight; ++y) {
    // 8-bit rows are written straight from the scanline; other depths go through Index one pixel
    // at a time.
    if (bmp.BitsPerPixel() == 8) {
      Writer().Add(bmp.ScanLine(y), static_cast<size_t>(FWidth));
      continue;
    }
    for (int32_t x = 0; x < FWidth; ++x) row[static_cast<size_t>(x)] = static_cast<char>(bmp.Index(x, y));
    Writer().Add(row);
  }
}

namespace {

// Only 32-bit bitmaps carry alpha; one alpha byte below 255 is enough.
bool HasTranslucentPixels(const plat::TBitmap& bmp) {
  if (bmp.BitsPerPixel() != 32) return false;
  for (int32_t y = 0; y < bmp.Height(); ++y) {
    const uint8_t* row = bmp.ScanLine(y);
    for (int32_t x = 0; x < bmp.Width(); ++x)
      if (row[static_cast<size_t>(x) * 4 + 3] != 255) return true;
  }
  return false;
}

// The picture over white paper, as 24 bits.
plat::TBitmap FlattenOntoWhite(const plat::TBitmap& bmp) {
  plat::TBitmap out;
  if (!out.SetSize(bmp.Width(), bmp.Height(), plat::TPixelFormat::pf24bit)) return out;
  for (int32_t y = 0; y < bmp.Height(); ++y) {
    const uint8_t* src = bmp.ScanLine(y);
    uint8_t* dst = out.ScanLine(y);
    for (int32_t x = 0; x < bmp.Width(); ++x) {
      const uint8_t* p = src + static_cast<size_t>(x) * 4;
      const unsigned a = p[3];
      // This is a rounded blend over white: alpha 0 gives 255, alpha 255 keeps the channel, and
      // channel 0 at alpha 128 gives (32385 + 127) / 255 = 127.
      for (int c = 0; c < 3; ++c)
        dst[static_cast<size_t>(x) * 3 + static_cast<size_t>(c)] =
            static_cast<uint8_t>((p[c] * a + 255 * (255 - a) + 127) / 255);
    }
  }
  return out;
}

}  // namespace

std::unique_ptr<TPdfImage> TPdfImage::CreateWithAlpha(TPdfDocument& doc, const plat::TBitmap& bmp) {
  if (!HasTranslucentPixels(bmp)) return std::make_unique<TPdfImage>(doc, bmp);
  if (doc.PDFA1()) {
    plat::TBitmap flat = FlattenOntoWhite(bmp);
    // If the 24-bit copy cannot be sized, the original bitmap is written instead.
    return std::make_unique<TPdfImage>(doc, flat.Empty() ? bmp : flat);
  }
  auto img = std::make_unique<TPdfImage>(doc, bmp);
  TPdfStream& mask = doc.CreateStream();
  auto& a = mask.Attributes();
  a.AddName("Type", "XObject");
  a.AddName("Subtype", "Image");
  a.AddNumber("Width", bmp.Width());
  a.AddNumber("Height", bmp.Height());
  a.AddName("ColorSpace", "DeviceGray");
  a.AddNumber("BitsPerComponent", 8);
  // Each pixel's alpha byte becomes its gray value, with rows in the image's order.
  std::string row(static_cast<size_t>(bmp.Width()), '\0');
  for (int32_t y = 0; y < bmp.Height(); ++y) {
    const uint8_t* src = bmp.ScanLine(y);
    for (int32_t x = 0; x < bmp.Width(); ++x)
      row[static_cast<size_t>(x)] = static_cast<char>(src[static_cast<size_t>(x) * 4 + 3]);
    mask.Writer().Add(row);
  }
  img->Attributes().AddRef("SMask", mask);
  // Soft masks came with PDF 1.4; a file whose header says less names the version its
  // content needs in the catalog (ISO 32000-1, 7.7.2).
  if (doc.FileFormat() < pdf14) doc.Root().Data().AddName("Version", "1.4");
  return img;
}

std::unique_ptr<TPdfImage> TPdfImage::CreateJpegDirect(TPdfDocument& doc, std::span<const uint8_t> jpeg) {
  std::unique_ptr<TPdfImage> img(new TPdfImage(doc, FlateFor(doc)));
  auto frame = PdfJpegFrame(jpeg);
  // An unreadable frame header leaves the image with no attributes or data.
  if (!frame) return img;
  img->FWidth = frame->Width;
  img->FHeight = frame->Height;
  auto& a = img->Attributes();
  a.AddName("Type", "XObject");
  a.AddName("Subtype", "Image");
  img->Filter = "DCTDecode";
  img->Writer().Add(jpeg.data(), jpeg.size());
  a.AddNumber("Width", frame->Width);
  a.AddNumber("Height", frame->Height);
  switch (frame->Components) {
    case 1:
      a.AddName("ColorSpace", "DeviceGray");
      break;
    case 3:
      a.AddName("ColorSpace", "DeviceRGB");
      break;
    case 4:
      a.AddName("ColorSpace", "DeviceCMYK");
      // Maps each of the four components from 1 down to 0, inverting them.
      if (frame->AdobeInverted) a.AddItem("Decode", TPdfArray::FromIntegers({1, 0, 1, 0, 1, 0, 1, 0}));
      break;
    default:
      break;
  }
  a.AddNumber("BitsPerComponent", 8);
  return img;
}

std::unique_ptr<TPdfImage> TPdfImage::CreateJpegFromBitmap(TPdfDocument& doc, const plat::TBitmap& bmp, int quality) {
  if (bmp.Empty()) throw EPdfInvalidValue("TPdfImage");
  std::vector<uint8_t> bytes = plat::EncodeJpeg(bmp, quality);
  if (bytes.empty()) return std::make_unique<TPdfImage>(doc, bmp);  // lossless rather than nothing
  return CreateJpegDirect(doc, bytes);
}

// An all-zero stored hash never matches, whatever is passed in.
bool TPdfImage::MatchesImage(const uint8_t (&hash)[16], int width, int height) const {
  if (width != FWidth || height != FHeight) return false;
  bool zero = true;
  for (auto b : FHash) zero = zero && b == 0;
  return !zero && std::equal(FHash.begin(), FHash.end(), hash);
}

// User space spans width by height under an identity matrix. FFonts and FXObjects point at the
// Resources sub-dictionaries, which the attributes own after the move.
TPdfForm::TPdfForm(TPdfDocument& doc, int32_t width, int32_t height) : TPdfXObject(&doc.WriteContext(), FlateFor(doc)) {
  auto& a = Attributes();
  a.AddName("Type", "XObject");
  a.AddName("Subtype", "Form");
  a.AddItem("BBox", TPdfArray::FromIntegers({0, 0, width, height}));
  a.AddItem("Matrix", std::make_unique<TPdfRawText>("[1 0 0 1 0 0]"));
  auto res = std::make_unique<TPdfDictionary>(&doc.Xref());
  FFonts = static_cast<TPdfDictionary*>(&res->AddItem("Font", std::make_unique<TPdfDictionary>(&doc.Xref())));
  FXObjects = static_cast<TPdfDictionary*>(&res->AddItem("XObject", std::make_unique<TPdfDictionary>(&doc.Xref())));
  res->AddItem("ProcSet", TPdfArray::CreateNames({"PDF", "Text", "ImageC"}));
  a.AddItem("Resources", std::move(res));
}

// A font name already present on the page keeps its entry; only missing names gain a reference.
void TPdfForm::AddFontResources(TPdfDictionary& pageFonts) const {
  for (int i = 0; i < FFonts->ItemCount(); ++i) {
    const auto& e = FFonts->Items(i);
    if (pageFonts.ValueByName(e.Key)) continue;
    if (auto* font = FFonts->ValueByName(e.Key)) pageFonts.AddRef(e.Key, *font);
  }
}
