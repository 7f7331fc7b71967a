// The table of tile kinds: each kind's pixels go into its bytes and come back.
#include <gtest/gtest.h>

#include <random>

#include "formats/tile_kinds.h"
#include "support/test_data.h"

using testkit::Bytes;

TEST(TileKinds, EveryKindEncodesAndDecodesItsPixels) {
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  for (const kit::TileKindInfo& kind : kit::TileKinds) {
    EXPECT_EQ(&kit::tileKind(kind.kind), &kind);
    EXPECT_EQ(kit::tileKindNamed(kind.name), &kind);
    const Bytes pixels = testkit::randomBytes(random, static_cast<std::size_t>(kind.side * kind.side), 16);
    Bytes files[2] = {Bytes(kind.tileBytes, 0xEE), Bytes(kind.tileBytes, 0xEE)};
    std::uint8_t* out[2] = {files[0].data(), files[1].data()};
    kind.encode(pixels.data(), out);
    const std::uint8_t* in[2] = {files[0].data(), files[1].data()};
    Bytes back(pixels.size(), 0xEE);
    kind.decode(in, back.data());
    EXPECT_EQ(back, pixels) << kind.name << " seed " << seed;
  }
  EXPECT_EQ(kit::tileKindNamed("tiles"), nullptr);
}

TEST(TileKinds, EachKindIsItsLayout) {
  // A pixel of colour 1 at row 0, column 0 of each kind, where its layout
  // puts it: bit 0 of Rom1 slice byte 32, the low nibble of fix byte 16, bit 7
  // of record byte 0 and of planar byte 0.
  const struct {
    kit::TileKind kind;
    std::size_t file, byte;
    std::uint8_t value;
  } cases[] = {
      {kit::TileKind::Sprite, 0, 32, 0x01},
      {kit::TileKind::Fix, 0, 16, 0x01},
      {kit::TileKind::Decoded, 0, 0, 0x80},
      {kit::TileKind::Planar, 0, 0, 0x80},
  };
  for (const auto& c : cases) {
    const kit::TileKindInfo& kind = kit::tileKind(c.kind);
    Bytes pixels(static_cast<std::size_t>(kind.side * kind.side), 0);
    pixels[0] = 1;
    Bytes files[2] = {Bytes(kind.tileBytes, 0xEE), Bytes(kind.tileBytes, 0xEE)};
    std::uint8_t* out[2] = {files[0].data(), files[1].data()};
    kind.encode(pixels.data(), out);
    Bytes expected(kind.tileBytes, 0);
    expected[c.byte] = c.value;
    EXPECT_EQ(files[c.file], expected) << kind.name;
  }
}
