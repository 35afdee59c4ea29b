/*
 * Recognises, creates, loads and converts pictures through one shared handler. FClasses maps each
 * TQKGraphicType to the class that creates pictures of that type. Recognition by leading bytes in
 * GetDataGraphicType therefore feeds CreateGraphicByType, which in turn feeds the load paths.
 * LoadFromFile tries the extension's class and then LoadFromBytes, while LoadFromStream reads the
 * rest of the stream and hands it to LoadFromBytes. The conversion helpers turn a picture into
 * 32-bit pixels or PNG, and every load returns an empty pointer on failure instead of throwing.
 */
#include "suite/model/QKGrHandler.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "platform/DibCodec.h"
#include "platform/EmfReader.h"
#include "platform/TextCase.h"

using namespace plat;

namespace {

// The graphic classes a stored name may resolve to.
const TQKGraphicClass* const kRegisteredClasses[] = {&TQKBitmapGraphic::Class_,   &TQKIconGraphic::Class_,
                                                     &TQKMetafileGraphic::Class_, &TQKWICImage::Class_,
                                                     &TQKJpegGraphic::Class_,     &TQKPngGraphic::Class_};

}  // namespace

// GIF gets no class here, so GIF data recognised by content cannot be created until
// SetDefaultGraphicClass assigns one. Because these calls run inside the constructor, the two
// virtual Register calls resolve to this class's own versions, not to an override.
TQKGraphicHandler::TQKGraphicHandler() {
  FClasses[qkgtBitmap] = &TQKBitmapGraphic::Class_;
  FClasses[qkgtIcon] = &TQKIconGraphic::Class_;
  FClasses[qkgtMetafile] = &TQKMetafileGraphic::Class_;
  RegisterJpegGraphic(&TQKJpegGraphic::Class_);
  RegisterPngGraphic(&TQKPngGraphic::Class_);
  FClasses[qkgtTIFF] = &TQKWICImage::Class_;
}

TQKGraphicHandler& TQKGraphicHandler::Instance() {
  // Made on first use, which is thread-safe and needs no start-up order.
  static TQKGraphicHandler handler = [] {
    TQKGraphicHandler h;
    // The handler is fully set up before the static is initialised, so no caller can see it
    // without the PNG class in its HTML list.
    h.RegisterHTMLGraphicFormat(TQKPngGraphic::Class_);
    return h;
  }();
  return handler;
}

bool TQKGraphicHandler::HasBitmapLengthPrefix(const uint8_t* data, size_t size) {
  TBytes b(data, size);
  // The length is widened to 64 bits before adding 8 so it cannot wrap; in 32 bits, 0xFFFFFFFC + 8
  // would become 4 and match a 4-byte buffer. For example, 1000 bytes holding 1, then 992, then
  // "BM" pass.
  return size >= 10 && ReadU32(b, 0) == 1 && static_cast<uint64_t>(ReadU32(b, 4)) + 8 == size && data[8] == 'B' &&
         data[9] == 'M';
}

TQKGraphicType TQKGraphicHandler::GetDataGraphicType(const uint8_t* data, size_t size) {
  // Forty-four bytes are required because the metafile test below reads a 32-bit value at offset
  // 40.
  if (!data || size < kGraphicSignatureBytes) return qkgtOther;
  TBytes b(data, kGraphicSignatureBytes);
  const uint16_t w0 = ReadU16(b, 0), w1 = ReadU16(b, 2);
  const uint32_t d0 = ReadU32(b, 0), d1 = ReadU32(b, 4);
  // The prefix test comes first because prefixed data starts with the 16-bit words 1 and 0, which
  // none of the tests below accepts.
  if (HasBitmapLengthPrefix(data, size)) return qkgtBitmap;
  // Each TIFF byte order has its own marker; the two second-word values are byte swaps of each
  // other.
  if (w0 == 0x4949) return w1 == 42 ? qkgtTIFF : qkgtOther;
  if (w0 == 0x4D42) return qkgtBitmap;  // "BM"
  if (w0 == 0x4D4D) return w1 == 0x2A00 ? qkgtTIFF : qkgtOther;
  if (data[0] == 0xFF && data[1] == 0xD8) return qkgtJPEG;
  if (d0 == 0x474E5089 && d1 == 0x0A1A0A0D) return qkgtPNG;
  if (d0 == 0x9AC6CDD7 || (d0 == EMR_HEADER && ReadU32(b, 40) == ENHMETA_SIGNATURE)) return qkgtMetafile;
  if (data[0] == 'G' && data[1] == 'I' && data[2] == 'F') return qkgtGIF;
  // The icon test is the loosest, matching any data whose second 16-bit word is 1, so it comes
  // last.
  return w1 == 1 ? qkgtIcon : qkgtOther;
}

