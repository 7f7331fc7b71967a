/*
 * Finds stored tiles by a 64-bit hash and settles collisions by comparing every byte.
 */
#include "gfxset/tile_dictionary.h"

#include <algorithm>
#include <cstring>

namespace kit {

namespace {

std::uint64_t hashBlock(const std::uint8_t* block, std::size_t size) {
  std::uint64_t h = 0x9E3779B97F4A7C15ull;
  // Reads eight bytes at a time, so size must be a multiple of 8.
  for (std::size_t i = 0; i < size; i += 8) {
    std::uint64_t v;
    std::memcpy(&v, block + i, 8);
    h = (h ^ v) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  return h;
}

}  // namespace

std::optional<std::uint32_t> TileDictionary::find(const std::uint8_t* block) const {
  const auto [first, last] = index_.equal_range(hashBlock(block, bytes_));
  for (auto it = first; it != last; ++it) {
    if (std::memcmp(at(it->second), block, bytes_) == 0) return it->second;
  }
  return std::nullopt;
}

void TileDictionary::put(std::uint32_t tile, const std::uint8_t* block, bool findable) {
  // Numbers may arrive in any order; skipped tiles stay zero until stored.
  if (blocks_.size() < (std::size_t{tile} + 1) * bytes_) blocks_.resize((std::size_t{tile} + 1) * bytes_, 0);
  std::memcpy(&blocks_[tile * bytes_], block, bytes_);
  // A repeat is stored but not indexed, so the earlier copy keeps answering.
  if (findable && !find(block)) index_.emplace(hashBlock(block, bytes_), tile);
  highest_ = std::max(highest_, tile + 1);
}

}  // namespace kit
