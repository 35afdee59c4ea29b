// The document's fall-back family: the family used when a requested family is not
// installed and no metric substitute applies.
#pragma once

#include <string>
#include <vector>

// "Arial Unicode MS" when installed, else the first installed family whose name holds
// "Unicode", else the first installed wide-coverage family of this system (DejaVu Sans,
// Noto Sans, FreeSans, Liberation Sans, in that order), else empty. `families` is the
// sorted list of installed families.
std::string PdfDefaultFallbackFamily(const std::vector<std::string>& families);
