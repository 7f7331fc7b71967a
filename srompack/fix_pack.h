#pragma once
#include <array>
#include <cstdint>

#include "sromdump/planar_tile.h"

namespace kit {

// The colour-to-plane table read backwards: the colour number of each set of
// planes (plane p as bit p).
inline constexpr std::array<std::uint8_t, 16> PlaneColour = [] {
  std::array<std::uint8_t, 16> colours{};
  for (std::uint8_t colour = 0; colour < 16; ++colour) colours[ColourPlanes[colour]] = colour;
  return colours;
}();

// Converts one 32-byte planar tile into a 32-byte fix ROM tile.
void planarToFixTile(const std::uint8_t* planar, std::uint8_t* fix);

}  // namespace kit
