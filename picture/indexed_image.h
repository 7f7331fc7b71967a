#pragma once
#include <array>
#include <cstdint>
#include <string>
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

// The largest picture the loaders hold: 8192 x 8192 pixels.
inline constexpr std::int64_t MaxPicturePixels = std::int64_t{8192} * 8192;

// Why a picture of that size is refused.
inline std::string tooLargeReason(std::int64_t width, std::int64_t height, std::int64_t maxPixels) {
  return "picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels is too large (at most " +
         std::to_string(maxPixels) + " pixels)";
}

}  // namespace kit
