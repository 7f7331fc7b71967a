#pragma once
#include <cstdint>
#include <vector>

#include "support/test_data.h"

namespace testkit {

// A Mapmaker file: the header with both dimensions, then one 20-byte record
// per value; the 18 bytes behind each value are filled with `filler`.
inline Bytes mapFile(std::int32_t first, std::int32_t second, const std::vector<std::uint16_t>& values,
                     std::uint8_t filler = 0xAB) {
  Bytes file(308, 0x5A);
  for (int i = 0; i < 4; ++i) {
    file[12 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(first) >> (8 * i));
    file[16 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(second) >> (8 * i));
  }
  for (const std::uint16_t v : values) {
    file.push_back(static_cast<std::uint8_t>(v & 0xFF));
    file.push_back(static_cast<std::uint8_t>(v >> 8));
    file.insert(file.end(), 18, filler);
  }
  return file;
}

}  // namespace testkit
