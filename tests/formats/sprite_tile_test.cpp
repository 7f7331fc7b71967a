/*
 * Checks how a 16 by 16 block becomes two 64-byte slices, one per ROM image, with each pixel's
 * four bits spread over four bytes. A table of single pixels gives the expected bytes by hand, and
 * referenceEncode, a slow encoder written straight from the layout, judges random blocks. Those
 * blocks are then decoded and compared with their low four bits.
 */
#include <gtest/gtest.h>

#include <random>

#include "formats/sprite_tile.h"

using Bytes = std::vector<std::uint8_t>;

namespace {

// Both slices start at zero, which referenceEncode relies on, since it only ORs bits in.
struct Slices {
  Bytes rom1 = Bytes(64, 0);
  Bytes rom2 = Bytes(64, 0);
};

Slices encode(const Bytes& block) {
  Slices s;
  kit::encodeSpriteTile(block.data(), s.rom1.data(), s.rom2.data());
  return s;
}

// The layout read pixel by pixel: colour v at row r, column c puts its bits 0
// to 3 into bit c mod 8 of Rom1 byte h+2r, Rom1 h+2r+1, Rom2 h+2r, Rom2 h+2r+1,
// with h = 0 for the right half and 32 for the left half.
Slices referenceEncode(const Bytes& block) {
  Slices s;
  for (int r = 0; r < 16; ++r) {
    for (int c = 0; c < 16; ++c) {
      const int v = block[static_cast<std::size_t>(16 * r + c)] & 15;
      const std::size_t h = c >= 8 ? 0 : 32;
      // Each row takes two bytes in each slice. Row 7, column 3 is in the left half, so at is 32 +
      // 14 = 46 and the pixel is bit 3 of bytes 46 and 47.
      const std::size_t at = h + 2 * static_cast<std::size_t>(r);
      const int bit = c % 8;
      s.rom1[at] |= static_cast<std::uint8_t>((v & 1) << bit);
      s.rom1[at + 1] |= static_cast<std::uint8_t>(((v >> 1) & 1) << bit);
      s.rom2[at] |= static_cast<std::uint8_t>(((v >> 2) & 1) << bit);
      s.rom2[at + 1] |= static_cast<std::uint8_t>(((v >> 3) & 1) << bit);
    }
  }
  return s;
}

}  // namespace

TEST(EncodeSpriteTile, SinglePixelsLandOnTheirBits) {
  struct Set {
    int image;  // 1 or 2
    int byte;
    std::uint8_t value;
  };
  // Index 6 has bits 1 and 2 set, so at row 7, column 3 it marks Rom1 byte 47 and Rom2 byte 46
  // with 0x08. Index 16 has no low bits and must leave both slices blank.
  const struct {
    int index, row, column;
    std::vector<Set> expected;
  } cases[] = {
      {1, 0, 0, {{1, 32, 0x01}}},
      {15, 0, 15, {{1, 0, 0x80}, {1, 1, 0x80}, {2, 0, 0x80}, {2, 1, 0x80}}},
      {4, 15, 8, {{2, 30, 0x01}}},
      {6, 7, 3, {{1, 47, 0x08}, {2, 46, 0x08}}},
      {19, 0, 0, {{1, 32, 0x01}, {1, 33, 0x01}}},  // only the low four bits count
      {16, 5, 5, {}},
      {2, 8, 7, {{1, 49, 0x80}}},
  };
  for (const auto& c : cases) {
    Bytes block(256, 0);
    block[static_cast<std::size_t>(16 * c.row + c.column)] = static_cast<std::uint8_t>(c.index);
    Slices expected;
    // This assigns and does not OR, so a case must list each byte once, with its full value.
    for (const Set& set : c.expected) (set.image == 1 ? expected.rom1 : expected.rom2)[static_cast<std::size_t>(set.byte)] = set.value;
    const Slices got = encode(block);
    EXPECT_EQ(got.rom1, expected.rom1) << "index " << c.index << " at " << c.row << "," << c.column;
    EXPECT_EQ(got.rom2, expected.rom2) << "index " << c.index << " at " << c.row << "," << c.column;
  }
}

TEST(EncodeSpriteTile, MatchesThePixelByPixelLayoutAndDecodesBack) {
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  for (int trial = 0; trial < 200; ++trial) {
    Bytes block(256);
    for (auto& b : block) b = static_cast<std::uint8_t>(random());
    const Slices got = encode(block);
    const Slices want = referenceEncode(block);
    ASSERT_EQ(got.rom1, want.rom1) << "seed " << seed;
    ASSERT_EQ(got.rom2, want.rom2) << "seed " << seed;
    Bytes back(256, 0xEE);
    kit::decodeSpriteTile(got.rom1.data(), got.rom2.data(), back.data());
    // Encoding drops the high four bits, so the block has to lose them as well before it can equal
    // the decoded pixels.
    for (auto& b : block) b &= 15;
    ASSERT_EQ(back, block) << "seed " << seed;
  }
}
