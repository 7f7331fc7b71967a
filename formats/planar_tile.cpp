#include "formats/planar_tile.h"

namespace kit {

namespace {

// Both directions go a byte of the fix tile at a time through tables built
// from FixColumnOrder and ColourPlanes, so the layout is still written once.

// For fix ROM byte 8g + r holding the value b: the bits it sets in the four
// plane bytes of row r, plane p in bits 8p to 8p + 7.
struct FixBytePlanes {
  std::uint32_t planes[4][256];
  constexpr FixBytePlanes() : planes{} {
    for (unsigned g = 0; g < 4; ++g) {
      for (unsigned b = 0; b < 256; ++b) {
        const unsigned columns[2] = {FixColumnOrder[2 * g + 1], FixColumnOrder[2 * g]};  // low, high nibble
        const unsigned colours[2] = {b & 0x0F, b >> 4};
        std::uint32_t word = 0;
        for (unsigned n = 0; n < 2; ++n) {
          for (unsigned p = 0; p < 4; ++p) {
            if ((ColourPlanes[colours[n]] >> p) & 1) word |= (0x80u >> columns[n]) << (8 * p);
          }
        }
        planes[g][b] = word;
      }
    }
  }
};

struct PlanePairs {
  // For plane p holding the byte b in row r: byte g of the word gathers the
  // plane bits of the two pixels of fix ROM byte 8g + r, the left (low nibble)
  // pixel's at bit p and the right (high nibble) pixel's at bit p + 4.
  std::uint32_t gather[4][256];
  // Two sets of planes in a byte to the two colour numbers of a fix ROM byte.
  std::uint8_t colours[256];
  constexpr PlanePairs() : gather{}, colours{} {
    for (unsigned p = 0; p < 4; ++p) {
      for (unsigned b = 0; b < 256; ++b) {
        std::uint32_t word = 0;
        for (unsigned g = 0; g < 4; ++g) {
          const unsigned low = (b >> (7 - FixColumnOrder[2 * g + 1])) & 1;
          const unsigned high = (b >> (7 - FixColumnOrder[2 * g])) & 1;
          word |= ((low << p) | (high << (p + 4))) << (8 * g);
        }
        gather[p][b] = word;
      }
    }
    for (unsigned x = 0; x < 256; ++x) colours[x] = static_cast<std::uint8_t>(PlaneColour[x & 15] | PlaneColour[x >> 4] << 4);
  }
};

constexpr FixBytePlanes ToPlanes;
constexpr PlanePairs ToFix;

}  // namespace

void fixTileToPlanar(const std::uint8_t* fix, std::uint8_t* planar) {
  for (std::size_t r = 0; r < 8; ++r) {
    const std::uint32_t word = ToPlanes.planes[0][fix[r]] | ToPlanes.planes[1][fix[8 + r]] |
                               ToPlanes.planes[2][fix[16 + r]] | ToPlanes.planes[3][fix[24 + r]];
    for (std::size_t p = 0; p < 4; ++p) planar[PlaneByte[p] + 2 * r] = static_cast<std::uint8_t>(word >> (8 * p));
  }
}

void planarToFixTile(const std::uint8_t* planar, std::uint8_t* fix) {
  for (std::size_t r = 0; r < 8; ++r) {
    std::uint32_t word = 0;
    for (std::size_t p = 0; p < 4; ++p) word |= ToFix.gather[p][planar[PlaneByte[p] + 2 * r]];
    for (std::size_t g = 0; g < 4; ++g) fix[8 * g + r] = ToFix.colours[(word >> (8 * g)) & 0xFF];
  }
}

}  // namespace kit
