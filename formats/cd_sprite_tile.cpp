/*
 * Converts sprite tiles between pairs of cartridge slices and the interleaved CD layout, and works
 * out file names for split sets. Both directions walk the same piece table, one reading the slices
 * and the other filling them, which keeps them inverses.
 */
#include "formats/cd_sprite_tile.h"

#include "formats/sprite_tile.h"

namespace kit {

void slicesToCdTile(const std::uint8_t* rom1Slice, const std::uint8_t* rom2Slice, std::uint8_t* cdTile) {
  const std::uint8_t* slices[2] = {rom1Slice, rom2Slice};
  for (std::size_t r = 0; r < SpriteSliceBytes / 2; ++r) {
    for (std::size_t i = 0; i < 4; ++i) {
      // For r = 5 and i = 2 the piece is {1, 1}, so byte 22 of the CD tile is byte 11 of the
      // second slice.
      cdTile[4 * r + i] = slices[CdSpritePieces[i].slice][2 * r + CdSpritePieces[i].byteOfPair];
    }
  }
}

void cdTileToSlices(const std::uint8_t* cdTile, std::uint8_t* rom1Slice, std::uint8_t* rom2Slice) {
  std::uint8_t* slices[2] = {rom1Slice, rom2Slice};
  for (std::size_t r = 0; r < SpriteSliceBytes / 2; ++r) {
    for (std::size_t i = 0; i < 4; ++i) {
      slices[CdSpritePieces[i].slice][2 * r + CdSpritePieces[i].byteOfPair] = cdTile[4 * r + i];
    }
  }
}

void slicesToCdTiles(const std::uint8_t* rom1, const std::uint8_t* rom2, std::size_t tiles, std::uint8_t* cd) {
  for (std::size_t t = 0; t < tiles; ++t) {
    slicesToCdTile(rom1 + t * SpriteSliceBytes, rom2 + t * SpriteSliceBytes, cd + t * CdSpriteTileBytes);
  }
}

void cdTilesToSlices(const std::uint8_t* cd, std::size_t tiles, std::uint8_t* rom1, std::uint8_t* rom2) {
  for (std::size_t t = 0; t < tiles; ++t) {
    cdTileToSlices(cd + t * CdSpriteTileBytes, rom1 + t * SpriteSliceBytes, rom2 + t * SpriteSliceBytes);
  }
}

std::string partName(const std::string& name, std::size_t part) {
  const std::size_t slash = name.find_last_of("/\\");
  const std::size_t dot = name.rfind('.');
  // A dot before the last slash belongs to a folder: part 1 of "out.d/GAME" is "out.d/GAME1".
  const std::size_t at = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? name.size() : dot;
  return name.substr(0, at) + std::to_string(part) + name.substr(at);
}

bool fitsDiscName(const std::string& file) {
  const std::size_t dot = file.rfind('.');
  if (dot == std::string::npos) return file.size() <= 8;
  // A number added by partName counts towards the eight: "ABCDEFGH.SPR" fits, "ABCDEFGH0.SPR" does
  // not.
  return dot <= 8 && file.size() - dot - 1 <= 3;
}

}  // namespace kit
