#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "picture/tile_grid.h"

// The fix ROM: 8x8 tiles of 4-bit pixels, 32 bytes each, tile n at byte 32n.
namespace kit {

inline constexpr std::size_t FixRomImageSize = 65536;  // what pcxsrom holds at least: 2048 tiles
inline constexpr std::size_t FixTileSize = 32;
inline constexpr int FixTileSide = 8;
inline constexpr std::size_t FixBlockSize = 64;
inline constexpr std::int64_t FixStartBase = 24576;  // Offset 0 puts the first tile at tile 768

// Byte 8g + r of a tile holds two pixels of row r: column FixColumnOrder[2g]
// in its high nibble and column FixColumnOrder[2g + 1] in its low nibble. So
// the groups run over columns 4-5, 6-7, 0-1, 2-3, the left pixel of each pair
// in the low nibble.
inline constexpr std::array<std::uint8_t, 8> FixColumnOrder = {5, 4, 7, 6, 1, 0, 3, 2};

// Writes the 32 bytes of one fix tile from a 64-byte tile block (byte 8r + k
// is the palette index of the pixel at row r, column k; only its low four
// bits count).
void encodeFixTile(std::span<const std::uint8_t, FixBlockSize> block, std::span<std::uint8_t, FixTileSize> tile);

// The 8x8 tile block of a fix tile: the inverse of encodeFixTile.
void decodeFixTile(const std::uint8_t* tile, std::uint8_t* block);

// Stores every 8x8 tile of the grid in reading order, tile i at `start` + 32i
// of the image. The caller has checked that they fit.
void storeFixTiles(const IndexedImage& image, const TileGrid& grid, std::span<std::uint8_t> rom, std::int64_t start);

}  // namespace kit
