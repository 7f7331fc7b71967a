#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

// The fix ROM: 8x8 tiles of 4-bit pixels, 32 bytes each, tile n at byte 32n.
namespace kit {

inline constexpr int FixTileSide = 8;
inline constexpr std::size_t FixTileBytes = 32;   // one tile, in the fix ROM or as planes
inline constexpr std::size_t FixBlockBytes = 64;  // one tile, a colour number per pixel
inline constexpr std::size_t FixRomTiles = 4096;  // a whole fix ROM: 131072 bytes

// Byte 8g + r of a tile holds two pixels of row r: column FixColumnOrder[2g]
// in its high nibble and column FixColumnOrder[2g + 1] in its low nibble. So
// the groups run over columns 4-5, 6-7, 0-1, 2-3, the left pixel of each pair
// in the low nibble.
inline constexpr std::array<std::uint8_t, 8> FixColumnOrder = {5, 4, 7, 6, 1, 0, 3, 2};

// Writes the 32 bytes of one fix tile from a 64-byte tile block (byte 8r + k
// is the palette index of the pixel at row r, column k; only its low four
// bits count).
void encodeFixTile(const std::uint8_t* block, std::uint8_t* tile);

// The 8x8 tile block of a fix tile: the inverse of encodeFixTile.
void decodeFixTile(const std::uint8_t* tile, std::uint8_t* block);

}  // namespace kit
