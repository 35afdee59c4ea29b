// The compressed form of a finished page recording, private to the process: 4 bytes
// CRC-32 of the recording, 4 bytes CRC-32 of the compressed data (both little-endian),
// then the zlib-compressed recording.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

std::string PdfPackRecording(const std::vector<uint8_t>& recording);

// The recording back. A damaged form (short, a hash mismatch, data that does not
// inflate) raises EPdfError: a page must never come out blank without a word.
std::vector<uint8_t> PdfUnpackRecording(std::string_view packed);
