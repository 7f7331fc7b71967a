#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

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

// The pixel rows of a sheet of `count` tiles, `columns` to a row, in tile
// order from left to right and top to bottom; tiles past the last are colour
// 0. Tiles are taken one row of tiles at a time from `readTiles`, which fills
// each file's buffer with the bytes of the next `tiles` tiles.
class SheetRows {
 public:
  using ReadTiles = std::function<bool(std::uint64_t tiles, std::vector<std::vector<std::uint8_t>>& bytes)>;

  SheetRows(RomKind kind, std::uint64_t count, std::uint32_t columns, std::size_t files, ReadTiles readTiles);
  std::uint32_t width() const { return static_cast<std::uint32_t>(columns_ * side_); }
  std::uint64_t height() const { return (count_ + columns_ - 1) / columns_ * side_; }

  // Fills `row` with pixel row y; rows are asked for in order.
  bool row(std::uint32_t y, std::uint8_t* row);

 private:
  RomKind kind_;
  KindLayout layout_;
  std::uint64_t count_;
  std::uint64_t columns_;
  std::uint64_t side_;
  ReadTiles readTiles_;
  std::vector<std::vector<std::uint8_t>> bytes_;
  std::vector<std::uint8_t> band_;  // `side` pixel rows of tiles
  std::vector<std::uint8_t> tile_;
  std::uint64_t drawn_ = 0;
};

using SheetPalette = std::array<std::array<std::uint8_t, 3>, 16>;

// Colour c is grey 17c: black to white.
SheetPalette greyRamp();

// The colours of a 32-byte palette file: each 4-bit component c becomes 17c.
bool paletteFromFile(std::span<const std::uint8_t> file, SheetPalette& palette, std::string& error);

}  // namespace kit
