#include "romview/sheet.h"

#include "crompack/sprite_pack.h"
#include "pcxcrom/sprite_rom.h"
#include "pcxsrom/fix_rom.h"
#include "picture/palette.h"
#include "srompack/fix_pack.h"

namespace kit {

KindLayout layoutOf(RomKind kind) {
  switch (kind) {
    case RomKind::Sprite:
      return {SpriteSliceSize, SpriteTileSide};
    case RomKind::Fix:
      return {FixTileSize, FixTileSide};
    case RomKind::Decoded:
      return {SpriteRecordSize, SpriteTileSide};
    case RomKind::Planar:
      return {PlanarTileSize, FixTileSide};
  }
  return {0, 0};
}

void tilePixels(RomKind kind, const std::uint8_t* bytes, const std::uint8_t* second, std::uint8_t* pixels) {
  // The decoded and planar files are read through their recoders, so every
  // layout is written once, by the tool that owns it.
  switch (kind) {
    case RomKind::Sprite:
      decodeSpriteTile(bytes, second, pixels);
      return;
    case RomKind::Fix:
      decodeFixTile(bytes, pixels);
      return;
    case RomKind::Decoded: {
      std::uint8_t rom1[SpriteSliceSize], rom2[SpriteSliceSize];
      recordToSlices(bytes, rom1, rom2);
      decodeSpriteTile(rom1, rom2, pixels);
      return;
    }
    case RomKind::Planar: {
      std::uint8_t fix[FixTileSize];
      planarToFixTile(bytes, fix);
      decodeFixTile(fix, pixels);
      return;
    }
  }
}

SheetPalette greyRamp() {
  SheetPalette palette{};
  for (std::size_t c = 0; c < 16; ++c) palette[c] = {std::uint8_t(17 * c), std::uint8_t(17 * c), std::uint8_t(17 * c)};
  return palette;
}

bool paletteFromFile(std::span<const std::uint8_t> file, SheetPalette& palette, std::string& error) {
  if (file.size() != PaletteFileSize) {
    error = "a palette file holds 32 bytes, not " + std::to_string(file.size());
    return false;
  }
  for (std::size_t c = 0; c < 16; ++c) {
    const NeoColor word = static_cast<NeoColor>(file[2 * c] << 8 | file[2 * c + 1]);
    palette[c] = {std::uint8_t(17 * ((word >> 8) & 15)), std::uint8_t(17 * ((word >> 4) & 15)),
                  std::uint8_t(17 * (word & 15))};
  }
  return true;
}

}  // namespace kit