TQKGraphicType TQKGraphicHandler::GetStreamGraphicType(std::istream& stream) {
  const std::streampos pos = stream.tellg();
  if (pos < 0) return qkgtOther;
  stream.seekg(0, std::ios::end);
  const std::streamoff left = stream.tellg() - pos;
  stream.seekg(pos);
  // The remaining length is found by seeking to the end. clear() runs before each seek back
  // because a failed seek or short read leaves failbit set, and that would make the seek do
  // nothing.
  if (!stream || left < static_cast<std::streamoff>(kGraphicSignatureBytes)) {
    stream.clear();
    stream.seekg(pos);
    return qkgtOther;
  }
  uint8_t buf[kGraphicSignatureBytes];
  stream.read(reinterpret_cast<char*>(buf), sizeof buf);
  const bool ok = stream.gcount() == static_cast<std::streamsize>(sizeof buf);
  stream.clear();
  stream.seekg(pos);
  // The full remaining length is passed rather than 44, so the bitmap length-prefix test compares
  // its stored length with the whole rest of the stream.
  return ok ? GetDataGraphicType(buf, static_cast<size_t>(left)) : qkgtOther;
}

TQKGraphicType TQKGraphicHandler::GetGraphicType(const TQKGraphic& g) const {
  // A generic image is classified by its decoded format, so GIF and TIFF images held this way give
  // qkgtOther.
  if (const auto* wic = dynamic_cast<const TQKWICImage*>(&g)) {
    switch (wic->ImageFormat()) {
      case TQKImageFormat::ifBmp:
        return qkgtBitmap;
      case TQKImageFormat::ifPng:
        return qkgtPNG;
      case TQKImageFormat::ifJpeg:
        return qkgtJPEG;
      default:
        return qkgtOther;
    }
  }
  const TQKGraphicClass* c = &g.Class();
  if (c == &TQKBitmapGraphic::Class_) return qkgtBitmap;
  if (c == &TQKIconGraphic::Class_) return qkgtIcon;
  if (c == &TQKMetafileGraphic::Class_) return qkgtMetafile;
  if (c == &TQKJpegGraphic::Class_) return qkgtJPEG;
  // The second test also catches a PNG class set through RegisterPngGraphic.
  if (c == &TQKPngGraphic::Class_ || c == FClasses[qkgtPNG]) return qkgtPNG;
  return qkgtOther;
}

const TQKGraphicClass* TQKGraphicHandler::GetGraphicClassByType(TQKGraphicType t) const {
  // Types above qkgtOther would index past the eight slots, so they give nothing; an unassigned
  // slot also gives nothing.
  return t <= qkgtOther ? FClasses[t] : nullptr;
}

void TQKGraphicHandler::SetDefaultGraphicClass(TQKGraphicType t, const TQKGraphicClass* c) {
  if (t <= qkgtOther) FClasses[t] = c;
}

std::unique_ptr<TQKGraphic> TQKGraphicHandler::CreateGraphicByType(TQKGraphicType t) const {
  const TQKGraphicClass* c = GetGraphicClassByType(t);
  return c ? c->Create() : nullptr;
}

