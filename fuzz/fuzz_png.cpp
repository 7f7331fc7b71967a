// Any bytes as a PNG picture.
#include <cstdint>
#include <string>

#include "picture/png.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kit::IndexedImage image;
  std::string reason;
  if (kit::decodePng({data, size}, image, reason) &&
      image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
    __builtin_trap();
  }
  return 0;
}
