#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

// Every kind of tile file the kit reads or writes, in one table: what a tool
// needs to cut a file into tiles and turn a tile into pixels and back.
namespace kit {

enum class TileKind { Sprite, Fix, Decoded, Planar, CdSprite, NeoSprite };

struct TileKindInfo {
  TileKind kind;
  std::string_view name;    // as the user writes it: sprite, fix, decoded, planar, cd-sprite, neo-sprite
  int side;                 // tiles are side x side pixels
  std::size_t files;        // how many files hold one tile (the sprite ROM pair: 2)
  std::size_t tileBytes;    // the bytes of one tile in each file
  // Colour numbers (side * side, row by row) from the tile's bytes in each
  // file, and back; `files[f]` points at the tile in file f.
  void (*decode)(const std::uint8_t* const* files, std::uint8_t* pixels);
  void (*encode)(const std::uint8_t* pixels, std::uint8_t* const* files);
};

extern const TileKindInfo TileKinds[6];

const TileKindInfo& tileKind(TileKind kind);

// The kind of that name, or null.
const TileKindInfo* tileKindNamed(std::string_view name);

}  // namespace kit
