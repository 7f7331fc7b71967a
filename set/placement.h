#pragma once
#include <cstdint>
#include <vector>

#include "common/result.h"
#include "set/colours.h"
#include "map/layers.h"
#include "set/palettes.h"
#include "map/set_map.h"
#include "set/sources.h"
#include "set/tile_dictionary.h"

// The set's fourth stage, once for each layer: every unit's tiles stored,
// shared where they can be, and given their numbers.
namespace kit {

// What an asset added to its layer, for the generated code.
struct AssetPlacement {
  std::uint32_t firstTile = 0;          // the lowest tile it added (0 when it added none)
  std::uint32_t tileCount = 0;          // tiles it added
  std::vector<std::uint8_t> palettes;   // the palettes its entries use, ascending
  std::int32_t widthTiles = 0, heightTiles = 0;  // of a frame or a cell
};

struct LayerCounts {
  std::uint64_t tiles = 0;      // cut from the pictures, every phase counted
  std::uint64_t blank = 0;      // drawn by the layer's one blank tile
  std::uint64_t identical = 0;  // shared with an identical stored tile
  std::uint64_t mirrored = 0;   // shared with a stored tile through the flip bits
  std::uint64_t stored = 0;     // tiles the layer's assets added
};

struct PlacedLayer {
  explicit PlacedLayer(std::size_t blockBytes) : tiles(blockBytes) {}
  TileDictionary tiles;                // the colour numbers of every tile stored, by number
  std::uint32_t tilesUsed = 0;         // one past the highest tile stored or named by an entry
  std::vector<AssetMap> maps;          // the layer's assets, in the description's order
  std::vector<AssetPlacement> assets;  // the same
  LayerCounts counts;
};

// Places the units of one layer's assets. The tile the system keeps blank
// (and, with the startup animation kept, its bank's tile 0xFF) and the
// description's reserved ranges are never handed out. Assets with a first
// tile go first, each tile of theirs at its number, shared with none; then
// the others, in order: a blank tile becomes the layer's blank tile, a tile already stored
// (or, with flips, its mirror) is shared, and any other tile takes the
// lowest free number. An auto-animated unit takes a run of free numbers that
// begins on a multiple of its phases, beyond every number handed out so far;
// the numbers its alignment skips go to later tiles.
Result<PlacedLayer> placeLayer(const LayerRules& rules, const SetDescription& description, const Sources& sources,
                               const std::vector<UnitColours>& colours, const PaletteAssignment& palettes);

}  // namespace kit
