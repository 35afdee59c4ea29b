// A compact sRGB colour profile in ICC version 2 form (ICC.1:2001-04), built by the
// engine for the PDF/A-1 output intent.
#pragma once

#include <string>

// The profile bytes: display class, RGB data, XYZ connection space, D50 white point,
// the sRGB primaries adapted to D50 and one shared tone curve sampled from the sRGB
// transfer function. The same bytes every time.
const std::string& PdfSRGBProfile();
