#pragma once
#include <cstddef>
#include <cstdint>

// The sprite ROM pair: two images, Rom1 holding bitplanes 0 and 1 of every
// 16x16 tile and Rom2 bitplanes 2 and 3. Tile n is the 64-byte tile slice at
// byte 64n of each image.
namespace kit {

inline constexpr int SpriteTileSide = 16;
inline constexpr std::size_t SpriteSliceBytes = 64;   // one tile in one image
inline constexpr std::size_t SpriteBlockBytes = 256;  // one tile, a colour number per pixel

// Where the two halves of a tile row lie in a slice: row r of the right half
// (columns 8-15) at bytes 2r and 2r+1, of the left half (columns 0-7) at bytes
// 32+2r and 33+2r. Of each pair, the first byte holds the lower plane of the
// image (0 in Rom1, 2 in Rom2), the second the higher. Bit k of a byte is the
// pixel in column k of its half.
struct SpriteHalf {
  int firstColumn;
  std::size_t sliceBase;
};
inline constexpr SpriteHalf SpriteHalves[2] = {{8, 0}, {0, 32}};

// Writes the tile slices of one 16x16 tile block (byte 16 * row + column is
// the pixel's palette index; only its low four bits count).
void encodeSpriteTile(const std::uint8_t* block, std::uint8_t* rom1Slice, std::uint8_t* rom2Slice);

// The 16x16 tile block of a tile's two slices: the inverse of
// encodeSpriteTile.
void decodeSpriteTile(const std::uint8_t* rom1Slice, const std::uint8_t* rom2Slice, std::uint8_t* block);

}  // namespace kit
