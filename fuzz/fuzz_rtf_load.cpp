// Loads arbitrary bytes as RTF into a document with the converter's settings (reader,
// builder, styles, lists, notes, pictures, fields), with header and footer documents
// for every kind, included pictures answered by the host and, for inputs of odd size,
// style templates in use; dumps the result, then flattens its tables and dumps again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "suite/model/CQKData.h"
#include "suite/model/QKDocDump.h"
#include "suite/model/QKStyle.h"
#include "suite/model/QKTable.h"
#include "suite/rtf/QKRTFBuilder.h"
#include "suite/rtf/QKRTFPictures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TQKStyle style;
  TCustomQKData doc(style);
  TCustomQKData header(style), footer(style), firstHeader(style), firstFooter(style), evenHeader(style),
      evenFooter(style);
  const bool templates = (size & 1) != 0;
  for (TCustomQKData* d : {&doc, &header, &footer, &firstHeader, &firstFooter, &evenHeader, &evenFooter})
    d->UseStyleTemplates = templates;
  TQKRTFReaderProperties props;
  props.TextStyleMode = qkrsAddIfNeeded;
  props.ParaStyleMode = qkrsAddIfNeeded;
  props.ReadDocParameters = true;
  props.HeaderQKData = &header;
  props.FooterQKData = &footer;
  props.FirstPageHeaderQKData = &firstHeader;
  props.FirstPageFooterQKData = &firstFooter;
  props.EvenPagesHeaderQKData = &evenHeader;
  props.EvenPagesFooterQKData = &evenFooter;
  // Included pictures named "v..." load, "x..." give a stand-in marked invalid.
  props.OnImportPicture = [](const std::u16string& name, std::unique_ptr<TQKGraphic>& g, bool& invalid) {
    if (name.empty() || (name[0] != u'v' && name[0] != u'x')) return;
    g = QKRTFPlaceholderPicture();
    invalid = name[0] == u'x';
  };
  props.ReadFromBuffer(std::string_view(reinterpret_cast<const char*>(data), size), doc, false);
  for (TCustomQKData* d : {&doc, &header, &footer, &firstHeader, &firstFooter, &evenHeader, &evenFooter})
    (void)DumpQKData(*d);
  // Tables become their cells' paragraphs (the function the corpus tests check the
  // table building with).
  QKFlattenTablesToParagraphs(doc);
  (void)DumpQKData(doc);
  return 0;
}
