#include "formats/sprite_tile.h"

namespace kit {

namespace {

// Gathers bit p of each of the eight pixels of a half row, pixel k (byte k of
// the little-endian word) into bit k: the multiply moves the bit of byte k to
// bit 56 + k without carries, as each byte holds at most one bit.
std::uint8_t planeBits(std::uint64_t pixels, unsigned p) {
  return static_cast<std::uint8_t>((((pixels >> p) & 0x0101010101010101ull) * 0x0102040810204080ull) >> 56);
}

std::uint64_t loadLittleEndian(const std::uint8_t* bytes) {
  std::uint64_t word = 0;
  for (unsigned k = 0; k < 8; ++k) word |= static_cast<std::uint64_t>(bytes[k]) << (8 * k);
  return word;
}

}  // namespace

void encodeSpriteTile(const std::uint8_t* block, std::uint8_t* rom1Slice, std::uint8_t* rom2Slice) {
  for (std::size_t r = 0; r < 16; ++r) {
    for (const SpriteHalf& half : SpriteHalves) {
      const std::uint64_t pixels = loadLittleEndian(&block[16 * r + static_cast<std::size_t>(half.firstColumn)]);
      const std::size_t at = half.sliceBase + 2 * r;
      rom1Slice[at] = planeBits(pixels, 0);
      rom1Slice[at + 1] = planeBits(pixels, 1);
      rom2Slice[at] = planeBits(pixels, 2);
      rom2Slice[at + 1] = planeBits(pixels, 3);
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
        for (unsigned p = 0; p < 4; ++p) colour |= ((planes[p] >> k) & 1u) << p;
        block[16 * r + static_cast<std::size_t>(half.firstColumn) + k] = static_cast<std::uint8_t>(colour);
      }
    }
  }
}

}  // namespace kit
