#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/result.h"
#include "map/screen.h"

// What the viewer cartridge shows on a page, drawn by the kit from the set
// itself (its map, ROMs and palette file, as romview gfx draws them), not
// from the viewer's own ROMs: the screen MAME must show.
namespace kit {

// When the page is seen: `frame` video frames after it was shown, with B
// pressed `variant` times and the tile map's window from cell (viewX, viewY).
struct ViewerMoment {
  std::size_t page = 0;
  std::uint64_t frame = 0;
  std::size_t variant = 0;
  std::int32_t viewX = 0, viewY = 0;
};

// Draws a page of the viewer whose pages the map `mapName` lists.
Result<ScreenPicture> drawViewerPage(const std::string& mapName, const ViewerMoment& moment);

// The step of an animation `frame` video frames after it began, as the
// viewer and the example game step it (each step shown for its video
// frames, then the next, from the first again after the last).
std::size_t animationStep(const std::vector<std::array<std::uint32_t, 2>>& steps, std::uint64_t frame);

}  // namespace kit
