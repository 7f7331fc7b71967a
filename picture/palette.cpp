/*
 * Turns a picture's first palette entries into colour words, then into the bytes of a palette
 * file, which replaces the old one.
 */
#include "picture/palette.h"

#include "common/files.h"

namespace kit {

PaletteTable paletteWords(const IndexedImage& image) {
  PaletteTable table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    // Entry i lies at bytes 3i to 3i + 2; components 63, 32, 0 give 15, 8, 0, the word 0x0F80.
    table[i] = toNeoColor(image.palette[3 * i], image.palette[3 * i + 1], image.palette[3 * i + 2]);
  }
  return table;
}

std::array<std::uint8_t, PaletteFileSize> paletteFileBytes(const PaletteTable& table) {
  std::array<std::uint8_t, PaletteFileSize> bytes{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    bytes[2 * i] = static_cast<std::uint8_t>(table[i] >> 8);
    bytes[2 * i + 1] = static_cast<std::uint8_t>(table[i] & 0xFF);
  }
  return bytes;
}

bool writePaletteFile(const std::string& name, const PaletteTable& table, std::string& reason) {
  const auto bytes = paletteFileBytes(table);
  return replaceFile(name, bytes, reason);
}

}  // namespace kit
