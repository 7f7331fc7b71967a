/*
 * Checks the 16-bit words for colours, sprite map entries and fix map entries, mostly in both
 * directions. Colours go from 8-bit channels to 5-bit ones and then into the word, so the way back
 * is compared with the rounded channel and not with the input. Map entries lose nothing and must
 * come back field by field.
 */
#include <gtest/gtest.h>

#include "formats/colour_word.h"
#include "formats/map_words.h"

namespace {

TEST(ColourWord, EightBitChannelsRoundToFiveAndBack) {
  // The values agree with rounding v * 31 / 255 to the nearest: 4 gives 0.49 and becomes 0, 5
  // gives 0.61 and becomes 1. 127 and 128 lie on either side of 15.5.
  const struct {
    std::uint8_t v, five, drawn;
  } channels[] = {{0, 0, 0}, {4, 0, 0}, {5, 1, 8}, {8, 1, 8}, {127, 15, 123}, {128, 16, 132}, {250, 30, 247},
                  {255, 31, 255}};
  for (const auto& c : channels) {
    EXPECT_EQ(kit::channel5Of(c.v), c.five) << int(c.v);
    EXPECT_EQ(kit::channel8Of(c.five), c.drawn) << int(c.five);
  }
}

TEST(ColourWord, EachChannelsLowestBitStandsApart) {
  // The upper four bits of red, green and blue fill the three low nibbles, and their lowest bits
  // go to bits 14, 13 and 12. (24, 40, 72) has 5-bit channels 3, 5 and 9: the upper parts 1, 2, 4
  // and three set low bits make 0x7124.
  const struct {
    std::uint8_t r, g, b;
    std::uint16_t word;
  } colours[] = {
      {0, 0, 0, 0x0000},       {255, 255, 255, 0x7FFF}, {255, 0, 0, 0x4F00}, {0, 255, 0, 0x20F0},
      {0, 0, 255, 0x100F},     {128, 0, 0, 0x0800},     {8, 0, 0, 0x4000},   {0, 8, 0, 0x2000},
      {0, 0, 8, 0x1000},       {16, 33, 66, 0x0124}, {24, 40, 72, 0x7124},
  };
  for (const auto& c : colours) {
    EXPECT_EQ(kit::colourWordOf(c.r, c.g, c.b).bits, c.word) << int(c.r) << " " << int(c.g) << " " << int(c.b);
    const auto back = kit::rgb8Of(kit::ColourWord{c.word});
    EXPECT_EQ(back[0], kit::channel8Of(kit::channel5Of(c.r)));
    EXPECT_EQ(back[1], kit::channel8Of(kit::channel5Of(c.g)));
    EXPECT_EQ(back[2], kit::channel8Of(kit::channel5Of(c.b)));
  }
  // The dark bit takes no part in the channels.
  EXPECT_EQ(kit::channelsOf(kit::ReferenceBlack), (std::array<std::uint8_t, 3>{0, 0, 0}));
}

// The palette file's word is the same word with each channel's lowest bit
// (and the dark bit) zero: a 4-bit channel v is the 5-bit channel 2v.
TEST(ColourWord, ThePaletteFilesWordIsTheHardwareWordWithItsLowBitsZero) {
  for (std::uint8_t v = 0; v < 16; ++v) {
    const std::uint8_t six = static_cast<std::uint8_t>(v << 2 | (v & 3));  // any 6-bit value whose high four bits are v
    const kit::ColourWord word = kit::fourBitColourWordOf(six, 0, six);
    // For v = 5, six is 21 and the 5-bit channel is 10. Its 8-bit form is 82, which colourWordOf
    // rounds back to 10, so both sides hold the same word.
    EXPECT_EQ(word, kit::colourWordOf(kit::channel8Of(static_cast<std::uint8_t>(2 * v)), 0,
                                      kit::channel8Of(static_cast<std::uint8_t>(2 * v))))
        << int(v);
    EXPECT_EQ(kit::channelsOf(word), (std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(2 * v), 0,
                                                                  static_cast<std::uint8_t>(2 * v)}));
  }
}

TEST(StripAndFixWords, EncodeAndReadBack) {
  // The first word is the low 16 bits of the tile number. The second has the palette in its high
  // byte, tile bits 16 to 19 in the next nibble, then the auto animation value with the flips in
  // bits 1 and 0. Tile 0x12345 thus gives 0x2345 and, with 8 + 2 + 1 = 0xB, 0xAB1B.
  const struct {
    kit::SpriteEntry entry;
    std::uint16_t first, second;
  } entries[] = {
      {{0x12345, 0xAB, 8, true, true}, 0x2345, 0xAB1B},
      {{0xFFFFF, 0xFF, 4, false, true}, 0xFFFF, 0xFFF5},
      {{7, 1, 0, true, false}, 0x0007, 0x0102},
      {{0, 0, 0, false, false}, 0, 0},
  };
  for (const auto& e : entries) {
    const auto words = kit::spriteEntryWords(e.entry);
    EXPECT_EQ(words[0], e.first);
    EXPECT_EQ(words[1], e.second);
    const kit::SpriteEntry back = kit::spriteEntryOf(words[0], words[1]);
    EXPECT_EQ(back.tile, e.entry.tile);
    EXPECT_EQ(back.palette, e.entry.palette);
    EXPECT_EQ(back.autoAnimation, e.entry.autoAnimation);
    EXPECT_EQ(back.verticalFlip, e.entry.verticalFlip);
    EXPECT_EQ(back.horizontalFlip, e.entry.horizontalFlip);
  }
  EXPECT_EQ(kit::fixWord(3, 0x123), 0x3123);
  // The palette takes the top four bits and the tile the other twelve, so 15 and 4095 are the
  // largest values that fit.
  EXPECT_EQ(kit::fixWord(15, 4095), 0xFFFF);
  EXPECT_EQ(kit::fixEntryOf(0x3123).tile, 0x123u);
  EXPECT_EQ(kit::fixEntryOf(0x3123).palette, 3);
  EXPECT_EQ(kit::fixEntryOf(0xFFFF).tile, 4095u);
  EXPECT_EQ(kit::fixEntryOf(0xFFFF).palette, 15);
}

}  // namespace
