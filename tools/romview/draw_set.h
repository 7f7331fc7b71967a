#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/result.h"

namespace kit {

// A built graphics set drawn back from its map: each asset as its source
// picture, every frame and cell from the ROMs' tiles through its words
// (tile, flips, palette, auto-animation phase), transparent where colour 0
// is; the assets one below the other. Red, green, blue and alpha per pixel.
struct DrawnSet {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  std::vector<std::string> files;  // the map, the palettes, the ROMs and every asset's picture
};

// Draws the set of the map file `mapName`, only the asset `asset` unless it
// is empty.
Result<DrawnSet> drawGraphicsSet(const std::string& mapName, const std::string& asset);

}  // namespace kit
