#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/tile_kinds.h"

namespace kit {

struct RomviewOptions {
  TileKind kind = TileKind::Sprite;
  bool graphicsSet = false;  // the kind `gfx`: a built set drawn through its map
  bool viewer = false;       // the kind `viewer`: a page of a set's viewer cartridge
  bool neo = false;          // the kind `neo`: a .neo file's parts listed, its tiles drawn
  bool fixPart = false;      // neo: draw its fix tiles, not its sprite tiles
  std::vector<std::string> inputs;
  std::string output;
  std::string palette;  // empty: the grey ramp
  bool transparent = false;
  std::uint32_t columns = 16;
  std::uint64_t first = 0;
  std::optional<std::uint64_t> count;
  std::optional<int> compression;  // zlib's level; by default chosen from the data
  std::string asset;               // gfx: the one asset to draw (empty: all)
  std::string variant;             // gfx, viewer: the palette swap to draw with (empty: none)
  std::uint64_t page = 1;          // viewer: the page, from 1
  std::uint64_t frame = 0;         // viewer: video frames after the page was shown
  std::int32_t viewX = 0, viewY = 0;  // viewer: the tile map's first cell shown
  bool help = false;
  bool version = false;
};

// The usage text of --help.
extern const char* RomviewUsage;

// Reads the command line (without the program name); false with `error` on a
// usage error.
bool parseRomviewArgs(const std::vector<std::string>& args, RomviewOptions& options, std::string& error);

}  // namespace kit
