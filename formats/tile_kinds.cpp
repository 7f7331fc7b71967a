/*
 * Gives six tile layouts one pair of function shapes, file bytes to pixels and back, and lists
 * them in a table found by enum value or by name. Every sprite layout passes through the two
 * slices of the cartridge pair and the planar one through a fix tile, so only two codecs deal with
 * pixels. The caller owns all buffers: side * side pixels, and for each file a pointer to
 * tileBytes bytes.
 */
#include "formats/tile_kinds.h"

#include "formats/cd_sprite_tile.h"
#include "formats/fix_tile.h"
#include "formats/planar_tile.h"
#include "formats/sprite_record.h"
#include "formats/sprite_tile.h"

namespace kit {

namespace {

void decodeSprite(const std::uint8_t* const* files, std::uint8_t* pixels) { decodeSpriteTile(files[0], files[1], pixels); }
void encodeSprite(const std::uint8_t* pixels, std::uint8_t* const* files) { encodeSpriteTile(pixels, files[0], files[1]); }

void decodeFix(const std::uint8_t* const* files, std::uint8_t* pixels) { decodeFixTile(files[0], pixels); }
void encodeFix(const std::uint8_t* pixels, std::uint8_t* const* files) { encodeFixTile(pixels, files[0]); }

// A decoded sprite record is a tile's two slices rearranged and mirrored.
void decodeRecord(const std::uint8_t* const* files, std::uint8_t* pixels) {
  // The slices start uninitialised; recordToSlices fills them completely, as its eight pieces of
  // 16 bytes cover both sets of 64.
  std::uint8_t rom1[SpriteSliceBytes], rom2[SpriteSliceBytes];
  recordToSlices(files[0], rom1, rom2);
  decodeSpriteTile(rom1, rom2, pixels);
}
void encodeRecord(const std::uint8_t* pixels, std::uint8_t* const* files) {
  std::uint8_t rom1[SpriteSliceBytes], rom2[SpriteSliceBytes];
  encodeSpriteTile(pixels, rom1, rom2);
  slicesToRecord(rom1, rom2, files[0]);
}

// A planar tile is a fix tile with its colours spread over planes.
void decodePlanar(const std::uint8_t* const* files, std::uint8_t* pixels) {
  std::uint8_t fix[FixTileBytes];
  planarToFixTile(files[0], fix);
  decodeFixTile(fix, pixels);
}
void encodePlanar(const std::uint8_t* pixels, std::uint8_t* const* files) {
  std::uint8_t fix[FixTileBytes];
  // The fix tile has to be complete first, because fixTileToPlanar reads fix ROM bytes and not
  // pixels.
  encodeFixTile(pixels, fix);
  fixTileToPlanar(fix, files[0]);
}

// A CD sprite tile is the cartridge pair's two slices interleaved.
void decodeCdSprite(const std::uint8_t* const* files, std::uint8_t* pixels) {
  std::uint8_t rom1[SpriteSliceBytes], rom2[SpriteSliceBytes];
  cdTileToSlices(files[0], rom1, rom2);
  decodeSpriteTile(rom1, rom2, pixels);
}
void encodeCdSprite(const std::uint8_t* pixels, std::uint8_t* const* files) {
  std::uint8_t rom1[SpriteSliceBytes], rom2[SpriteSliceBytes];
  encodeSpriteTile(pixels, rom1, rom2);
  slicesToCdTile(rom1, rom2, files[0]);
}

// A .neo file's sprite tile is the cartridge pair's slices interleaved byte
// by byte: bitplanes 0-1 on the even bytes.
void decodeNeoSprite(const std::uint8_t* const* files, std::uint8_t* pixels) {
  std::uint8_t rom1[SpriteSliceBytes], rom2[SpriteSliceBytes];
  // Slice byte i of the two images sits at tile bytes 2i and 2i + 1, so the last pair, i = 63, is
  // bytes 126 and 127.
  for (std::size_t i = 0; i < SpriteSliceBytes; ++i) {
    rom1[i] = files[0][2 * i];
    rom2[i] = files[0][2 * i + 1];
  }
  decodeSpriteTile(rom1, rom2, pixels);
}
void encodeNeoSprite(const std::uint8_t* pixels, std::uint8_t* const* files) {
  std::uint8_t rom1[SpriteSliceBytes], rom2[SpriteSliceBytes];
  encodeSpriteTile(pixels, rom1, rom2);
  for (std::size_t i = 0; i < SpriteSliceBytes; ++i) {
    files[0][2 * i] = rom1[i];
    files[0][2 * i + 1] = rom2[i];
  }
}

}  // namespace

// The rows keep the order of the enumerators, since tileKind uses the enum value as the index; a
// new kind needs the same position in both.
const TileKindInfo TileKinds[6] = {
    {TileKind::Sprite, "sprite", SpriteTileSide, 2, SpriteSliceBytes, decodeSprite, encodeSprite},
    {TileKind::Fix, "fix", FixTileSide, 1, FixTileBytes, decodeFix, encodeFix},
    {TileKind::Decoded, "decoded", SpriteTileSide, 1, SpriteRecordBytes, decodeRecord, encodeRecord},
    {TileKind::Planar, "planar", FixTileSide, 1, FixTileBytes, decodePlanar, encodePlanar},
    {TileKind::CdSprite, "cd-sprite", SpriteTileSide, 1, CdSpriteTileBytes, decodeCdSprite, encodeCdSprite},
    {TileKind::NeoSprite, "neo-sprite", SpriteTileSide, 1, 2 * SpriteSliceBytes, decodeNeoSprite, encodeNeoSprite},
};

// No search and no range check: kind must be one of the declared enumerators.
const TileKindInfo& tileKind(TileKind kind) { return TileKinds[static_cast<std::size_t>(kind)]; }

// The match is exact, case included. A pointer returned points into the static table, so it stays
// valid and is not the caller's to free.
const TileKindInfo* tileKindNamed(std::string_view name) {
  for (const TileKindInfo& info : TileKinds) {
    if (info.name == name) return &info;
  }
  return nullptr;
}

}  // namespace kit
