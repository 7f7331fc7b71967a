#include "map/rom_kinds.h"

#include "formats/cd_sprite_tile.h"
#include "formats/fix_tile.h"
#include "formats/sprite_tile.h"

namespace kit {

namespace {

// A cartridge's sprite ROM images: the smallest power of two from 1 MiB that
// holds the tiles, or the size the description gives.
Result<std::uint64_t> cartridgeSpriteBytes(std::uint32_t tiles, const SetDescription& d) {
  const std::uint64_t needed = std::uint64_t{tiles} * SpriteSliceBytes;
  std::uint64_t bytes = MinimumImageBytes;
  while (bytes < needed) bytes *= 2;
  if (!d.spriteImageBytes) return bytes;
  if (*d.spriteImageBytes < needed) {
    return Failure{d.file + ": output.sprite_image_size: " + std::to_string(*d.spriteImageBytes) + " bytes hold " +
                   std::to_string(*d.spriteImageBytes / SpriteSliceBytes) + " tiles; this set needs " +
                   std::to_string(tiles) + ": " + std::to_string(bytes) + " bytes (\"" + std::to_string(bytes >> 20) +
                   "M\") or more"};
  }
  return *d.spriteImageBytes;
}

// A cartridge's fix ROM: always the whole 4096 tiles.
Result<std::uint64_t> cartridgeFixBytes(std::uint32_t, const SetDescription&) {
  return std::uint64_t{FixRomTiles} * FixTileBytes;
}

// A CD sprite file holds the tiles up to the highest used.
Result<std::uint64_t> cdSpriteBytes(std::uint32_t tiles, const SetDescription& d) {
  if (tiles > CdSpriteMemoryTiles) {
    return Failure{"the sprites reach tile " + std::to_string(tiles - 1) + ": the Neo Geo CD's sprite memory holds " +
                   std::to_string(CdSpriteMemoryTiles) + " tiles (4 MiB)"};
  }
  if (tiles > CdSpriteFileTiles && !d.splitCdSprites) {
    return Failure{d.file + ": output.spr: the sprites reach tile " + std::to_string(tiles - 1) +
                   ", and a CD sprite file holds " + std::to_string(CdSpriteFileTiles) +
                   " tiles (1 MiB); set spr_split = true to write them as several files"};
  }
  return std::uint64_t{tiles} * CdSpriteTileBytes;
}

// A CD fix file holds the fix tiles up to the highest used.
Result<std::uint64_t> cdFixBytes(std::uint32_t tiles, const SetDescription&) {
  return std::uint64_t{tiles} * FixTileBytes;
}

}  // namespace

const RomKind RomKinds[4] = {
    {"cartridge-sprite", "sprite ROM", "sprite ROM pair", Layer::Sprite, TileKind::Sprite, cartridgeSpriteBytes, 0, 0},
    {"cartridge-fix", "fix ROM", "fix ROM", Layer::Fix, TileKind::Fix, cartridgeFixBytes, 0, 0},
    {"cd-sprite", "CD sprite file", "CD sprite file", Layer::Sprite, TileKind::CdSprite, cdSpriteBytes,
     CdSpriteMemoryTiles, CdSpriteFileTiles},
    {"cd-fix", "CD fix file", "CD fix file", Layer::Fix, TileKind::Fix, cdFixBytes, FixRomTiles, 0},
};

const RomKind* romKindNamed(std::string_view name) {
  for (const RomKind& kind : RomKinds) {
    if (kind.name == name) return &kind;
  }
  return nullptr;
}

}  // namespace kit
