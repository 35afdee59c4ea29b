// The canvas hot paths: recording a page of text runs with advances and fills,
// validating a page recording, playing a metafile picture into a page, decoding DIBs
// and PNGs.
#include <benchmark/benchmark.h>

#include "platform/DibCodec.h"
#include "platform/EmfPlayer.h"
#include "platform/EmfReader.h"
#include "platform/EmfRecorder.h"
#include "platform/PngCodec.h"

namespace {

using namespace plat;

// About one page of text: 50 lines of 8 runs of 10 characters, alternating two fonts
// and colours, with a background fill per line.
std::vector<uint8_t> RecordPage() {
  TEmfRecordingCanvas c(TSize{794, 1123});
  TLogFont regular, bold;
  regular.lfHeight = bold.lfHeight = -16;
  regular.lfFaceName = bold.lfFaceName = u"Arial";
  bold.lfWeight = FW_BOLD;
  const int32_t dx[10] = {9, 9, 9, 9, 4, 9, 9, 9, 9, 4};
  c.SetBkMode(TRANSPARENT);
  for (int line = 0; line < 50; ++line) {
    c.Brush().Color = (line & 1) ? clSilver : clWhite;
    c.FillRect(TRect{40, 40 + line * 20, 754, 60 + line * 20});
    for (int run = 0; run < 8; ++run) {
      c.SetFont((run & 1) ? bold : regular);
      c.SetTextColor((run & 1) ? clNavy : clBlack);
      c.ExtTextOut(TPoint{40 + run * 90, 40 + line * 20}, 0, nullptr, u"Lorem ipsu", dx);
    }
  }
  return c.Finish();
}

void BM_RecordPage(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(RecordPage());
}
BENCHMARK(BM_RecordPage);

void BM_ReadPage(benchmark::State& state) {
  std::vector<uint8_t> page = RecordPage();
  for (auto _ : state) {
    TEmfReader r;
    benchmark::DoNotOptimize(r.Open(page));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_ReadPage);

void BM_PlayPictureIntoPage(benchmark::State& state) {
  std::vector<uint8_t> pic = RecordPage();
  TEmfReader picture;
  picture.Open(pic);
  for (auto _ : state) {
    TEmfRecordingCanvas page(TSize{794, 1123});
    PlayEmf(page, picture, TRect{100, 100, 500, 600});
    benchmark::DoNotOptimize(page.Finish());
  }
}
BENCHMARK(BM_PlayPictureIntoPage);

TBitmap Photo(int w, int h) {
  TBitmap b;
  b.SetSize(w, h, TPixelFormat::pf24bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixelRGB(x, y, RGB(x & 255, y & 255, (x * y) & 255));
  return b;
}

void BM_ReadDib(benchmark::State& state) {
  TBitmap src = Photo(1024, 768);
  TByteWriter info, bits;
  WriteDib(src, info, bits);
  for (auto _ : state) {
    TBitmap out;
    benchmark::DoNotOptimize(ReadDib(info.Data(), bits.Data(), out));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bits.Size()));
}
BENCHMARK(BM_ReadDib);

void BM_DecodePng(benchmark::State& state) {
  std::vector<uint8_t> png = EncodePng(Photo(512, 512));
  for (auto _ : state) {
    TBitmap out;
    benchmark::DoNotOptimize(DecodePng(png, out));
  }
}
BENCHMARK(BM_DecodePng);

}  // namespace
