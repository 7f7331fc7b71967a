#pragma once
#include <cstdint>
#include <string_view>

#include "common/result.h"
#include "formats/tile_kinds.h"
#include "gfxset/set_description.h"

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
  // description asks for files too small.
  Result<std::uint64_t> (*fileBytes)(std::uint32_t tiles, const SetDescription& description);
};

extern const RomKind RomKinds[2];

// The kind of that name, or null.
const RomKind* romKindNamed(std::string_view name);

}  // namespace kit
