// Flate compression of stream contents (zlib format, level 7).
#pragma once

#include <string>
#include <string_view>

// Compresses `data` into `out` (replacing its content). A compressor failure raises
// EPdfError "Error %d during zip/deflate process"; running out of memory raises
// std::bad_alloc. Safe to call from several threads at once.
void PdfDeflate(std::string_view data, std::string& out);
// The same at level 1, for data kept only while a document is made.
void PdfDeflateFast(std::string_view data, std::string& out);
