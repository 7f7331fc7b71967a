#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "picture/indexed_image.h"

namespace kit {

// One Neo Geo colour word: red in bits 11-8, green in bits 7-4, blue in
// bits 3-0, bits 15-12 zero.
using NeoColor = std::uint16_t;

// The 16 words of a palette file, word i for palette entry i.
using PaletteTable = std::array<NeoColor, 16>;

inline constexpr std::size_t PaletteFileSize = 32;

// Converts one palette entry (6-bit components) to its colour word: each
// component keeps its high four bits.
constexpr NeoColor toNeoColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return static_cast<NeoColor>((((red >> 2) & 0xF) << 8) | (((green >> 2) & 0xF) << 4) | ((blue >> 2) & 0xF));
}

// The colour words of the picture's first 16 palette entries.
PaletteTable paletteWords(const IndexedImage& image);

// The 32 bytes of a palette file: each word high byte first.
std::array<std::uint8_t, PaletteFileSize> paletteFileBytes(const PaletteTable& table);

// Writes the palette file (replacing an existing file); false with `reason`
// when it cannot be written whole.
bool writePaletteFile(const std::string& name, const PaletteTable& table, std::string& reason);

}  // namespace kit
