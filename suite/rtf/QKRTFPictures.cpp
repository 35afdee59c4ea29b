/*
 * Turns RTF picture records into graphics and makes the fallback picture and INCLUDEPICTURE paths.
 * QKRTFDecodePicture picks a decoder by record type. A DIB first has its file header's pixel
 * offset rewritten in place, and a device-dependent bitmap is copied row by row into a new bitmap.
 * Each result that is not empty goes through the handler's AfterImportGraphic hook. The path check
 * normalises separators, resolves the name against the canonical base folder, and accepts only a
 * regular file inside that folder within the size limit.
 */
#include "suite/rtf/QKRTFPictures.h"

#include <cstring>

#include "platform/Bitmap.h"
#include "platform/CodePages.h"
#include "platform/Numbers.h"
#include "platform/TextCase.h"

namespace {

constexpr size_t kFileHeader = 14;

// Little-endian read. The caller must ensure that at + 3 is inside the string, because nothing
// here checks bounds.
uint32_t U32(const std::string& d, size_t at) {
  uint32_t v = 0;
  for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<uint8_t>(d[at + static_cast<size_t>(k)]);
  return v;
}
uint16_t U16(const std::string& d, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(d[at]) | (static_cast<uint8_t>(d[at + 1]) << 8));
}
void SetU32(std::string& d, size_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k) d[at + static_cast<size_t>(k)] = static_cast<char>((v >> (8 * k)) & 0xFF);
}

plat::TBytes Bytes(const std::string& d) { return plat::TBytes(reinterpret_cast<const uint8_t*>(d.data()), d.size()); }

// The pixel offset of a DIB behind its 14-byte file header: the header, the colour masks
// of a BI_BITFIELDS picture with a 40-byte header, and the palette.
void FixDIBPixelOffset(std::string& d) {
  // Makes sure the header size at offset 14 and the core header's bit count at offset 24 can be
  // read before anything else is read.
  if (d.size() < kFileHeader + 16) return;
  uint32_t headerSize = U32(d, kFileHeader);
  // The info header must fit in the data, so that the palette sum below starts from a real size.
  if (headerSize < 12 || headerSize > d.size() - kFileHeader) return;
  uint64_t palette = 0;
  if (headerSize == 12) {
    uint16_t bits = U16(d, kFileHeader + 10);
    // A 12-byte core header has 3-byte palette entries, one for each possible value. For example,
    // 8 bits gives 3 << 8 = 768 bytes, and more than 8 bits gives no palette.
    if (bits <= 8) palette = 3ull << bits;
  } else if (headerSize >= 40 && d.size() >= kFileHeader + 40) {
    uint16_t bits = U16(d, kFileHeader + 14);
    uint32_t compression = U32(d, kFileHeader + 16);
    uint32_t used = U32(d, kFileHeader + 32);
    // A non-zero colours-used count wins. Otherwise 8 bits gives 256 entries, or 1024 bytes, so
    // the offset is 14 + 40 + 1024 = 1078.
    uint64_t entries = used != 0 ? used : (bits <= 8 ? (1ull << bits) : 0);
    palette = entries * 4;
    // Only a bare 40-byte header keeps the masks after the header. Compression 3 adds 12 bytes and
    // compression 6 adds 16.
    if (headerSize == 40 && (compression == 3 || compression == 6)) palette += compression == 3 ? 12 : 16;
  }
  uint64_t offset = kFileHeader + headerSize + palette;
  // An offset past the end leaves the stored offset at byte 10 unchanged.
  if (offset <= d.size()) SetU32(d, 10, static_cast<uint32_t>(offset));
}

