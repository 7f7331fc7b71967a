#pragma once
#include <array>
#include <compare>
#include <cstdint>

// The colour word of the Neo Geo's palette memory, bit 15 to bit 0:
//   D R0 G0 B0 R4 R3 R2 R1 G4 G3 G2 G1 B4 B3 B2 B1
// five bits per channel, the lowest bit of each apart from the rest, and D,
// the dark bit, which lowers all three a little. The palette file of pcxcrom
// and pcxsrom holds the same word with the lowest bits and the dark bit zero:
// red in bits 11-8, green in 7-4, blue in 3-0.
namespace kit {

struct ColourWord {
  std::uint16_t bits = 0;
  friend constexpr auto operator<=>(const ColourWord&, const ColourWord&) = default;
};

// The word 0 of palette 0 holds: the hardware's reference black.
inline constexpr ColourWord ReferenceBlack{0x8000};

// A channel of 8 bits as one of 5 bits, rounded to the nearest.
constexpr std::uint8_t channel5Of(std::uint8_t v) { return static_cast<std::uint8_t>((v * 31 + 127) / 255); }

// A channel of 5 bits drawn with 8: its high bits repeated below.
constexpr std::uint8_t channel8Of(std::uint8_t c) { return static_cast<std::uint8_t>((c << 3) | (c >> 2)); }

// The word of 5-bit red, green and blue; the dark bit is 0.
constexpr ColourWord colourWordOfChannels(unsigned r, unsigned g, unsigned b) {
  return ColourWord{static_cast<std::uint16_t>((r & 1) << 14 | (g & 1) << 13 | (b & 1) << 12 | (r >> 1) << 8 |
                                               (g >> 1) << 4 | (b >> 1))};
}

// The word of 8-bit red, green and blue, each rounded to 5 bits: the rule of
// gfxbuild. The dark bit is 0.
constexpr ColourWord colourWordOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return colourWordOfChannels(channel5Of(red), channel5Of(green), channel5Of(blue));
}

// The word of a picture palette entry of 6-bit red, green and blue, each
// keeping its high four bits: the rule of the palette file that pcxcrom and
// pcxsrom write. The lowest bits and the dark bit are 0.
constexpr ColourWord fourBitColourWordOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return ColourWord{
      static_cast<std::uint16_t>((((red >> 2) & 0xF) << 8) | (((green >> 2) & 0xF) << 4) | ((blue >> 2) & 0xF))};
}

// The 5-bit red, green and blue of a word (the dark bit left aside).
constexpr std::array<std::uint8_t, 3> channelsOf(ColourWord word) {
  const unsigned w = word.bits;
  return {static_cast<std::uint8_t>(((w >> 8) & 15) << 1 | ((w >> 14) & 1)),
          static_cast<std::uint8_t>(((w >> 4) & 15) << 1 | ((w >> 13) & 1)),
          static_cast<std::uint8_t>((w & 15) << 1 | ((w >> 12) & 1))};
}

// The 8-bit red, green and blue that draw a word.
constexpr std::array<std::uint8_t, 3> rgb8Of(ColourWord word) {
  const std::array<std::uint8_t, 3> c = channelsOf(word);
  return {channel8Of(c[0]), channel8Of(c[1]), channel8Of(c[2])};
}

// How a word shows on screen, drawn in 8-bit red, green and blue: each
// channel as rgb8Of draws it, and with the dark bit set 4 lower (never below
// 0), the hardware's darker half step. Every tool draws a palette word so.
constexpr std::array<std::uint8_t, 3> drawnRgbOf(ColourWord word) {
  std::array<std::uint8_t, 3> rgb = rgb8Of(word);
  if (word.bits & 0x8000) {
    for (std::uint8_t& c : rgb) c = static_cast<std::uint8_t>(c < 4 ? 0 : c - 4);
  }
  return rgb;
}

// The 8-bit red, green and blue of a word's four high bits per channel: c
// becomes 17c, so 0 is black and 15 full brightness: romview's grey ramp,
// for tiles drawn with no palette.
constexpr std::array<std::uint8_t, 3> fourBitRgbOf(ColourWord word) {
  const unsigned w = word.bits;
  return {static_cast<std::uint8_t>(17 * ((w >> 8) & 15)), static_cast<std::uint8_t>(17 * ((w >> 4) & 15)),
          static_cast<std::uint8_t>(17 * (w & 15))};
}

}  // namespace kit
