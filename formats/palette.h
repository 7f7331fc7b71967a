#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// Palette words and the palette file.
namespace kit {

// One Neo Geo colour word as the palette file holds it: red in bits 11-8,
// green in bits 7-4, blue in bits 3-0, bits 15-12 zero.
using NeoColor = std::uint16_t;

// The 16 words of a palette file, word i for colour number i.
using PaletteTable = std::array<NeoColor, 16>;

inline constexpr std::size_t PaletteFileBytes = 32;

// Converts one palette entry (6-bit components) to its colour word: each
// component keeps its high four bits.
constexpr NeoColor toNeoColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return static_cast<NeoColor>((((red >> 2) & 0xF) << 8) | (((green >> 2) & 0xF) << 4) | ((blue >> 2) & 0xF));
}

// The 32 bytes of a palette file: each word high byte first.
std::array<std::uint8_t, PaletteFileBytes> paletteFileBytes(const PaletteTable& table);

// The words of a palette file; nothing unless it is exactly 32 bytes long.
std::optional<PaletteTable> paletteFromFileBytes(std::span<const std::uint8_t> file);

// The 8-bit red, green and blue of a word's 4-bit components: c becomes 17c,
// so 0 is black and 15 full brightness.
constexpr std::array<std::uint8_t, 3> rgbOf(NeoColor word) {
  return {static_cast<std::uint8_t>(17 * ((word >> 8) & 15)), static_cast<std::uint8_t>(17 * ((word >> 4) & 15)),
          static_cast<std::uint8_t>(17 * (word & 15))};
}

}  // namespace kit
