// Pictures of an RTF load: \pict groups decoded, INCLUDEPICTURE files offered to the
// host and then looked for in the document's folder, and field stand-ins; each becomes
// a picture item (a hot picture inside a hyperlink) or whatever the host's
// OnCustomImageItem makes of it.
#pragma once

#include <memory>
#include <string>

#include "suite/rtf/QKRTF.h"

class TQKAbstractGraphic;
class TQKGraphic;
struct TQKRTFBuildState;
class TQKRTFItemPlacer;
class TQKRTFLinkTracker;

class TQKRTFPictureBuilder {
 public:
  TQKRTFPictureBuilder(TQKRTFBuildState& state, TQKRTFItemPlacer& placer, TQKRTFLinkTracker& links)
      : FState(state), FPlacer(placer), FLinks(links) {}

  void NewPicture(TQKRTFPicture* pic, TQKRTFPosition pos, const std::u16string& fileName, bool& inserted);
  // A picture file named by an INCLUDEPICTURE field; false (the field result is read)
  // when it cannot be opened safely or decoded. A stand-in the host marks invalid goes
  // back to the reader, which shows it only if the result brings no picture.
  bool IncludePicture(const std::u16string& name, TQKRTFPosition pos, std::unique_ptr<TQKAbstractGraphic>& placeholder);
  void FieldPlaceholder(std::unique_ptr<TQKAbstractGraphic>& g, TQKRTFPosition pos, bool& inserted);

 private:
  // One attempt to load an included picture: the host first, then the document's folder.
  std::unique_ptr<TQKGraphic> LoadIncluded(const std::u16string& name, bool& invalid, std::u16string& path);
  void InsertPicture(TQKRTFPicture* pic, std::unique_ptr<TQKGraphic> graphic, TQKRTFPosition pos,
                     const std::u16string& fileName, bool& inserted);

  TQKRTFBuildState& FState;
  TQKRTFItemPlacer& FPlacer;
  TQKRTFLinkTracker& FLinks;
};
