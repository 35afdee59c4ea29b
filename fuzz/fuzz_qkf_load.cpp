// Loads arbitrary bytes as a QKF file into a document with header and footer
// documents, with the converter's options (inputs of even size) or the options that
// keep every record (odd size: style templates in use, the list-marker state, layout,
// background bitmap, document objects, controls and image-list items kept); dumps the
// result, writes it back as QKF in both forms and loads what was written, which must
// succeed. The same bytes are also inserted into a document of two paragraphs (the
// styles merged, or mapped when bit 1 of the size is set): a failed insertion must
// leave that document and its style sheet as they were, and a document that took the
// insertion must write a file that loads.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "suite/model/CQKData.h"
#include "suite/model/QKDocDump.h"
#include "suite/model/QKMarkerList.h"
#include "suite/model/QKStyle.h"
#include "suite/qkf/QKF.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  std::abort();
}

std::string SheetCounts(const TQKStyle& s) {
  return std::to_string(s.TextStyles.Count()) + "/" + std::to_string(s.ParaStyles.Count()) + "/" +
         std::to_string(s.ListStyles.Count()) + "/" + std::to_string(s.StyleTemplates.Count());
}

void InsertIntoADocument(std::string_view bytes, bool keepAll, uint32_t options) {
  TQKStyle style;
  TCustomQKData doc(style);
  doc.AddNL(u"alpha", 0, 0);
  doc.AddNL(u"omega", 0, 1);
  doc.UseStyleTemplates = keepAll;
  const std::string before = DumpQKData(doc) + SheetCounts(style);
  TQKFLoadSettings settings;
  settings.Options = options;
  settings.KeepToolkitItems = keepAll;
  settings.TextStylesReadMode = settings.ParaStylesReadMode = (bytes.size() & 2) ? qkf_sInsertMap : qkf_sInsertMerge;
  const TQKFLoadResult r = InsertQKFFromStream(doc, 1, bytes, settings);
  if (!r.Ok) {
    if (DumpQKData(doc) + SheetCounts(style) != before) Fail("a failed insertion changed the document", r.Error);
    return;
  }
  const std::string written = SaveQKFToString(doc, {});
  TQKStyle style2;
  TCustomQKData back(style2);
  const TQKFLoadResult again = LoadQKFFromBytes(back, written, settings);
  if (!again.Ok) Fail("the QKF written after an insertion does not load", again.Error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TQKStyle style;
  TCustomQKData doc(style), header(style), footer(style);
  TQKFLoadSettings settings;
  const bool keepAll = (size & 1) != 0;
  settings.Options = keepAll ? kQKFWholeDocumentOptions | QKFOpt(qkfoLoadLayout) | QKFOpt(qkfoLoadDocObjects) : 66684u;
  doc.UseStyleTemplates = keepAll;
  if (keepAll) doc.PrevMarkerListSlot() = std::make_unique<TQKMarkerList>();
  settings.KeepToolkitItems = keepAll;
  settings.ExtraDocuments = {{u"header", &header}, {u"footer", &footer}};
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  InsertIntoADocument(bytes, keepAll, settings.Options);
  const TQKFLoadResult r = LoadQKFFromBytes(doc, bytes, settings);
  std::string dump = DumpQKData(doc);
  if (!r.Ok) return 0;
  for (bool binary : {false, true}) {
    TQKFSaveSettings save;
    save.Binary = binary;
    save.ExtraDocuments = {{u"header", &header}, {u"footer", &footer}};
    if (keepAll) {
      save.Options |= QKFOpt(qkfoSaveLayout) | QKFOpt(qkfoSaveDocObjects);
      save.DocObjects = r.DocObjects;
      save.Layout = r.Layout;
      save.BackgroundStyle = r.Background.Style;
      save.BackgroundBitmap = r.Background.Bitmap.get();
    }
    const std::string bytes = SaveQKFToString(doc, save);
    TQKStyle style2;
    TCustomQKData back(style2);
    back.UseStyleTemplates = keepAll;
    if (keepAll) back.PrevMarkerListSlot() = std::make_unique<TQKMarkerList>();
    const TQKFLoadResult again = LoadQKFFromBytes(back, bytes, settings);
    if (!again.Ok) Fail("written QKF does not load", again.Error);  // what the writer writes must load
  }
  return 0;
}
