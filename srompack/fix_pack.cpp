#include "srompack/fix_pack.h"

#include "pcxsrom/fix_rom.h"

namespace kit {

namespace {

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

constexpr PlanePairs Table;

}  // namespace

void planarToFixTile(const std::uint8_t* planar, std::uint8_t* fix) {
  for (std::size_t r = 0; r < 8; ++r) {
    std::uint32_t word = 0;
    for (std::size_t p = 0; p < 4; ++p) word |= Table.gather[p][planar[PlaneByte[p] + 2 * r]];
    for (std::size_t g = 0; g < 4; ++g) fix[8 * g + r] = Table.colours[(word >> (8 * g)) & 0xFF];
  }
}

}  // namespace kit
