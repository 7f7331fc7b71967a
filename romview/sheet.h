#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "romview/options.h"

namespace kit {

struct KindLayout {
  std::size_t tileBytes;  // per file
  int side;               // tiles are side x side pixels
};

KindLayout layoutOf(RomKind kind);

// The pixels (colour numbers, row by row) of one tile from its bytes; for a
// sprite pair, `second` holds the tile's Rom2 slice.
void tilePixels(RomKind kind, const std::uint8_t* bytes, const std::uint8_t* second, std::uint8_t* pixels);

using SheetPalette = std::array<std::array<std::uint8_t, 3>, 16>;

// Colour c is grey 17c: black to white.
SheetPalette greyRamp();

// The colours of a 32-byte palette file: each 4-bit component c becomes 17c.
bool paletteFromFile(std::span<const std::uint8_t> file, SheetPalette& palette, std::string& error);

}  // namespace kit
