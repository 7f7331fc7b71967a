#pragma once
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

// Small helpers for the data of tests and benchmarks.
namespace testkit {

using Bytes = std::vector<std::uint8_t>;

// `size` bytes, each below `limit` (256: any byte).
inline Bytes randomBytes(std::mt19937& random, std::size_t size, unsigned limit = 256) {
  Bytes bytes(size);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random() % limit);
  return bytes;
}

// `size` bytes of `bytes` from `at` on.
inline Bytes sliceOf(const Bytes& bytes, std::size_t at, std::size_t size) {
  return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
}

// A square block of side x side colour numbers as the tests expect it
// mirrored, written here from what a mirror is (not from the kit's own
// mirrorBlock): the pixel at (x, y) comes from (side-1-x, y) left to right,
// from (x, side-1-y) top to bottom.
inline Bytes flippedBlock(const Bytes& block, int side, bool horizontal, bool vertical) {
  Bytes out(block.size());
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const int fromX = horizontal ? side - 1 - x : x, fromY = vertical ? side - 1 - y : y;
      out[static_cast<std::size_t>(y * side + x)] = block[static_cast<std::size_t>(fromY * side + fromX)];
    }
  }
  return out;
}

// Where plane p of row r lies in a planar 8x8 block of 32 bytes (a planar
// tile, or a quarter of a decoded sprite record): byte PlaneByteOf[p] + 2r.
inline constexpr std::size_t PlaneByteOf[4] = {0, 1, 16, 17};

// The two credit lines behind the title of every prompting tool's banner.
inline const std::string Credits = "\nNeo Geo graphics kit\nType each file name and press Enter.";

}  // namespace testkit
