/*
 * Cuts a rectangle out of a picture into a packed buffer: source rows lie the picture's width
 * apart, output rows only `columns` bytes apart.
 */
#include "picture/copy_block.h"

#include <cstring>

namespace kit {

void copyBlock(const IndexedImage& image, int x, int y, int columns, int rows, std::uint8_t* out) {
  const std::size_t stride = static_cast<std::size_t>(image.width);
  for (int i = 0; i < rows; ++i) {
    const std::uint8_t* from = image.pixels.data() + static_cast<std::size_t>(y + i) * stride + static_cast<std::size_t>(x);
    std::memcpy(out + static_cast<std::size_t>(columns) * static_cast<std::size_t>(i), from, static_cast<std::size_t>(columns));
  }
}

}  // namespace kit
