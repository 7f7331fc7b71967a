/*
 * Packs 8x8 pixel blocks into 32-byte fix tiles and back, and fills a ROM image with a whole
 * picture by cutting out and packing one block after another.
 */
#include "pcxsrom/fix_rom.h"

#include "picture/copy_block.h"

namespace kit {

void encodeFixTile(std::span<const std::uint8_t, FixBlockSize> block, std::span<std::uint8_t, FixTileSize> tile) {
  for (std::size_t g = 0; g < 4; ++g) {
    for (std::size_t r = 0; r < 8; ++r) {
      // The mask keeps an index above 15 out of the neighbouring nibble: 0x1A is stored as 0xA.
      // For g = 0 and r = 1, block bytes 13 and 12 become tile byte 1.
      const unsigned high = block[8 * r + FixColumnOrder[2 * g]] & 0x0F;
      const unsigned low = block[8 * r + FixColumnOrder[2 * g + 1]] & 0x0F;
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

void storeFixTiles(const IndexedImage& image, const TileGrid& grid, std::span<std::uint8_t> rom, std::int64_t start) {
  std::uint8_t block[FixBlockSize];
  std::size_t at = static_cast<std::size_t>(start);
  for (std::int64_t ty = 0; ty < grid.down; ++ty) {
    for (std::int64_t tx = 0; tx < grid.across; ++tx) {
      copyBlock(image, static_cast<int>(tx * FixTileSide), static_cast<int>(ty * FixTileSide), FixTileSide, FixTileSide,
                block);
      encodeFixTile(block, rom.subspan(at).first<FixTileSize>());
      // Runs on across rows, so tile (tx, ty) lands at start + 32 * (ty * across + tx).
      at += FixTileSize;
    }
  }
}

}  // namespace kit
