#pragma once
#include <cstdint>

namespace kit {

// Copies a square tile block (side x side colour numbers, row by row)
// mirrored: left to right when `horizontal`, top to bottom when `vertical`.
inline void mirrorBlock(const std::uint8_t* from, std::uint8_t* to, int side, bool horizontal, bool vertical) {
  for (int y = 0; y < side; ++y) {
    const std::uint8_t* row = from + (vertical ? side - 1 - y : y) * side;
    std::uint8_t* out = to + y * side;
    for (int x = 0; x < side; ++x) out[x] = row[horizontal ? side - 1 - x : x];
  }
}

}  // namespace kit
