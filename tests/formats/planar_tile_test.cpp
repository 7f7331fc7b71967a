// The planar tile file: the colour-to-plane table and the column bits, both ways.
#include <gtest/gtest.h>

#include <random>

#include "formats/planar_tile.h"
#include "support/test_data.h"

using testkit::Bytes;
using testkit::randomBytes;

namespace {

Bytes dump(const Bytes& fix) {
  Bytes planar(32, 0xEE);
  kit::fixTileToPlanar(fix.data(), planar.data());
  return planar;
}

Bytes pack(const Bytes& planar) {
  Bytes fix(32, 0xEE);
  kit::planarToFixTile(planar.data(), fix.data());
  return fix;
}

Bytes onlyByte(std::size_t at, std::uint8_t value) {
  Bytes tile(32, 0);
  tile[at] = value;
  return tile;
}

}  // namespace

TEST(FixPlanes, ColourToPlaneTableBothWays) {
  // Colour v at row 0, column 0 (fix ROM byte 16, low nibble) against the
  // planes whose bit is set, bytes 0, 1, 16 and 17 for planes 0 to 3.
  const std::vector<std::vector<int>> planes = {
      {}, {0}, {1}, {2}, {3}, {0, 1}, {2, 3}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}, {0, 1, 2, 3},
  };
  for (std::uint8_t colour = 0; colour < 16; ++colour) {
    Bytes planar(32, 0);
    for (const int p : planes[colour]) planar[testkit::PlaneByteOf[p]] = 0x80;
    EXPECT_EQ(dump(onlyByte(16, colour)), planar) << "colour " << int(colour);
    EXPECT_EQ(pack(planar), onlyByte(16, colour)) << "colour " << int(colour);
  }
}

TEST(FixPlanes, EachNibbleHasItsColumnBit) {
  // Colour 1 sets plane 0 only, so each nibble shows as one bit of byte 2r.
  const struct {
    std::size_t fixByte;
    bool high;
    std::size_t planarByte;
    std::uint8_t bit;
  } cases[] = {
      {0, false, 0, 0x08},  {0, true, 0, 0x04},   {8, false, 0, 0x02},  {8, true, 0, 0x01},
      {16, false, 0, 0x80}, {16, true, 0, 0x40},  {24, false, 0, 0x20}, {24, true, 0, 0x10},
      {7, true, 14, 0x04},  {19, false, 6, 0x80}, {13, true, 10, 0x01}, {30, false, 12, 0x20},
  };
  for (const auto& c : cases) {
    const Bytes fix = onlyByte(c.fixByte, c.high ? 0x10 : 0x01);
    const Bytes planar = onlyByte(c.planarByte, c.bit);
    EXPECT_EQ(dump(fix), planar) << "fix byte " << c.fixByte;
    EXPECT_EQ(pack(planar), fix) << "fix byte " << c.fixByte;
  }
  EXPECT_EQ(dump(Bytes(32, 0)), Bytes(32, 0));
  EXPECT_EQ(dump(Bytes(32, 0xFF)), Bytes(32, 0xFF));
  EXPECT_EQ(pack(Bytes(32, 0xFF)), Bytes(32, 0xFF));
  Bytes planes01 = onlyByte(0, 0x80);
  planes01[1] = 0x80;
  EXPECT_EQ(pack(planes01), onlyByte(16, 0x05));
  EXPECT_EQ(pack(onlyByte(16, 0x80)), onlyByte(16, 0x03));
}

TEST(FixPlanes, RandomTilesGoBothWays) {
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  for (int trial = 0; trial < 1000; ++trial) {
    const Bytes tile = randomBytes(random, 32);
    ASSERT_EQ(pack(dump(tile)), tile) << "seed " << seed;
    ASSERT_EQ(dump(pack(tile)), tile) << "seed " << seed;
  }
}
