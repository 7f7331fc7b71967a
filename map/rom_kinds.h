#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "common/result.h"
#include "formats/tile_kinds.h"
#include "map/set_description.h"

// Every kind of file a set's tiles are written to, one row each: its name in
// the map, the layer whose tiles it holds, the layout of those tiles (a row
// of TileKinds) and how long its files are.
namespace kit {

struct RomKind {
  std::string_view name;  // in the map: "cartridge-sprite"
  std::string_view what;  // in messages: "sprite ROM"
  std::string_view whole; // its files together: "sprite ROM pair"
  Layer layer;
  TileKind tiles;
  // The bytes of each of its files when the layer's tiles reach up to
  // `tiles` (the highest tile number used, plus one); refused when the
  // description asks for files too small, or the tiles are more than the
  // kind holds.
  Result<std::uint64_t> (*fileBytes)(std::uint32_t tiles, const SetDescription& description);
  std::uint32_t mostTiles;     // the tiles the system holds from such files (0: what the files hold)
  std::uint32_t tilesPerFile;  // split into files of this many tiles at most (0: never split)
};

extern const RomKind RomKinds[4];

// The kind of that name, or null.
const RomKind* romKindNamed(std::string_view name);

}  // namespace kit
