// How document colours are mapped when a document is drawn.
#pragma once

#include <cstdint>

enum TQKColorMode : int32_t {
  qkcmColor = 0,
  qkcmPrinterColor = 1,
  qkcmGrayScale = 2,
  qkcmBlackAndWhite = 3,
  qkcmBlackOnWhite = 4,
};
