#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace kit {

// A decoded picture: one palette index per pixel, rows `width` bytes apart
// from the top row down, and 256 palette entries of red, green and blue as
// 6-bit values (0 to 63).
struct IndexedImage {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> pixels;
  std::array<std::uint8_t, 768> palette{};
};

}  // namespace kit
