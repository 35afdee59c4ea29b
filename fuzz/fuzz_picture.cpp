// Feeds arbitrary bytes to picture recognition and loading: the handler's loader, the
// WMF converter, and for metafiles the bitmap extraction, the rendering and the play
// into a page recording, whose result must read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/EmfReader.h"
#include "platform/EmfRecorder.h"
#include "suite/model/QKGrHandler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TQKGraphicHandler& h = QKGraphicHandler();
  plat::TBytes bytes(data, size);
  TQKGraphicHandler::GetDataGraphicType(data, size);
  std::unique_ptr<TQKGraphic> g = h.LoadFromBytes(bytes);
  TQKMetafileGraphic wmf;
  wmf.LoadWmf(bytes, 0, 0);
  const TQKGraphic* pictures[] = {g.get(), &wmf};
  for (const TQKGraphic* p : pictures) {
    if (!p || p->IsEmpty()) continue;
    h.ExtractBitmapFromMetafile(*p);
    plat::TBitmap bmp;
    if (p->Width() <= 2000 && p->Height() <= 2000) h.AssignToBitmap(*p, bmp);
    plat::TEmfRecordingCanvas page(TSize{800, 600});
    p->Draw(page, TRect{10, 10, 300, 200});
    std::vector<uint8_t> out = page.Finish();
    plat::TEmfReader check;
    if (!check.Open(out)) std::abort();  // a played picture must leave a valid page
  }
  return 0;
}
