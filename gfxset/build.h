#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/result.h"
#include "gfxset/colours.h"
#include "gfxset/placement.h"
#include "gfxset/rom_kinds.h"
#include "gfxset/set_description.h"
#include "gfxset/set_map.h"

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
};

Result<BuiltSet> buildSet(const SetDescription& description);

}  // namespace kit
