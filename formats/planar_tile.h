#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "formats/fix_tile.h"

// The planar tile file: 8x8 tiles of FixTileBytes bytes as four bitplanes.
// Plane p of row r is byte PlaneByte[p] + 2r; in every plane byte bit 7 is
// column 0.
namespace kit {

inline constexpr std::array<std::size_t, 4> PlaneByte = {0, 1, 16, 17};

// The planes a fix ROM colour number sets, plane p as bit p. The non-zero
// colours run through the sets of planes by size: the single planes, then
// the pairs 0+1, 2+3, 0+2, 0+3, 1+2, 1+3, then the triples, then all four;
// it is not the colour number's own bit pattern.
inline constexpr std::array<std::uint8_t, 16> ColourPlanes = {
    0b0000, 0b0001, 0b0010, 0b0100, 0b1000, 0b0011, 0b1100, 0b0101,
    0b1001, 0b0110, 0b1010, 0b0111, 0b1011, 0b1101, 0b1110, 0b1111,
};

// The colour-to-plane table read backwards: the colour number of each set of
// planes (plane p as bit p).
inline constexpr std::array<std::uint8_t, 16> PlaneColour = [] {
  std::array<std::uint8_t, 16> colours{};
  for (std::uint8_t colour = 0; colour < 16; ++colour) colours[ColourPlanes[colour]] = colour;
  return colours;
}();

// Converts one fix ROM tile into a planar tile, and back.
void fixTileToPlanar(const std::uint8_t* fix, std::uint8_t* planar);
void planarToFixTile(const std::uint8_t* planar, std::uint8_t* fix);

}  // namespace kit
