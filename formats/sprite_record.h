#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "formats/sprite_tile.h"

// The decoded sprite file: one 128-byte tile record per 16x16 sprite tile,
// four planar 8x8 blocks (top-left, bottom-left, top-right, bottom-right) of
// 32 bytes. In a block, byte 2r is bitplane 0 of row r, 2r+1 bitplane 1,
// 16+2r bitplane 2, 17+2r bitplane 3, bit 7 the leftmost pixel.
namespace kit {

inline constexpr std::size_t SpriteRecordBytes = 128;
inline constexpr std::size_t RecordPieceBytes = 16;

// Record bytes 16i to 16i+15 are the byte mirrors of slice bytes `sliceByte`
// on of image `image` (1 for Rom1, bitplanes 0 and 1; 2 for Rom2, bitplanes 2
// and 3). The slice holds the right half of the tile first, so the left
// quarters come from its second half.
struct RecordPiece {
  int image;
  std::size_t sliceByte;
};
inline constexpr std::array<RecordPiece, 8> RecordPieces = {{
    {1, 32}, {2, 32},  // top-left
    {1, 48}, {2, 48},  // bottom-left
    {1, 0},  {2, 0},   // top-right
    {1, 16}, {2, 16},  // bottom-right
}};

// The byte mirror: bit 7 - i of the result is bit i of the input. Applying
// it twice gives the byte back.
constexpr std::uint8_t mirrorByte(std::uint8_t byte) {
  std::uint8_t result = 0;
  for (int i = 0; i < 7; ++i) {
    result = static_cast<std::uint8_t>((result | (byte & 1)) << 1);
    byte = static_cast<std::uint8_t>(byte >> 1);
  }
  return static_cast<std::uint8_t>(result | (byte & 1));
}

// The byte mirror of each of the eight bytes of a word at once: neighbouring
// bits, then pairs, then nibbles change places within every byte.
constexpr std::uint64_t mirrorEachByte(std::uint64_t x) {
  x = ((x >> 1) & 0x5555555555555555ull) | ((x & 0x5555555555555555ull) << 1);
  x = ((x >> 2) & 0x3333333333333333ull) | ((x & 0x3333333333333333ull) << 2);
  return ((x >> 4) & 0x0F0F0F0F0F0F0F0Full) | ((x & 0x0F0F0F0F0F0F0F0Full) << 4);
}

// One tile record from the tile's two slices, and back.
void slicesToRecord(const std::uint8_t* rom1Slice, const std::uint8_t* rom2Slice, std::uint8_t* record);
void recordToSlices(const std::uint8_t* record, std::uint8_t* rom1Slice, std::uint8_t* rom2Slice);

// The same for `count` tiles in a row, the slices of tile t at 64t of each
// image and its record at 128t.
void slicesToRecords(const std::uint8_t* rom1, const std::uint8_t* rom2, std::size_t count, std::uint8_t* records);
void recordsToSlices(const std::uint8_t* records, std::size_t count, std::uint8_t* rom1, std::uint8_t* rom2);

}  // namespace kit