const TQKGraphicClass* TQKGraphicHandler::GetGraphicClass(std::string_view name) const {
  // This name is checked before the fixed list and resolves to whatever class is currently in the
  // PNG slot.
  if (plat::EqualsNoCase(name, "TPNGObject")) return FClasses[qkgtPNG];
  for (const TQKGraphicClass* c : kRegisteredClasses)
    if (plat::EqualsNoCase(name, c->Name)) return c;
  return nullptr;
}

std::unique_ptr<TQKGraphic> TQKGraphicHandler::Clone(const TQKGraphic* g) {
  if (!g) return nullptr;
  std::unique_ptr<TQKAbstractGraphic> copy = g->Clone();
  // The cast relies on the copy being a TQKGraphic, as g is.
  return std::unique_ptr<TQKGraphic>(static_cast<TQKGraphic*>(copy.release()));
}

std::unique_ptr<TQKGraphic> TQKGraphicHandler::LoadFromBytes(TBytes data) const {
  const TQKGraphicType type = GetDataGraphicType(data.data(), data.size());
  // Unrecognised data gives nothing before any decoding is tried. So does a recognised type with
  // no class, which by default includes GIF.
  if (type == qkgtOther) return nullptr;
  std::unique_ptr<TQKGraphic> g = CreateGraphicByType(type);
  if (!g) return nullptr;
  // The 8-byte prefix is dropped so the bitmap class gets data starting at "BM"; from 1000
  // prefixed bytes it receives the last 992.
  if (type == qkgtBitmap && HasBitmapLengthPrefix(data.data(), data.size())) data = data.subspan(8);
  if (!g->LoadFromBytes(data)) return nullptr;
  if (type == qkgtMetafile) AfterLoadMetafile(*g);
  return g;
}

std::unique_ptr<TQKGraphic> TQKGraphicHandler::LoadFromStream(std::istream& stream) const {
  const std::streampos pos = stream.tellg();
  // GetStreamGraphicType leaves the position unchanged, so the full read below starts at the same
  // place.
  if (GetStreamGraphicType(stream) == qkgtOther || pos < 0) return nullptr;
  stream.seekg(0, std::ios::end);
  const std::streamoff left = stream.tellg() - pos;
  stream.seekg(pos);
  // Everything from the position to the end is taken as one picture, and anything over
  // kMaxPictureBytes is refused before memory is allocated.
  if (!stream || left <= 0 || static_cast<uint64_t>(left) > kMaxPictureBytes) return nullptr;
  std::vector<uint8_t> data(static_cast<size_t>(left));
  stream.read(reinterpret_cast<char*>(data.data()), left);
  if (stream.gcount() != left) return nullptr;
  // The type is recognised again here, now with the full data and its true size.
  return LoadFromBytes(data);
}

std::unique_ptr<TQKGraphic> TQKGraphicHandler::LoadFromFile(const std::string& path) const {
  std::error_code ec;
  // A missing path, a directory, or an empty or oversized file gives nothing before the file is
  // opened.
  if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
  const uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size == 0 || size > kMaxPictureBytes) return nullptr;
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> data(static_cast<size_t>(size));
  if (!in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(size))) return nullptr;
  // The class the extension names first, then whatever the content is.
  const std::string ext = plat::AsciiLowerCopy(std::filesystem::path(path).extension().string());
  const TQKGraphicClass* byExt = ext == ".bmp" || ext == ".dib"                     ? FClasses[qkgtBitmap]
                                 : ext == ".ico"                                    ? FClasses[qkgtIcon]
                                 : ext == ".emf" || ext == ".wmf"                   ? FClasses[qkgtMetafile]
                                 : ext == ".jpg" || ext == ".jpeg"                  ? FClasses[qkgtJPEG]
                                 : ext == ".png"                                    ? FClasses[qkgtPNG]
                                 : ext == ".gif" || ext == ".tif" || ext == ".tiff" ? &TQKWICImage::Class_
                                                                                    : nullptr;
  if (byExt) {
    std::unique_ptr<TQKGraphic> g = byExt->Create();
    if (g->LoadFromBytes(data)) {
      // AfterLoadMetafile changes only non-enhanced metafiles; other classes pass through it
      // unchanged.
      AfterLoadMetafile(*g);
      return g;
    }
  }
  // When the extension is unknown or its class rejects the data, recognition by content gets the
  // same bytes, for example a PNG file named .jpg.
  return LoadFromBytes(data);
}

