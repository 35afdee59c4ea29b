// Line formatting speed: characters per second for a plain office document at the A4
// text width (170 mm at 96 ppi). Until documents can be loaded from RTF here, the
// document is built in code to match ../shared/corpus/bench/plain.rtf: about 9400
// paragraphs of licence prose (one line of up to 70 characters each, blank paragraphs
// between sections) in 12-point Liberation Serif, headings in 14-point Liberation Sans.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/Canvas.h"
#include "suite/layout/CQKFData.h"
#include "suite/layout/QKWinGrIn.h"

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

size_t BuildDocument(TCustomQKFormattedData& doc, TQKStyle& style) {
  style.TextStyles.GetItem(0).FontName = u"Liberation Serif";
  style.TextStyles.GetItem(0).SizeDouble = 24;
  style.TextStyles.GetItem(0).Unicode = true;
  TFontInfo& heading = style.TextStyles.Add();
  heading.FontName = u"Liberation Sans";
  heading.SizeDouble = 28;
  heading.Unicode = true;
  TParaInfo& body = style.ParaStyles.Add();
  body.SetSpaceAfter(9);
  int bodyNo = style.ParaStyles.Count() - 1;
  size_t chars = 0;
  for (int i = 0; i < 9400; ++i) {
    if (i % 40 == 0) {
      doc.AddNL(u"TERMS AND CONDITIONS", 1, bodyNo);
      chars += 20;
    } else if (i % 5 == 4) {
      doc.AddNL(u"", 0, bodyNo);
    } else {
      const char16_t* s = kProse[i % std::size(kProse)];
      doc.AddNL(s, 0, bodyNo);
      chars += std::char_traits<char16_t>::length(s);
    }
  }
  return chars;
}

void FormatPlain(benchmark::State& state) {
  TQKStyle style;
  TCustomQKFormattedData doc(style);
  size_t chars = BuildDocument(doc, style);
  plat::TCanvas canvas;
  TQKWinGraphicInterface gi;
  doc.Params.Canvas = &canvas;
  doc.Params.GI = &gi;
  doc.Params.AreaWidth = 642;  // 170 mm at 96 ppi
  doc.Params.ClientTextWidth = true;
  for (auto _ : state) {
    doc.Format();
    benchmark::DoNotOptimize(doc.DrawItems.Count());
  }
  state.counters["chars/s"] =
      benchmark::Counter(static_cast<double>(chars), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["lines"] = doc.DrawItems.Count();
}
BENCHMARK(FormatPlain)->Unit(benchmark::kMillisecond);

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
