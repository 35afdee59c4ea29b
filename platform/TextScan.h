#pragma once

// Passing over plain text quickly: the checks that look for characters needing special
// handling (shaping, bidi) ask this first, since most text has none of them.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace plat {

// How many leading code units of `text` are all below U+0400, tested eight at a time (a
// multiple of eight, possibly short of the real count: the caller's own loop goes on
// from there).
inline size_t LeadingBelowU0400(std::u16string_view text) {
  constexpr uint64_t kAbove03FF = 0xFC00FC00FC00FC00u;
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t a, b;
    std::memcpy(&a, text.data() + i, 8);
    std::memcpy(&b, text.data() + i + 4, 8);
    if ((a | b) & kAbove03FF) break;
  }
  return i;
}

}  // namespace plat