bool TQKGraphicHandler::IsTransparent(const TQKGraphic& g) const {
  // Bitmaps report their own flag and JPEG is never transparent. Generic images count as
  // transparent unless they are JPEG or TIFF, and every other class, such as icons, metafiles and
  // PNG, counts as transparent.
  if (const auto* b = dynamic_cast<const TQKBitmapGraphic*>(&g)) return b->HeldBitmap().Transparent();
  if (&g.Class() == &TQKJpegGraphic::Class_) return false;
  if (const auto* wic = dynamic_cast<const TQKWICImage*>(&g))
    return wic->ImageFormat() != TQKImageFormat::ifJpeg && wic->ImageFormat() != TQKImageFormat::ifTiff;
  return true;
}

bool TQKGraphicHandler::IsHTMLGraphic(const TQKGraphic& g) const {
  TQKGraphicType t = GetGraphicType(g);
  if (t == qkgtJPEG || t == qkgtPNG) return true;
  // Besides JPEG and PNG by type, a graphic counts when its exact class is in the registered list.
  return std::find(FHTMLGraphicFormats.begin(), FHTMLGraphicFormats.end(), &g.Class()) != FHTMLGraphicFormats.end();
}

void TQKGraphicHandler::RegisterHTMLGraphicFormat(const TQKGraphicClass& c) {
  // Registering the same class twice keeps a single entry.
  if (std::find(FHTMLGraphicFormats.begin(), FHTMLGraphicFormats.end(), &c) == FHTMLGraphicFormats.end())
    FHTMLGraphicFormats.push_back(&c);
}

void TQKGraphicHandler::AfterLoadMetafile(TQKGraphic& g) const {
  if (auto* m = dynamic_cast<TQKMetafileGraphic*>(&g); m && !m->Enhanced() && m->UnitsPerInch() == 0)
    m->SetUnitsPerInch(1440);
}

TSize TQKGraphicHandler::GetMetafileMMSize(const TQKGraphic& g) const {
  const auto* m = dynamic_cast<const TQKMetafileGraphic*>(&g);
  return m ? m->MMSize() : TSize{};
}

bool TQKGraphicHandler::IsEnhancedMetafile(const TQKGraphic& g) const {
  const auto* m = dynamic_cast<const TQKMetafileGraphic*>(&g);
  return m && m->Enhanced();
}

void TQKGraphicHandler::SetMetafileEnhanced(TQKGraphic& g, bool enhanced) const {
  if (auto* m = dynamic_cast<TQKMetafileGraphic*>(&g)) m->SetEnhanced(enhanced);
}

int32_t TQKGraphicHandler::GetBitmapScanLineWidth(const TQKGraphic& g) const {
  const auto* b = dynamic_cast<const TQKBitmapGraphic*>(&g);
  return b ? b->HeldBitmap().RowStride() : 0;
}

void TQKGraphicHandler::AssignToBitmap(const TQKGraphic& g, TBitmap& bmp) const {
  TBitmap px;
  if (g.GetPixels(px)) {
    // Pixels already at 32 bits are moved without conversion; anything else is converted so every
    // result has 4 bytes per pixel.
    bmp = px.BitsPerPixel() == 32 ? std::move(px) : px.ConvertedTo(TPixelFormat::pf32bit);
    return;
  }
  // A metafile without pixels is rendered; if rendering fails it falls through to the white
  // fallback.
  if (const auto* m = dynamic_cast<const TQKMetafileGraphic*>(&g); m && m->Render(bmp)) return;
  // Anything else: its size, white.
  bmp.SetSize(std::max(g.Width(), 0), std::max(g.Height(), 0), TPixelFormat::pf32bit);
  for (int32_t y = 0; y < bmp.Height(); ++y)
    for (int32_t x = 0; x < bmp.Width(); ++x) bmp.SetPixelRGB(x, y, 0xFFFFFF, 255);
}

