/*
 * Turns tile bytes into the pixel rows of a sheet and supplies its palettes. SheetRows pulls one
 * row of tiles through its callback, decodes them with tilePixels into a band, and copies pixel
 * rows out of that band. Its position advances with each band, so pixel rows have to be asked for
 * once each, from 0 upwards.
 */
#include "romview/sheet.h"

#include <algorithm>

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
      // A decoded record holds both halves of a tile, so it is split into the two slices that the
      // sprite decoder takes.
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

// The initialisers depend on the members' declaration order: the buffers are sized from columns_,
// side_ and layout_. Columns are capped at the count, so 3 tiles at 16 columns make a sheet 3
// tiles wide.
SheetRows::SheetRows(RomKind kind, std::uint64_t count, std::uint32_t columns, std::size_t files, ReadTiles readTiles)
    : kind_(kind),
      layout_(layoutOf(kind)),
      count_(count),
      columns_(std::min<std::uint64_t>(columns, count)),
      side_(static_cast<std::uint64_t>(layout_.side)),
      readTiles_(std::move(readTiles)),
      bytes_(files, std::vector<std::uint8_t>(columns_ * layout_.tileBytes)),
      band_(columns_ * side_ * side_),
      tile_(side_ * side_) {}

bool SheetRows::row(std::uint32_t y, std::uint8_t* row) {
  const std::uint64_t rowWidth = columns_ * side_;
  // The first pixel row of a band loads it. With a side of 16, row 0 reads tiles, rows 1 to 15
  // reuse them, and row 16 reads the next ones.
  if (y % side_ == 0) {
    // The last band may be short: 10 tiles in 4 columns are read as 4, 4 and 2.
    const std::uint64_t tiles = std::min(columns_, count_ - drawn_);
    if (!readTiles_(tiles, bytes_)) return false;
    // Clears the previous band, whose tiles would otherwise show in the empty cells of a short
    // last row.
    std::fill(band_.begin(), band_.end(), 0);
    for (std::uint64_t t = 0; t < tiles; ++t) {
      const std::uint8_t* second = bytes_.size() > 1 ? bytes_[1].data() + t * layout_.tileBytes : nullptr;
      tilePixels(kind_, bytes_[0].data() + t * layout_.tileBytes, second, tile_.data());
      for (std::uint64_t r = 0; r < side_; ++r) {
        // Tile t starts t * side_ pixels into the band's row, so its rows are spread out at the
        // sheet's width.
        std::copy_n(tile_.data() + r * side_, side_, band_.data() + r * rowWidth + t * side_);
      }
    }
    drawn_ += tiles;
  }
  std::copy_n(band_.data() + (y % side_) * rowWidth, rowWidth, row);
  return true;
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
    // Words are stored high byte first, and the top four bits are not used here. Bytes 0F 80 give
    // components 15, 8 and 0, which become 255, 136 and 0.
    const NeoColor word = static_cast<NeoColor>(file[2 * c] << 8 | file[2 * c + 1]);
    palette[c] = {std::uint8_t(17 * ((word >> 8) & 15)), std::uint8_t(17 * ((word >> 4) & 15)),
                  std::uint8_t(17 * (word & 15))};
  }
  return true;
}

}  // namespace kit
