#pragma once
#include <array>
#include <cstdint>

// The planar tile file: 8x8 tiles of 32 bytes as four bitplanes. Plane p of
// row r is byte PlaneByte[p] + 2r; in every plane byte bit 7 is column 0.
namespace kit {

inline constexpr std::size_t PlanarTileSize = 32;
inline constexpr std::size_t PlanarTileCount = 4096;  // what sromdump writes and srompack reads
inline constexpr std::array<std::size_t, 4> PlaneByte = {0, 1, 16, 17};

// The planes a fix ROM colour number sets, plane p as bit p. The non-zero
// colours run through the sets of planes by size: the single planes, then
// the pairs 0+1, 2+3, 0+2, 0+3, 1+2, 1+3, then the triples, then all four;
// it is not the colour number's own bit pattern.
inline constexpr std::array<std::uint8_t, 16> ColourPlanes = {
    0b0000, 0b0001, 0b0010, 0b0100, 0b1000, 0b0011, 0b1100, 0b0101,
    0b1001, 0b0110, 0b1010, 0b0111, 0b1011, 0b1101, 0b1110, 0b1111,
};

// Converts one 32-byte fix ROM tile into a 32-byte planar tile.
void fixTileToPlanar(const std::uint8_t* fix, std::uint8_t* planar);

}  // namespace kit