std::unique_ptr<TQKBitmapGraphic> TQKGraphicHandler::ToBitmap(const TQKGraphic& g) const {
  auto out = std::make_unique<TQKBitmapGraphic>();
  TBitmap bmp;
  AssignToBitmap(g, bmp);
  out->Assign(std::move(bmp));
  return out;
}

void TQKGraphicHandler::MakeBitmapTransparent(TBitmap& bmp) {
  if (bmp.Empty()) return;
  if (bmp.BitsPerPixel() != 32) bmp = bmp.ConvertedTo(TPixelFormat::pf32bit);
  // After the conversion each pixel is 4 bytes, so byte x*4+3 of a row is that pixel's alpha; for
  // x = 2 that is byte 11.
  for (int32_t y = 0; y < bmp.Height(); ++y)
    for (int32_t x = 0; x < bmp.Width(); ++x) bmp.ScanLine(y)[x * 4 + 3] = 0;
}

std::unique_ptr<TQKPngGraphic> TQKGraphicHandler::BitmapToPng(const TQKGraphic& bitmap) const {
  TBitmap px;
  // A graphic that cannot give pixels yields nothing rather than an empty PNG.
  if (!bitmap.GetPixels(px)) return nullptr;
  auto png = std::make_unique<TQKPngGraphic>();
  png->AssignPixels(px);
  return png;
}

std::unique_ptr<TQKPngGraphic> TQKGraphicHandler::IconToPng(const TQKGraphic& icon) const {
  // Only the exact icon class qualifies, not a subclass, and an empty icon gives nothing.
  if (icon.IsEmpty() || &icon.Class() != &TQKIconGraphic::Class_) return nullptr;
  return BitmapToPng(icon);
}

std::unique_ptr<TQKBitmapGraphic> TQKGraphicHandler::ExtractBitmapFromMetafile(const TQKGraphic& g) const {
  const auto* m = dynamic_cast<const TQKMetafileGraphic*>(&g);
  TEmfReader reader;
  // A graphic that is not a metafile, or EMF data the reader cannot open, gives nothing.
  if (!m || !reader.Open(m->Emf())) return nullptr;
  std::unique_ptr<TQKBitmapGraphic> result;
  for (const TEmfRecordView& r : reader.Records()) {
    switch (r.Type) {
      case EMR_HEADER:
      case EMR_SETWINDOWEXTEX:
      case EMR_SETWINDOWORGEX:
      case EMR_SETVIEWPORTEXTEX:
      case EMR_EOF:
      case EMR_SETMAPMODE:
      case EMR_SETSTRETCHBLTMODE:
      case EMR_SETTEXTCOLOR:
      case EMR_SETBKCOLOR:
      case EMR_SAVEDC:
      case EMR_RESTOREDC:
      case EMR_SELECTOBJECT:
      case EMR_SELECTPALETTE:
      case EMR_GDICOMMENT:
      case EMR_EXTSELECTCLIPRGN:
      case EMR_SETICMMODE:
        // These records only set state or mark structure, so they are passed over.
        break;
      case EMR_BITBLT: {
        // Only a blit without a source bitmap draws no picture; one with a source is
        // a second picture beside the one sought.
        TEmfBitmapRecord b;
        if (!ParseBitmap(r.Data, b) || b.HasBitmap()) return nullptr;
        break;
      }
      case EMR_SETDIBITSTODEVICE:
      case EMR_STRETCHDIBITS: {
        TEmfBitmapRecord b;
        TBitmap bmp;
        // A second bitmap record means more than one picture, so nothing is returned; a record
        // that fails to parse or decode does the same.
        if (result || !ParseBitmap(r.Data, b) || !b.HasBitmap() || !ReadDib(b.Bmi, b.Bits, bmp)) return nullptr;
        result = std::make_unique<TQKBitmapGraphic>();
        result->Assign(std::move(bmp));
        break;
      }
      default:
        // Any record not listed above disqualifies the metafile.
        return nullptr;
    }
  }
  // A metafile with no bitmap record at all leaves result empty.
  return result;
}
