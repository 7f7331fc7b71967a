// Any bytes as a PCX file: decoded, then cut into sprite and fix tiles.
#include <cstdint>
#include <vector>

#include "pcxcrom/sprite_rom.h"
#include "pcxsrom/fix_rom.h"
#include "picture/palette.h"
#include "picture/pcx.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kit::IndexedImage image;
  if (kit::decodePcx({data, size}, image) != kit::PcxFailure::None) return 0;
  (void)kit::paletteFileBytes(kit::paletteWords(image));
  static std::vector<std::uint8_t> rom1(kit::SpriteRomImageSize), rom2(kit::SpriteRomImageSize);
  kit::TileGrid grid;
  if (kit::tileGridOf(image, kit::SpriteTileSide, grid) &&
      grid.count() * static_cast<std::int64_t>(kit::SpriteSliceSize) <= static_cast<std::int64_t>(rom1.size())) {
    kit::storeSpriteTiles(image, grid, rom1, rom2, 0);
  }
  if (kit::tileGridOf(image, kit::FixTileSide, grid) &&
      grid.count() * static_cast<std::int64_t>(kit::FixTileSize) <= static_cast<std::int64_t>(rom1.size())) {
    kit::storeFixTiles(image, grid, rom1, 0);
  }
  return 0;
}
