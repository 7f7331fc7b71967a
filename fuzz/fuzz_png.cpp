// Any bytes as a PNG picture.
#include <cstdint>
#include <string>

#include "picture/png.h"

// Pictures larger than this are refused, so that the fuzzer spends its time
// on the decoding of many inputs rather than on a few huge ones.
constexpr std::int64_t FuzzPicturePixels = 1 << 20;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kit::IndexedImage image;
  if (kit::decodePng({data, size}, image, FuzzPicturePixels) &&
      image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
    __builtin_trap();
  }
  return 0;
}