// A device-dependent bitmap (\wbitmap): rows of widthBytes bytes, top row first.
std::unique_ptr<TQKGraphic> DecodeDDB(const TQKRTFPicture& pic) {
  const int32_t w = pic.FPicW, h = pic.FPicH;
  // The bits per pixel are the product of both fields. For example, 1 bit with 4 planes is treated
  // as 4 bpp.
  const int64_t bpp = static_cast<int64_t>(pic.FWBMBitsPixel) * pic.FWBMPlanes;
  if (w <= 0 || h <= 0 || w > kQKRTFMaxBitmapSide || h > kQKRTFMaxBitmapSide) return nullptr;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return nullptr;
  // Rows round up to whole bytes. For example, 10 pixels at 1 bpp needs (10 + 7) / 8 = 2 bytes.
  const int64_t rowBytes = (static_cast<int64_t>(w) * bpp + 7) / 8;
  // Without an explicit width the rows are padded to an even length. For example, 3 pixels at 24
  // bpp gives rowBytes 9 and stride 10.
  const int64_t stride = pic.FWBMWidthBytes > 0 ? pic.FWBMWidthBytes : ((rowBytes + 1) / 2) * 2;
  // The 64-bit arithmetic keeps stride * h from overflowing. Every row, including its padding,
  // must lie within the data.
  if (stride < rowBytes || stride * h > static_cast<int64_t>(pic.FData.size())) return nullptr;
  plat::TBitmap bmp;
  if (!bmp.SetSize(w, h, static_cast<plat::TPixelFormat>(bpp))) return nullptr;
  if (bpp <= 8) {
    auto& pal = bmp.Palette();
    size_t n = pal.size();
    for (size_t i = 0; i < n; ++i) {
      // Palette entries form an even grey ramp from black to white. For example, 16 entries step
      // by 255 / 15 = 17, and 2 entries give 0 and 255.
      uint8_t v = n > 1 ? static_cast<uint8_t>(i * 255 / (n - 1)) : 0;
      pal[i] = {v, v, v, 0};
    }
  }
  // Only rowBytes are copied from each source row, so the stride padding is skipped.
  for (int32_t y = 0; y < h; ++y)
    std::memcpy(bmp.ScanLine(y), pic.FData.data() + static_cast<size_t>(stride) * static_cast<size_t>(y),
                static_cast<size_t>(rowBytes));
  auto g = std::make_unique<TQKBitmapGraphic>();
  g->Assign(std::move(bmp));
  return g;
}

}  // namespace

std::unique_ptr<TQKGraphic> QKRTFDecodePicture(TQKRTFPicture& pic, int32_t pixelsPerInch, bool extractMetafileBitmaps) {
  const TQKGraphicHandler& handler = QKGraphicHandler();
  // A non-positive resolution falls back to 96 pixels per inch.
  if (pixelsPerInch <= 0) pixelsPerInch = 96;
  std::unique_ptr<TQKGraphic> g;
  switch (pic.FType) {
    case rtf_pict_EMF: {
      auto m = std::make_unique<TQKMetafileGraphic>();
      if (!pic.FData.empty() && m->LoadFromBytes(Bytes(pic.FData))) g = std::move(m);
      break;
    }
    case rtf_pict_WMF: {
      int32_t w01 = 0, h01 = 0;  // picture size in 0.01 mm
      if (pic.FPicW > 0 && pic.FPicH > 0) {
        // Map mode 1 treats \picw and \pich as pixels. For example, 96 px at 96 ppi becomes 2540
        // hundredths of a millimetre and a suggested 1440 twips.
        if (pic.FMetafileMapMode == 1) {
          w01 = plat::MulDiv(pic.FPicW, 2540, pixelsPerInch);
          h01 = plat::MulDiv(pic.FPicH, 2540, pixelsPerInch);
          if (!(pic.FPicWGoalTw != 0 && pic.FPicHGoalTw != 0)) {
            pic.SuggestedWidthTw = plat::Round(static_cast<double>(pic.FPicW) / pixelsPerInch * 1440);
            pic.SuggestedHeightTw = plat::Round(static_cast<double>(pic.FPicH) / pixelsPerInch * 1440);
          }
        } else {
          // In every other mode the values are already hundredths of a millimetre. 2540 becomes
          // 2540 / 2540 * 1440 = 1440 twips.
          w01 = pic.FPicW;
          h01 = pic.FPicH;
          if (!(pic.FPicWGoalTw != 0 && pic.FPicHGoalTw != 0)) {
            pic.SuggestedWidthTw = plat::Round(static_cast<double>(pic.FPicW) / 2540 * 1440);
            pic.SuggestedHeightTw = plat::Round(static_cast<double>(pic.FPicH) / 2540 * 1440);
          }
        }
      }
      auto m = std::make_unique<TQKMetafileGraphic>();
      // A missing or non-positive size is passed as 0.
      if (!pic.FData.empty() && m->LoadWmf(Bytes(pic.FData), w01 > 0 ? w01 : 0, h01 > 0 ? h01 : 0)) {
        if (extractMetafileBitmaps) {
          // When the metafile yields a bitmap, the break skips keeping the metafile.
          if (auto bmp = handler.ExtractBitmapFromMetafile(*m)) {
            g = std::move(bmp);
            break;
          }
        }
        g = std::move(m);
      }
      break;
    }
    case rtf_pict_DIB:
      if (pic.FData.size() > kFileHeader) {
        // The fix writes into pic.FData, so the caller's record keeps the corrected header.
        FixDIBPixelOffset(pic.FData);
        auto b = std::make_unique<TQKBitmapGraphic>();
        if (b->LoadFromBytes(Bytes(pic.FData))) g = std::move(b);
      }
      break;
    case rtf_pict_DDB:
      g = DecodeDDB(pic);
      break;
    case rtf_pict_PNG:
    case rtf_pict_JPEG: {
      g = handler.CreateGraphicByType(pic.FType == rtf_pict_PNG ? qkgtPNG : qkgtJPEG);
      // The created graphic is dropped when there is no data or loading fails.
      if (g && (pic.FData.empty() || !g->LoadFromBytes(Bytes(pic.FData)))) g.reset();
      break;
    }
    case rtf_pict_MacPict:
    case rtf_pict_PmMetafile:
      break;
  }
  // An empty graphic counts as undecodable, so the import hook never sees it.
  if (g && g->IsEmpty()) g.reset();
  if (g) handler.AfterImportGraphic(*g);
  return g;
}

