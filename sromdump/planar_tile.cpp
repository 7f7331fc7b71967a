#include "sromdump/planar_tile.h"

#include "pcxsrom/fix_rom.h"

namespace kit {

namespace {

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

constexpr FixBytePlanes Table;

}  // namespace

void fixTileToPlanar(const std::uint8_t* fix, std::uint8_t* planar) {
  for (std::size_t r = 0; r < 8; ++r) {
    const std::uint32_t word = Table.planes[0][fix[r]] | Table.planes[1][fix[8 + r]] | Table.planes[2][fix[16 + r]] |
                               Table.planes[3][fix[24 + r]];
    for (std::size_t p = 0; p < 4; ++p) planar[PlaneByte[p] + 2 * r] = static_cast<std::uint8_t>(word >> (8 * p));
  }
}

}  // namespace kit
