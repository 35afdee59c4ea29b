// Feeds arbitrary bytes to the RTF reader with every event assigned, so that every
// destination is entered; the reader must answer with a result code, never crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "suite/rtf/QKRTF.h"

// Takes the first input byte as a set of flag bits that choose reader options and the answers the
// callbacks give, then parses the whole input, that byte included, as RTF. The callbacks only add
// sizes to a local tally, which is dropped along with the result code, and the function returns 0
// for every input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  // An empty input gives flags 0: every option off, highlight mode 0, the Unicode handler
  // assigned, inserts refused and tables reported as processed.
  uint8_t flags = size > 0 ? data[0] : 0;
  TQKRTFReader reader;
  size_t bytes = 0;
  reader.TabAsSeparateChar = flags & 1;
  reader.SkipHiddenText = flags & 2;
  reader.ProcessFinalPar = flags & 4;
  // Bits 3 to 7 give 0 to 31, and the modulo means the cast only ever sees 0, 1 or 2; flags 0x28
  // gives 5 % 3 = 2.
  reader.ConvertHighlight = static_cast<TQKRTFHighlightConvert>((flags >> 3) % 3);
  reader.OnNewText = [&](TQKRTFReader& r, std::string_view t, TQKRTFPosition) {
    bytes += t.size();
    (void)r.GetCurrentRunCodePage();
  };
  if (!(flags & 0x20))
    reader.OnNewUnicodeText = [&](TQKRTFReader&, std::u16string_view t, TQKRTFPosition) { bytes += t.size(); };
  reader.OnNewPicture = [&](TQKRTFReader&, TQKRTFPicture* p, TQKRTFPosition, const std::u16string&, bool& ins) {
    if (p) bytes += p->FData.size();
    ins = flags & 0x40;
  };
  reader.OnNewObject = [&](TQKRTFReader&, TQKRTFObject& o, TQKRTFPosition, bool& ins) {
    bytes += o.FData.size();
    ins = flags & 0x40;
  };
  reader.OnUpdateMarker = [](TQKRTFReader&) {};
  reader.OnTable = [&](TQKRTFReader&, TQKRTFTableEventKind, bool& processed) { processed = !(flags & 0x80); };
  reader.OnRequiredPageBreak = [](TQKRTFReader&) {};
  reader.OnHeaderFooter = [](TQKRTFReader&, TQKRTFHeaderFooterType, bool, bool& s) { s = true; };
  reader.OnNote = [](TQKRTFReader&, TQKRTFNoteEventType, TQKRTFPosition) {};
  reader.OnEndParsing = [](TQKRTFReader&) {};
  reader.OnBookmarkStart = [](TQKRTFReader&, const std::u16string&) {};
  reader.OnStyleSheet = [](TQKRTFReader&) {};
  reader.OnIncludePicture = [&](TQKRTFReader&, const std::u16string& name, TQKRTFPosition,
                                std::unique_ptr<TQKAbstractGraphic>&) {
    bytes += name.size();
    return (flags & 0x40) != 0;
  };
  reader.OnFieldPlaceholder = [&](TQKRTFReader&, std::unique_ptr<TQKAbstractGraphic>&, TQKRTFPosition, bool& ins) {
    ins = flags & 0x40;
  };
  TQKRTFErrorCode ec = reader.ReadFromBuffer(input);
  (void)ec;
  return 0;
}
