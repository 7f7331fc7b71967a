#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "common/files.h"
#include "common/result.h"

// Maps of the Tiled editor (.tmx in XML, .tmj in JSON) and their tilesets
// (.tsx, .tsj), read as far as the kit needs them: orthogonal maps, their
// tile layers (every data encoding, finite or infinite), object layers and
// group layers, and each tileset's picture and grid.
namespace kit {

// The flags in a cell's high bits, and the global tile id below them.
inline constexpr std::uint32_t TiledFlipX = 0x80000000;
inline constexpr std::uint32_t TiledFlipY = 0x40000000;
inline constexpr std::uint32_t TiledFlipDiagonal = 0x20000000;
inline constexpr std::uint32_t TiledRotate120 = 0x10000000;
inline constexpr std::uint32_t TiledGidBits = 0x0FFFFFFF;

// A frame of a tile's animation: the tileset's tile shown, for how long.
struct TiledFrame {
  std::uint32_t tile = 0;
  std::int32_t durationMs = 0;
};

struct TiledTileset {
  std::uint32_t firstGid = 1;
  std::string source;  // an external tileset's file as the map names it; empty when embedded
  std::string name;
  std::string image;   // its picture, relative to the map's folder; empty for a collection of images
  std::int32_t tileWidth = 0, tileHeight = 0, margin = 0, spacing = 0, columns = 0, tileCount = 0;
  std::optional<std::array<std::uint8_t, 3>> transparent;  // the colour that means transparent
  std::map<std::uint32_t, std::vector<TiledFrame>> animations;  // by the animated tile
};

// A custom property of an object: whole numbers and texts are kept.
struct TiledProperty {
  std::string name;
  bool text = false;
  std::int64_t number = 0;
  std::string value;
};

struct TiledObject {
  std::string name, type;  // type: Tiled 1.8's "type", 1.9's "class"
  double x = 0, y = 0, width = 0, height = 0;
  bool tile = false;       // a tile object, whose y is its bottom edge
  std::vector<TiledProperty> properties;
};

struct TiledLayer {
  enum class Kind { Tiles, Objects, Image };
  Kind kind = Kind::Tiles;
  std::string name;                  // within groups, "group/layer"
  std::int32_t x = 0, y = 0;         // its top left cell (an infinite map's chunks may start below 0)
  std::int32_t width = 0, height = 0;
  std::vector<std::uint32_t> cells;  // row by row, each a global id with its flags; 0 is empty
  std::vector<TiledObject> objects;
};

struct TiledMap {
  std::string orientation;
  std::int32_t width = 0, height = 0, tileWidth = 0, tileHeight = 0;
  bool infinite = false;
  std::vector<TiledTileset> tilesets;  // by first global id, ascending
  std::vector<TiledLayer> layers;      // in drawing order
};

// The most cells a tile layer may have, and tiles a side.
inline constexpr std::int64_t MostTiledCells = std::int64_t{1} << 24;
inline constexpr std::int32_t MostTiledSide = 1 << 16;

// Reads the bytes of another file, named relative to the map's folder.
using TiledFiles = std::function<Result<Bytes>(const std::string& name)>;

// The map in `file` (XML or JSON, told apart by its first character), its
// external tilesets read through `files`. A failure names what is wrong:
// "layer 'ground': ...".
Result<TiledMap> parseTiledMap(std::span<const std::uint8_t> file, const TiledFiles& files);

// The map file `name`, its tilesets beside it.
Result<TiledMap> readTiledMap(const std::string& name);

// The tileset of a global id (without its flags), or null.
const TiledTileset* tilesetOf(const TiledMap& map, std::uint32_t gid);

// False when this build reads no XML: a .tmx map is then refused.
bool tiledXmlSupported();

// False when this build reads no zstd: a layer compressed with it is then refused.
bool tiledZstdSupported();

namespace tiled {

// Every layer's and chunk's cells of one map count against MostTiledCells
// together, so that a small file cannot make many layers of the most cells
// each: `count` cells more of the map being read, or refused.
void takeCells(std::int64_t count, const std::string& layer);

// A layer's cells from its data as the map holds it: "csv" text, or
// "base64" with no compression, "zlib", "gzip" or "zstd" (refused where
// this build has no zstd).
std::vector<std::uint32_t> cellsOf(const std::string& encoding, const std::string& compression,
                                   const std::string& data, std::int64_t count, const std::string& layer);

// A tile layer laid out from chunks: each chunk's cells into the rectangle
// that holds them all.
struct Chunk {
  std::int32_t x = 0, y = 0, width = 0, height = 0;
  std::vector<std::uint32_t> cells;
};
void layOutChunks(TiledLayer& layer, const std::vector<Chunk>& chunks);

// Checks a side or a size: a whole number from `least` to `most`.
std::int32_t side(std::int64_t value, std::int32_t least, std::int32_t most, const std::string& what);

// "ff00ff" or "#ff00ff".
std::optional<std::array<std::uint8_t, 3>> colourOf(const std::string& text);

// The map and tileset readers of each form.
TiledMap parseXmlMap(std::string_view text, const TiledFiles& files);
TiledMap parseJsonMap(std::string_view text, const TiledFiles& files);
TiledTileset parseXmlTileset(std::string_view text);
TiledTileset parseJsonTileset(std::string_view text);

// An external tileset read from its file, of either form, its image made
// relative to the map's folder.
TiledTileset externalTileset(const std::string& source, std::uint32_t firstGid, const TiledFiles& files);

// Adds a tile's animation to the tileset, checking its frames.
void addAnimation(TiledTileset& t, std::int64_t tile, const std::vector<std::pair<std::int64_t, std::int64_t>>& frames,
                  const std::string& where);

// Refuses a map that is not orthogonal, before anything else of it is read.
void checkOrientation(const std::string& orientation);

// Puts the tilesets in the order of their first ids.
void checkMap(TiledMap& map);

}  // namespace tiled

}  // namespace kit
