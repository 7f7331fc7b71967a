#pragma once
#include <cstdint>
#include <span>
#include <vector>

// The Mapmaker map file as lvlconv reads it, and the map word file it writes.
namespace kit {

inline constexpr std::size_t MapHeaderSize = 308;     // dimensions at bytes 12-15 and 16-19
inline constexpr std::size_t MapCellRecordSize = 20;  // cell value at bytes 0-1
inline constexpr std::int64_t MaxMapCells = 1048576;

struct MapFile {
  std::uint8_t header[MapHeaderSize] = {};  // bytes the file does not supply are 0
  std::span<const std::uint8_t> cells;      // the cell records, as far as they are read
  std::int32_t firstDimension() const;
  std::int32_t secondDimension() const;
  std::int64_t cellCount() const;  // the product of the dimensions
  std::int64_t cellsHeld() const;  // the cells whose value the file holds
};

// Splits a map file into its header and cell data. The data after the header
// is read in 16-bit units, so a last odd byte is not read.
MapFile readMapFile(std::span<const std::uint8_t> file);

// One word per cell, high byte first: (offset + cell value) modulo 65536.
// Cells the file does not hold count as 0. The caller keeps the cell count
// between 0 and MaxMapCells.
std::vector<std::uint8_t> writeMapWords(const MapFile& map, int offset);

}  // namespace kit
