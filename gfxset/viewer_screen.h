#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/result.h"

// What the viewer cartridge shows on a page, drawn by the kit from the set
// itself (its map, ROMs and palette file, as romview gfx draws them), not
// from the viewer's own ROMs: the screen MAME must show, in MAME's colours.
namespace kit {

// When the page is seen: `frame` video frames after it was shown, with B
// pressed `variant` times and the tile map's window from cell (viewX, viewY).
struct ViewerMoment {
  std::size_t page = 0;
  std::uint64_t frame = 0;
  std::size_t variant = 0;
  std::int32_t viewX = 0, viewY = 0;
};

struct ViewerScreen {
  std::vector<std::uint8_t> rgb;  // ScreenWidth x ScreenHeight, red, green and blue
  // What draws each pixel, for a difference to be named: an index into
  // `what` ("the backdrop", "sprite 'hero' frame 3: tile 291, palette 4");
  // where every tile is transparent, the first tile there.
  std::vector<std::uint32_t> source;
  std::vector<std::string> what;
  std::vector<std::string> files;  // every file of the set read or named (the map, pictures, ROMs)
};

// Draws a page of the viewer whose pages the map `mapName` lists.
Result<ViewerScreen> drawViewerPage(const std::string& mapName, const ViewerMoment& moment);

// The step of an animation `frame` video frames after it began, as the
// viewer steps it (each step shown for its video frames, then the next,
// from the first again after the last).
std::size_t animationStep(const std::vector<std::array<std::uint32_t, 2>>& steps, std::uint64_t frame);

}  // namespace kit
