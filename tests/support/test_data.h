#pragma once
#include <cstdint>
#include <random>
#include <string>
#include <vector>

// Small helpers for the data of tests.
namespace testkit {

// `size` bytes, each below `limit` (256: any byte).
inline std::vector<std::uint8_t> randomBytes(std::mt19937& random, std::size_t size, unsigned limit = 256) {
  std::vector<std::uint8_t> bytes(size);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random() % limit);
  return bytes;
}

// The two credit lines behind the title of every prompting tool's banner.
inline const std::string Credits = "\nNeo Geo graphics kit\nType each file name and press Enter.";

}  // namespace testkit
