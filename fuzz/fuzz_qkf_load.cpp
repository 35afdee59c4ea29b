// Loads arbitrary bytes as a QKF file into a document with header and footer
// documents, with the converter's options (inputs of even size) or the options that
// keep every record (odd size: style templates in use, the list-marker state and
// document objects loaded); dumps the result, writes it back as QKF in both forms and
// loads what was written, which must succeed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "suite/model/CQKData.h"
#include "suite/model/QKDocDump.h"
#include "suite/model/QKMarkerList.h"
#include "suite/model/QKStyle.h"
#include "suite/qkf/QKF.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TQKStyle style;
  TCustomQKData doc(style), header(style), footer(style);
  TQKFLoadSettings settings;
  const bool keepAll = (size & 1) != 0;
  settings.Options = keepAll ? kQKFWholeDocumentOptions | QKFOpt(qkfoLoadLayout) | QKFOpt(qkfoLoadDocObjects) : 66684u;
  doc.UseStyleTemplates = keepAll;
  if (keepAll) doc.PrevMarkerListSlot() = std::make_unique<TQKMarkerList>();
  settings.ExtraDocuments = {{u"header", &header}, {u"footer", &footer}};
  const TQKFLoadResult r = LoadQKFFromBytes(doc, std::string_view(reinterpret_cast<const char*>(data), size), settings);
  std::string dump = DumpQKData(doc);
  if (!r.Ok) return 0;
  for (bool binary : {false, true}) {
    TQKFSaveSettings save;
    save.Binary = binary;
    save.ExtraDocuments = {{u"header", &header}, {u"footer", &footer}};
    if (keepAll) {
      save.Options |= QKFOpt(qkfoSaveLayout) | QKFOpt(qkfoSaveDocObjects);
      save.DocObjects = r.DocObjects;
    }
    const std::string bytes = SaveQKFToString(doc, save);
    TQKStyle style2;
    TCustomQKData back(style2);
    back.UseStyleTemplates = keepAll;
    if (keepAll) back.PrevMarkerListSlot() = std::make_unique<TQKMarkerList>();
    const TQKFLoadResult again = LoadQKFFromBytes(back, bytes, settings);
    if (!again.Ok) {  // what the writer writes must load
      std::fprintf(stderr, "written QKF does not load: %s\n", again.Error.c_str());
      std::abort();
    }
  }
  return 0;
}
