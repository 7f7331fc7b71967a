// Palette words and the palette file.
#include <gtest/gtest.h>

#include "formats/palette.h"
#include "support/test_data.h"

using testkit::Bytes;

TEST(Palette, ColourWordsAndFileBytes) {
  const struct {
    std::uint8_t r, g, b;  // 8-bit components as in the picture file
    std::uint16_t word;
  } cases[] = {
      {0xFF, 0x80, 0x3F, 0x0F83}, {0x10, 0x20, 0x30, 0x0123}, {0x0F, 0x0F, 0x0F, 0x0000},
      {0xFF, 0xFF, 0xFF, 0x0FFF}, {0x00, 0x00, 0x00, 0x0000},
  };
  kit::PaletteTable table{};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    table[i] = kit::fourBitColourWordOf(c.r >> 2, c.g >> 2, c.b >> 2);
    EXPECT_EQ(table[i].bits, c.word) << i;
  }
  const auto bytes = kit::paletteFileBytes(table);
  Bytes expected(32, 0);
  expected[0] = 0x0F;
  expected[1] = 0x83;
  expected[2] = 0x01;
  expected[3] = 0x23;
  expected[6] = 0x0F;
  expected[7] = 0xFF;
  EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), expected);
  // And back: the file's words, and nothing from a file of another length.
  EXPECT_EQ(kit::paletteFromFileBytes(bytes), table);
  EXPECT_FALSE(kit::paletteFromFileBytes(Bytes(31, 0)));
  EXPECT_FALSE(kit::paletteFromFileBytes(Bytes(33, 0)));
}

TEST(Palette, ComponentsDrawnAsEightBits) {
  EXPECT_EQ(kit::fourBitRgbOf(kit::ColourWord{0x0F80}), (std::array<std::uint8_t, 3>{255, 136, 0}));
  EXPECT_EQ(kit::fourBitRgbOf(kit::ColourWord{0x0123}), (std::array<std::uint8_t, 3>{17, 34, 51}));
}
