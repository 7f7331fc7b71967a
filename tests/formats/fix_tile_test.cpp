/*
 * Checks how an 8 by 8 block, one byte per pixel, is packed into a 32-byte fix tile with two
 * pixels to a byte. Single pixels fix the position of each nibble, a full row shows the nibbles
 * together, and random blocks go through encode and decode.
 */
#include <gtest/gtest.h>

#include <random>

#include "formats/fix_tile.h"

using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes encode(const Bytes& block) {
  Bytes tile(32, 0);
  kit::encodeFixTile(block.data(), tile.data());
  return tile;
}

}  // namespace

TEST(EncodeFixTile, PixelsLandInTheirByteAndNibble) {
  // Column pairs 4-5, 6-7, 0-1 and 2-3 start at bytes 0, 8, 16 and 24, and the row is added. The
  // odd column takes the high nibble: row 5, column 7 is byte 8 + 5 = 13, high.
  const struct {
    unsigned row, column;
    std::size_t byte;
    bool high;
  } cases[] = {
      {0, 4, 0, false}, {0, 5, 0, true},  {0, 6, 8, false},  {0, 7, 8, true},  {0, 0, 16, false}, {0, 1, 16, true},
      {0, 2, 24, false}, {0, 3, 24, true}, {3, 0, 19, false}, {7, 5, 7, true}, {6, 2, 30, false}, {5, 7, 13, true},
  };
  for (const auto& c : cases) {
    // Only the low four bits count: 0x1F is stored as 15, and 0x10 leaves the tile blank.
    for (const std::uint8_t index : {std::uint8_t{0x09}, std::uint8_t{0x1F}, std::uint8_t{0x10}}) {
      Bytes block(64, 0);
      block[8 * c.row + c.column] = index;
      Bytes expected(32, 0);
      const std::uint8_t colour = index & 0x0F;
      expected[c.byte] = static_cast<std::uint8_t>(c.high ? colour << 4 : colour);
      EXPECT_EQ(encode(block), expected) << "row " << c.row << " column " << c.column << " index " << int(index);
    }
  }
}

TEST(EncodeFixTile, ARowOfEightColours) {
  Bytes block(64, 0);
  for (std::uint8_t k = 0; k < 8; ++k) block[k] = k;
  const Bytes tile = encode(block);
  EXPECT_EQ(tile[0], 0x54);
  EXPECT_EQ(tile[8], 0x76);
  EXPECT_EQ(tile[16], 0x10);
  EXPECT_EQ(tile[24], 0x32);
}

TEST(EncodeFixTile, PixelsReadBackThroughTheLayout) {
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  for (int trial = 0; trial < 100; ++trial) {
    Bytes block(64);
    for (auto& b : block) b = static_cast<std::uint8_t>(random());
    const Bytes tile = encode(block);
    // Decoded pixels are below 16, so any 0xEE left over marks a pixel that was not written.
    Bytes back(64, 0xEE);
    kit::decodeFixTile(tile.data(), back.data());
    for (auto& b : block) b &= 15;
    ASSERT_EQ(back, block) << "seed " << seed;
  }
}
