#include "pcxcrom/sprite_rom.h"

#include "picture/copy_block.h"

namespace kit {

void encodeSpriteTile(std::span<const std::uint8_t, SpriteBlockSize> block, std::span<std::uint8_t, SpriteSliceSize> rom1Slice,
                      std::span<std::uint8_t, SpriteSliceSize> rom2Slice) {
  for (std::size_t r = 0; r < 16; ++r) {
    for (const SpriteHalf& half : SpriteHalves) {
      std::uint8_t planes[4] = {0, 0, 0, 0};
      for (unsigned k = 0; k < 8; ++k) {
        const unsigned colour = block[16 * r + static_cast<std::size_t>(half.firstColumn) + k];
        for (unsigned p = 0; p < 4; ++p) planes[p] |= static_cast<std::uint8_t>(((colour >> p) & 1) << k);
      }
      const std::size_t at = half.sliceBase + 2 * r;
      rom1Slice[at] = planes[0];
      rom1Slice[at + 1] = planes[1];
      rom2Slice[at] = planes[2];
      rom2Slice[at + 1] = planes[3];
    }
  }
}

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
