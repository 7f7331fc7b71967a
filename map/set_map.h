#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "formats/neogeo_machine.h"
#include "map/rom_kinds.h"
#include "map/set_description.h"
#include "map/viewer_pages.h"

// The map of a built graphics set: where every sprite frame and fix cell of
// the source pictures went, as the entries the game writes, and which files
// hold the tiles. It is written as JSON for tools and tests, and read back to
// draw the set.
namespace kit {

// One tile of a frame or a cell as the hardware is told of it. The fix
// layer's words hold only the tile and the palette.
struct MapEntry {
  std::uint32_t tile = 0;
  std::uint8_t palette = 0;
  bool horizontalFlip = false;
  bool verticalFlip = false;
  int autoAnimation = 0;  // 0, 4 or 8 phases
};

// The words of an entry in its layer: a sprite tile's pair, a fix tile's one.
struct EntryWords {
  std::array<std::uint16_t, 2> words{};
  std::size_t count = 0;
};
EntryWords entryWords(Layer layer, const MapEntry& entry);
MapEntry entryOfWords(Layer layer, const std::uint16_t* words);

// A frame or a cell.
struct UnitMap {
  std::int32_t x = 0, y = 0;  // its place in its picture, in pixels
  // Auto-animation: the place of each phase's frame, phase 0 first.
  std::vector<std::array<std::int32_t, 2>> phases;
  // A frame's strips left to right, each top to bottom; a cell's rows top to
  // bottom, each left to right.
  std::vector<std::vector<MapEntry>> lines;
};

// A tile stored turned for a tile map (a rotated cell, or a flipped fix
// cell, as the fix layer has no flip bits): the entry it turns, how
// (TurnHorizontal, TurnVertical, TurnDiagonal), and its own entry. The map
// file does not list them.
struct MirroredEntry {
  std::uint32_t unit = 0;
  std::uint8_t flips = 0;
  MapEntry entry;
};

// A tile a tile map shows animated by the hardware: its entries, one a
// phase, stored as an aligned run, and the entry of the run. The map file
// does not list them.
struct AnimatedEntry {
  std::vector<std::uint32_t> units;
  MapEntry entry;
};

struct AssetMap {
  Layer layer = Layer::Sprite;
  std::string name, picture;
  std::int32_t unitWidth = 0, unitHeight = 0;
  int autoAnimation = 0;
  std::vector<AssetData> data;  // for the game's code, in the description's order
  std::vector<UnitMap> units;
  std::vector<MirroredEntry> mirrored;
  std::vector<AnimatedEntry> animated;
};

// A ROM the tiles were written to: tiles first_tile to first_tile + tiles - 1
// of its layer.
struct RomMap {
  const RomKind* kind = nullptr;
  std::vector<std::string> files;
  std::uint32_t firstTile = 0;
  std::uint32_t tiles = 0;
};

// A custom property of a tile map's object: a whole number or a text.
struct MapProperty {
  std::string name;
  bool text = false;
  std::int64_t number = 0;
  std::string value;
  friend bool operator==(const MapProperty&, const MapProperty&) = default;
};

// An object of a tile map's object layer: its top left corner and its size
// in whole pixels.
struct MapObject {
  std::string name, type;
  std::int32_t x = 0, y = 0, width = 0, height = 0;
  std::vector<MapProperty> properties;
  friend bool operator==(const MapObject&, const MapObject&) = default;
};

// The fix layer's screen: 40 columns of 32 cells.
inline constexpr std::int32_t FixScreenWidth = FixColumns;
inline constexpr std::int32_t FixScreenHeight = FixColumnWords;

// A tile map as the words that show it: for sprites a word pair per cell,
// column by column (each column a strip, in blocks of at most 32 cells from
// the top); for the fix layer a word per cell, column by column as the fix
// layer's memory holds them, or row by row, screen after screen when cut.
struct TileMapWords {
  std::string name;
  std::string file, layer;  // the map, relative to the root, and its layer
  Layer target = Layer::Sprite;
  std::int32_t width = 0, height = 0;  // the map's cells across and down
  bool rows = false;
  std::int32_t screensAcross = 0, screensDown = 0;  // 0: not cut into screens
  std::vector<std::uint16_t> words;
  std::vector<MapObject> objects;
  friend bool operator==(const TileMapWords&, const TileMapWords&) = default;
};

// Where the words of cell (x, y) of a tile map begin among its words.
std::size_t tileMapWordOf(const TileMapWords& m, std::int32_t x, std::int32_t y);

// A palette that the description names, at its number, and its variants
// at theirs.
struct NamedPalette {
  std::string name;
  std::uint32_t number = 0;
  struct Variant {
    std::string name;
    std::uint32_t number = 0;
  };
  std::vector<Variant> variants;
};

struct SetMap {
  // The folder that every file name below is relative to, written relative
  // to the map's own folder.
  std::string root = ".";
  std::string palettes;
  std::uint32_t paletteCount = 0;
  std::vector<NamedPalette> namedPalettes;
  std::vector<RomMap> roms;
  std::vector<AssetMap> assets;  // the sprites, then the fix assets
  std::vector<TileMapWords> tileMaps;
  // The viewer cartridge's pages, when the set's viewer is written.
  std::optional<ViewerLayout> viewer;
};

// Every entry of a frame or a cell, in the map's order: visit(entry).
template <typename Visit>
void forEachEntry(const UnitMap& unit, Visit&& visit) {
  for (const auto& line : unit.lines) {
    for (const MapEntry& e : line) visit(e);
  }
}

// Every entry of an asset's frames or cells, frame by frame.
template <typename Visit>
void forEachEntry(const AssetMap& asset, Visit&& visit) {
  for (const UnitMap& u : asset.units) forEachEntry(u, visit);
}

// Every entry the set shows: its assets' frames and cells, then each tile
// map's cells: visit(layer, entry).
template <typename Visit>
void forEachEntry(const SetMap& map, Visit&& visit) {
  for (const AssetMap& a : map.assets) forEachEntry(a, [&](const MapEntry& e) { visit(a.layer, e); });
  for (const TileMapWords& m : map.tileMaps) {
    const std::size_t step = m.target == Layer::Sprite ? 2 : 1;
    for (std::size_t i = 0; i + step <= m.words.size(); i += step) visit(m.target, entryOfWords(m.target, &m.words[i]));
  }
}

// The map as JSON (version 2): one line per frame or cell.
std::string setMapJson(const SetMap& map);

// Reads a map back, of version 2 or of the version 1 that earlier builds
// wrote; refused, naming the key's path (`sprites[0].frames[2].strips`) and
// what is wrong, when the text is not such a map or does not hold together.
Result<SetMap> parseSetMap(std::string_view text);

// An animation of an asset: `name_frames` and `name_ticks` of its data.
struct AssetAnimation {
  std::string name;
  std::vector<std::array<std::uint32_t, 2>> steps;  // frame, video frames (at least 1)
};
std::vector<AssetAnimation> animationsOf(const AssetMap& asset);

}  // namespace kit
