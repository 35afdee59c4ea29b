/*
 * Checks colour resolution to RGB: system colour indices go through a table (unknown ones give
 * black), plain colours pass through, palette-relative bits are dropped, and clNone takes the
 * caller's default.
 */
#include <gtest/gtest.h>

#include "platform/SystemColors.h"

namespace {

TEST(SystemColors, ResolveThroughTheTable) {
  struct Case {
    TColor in;
    uint32_t out;
  } cases[] = {
      {static_cast<TColor>(0xFF000005), 0xFFFFFF},               // window
      {static_cast<TColor>(0xFF000008), 0x000000},               // window text
      {static_cast<TColor>(0xFF00000F), RGB(0xF0, 0xF0, 0xF0)},  // button face
      {static_cast<TColor>(0xFF0000FE), 0x000000},               // unknown index
      {clRed, 0x0000FF},
      {0x01123456, 0x123456},  // palette-relative bits are dropped
  };
  for (const auto& c : cases) EXPECT_EQ(plat::ColorToRGB(c.in), c.out) << std::hex << c.in;
  // clNone resolves to the second argument unchanged.
  EXPECT_EQ(plat::ColorToRGB(clNone, 0xABCDEF), 0xABCDEFu);
  // A negative index lies outside the table and gives 0.
  EXPECT_EQ(plat::SystemColorRGB(-1), 0u);
}

}  // namespace
