/*
 * Packs 8x8 blocks of colour numbers into fix tiles and unpacks them, both through the one column
 * table.
 */
#include "formats/fix_tile.h"

namespace kit {

void encodeFixTile(const std::uint8_t* block, std::uint8_t* tile) {
  for (std::size_t g = 0; g < 4; ++g) {
    for (std::size_t r = 0; r < 8; ++r) {
      const unsigned high = block[8 * r + FixColumnOrder[2 * g]] & 0x0F;
      const unsigned low = block[8 * r + FixColumnOrder[2 * g + 1]] & 0x0F;
      // For g = 0 and r = 2, byte 2 takes block[21] as its high nibble and block[20] as its low.
      tile[8 * g + r] = static_cast<std::uint8_t>((high << 4) | low);
    }
  }
}

void decodeFixTile(const std::uint8_t* tile, std::uint8_t* block) {
  for (std::size_t g = 0; g < 4; ++g) {
    for (std::size_t r = 0; r < 8; ++r) {
      block[8 * r + FixColumnOrder[2 * g]] = tile[8 * g + r] >> 4;
      block[8 * r + FixColumnOrder[2 * g + 1]] = tile[8 * g + r] & 0x0F;
    }
  }
}

}  // namespace kit
