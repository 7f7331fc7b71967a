#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/result.h"
#include "set/colours.h"
#include "set/placement.h"
#include "map/rom_kinds.h"
#include "map/set_description.h"
#include "map/set_map.h"
#include "set/tile_dictionary.h"

// A whole graphics set built from its description: the pictures read and
// cut, their colours measured and put into palettes, the tiles stored and
// numbered, and the bytes of every ROM and of the palette file.
namespace kit {

// A ROM's files, or a part of them where a kind splits its tiles over
// several: the bytes up to the last tile used, and how long each file is,
// the rest zeros (blank tiles).
struct RomPart {
  std::vector<std::string> names;  // as the description names them (a part's number added)
  std::vector<Bytes> files;        // in the same order
  std::uint64_t fileBytes = 0;
  std::uint32_t firstTile = 0;     // the layer's tile its first tile is
  std::uint32_t tiles = 0;         // tiles it holds, up to the highest used
};

struct BuiltRom {
  const RomKind* kind = nullptr;
  std::vector<RomPart> parts;
};

struct BuiltSet {
  std::vector<BuiltRom> roms;          // in the order of the description's
  std::vector<PaletteWords> palettes;  // by number, 0 to the highest used
  std::size_t palettesUsed = 0;        // numbers a palette takes
  Bytes paletteFile;                   // 16 words a palette, each high byte first
  SetMap map;                          // names relative to the description's folder
  std::vector<AssetPlacement> assets;  // in the order of the map's assets
  std::array<LayerCounts, 2> counts;   // by layer
  std::size_t lowerBound = 0;          // no palette assignment needs fewer palettes
  std::vector<std::string> notes;      // what reading the pictures noticed
  std::vector<std::string> tileMapFiles;  // the tile maps' external tilesets and their pictures
  // The video frames a phase of the tile maps' auto-animations, where they have any.
  std::optional<std::int64_t> autoAnimationTicks;
  std::vector<TileDictionary> tiles;   // by layer: every tile stored, by number
};

Result<BuiltSet> buildSet(const SetDescription& description);

// The folder a map written to `mapFile` names its files from: the
// description's, relative to the map's own where it can be.
std::string mapRootFor(const SetDescription& description, const std::string& mapFile);

}  // namespace kit
