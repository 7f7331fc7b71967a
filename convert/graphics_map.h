#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

// The map of a built graphics set: where every sprite frame and fix cell of
// the source pictures went in the ROMs, as the words the game writes. It is
// written as JSON for tools and tests, and read back to draw the set.
namespace kit {

using WordPair = std::array<std::uint16_t, 2>;

struct SpriteFrameMap {
  std::int32_t x = 0, y = 0;  // the frame's place in its picture, in pixels
  // Auto-animation: the place of each phase's frame, phase 0 first.
  std::vector<std::array<std::int32_t, 2>> phases;
  std::vector<std::vector<WordPair>> strips;  // left to right, each top to bottom
};

struct SpriteAssetMap {
  std::string name, picture;
  std::int32_t frameWidth = 0, frameHeight = 0;
  int autoAnimation = 0;
  std::vector<SpriteFrameMap> frames;
};

struct FixCellMap {
  std::int32_t x = 0, y = 0;
  std::vector<std::vector<std::uint16_t>> words;  // row by row
};

struct FixAssetMap {
  std::string name, picture;
  std::int32_t cellWidth = 0, cellHeight = 0;
  std::vector<FixCellMap> cells;
};

struct GraphicsMap {
  // The folder that every file name below is relative to, written relative
  // to the map's own folder.
  std::string root = ".";
  std::string palettes;
  std::uint32_t paletteCount = 0;
  std::string c1, c2;
  std::uint64_t imageBytes = 0;
  std::uint32_t spriteTiles = 0;  // the highest tile number used, plus one
  std::string s1;
  std::uint32_t fixTiles = 0;
  std::vector<SpriteAssetMap> sprites;
  std::vector<FixAssetMap> fixes;
};

// The map as JSON: one line per frame or cell, in the order above.
std::string graphicsMapJson(const GraphicsMap& map);

// Reads a map back; refused, with the reason, when the text is not such a map.
Result<GraphicsMap> parseGraphicsMap(std::string_view text);

}  // namespace kit
