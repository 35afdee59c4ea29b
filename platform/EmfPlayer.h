// Plays a metafile picture into a page recording: the picture's records are re-emitted
// into the page so that the page stays one flat record stream that the PDF translation
// reads like any other.
//
// - The picture's frame is mapped onto the target box: the picture's own mapping
//   (window and viewport origins and extents, map mode, world transform) is tracked
//   and folded, with the placement and the page's world transform, into one world
//   transform record; the picture's mapping records themselves are dropped.
// - Everything is wrapped in SAVEDC ... RESTOREDC and clipped to the target box; the
//   picture's own saves and restores are kept balanced inside that pair (restores
//   beyond the picture's saves are dropped, saves left open are closed at the end).
// - Object handles are remapped onto free slots of the page's handle table; objects
//   the picture leaves alive are deleted after the final restore.
// - The header and EOF are dropped, and so are GDI comments (a picture must not add
//   outlines, bookmarks or links to the document) and meta-region records.
// - Clip regions, given in the picture's device units, are mapped to the page and
//   intersected with the target box; removing the picture's clip keeps the box.
// - Text records lose their bounds (the picture's device units mean nothing on the
//   page); their advances stay.
#pragma once

#include "platform/EmfReader.h"
#include "platform/EmfRecorder.h"

namespace plat {

// Reference-device pixels per 0.01 mm of a header's device size (micrometres when the
// header has them, else millimetres, else 96 pixels per inch).
double DevicePerHundredthMm(int32_t device, int32_t mm, int32_t um);

// Plays an already validated picture into `dest` (page logical units). Nothing is
// written for an empty box or a picture with an empty frame.
void PlayEmf(TEmfRecordingCanvas& page, const TEmfReader& picture, const TRect& dest);

}  // namespace plat
