/*
 * Converts 16x16 tiles between one byte per pixel and the four bit planes that a sprite ROM pair
 * holds. Storing a picture cuts it into blocks and encodes each into a slice at the same offset in
 * both images; decoding takes one such pair of slices back to a block. Both directions walk the
 * same halves table, so their layouts must change together.
 */
#include "pcxcrom/sprite_rom.h"

#include "picture/copy_block.h"

namespace kit {

namespace {

// Gathers bit p of each of the eight pixels of a half row, pixel k (byte k of
// the little-endian word) into bit k: the multiply moves the bit of byte k to
// bit 56 + k without carries, as each byte holds at most one bit.
std::uint8_t planeBits(std::uint64_t pixels, unsigned p) {
  return static_cast<std::uint8_t>((((pixels >> p) & 0x0101010101010101ull) * 0x0102040810204080ull) >> 56);
}

// Shifting byte by byte puts pixel k in byte k on a host of either byte order, as planeBits
// expects.
std::uint64_t loadLittleEndian(const std::uint8_t* bytes) {
  std::uint64_t word = 0;
  for (unsigned k = 0; k < 8; ++k) word |= static_cast<std::uint64_t>(bytes[k]) << (8 * k);
  return word;
}

}  // namespace

void encodeSpriteTile(std::span<const std::uint8_t, SpriteBlockSize> block, std::span<std::uint8_t, SpriteSliceSize> rom1Slice,
                      std::span<std::uint8_t, SpriteSliceSize> rom2Slice) {
  for (std::size_t r = 0; r < 16; ++r) {
    for (const SpriteHalf& half : SpriteHalves) {
      const std::uint64_t pixels = loadLittleEndian(&block[16 * r + static_cast<std::size_t>(half.firstColumn)]);
      // Only bits 0 to 3 of a pixel are kept, so a value of 0x1F is stored as colour 15.
      const std::uint8_t planes[4] = {planeBits(pixels, 0), planeBits(pixels, 1), planeBits(pixels, 2),
                                      planeBits(pixels, 3)};
      const std::size_t at = half.sliceBase + 2 * r;
      rom1Slice[at] = planes[0];
      rom1Slice[at + 1] = planes[1];
      rom2Slice[at] = planes[2];
      rom2Slice[at + 1] = planes[3];
    }
  }
}

void decodeSpriteTile(const std::uint8_t* rom1Slice, const std::uint8_t* rom2Slice, std::uint8_t* block) {
  for (std::size_t r = 0; r < 16; ++r) {
    for (const SpriteHalf& half : SpriteHalves) {
      const std::size_t at = half.sliceBase + 2 * r;
      const std::uint8_t planes[4] = {rom1Slice[at], rom1Slice[at + 1], rom2Slice[at], rom2Slice[at + 1]};
      for (unsigned k = 0; k < 8; ++k) {
        unsigned colour = 0;
        // Plane p supplies bit p of the colour: a pixel set in planes 0 and 2 alone gives 1 + 4 =
        // 5.
        for (unsigned p = 0; p < 4; ++p) colour |= ((planes[p] >> k) & 1u) << p;
        block[16 * r + static_cast<std::size_t>(half.firstColumn) + k] = static_cast<std::uint8_t>(colour);
      }
    }
  }
}

// Tiles go row by row: with 20 across, tile (3, 1) lands 23 slices after the offset. The offset
// must not be negative, and both spans must have room for the whole grid from there, as subspan
// and first do not report an overrun; pcxcrom calls checkRoom beforehand.
void storeSpriteTiles(const IndexedImage& image, const TileGrid& grid, std::span<std::uint8_t> rom1,
                      std::span<std::uint8_t> rom2, std::int64_t offset) {
  std::uint8_t block[SpriteBlockSize];
  std::size_t at = static_cast<std::size_t>(offset);
  for (std::int64_t ty = 0; ty < grid.down; ++ty) {
    for (std::int64_t tx = 0; tx < grid.across; ++tx) {
      copyBlock(image, static_cast<int>(tx * SpriteTileSide), static_cast<int>(ty * SpriteTileSide), SpriteTileSide,
                SpriteTileSide, block);
      encodeSpriteTile(block, rom1.subspan(at).first<SpriteSliceSize>(), rom2.subspan(at).first<SpriteSliceSize>());
      at += SpriteSliceSize;
    }
  }
}

}  // namespace kit
