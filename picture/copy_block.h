#pragma once
#include <cstdint>

#include "picture/indexed_image.h"

namespace kit {

// Copies the rectangle of `columns` x `rows` pixels whose top left pixel is at
// (x, y) row by row into `out`: out[columns * i + j] is the pixel at column
// x + j of row y + i. The caller keeps the rectangle inside the picture.
void copyBlock(const IndexedImage& image, int x, int y, int columns, int rows, std::uint8_t* out);

}  // namespace kit
