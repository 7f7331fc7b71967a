#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/result.h"
#include "convert/graphics_map.h"
#include "formats/colour_word.h"
#include "tools/gfxbuild/description.h"

// The build of a description: the pictures cut into tiles, their colours
// into palettes, the tiles shared and placed, and every output's bytes.
namespace kit {

using PaletteWords = std::array<ColourWord, 16>;

// What a built asset holds, for the generated code.
struct AssetSummary {
  std::uint32_t firstTile = 0;  // the lowest tile the asset added (0 when it added none)
  std::uint32_t tileCount = 0;  // tiles the asset added to its ROM
  std::vector<std::uint8_t> palettes;  // the palettes its map uses, ascending
  std::int32_t widthTiles = 0, heightTiles = 0;  // of a frame or a cell
};

struct BuildCounts {
  std::uint64_t spriteTiles = 0;   // cut from the frames, every phase counted
  std::uint64_t spriteBlank = 0;   // fully transparent, drawn by the one blank tile
  std::uint64_t spriteExact = 0;   // shared with an identical stored tile
  std::uint64_t spriteFlipped = 0; // shared with a stored tile through the flip bits
  std::uint64_t spriteStored = 0;  // tiles in the sprite ROM
  std::uint64_t fixTiles = 0;
  std::uint64_t fixShared = 0;     // blank or identical to a stored tile
  std::uint64_t fixStored = 0;
  std::size_t palettes = 0;
  std::size_t lowerBound = 0;      // no packing needs fewer palettes
};

struct BuiltSet {
  Bytes c1, c2, s1, palettes;
  std::vector<PaletteWords> paletteWords;
  GraphicsMap map;  // names relative to the description's folder
  std::vector<AssetSummary> sprites, fixes;  // in the order of the description
  BuildCounts counts;
  std::vector<std::string> notes;
};

Result<BuiltSet> buildSet(const Description& description);

}  // namespace kit
