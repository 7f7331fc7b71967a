/*
 * Packs a palette into its file bytes and unpacks it again, so that either direction undoes the
 * other.
 */
#include "formats/palette.h"

namespace kit {

std::array<std::uint8_t, PaletteFileBytes> paletteFileBytes(const PaletteTable& table) {
  std::array<std::uint8_t, PaletteFileBytes> bytes{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    bytes[2 * i] = static_cast<std::uint8_t>(table[i].bits >> 8);
    bytes[2 * i + 1] = static_cast<std::uint8_t>(table[i].bits & 0xFF);
  }
  return bytes;
}

std::optional<PaletteTable> paletteFromFileBytes(std::span<const std::uint8_t> file) {
  if (file.size() != PaletteFileBytes) return std::nullopt;
  PaletteTable table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    // Both bytes widen to int before the shift, so the high one keeps its bits: 0x7F, 0x0A gives
    // 0x7F0A.
    table[i] = ColourWord{static_cast<std::uint16_t>(file[2 * i] << 8 | file[2 * i + 1])};
  }
  return table;
}

}  // namespace kit