std::unique_ptr<TQKGraphic> QKRTFPlaceholderPicture() {
  constexpr int32_t kSide = 16;
  plat::TBitmap bmp;
  bmp.SetSize(kSide, kSide, plat::TPixelFormat::pf24bit);
  for (int32_t y = 0; y < kSide; ++y) {
    uint8_t* row = bmp.ScanLine(y);
    for (int32_t x = 0; x < kSide; ++x) {
      bool edge = x == 0 || y == 0 || x == kSide - 1 || y == kSide - 1;
      bool cross = x == y || x == kSide - 1 - y;
      uint8_t b = 0xC0, gr = 0xC0, r = 0xC0;
      if (edge) b = gr = r = 0x80;
      // The cross is applied after the edge, so the corners on the diagonals are red.
      if (cross) b = gr = 0, r = 0xFF;
      // Pixels are stored as blue, green, red in that byte order.
      row[3 * x] = b;
      row[3 * x + 1] = gr;
      row[3 * x + 2] = r;
    }
  }
  auto g = std::make_unique<TQKBitmapGraphic>();
  g->Assign(std::move(bmp));
  return g;
}

bool QKRTFIncludedPicturePath(std::u16string_view name, std::u16string_view basePath, std::filesystem::path& out) {
  namespace fs = std::filesystem;
  if (basePath.empty() || name.empty()) return false;
  std::u16string n;
  for (char16_t c : name) {
    // Only a backslash that follows a slash is skipped. For example, "a\\\\b" becomes "a/b".
    if (c == u'\\' && !n.empty() && n.back() == u'/') continue;  // a run of backslashes is one separator
    n.push_back(c == u'\\' ? u'/' : c);
  }
  if (plat::StartsWithNoCase(n, u"file:")) return false;                                // a file: URL is absolute
  if (n.empty() || n.front() == u'/' || (n.size() >= 2 && n[1] == u':')) return false;  // absolute
  // An embedded NUL is refused before any file-system call.
  if (n.find(u'\0') != std::u16string::npos) return false;
  std::error_code ec;
  // The base folder must exist, because canonical fails otherwise.
  fs::path base = fs::canonical(fs::path(plat::Utf16ToUtf8(basePath)), ec);
  if (ec) return false;
  // weakly_canonical lets a missing tail through, and the status check below then refuses it.
  fs::path full = fs::weakly_canonical(base / fs::path(plat::Utf16ToUtf8(n)), ec);
  if (ec) return false;
  // Inside the folder: the folder's components are a prefix of the file's.
  auto b = base.begin(), f = full.begin();
  // Whole components are compared, so "/docsX/a.png" is not inside "/docs". When the name resolves
  // to the folder itself the loop passes, but the regular-file test fails.
  for (; b != base.end(); ++b, ++f)
    if (f == full.end() || *b != *f) return false;
  fs::file_status st = fs::status(full, ec);
  if (ec || !fs::is_regular_file(st)) return false;
  uintmax_t size = fs::file_size(full, ec);
  if (ec || size > kQKRTFMaxIncludedPictureBytes) return false;
  out = full;
  return true;
}
