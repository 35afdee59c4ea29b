/*
 * Decodes the first image of a GIF held in memory, feeding giflib through a read callback over a
 * byte span. DecodeGif opens the stream with a TGifSource as user data. It walks records until the
 * first image descriptor, keeping the transparent index from a graphics control extension seen
 * before it. It then reads every row, in interlace order when the image sets it, and paints the
 * opaque pixels into a bitmap the size of the logical screen. TGifCloser closes the giflib handle
 * on every return after the open.
 */
#include "platform/GifCodec.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

namespace plat {

namespace {

// Extension blocks read before the first image; a file with more is damaged or hostile.
constexpr int kMaxGifRecords = 4096;

struct TGifSource {
  TBytes Data;
  size_t Pos = 0;
};

// Copies at most len bytes starting at Pos; near the end the count is short, and once Pos reaches
// the end it is 0. Pos never passes the data size because n is capped by the bytes left.
extern "C" int GifRead(GifFileType* gif, GifByteType* buf, int len) {
  auto* src = static_cast<TGifSource*>(gif->UserData);
  if (len <= 0) return 0;
  size_t n = std::min(static_cast<size_t>(len), src->Data.size() - src->Pos);
  std::memcpy(buf, src->Data.data() + src->Pos, n);
  src->Pos += n;
  return static_cast<int>(n);
}

// Gif is null when DGifOpen failed, so the destructor closes only a handle that was opened.
struct TGifCloser {
  GifFileType* Gif;
  ~TGifCloser() {
    int err;
    if (Gif) DGifCloseFile(Gif, &err);
  }
};

}  // namespace

// Only the "GIF" signature and room for the 6-byte signature and version are checked; the library
// rejects anything else.
bool IsGif(TBytes data) { return data.size() >= 6 && std::memcmp(data.data(), "GIF", 3) == 0; }

bool DecodeGif(TBytes data, TBitmap& out, std::string* error) {
  auto fail = [&](const char* what) {
    if (error) *error = what;
    return false;
  };
  if (!IsGif(data)) return fail("not a GIF file");
  TGifSource src{data, 0};
  int err = 0;
  TGifCloser closer{DGifOpen(&src, GifRead, &err)};
  GifFileType* gif = closer.Gif;
  if (!gif) return fail("damaged GIF header");
  int transparent = -1;
  for (int records = 0; records < kMaxGifRecords; ++records) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return fail("damaged GIF data");
    if (type == TERMINATE_RECORD_TYPE) break;
    if (type == EXTENSION_RECORD_TYPE) {
      int code;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) return fail("damaged GIF extension");
      // ext[0] is the sub-block length, and four bytes is the smallest block passed to
      // DGifExtensionToGCB. A later control block before the image replaces an earlier transparent
      // index.
      if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) {
        GraphicsControlBlock gcb;
        if (DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
      }
      // Every remaining sub-block is consumed, so the next DGifGetRecordType starts at a record
      // boundary.
      while (ext) {
        if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) return fail("damaged GIF extension");
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif) == GIF_ERROR) return fail("damaged GIF image");
    const GifImageDesc& d = gif->Image;
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    if (!map || d.Width <= 0 || d.Height <= 0) return fail("GIF image without colours or size");
    // An empty logical screen falls back to the image's own size; both areas are multiplied in 64
    // bits before the cap check.
    int64_t sw = gif->SWidth > 0 ? gif->SWidth : d.Width, sh = gif->SHeight > 0 ? gif->SHeight : d.Height;
    if (static_cast<int64_t>(d.Width) * d.Height > kMaxBitmapPixels || sw * sh > kMaxBitmapPixels)
      return fail("picture too large");
    TBitmap bmp;
    if (!bmp.SetSize(static_cast<int32_t>(sw), static_cast<int32_t>(sh), TPixelFormat::pf32bit))
      return fail("picture too large");
    std::vector<GifPixelType> line(static_cast<size_t>(d.Width));
    // Interlaced images arrive in four passes: every 8th row from 0, from 4, every
    // 4th from 2, every 2nd from 1.
    static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    const int passes = d.Interlace ? 4 : 1;
    for (int p = 0; p < passes; ++p) {
      // For a 10-row interlaced image the passes read rows 0 and 8, then 4, then 2 and 6, then 1,
      // 3, 5, 7 and 9.
      int start = d.Interlace ? kStart[p] : 0, step = d.Interlace ? kStep[p] : 1;
      for (int row = start; row < d.Height; row += step) {
        // Every row is read, even one clipped off the screen, so the decoder stays in step with
        // the stream.
        if (DGifGetLine(gif, line.data(), d.Width) == GIF_ERROR) return fail("damaged GIF pixels");
        int64_t y = static_cast<int64_t>(d.Top) + row;
        if (y < 0 || y >= sh) continue;
        for (int x = 0; x < d.Width; ++x) {
          int64_t dx = static_cast<int64_t>(d.Left) + x;
          if (dx < 0 || dx >= sw) continue;
          int idx = line[x];
          // Transparent and out-of-palette indices leave the pixel as SetSize left it.
          if (idx == transparent || idx >= map->ColorCount) continue;
          const GifColorType& c = map->Colors[idx];
          bmp.SetPixelRGB(static_cast<int32_t>(dx), static_cast<int32_t>(y), RGB(c.Red, c.Green, c.Blue), 255);
        }
      }
    }
    out = std::move(bmp);
    return true;
  }
  // Reached when the terminator comes before any image, or when kMaxGifRecords records pass
  // without one.
  return fail("GIF without an image");
}

}  // namespace plat
