// How a reader turns the formatting it reads into styles: use the style given, the
// closest style there is, or add styles as needed. The RTF reader takes one for text
// and one for paragraphs (`TextStyleMode`, `ParaStyleMode`); the report helper's view
// and the converter workflow pass the same values on.
#pragma once

#include <cstdint>

enum TQKReaderStyleMode : uint8_t { qkrsUseSpecified, qkrsUseClosest, qkrsAddIfNeeded };
