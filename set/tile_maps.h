#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/result.h"
#include "map/set_description.h"
#include "map/set_map.h"
#include "set/sources.h"
#include "tilemap/tiled.h"

// The set's tile maps: levels drawn in the Tiled editor from the set's
// tileset assets. Read before the pictures (what they add to the tilesets:
// the mirrored fix tiles, the tilesets' transparent colours), and made into
// words once the tiles are placed.
namespace kit {

// A cell of a tile map: the tileset asset's entry it shows, and how Tiled
// turns it (TurnHorizontal, TurnVertical, TurnDiagonal).
struct TileMapCell {
  bool empty = true;
  std::size_t asset = 0;   // the description's index of the tileset asset
  std::uint32_t entry = 0;
  std::uint8_t turn = 0;
  int animation = -1;  // the map's animation it shows, or none
};

// A tileset tile that Tiled animates, as a map shows it: by the hardware's
// auto-animation (sprites; 4 or 8 frames of one duration), or written to the
// code as a table for the game to play, the cells showing its first frame.
struct TileAnimation {
  std::size_t asset = 0;  // the description's index of the tileset asset
  std::uint32_t tile = 0;
  std::vector<TiledFrame> frames;
  bool hardware = false;
};

// What the tile maps' animations give the set: the auto-animation's step in
// video frames (one for every animated tile, which the game sets in the
// display mode register), and the tables of the others, as data of their
// tileset assets (by the description's index).
struct TileMapAnimations {
  std::optional<std::int64_t> autoAnimationTicks;
  std::vector<std::pair<std::size_t, AssetData>> tables;
};

// The grid of a tileset asset's picture as a tile map's tileset gives it,
// where the description leaves it out.
struct TilesetGrid {
  std::int32_t width = 0, height = 0, margin = 0, spacing = 0;
  bool operator==(const TilesetGrid&) const = default;
};

struct LoadedTileMap {
  const TileMapDescription* description = nullptr;
  std::string label;  // "game.toml:30: tilemap 'level1'"
  std::int32_t x = 0, y = 0;  // the map's cell of its top left cell
  std::int32_t width = 0, height = 0;
  std::int32_t blockWidth = 1, blockHeight = 1;  // the hardware's tiles a cell covers
  std::vector<TileMapCell> cells;  // row by row
  std::vector<TiledObject> objects;
  std::vector<std::string> files;  // what else the map was read from: its external tilesets, their pictures
  std::vector<TileAnimation> animations;
};

// Reads every tile map, matches the tilesets its cells use with tileset
// assets (by `tilesets`, or by their pictures), checks every cell, and
// says what the pictures' reading must add.
// `grids` gets, by the description's index, the grid of each tileset asset
// a map's tileset gives.
Result<std::vector<LoadedTileMap>> loadTileMaps(const SetDescription& description, SourceExtras& extras,
                                                std::vector<std::optional<TilesetGrid>>& grids);

// The hardware unit of a block's tile (x, y) among an entry's `perEntry`, as
// the set cuts a frame (sprites strip by strip, fix cells row by row).
inline std::uint32_t blockUnit(Layer layer, std::uint32_t entry, std::int32_t x, std::int32_t y, std::int32_t width,
                               std::int32_t height) {
  const auto per = static_cast<std::uint32_t>(width * height);
  return entry * per + static_cast<std::uint32_t>(layer == Layer::Sprite ? x * height + y : y * width + x);
}

// The words of every tile map, from its tileset assets' entries as placed
// (`assets`: the map of each asset, by the description's index). `notes`
// gets what the build should say of them, `animations` what their animated
// tiles give the set.
Result<std::vector<TileMapWords>> tileMapWords(const std::vector<LoadedTileMap>& maps,
                                               const std::vector<const AssetMap*>& assets,
                                               std::vector<std::string>& notes, TileMapAnimations& animations);

}  // namespace kit
