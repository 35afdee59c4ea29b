// Decoding of RTF picture records (\pict) into graphics of the picture handler, and the
// placeholder shown for a picture that cannot be shown.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "suite/model/QKGrHandler.h"
#include "suite/rtf/QKRTFTables.h"

// Largest side of a device-dependent bitmap built from \wbitmap data.
inline constexpr int32_t kQKRTFMaxBitmapSide = 65535;

// The graphic of a picture record, or nothing when its type has no decoder (Macintosh
// PICT, OS/2 metafile) or its data is damaged. A Windows metafile sets the record's
// suggested size from \picw and \pich when \picwgoal and \pichgoal do not both give one;
// with `extractMetafileBitmaps` a metafile that only draws one bitmap becomes that bitmap.
// A DIB's file header gets the pixel offset its header and palette call for.
std::unique_ptr<TQKGraphic> QKRTFDecodePicture(TQKRTFPicture& pic, int32_t pixelsPerInch, bool extractMetafileBitmaps);

// Largest picture file an INCLUDEPICTURE field may name.
inline constexpr uintmax_t kQKRTFMaxIncludedPictureBytes = 64ull * 1024 * 1024;

// The file an INCLUDEPICTURE field names, resolved against the document's folder
// `basePath`: runs of backslashes become one "/". The name must be relative (absolute
// paths, drive letters and file: URLs are refused) and stay inside the folder once
// symbolic links and ".." are resolved; the file must be a regular file (no device,
// FIFO or directory) of at most kQKRTFMaxIncludedPictureBytes. False otherwise, and
// always without a base path.
bool QKRTFIncludedPicturePath(std::u16string_view name, std::u16string_view basePath, std::filesystem::path& out);

// A small built-in picture (a grey box with a red cross) standing in for pictures that
// cannot be shown when the style sheet has no picture of its own for them.
std::unique_ptr<TQKGraphic> QKRTFPlaceholderPicture();
