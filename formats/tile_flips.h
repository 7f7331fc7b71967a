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

// A tile map's turn of a tile, as the Tiled editor gives it: bit 0 left to
// right, bit 1 top to bottom, bit 2 a swap of x and y (the diagonal flip,
// done first). The four rotations and their mirrors.
inline constexpr std::uint8_t TurnHorizontal = 1, TurnVertical = 2, TurnDiagonal = 4;

// Copies a square tile block turned so: the pixel drawn at (x, y) is the
// one at (x', y') of `from` after the flips, with x' and y' swapped first
// where the turn is diagonal.
inline void turnBlock(const std::uint8_t* from, std::uint8_t* to, int side, std::uint8_t turn) {
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const int fx = (turn & TurnHorizontal) ? side - 1 - x : x;
      const int fy = (turn & TurnVertical) ? side - 1 - y : y;
      to[y * side + x] = (turn & TurnDiagonal) ? from[fx * side + fy] : from[fy * side + fx];
    }
  }
}

}  // namespace kit
