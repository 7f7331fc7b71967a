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
  std::vector<std::string> inputs;
  std::string output;
  std::string palette;  // empty: the grey ramp
  bool transparent = false;
  std::uint32_t columns = 16;
  std::uint64_t first = 0;
  std::optional<std::uint64_t> count;
  std::optional<int> compression;  // zlib's level; by default chosen from the data
  std::string asset;               // gfx: the one asset to draw (empty: all)
  std::string variant;             // gfx: the palette swap to draw with (empty: none)
  bool help = false;
  bool version = false;
};

// The usage text of --help.
extern const char* RomviewUsage;

// Reads the command line (without the program name); false with `error` on a
// usage error.
bool parseRomviewArgs(const std::vector<std::string>& args, RomviewOptions& options, std::string& error);

}  // namespace kit
