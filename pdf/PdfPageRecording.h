// The compressed form of a finished page recording, private to the process: 4 bytes
// CRC-32 of the recording, 4 bytes CRC-32 of what follows, 4 bytes the recording's size
// (all little-endian), then the zlib-compressed recording.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Raises EPdfError for a recording of 4 GiB or more.
std::string PdfPackRecording(const std::vector<uint8_t>& recording);

// The recording back. A damaged form (short, a hash mismatch, data that does not
// inflate to the size recorded) raises EPdfError: a page must never come out blank
// without a word.
std::vector<uint8_t> PdfUnpackRecording(std::string_view packed);
