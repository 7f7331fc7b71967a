/*
 * Splits a map file into a header copy and a view of its cell records, then turns the records into
 * big-endian words. The view points into the caller's bytes, which must outlive the MapFile.
 */
#include "formats/map_file.h"

#include <algorithm>
#include <cstring>

namespace kit {

namespace {

std::int32_t signed32(const std::uint8_t* at) {
  const std::uint32_t value = static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
                              static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
  // The bytes are joined unsigned, so a set top bit only becomes a sign here: four FF bytes give
  // -1.
  return static_cast<std::int32_t>(value);
}

}  // namespace

std::int32_t MapFile::firstDimension() const { return signed32(header + 12); }
std::int32_t MapFile::secondDimension() const { return signed32(header + 16); }
std::int64_t MapFile::cellCount() const { return std::int64_t{firstDimension()} * secondDimension(); }

// A cell's value is its record's first two bytes, so a record cut short
// after them still holds it.
std::int64_t MapFile::cellsHeld() const {
  // Adding 18 counts a cut record once it has two bytes: 22 bytes give 40 / 20 = 2 cells, 21 give
  // 1.
  return static_cast<std::int64_t>((cells.size() + MapCellRecordSize - 2) / MapCellRecordSize);
}

MapFile readMapFile(std::span<const std::uint8_t> file) {
  MapFile map;
  const std::size_t headerBytes = std::min(file.size(), MapHeaderSize);
  if (headerBytes > 0) std::memcpy(map.header, file.data(), headerBytes);
  if (file.size() > MapHeaderSize) {
    const std::size_t data = file.size() - MapHeaderSize;
    map.cells = file.subspan(MapHeaderSize, data - data % 2);
  }
  return map;
}

std::vector<std::uint8_t> writeMapWords(const MapFile& map, int offset) {
  // The clamp keeps a negative product from becoming an enormous allocation.
  const std::size_t cells = static_cast<std::size_t>(std::clamp<std::int64_t>(map.cellCount(), 0, MaxMapCells));
  std::vector<std::uint8_t> words(2 * cells);
  // As unsigned, a negative offset wraps correctly: -1 plus cell value 3 gives word 2.
  const std::uint32_t base = static_cast<std::uint32_t>(offset);
  for (std::size_t i = 0; i < cells; ++i) {
    const std::size_t at = MapCellRecordSize * i;
    const std::uint32_t value = at + 1 < map.cells.size() ? (map.cells[at] | map.cells[at + 1] << 8) : 0;
    const std::uint32_t word = (base + value) & 0xFFFF;
    words[2 * i] = static_cast<std::uint8_t>(word >> 8);
    words[2 * i + 1] = static_cast<std::uint8_t>(word & 0xFF);
  }
  return words;
}

}  // namespace kit
