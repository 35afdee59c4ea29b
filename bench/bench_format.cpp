// Line formatting speed: characters per second at the A4 text width (170 mm at 96 ppi)
// with real fonts. The plain office document (licence prose, one short paragraph after
// another) is loaded once from the corpus; only formatting is timed.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "platform/Canvas.h"
#include "suite/layout/CQKFData.h"
#include "suite/layout/QKUniscribeGrIn.h"
#include "suite/layout/QKWinGrIn.h"
#include "suite/rtf/QKRTFBuilder.h"

namespace {

const char16_t* const kProse[] = {
    u"For the developers' and authors' protection, the GPL clearly explains",
    u"that there is no warranty for this free software.  For both users' and",
    u"authors' sake, the GPL requires that modified versions be marked as",
    u"changed, so that their problems will not be attributed erroneously to",
    u"authors of previous versions.",
    u"Some devices are designed to deny users access to install or run",
    u"modified versions of the software inside them, although the manufacturer",
    u"can do so.  This is fundamentally incompatible with the aim of",
};

constexpr int32_t kA4TextWidth = 642;  // 170 mm at 96 ppi

size_t TextLength(const TCustomQKData& doc) {
  size_t chars = 0;
  for (int i = 0; i < doc.GetItemCount(); ++i)
    if (doc.GetItem(i).IsText()) chars += static_cast<size_t>(doc.ItemLength(i));
  return chars;
}

// The report helper's setting: the text width is fixed (minimum = maximum), and the
// document width follows the widest unbreakable part.
void FormatPlainRtf(benchmark::State& state) {
  TQKStyle style;
  TCustomQKFormattedData doc(style);
  std::string error;
  if (!LoadRTF(doc, std::filesystem::path(QK_CORPUS_DIR) / "bench" / "plain.rtf", &error)) {
    state.SkipWithError(("cannot load plain.rtf: " + error).c_str());
    return;
  }
  const size_t chars = TextLength(doc);
  plat::TCanvas canvas;
  TQKUniscribeGraphicInterface gi;
  doc.Params.Canvas = &canvas;
  doc.Params.GI = &gi;
  doc.Params.AreaWidth = kA4TextWidth;
  doc.Params.MinTextWidth = doc.Params.MaxTextWidth = kA4TextWidth;
  doc.Params.ClientTextWidth = false;
  for (auto _ : state) {
    doc.Format();
    benchmark::DoNotOptimize(doc.DrawItems.Count());
  }
  state.counters["chars/s"] =
      benchmark::Counter(static_cast<double>(chars), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["chars"] = static_cast<double>(chars);
  state.counters["drawitems"] = doc.DrawItems.Count();
}
BENCHMARK(FormatPlainRtf)->Unit(benchmark::kMillisecond);

// The same text in paragraphs of eight lines, justified: wrapping and justification.
void FormatJustified(benchmark::State& state) {
  TQKStyle style;
  TCustomQKFormattedData doc(style);
  style.TextStyles.GetItem(0).FontName = u"Liberation Serif";
  style.TextStyles.GetItem(0).SizeDouble = 24;
  style.TextStyles.GetItem(0).Unicode = true;
  TParaInfo& body = style.ParaStyles.Add();
  body.Alignment = qkaJustify;
  std::u16string para;
  for (const char16_t* s : kProse) (para += s) += u' ';
  size_t chars = 0;
  for (int i = 0; i < 1000; ++i) {
    doc.AddNL(para, 0, style.ParaStyles.Count() - 1);
    chars += para.size();
  }
  plat::TCanvas canvas;
  TQKWinGraphicInterface gi;
  doc.Params.Canvas = &canvas;
  doc.Params.GI = &gi;
  doc.Params.AreaWidth = 642;
  doc.Params.ClientTextWidth = true;
  for (auto _ : state) {
    doc.Format();
    benchmark::DoNotOptimize(doc.DrawItems.Count());
  }
  state.counters["chars/s"] =
      benchmark::Counter(static_cast<double>(chars), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(FormatJustified)->Unit(benchmark::kMillisecond);

}  // namespace
