#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "formats/colour_word.h"

// The palette file: 16 colour words, each high byte first.
namespace kit {

// The 16 words of a palette, word i for colour number i.
using PaletteTable = std::array<ColourWord, 16>;

inline constexpr std::size_t PaletteFileBytes = 32;

// The 32 bytes of a palette file: each word high byte first.
std::array<std::uint8_t, PaletteFileBytes> paletteFileBytes(const PaletteTable& table);

// The words of a palette file; nothing unless it is exactly 32 bytes long.
std::optional<PaletteTable> paletteFromFileBytes(std::span<const std::uint8_t> file);

}  // namespace kit
