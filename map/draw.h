#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/result.h"

// A built graphics set drawn back from its map: the inverse of the build.
// Each asset comes out as its source picture, every frame and cell from the
// ROMs' tiles through its entries (tile, flips, palette, auto-animation
// phase), transparent where colour 0 is; the assets one below the other.
namespace kit {

struct SetFiles;

struct DrawnSet {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // red, green, blue and alpha per pixel
  // Every file of the set: the map, the palette file, the ROMs, and the
  // picture of every asset, drawn or not.
  std::vector<std::string> files;
};

// Draws the set of the map file `mapName`, only the asset `asset` unless it
// is empty; with `variant`, what uses a named palette that has a variant of
// that name is drawn with the variant (a palette swap: "p2").
Result<DrawnSet> drawSet(const std::string& mapName, const std::string& asset, const std::string& variant = {});

// What to draw of a set already read: everything, or the asset or tile map
// named `only`; with a palette variant; tile maps with their auto-animated
// cells at phase counter `phase`.
struct DrawChoice {
  std::string only, variant;
  bool assets = true, tileMaps = true;
  std::uint32_t phase = 0;
  // Each pixel as its palette number and colour number instead of its
  // colour: red the palette's low byte, green the colour, blue the
  // palette's high byte, alpha 255 (0 where nothing is drawn). From it any
  // palette swap is drawn without drawing the set again.
  bool numbers = false;
};

// Draws from a set in memory, its tiles read (`setName` names it in messages).
Result<DrawnSet> drawLoadedSet(const SetFiles& set, const DrawChoice& choice, const std::string& setName);

}  // namespace kit
