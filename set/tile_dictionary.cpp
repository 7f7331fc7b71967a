/*
 * Stores fixed-size blocks in one growing array and finds equal ones again through an
 * open-addressed hash table. A put appends the bytes, tile number and hash at one shared index;
 * the slots hold that index, and blockOf_ leads to it from a tile number. A pointer from at()
 * lasts only until a later put or reserve moves the array.
 */
#include "set/tile_dictionary.h"

#include <algorithm>
#include <cstring>

namespace kit {

// Reads eight bytes at a time, so the block size must be a multiple of 8.
std::uint64_t TileDictionary::hashOf(const std::uint8_t* block) const {
  std::uint64_t h = 0x9E3779B97F4A7C15ull;
  for (std::size_t i = 0; i < bytes_; i += 8) {
    std::uint64_t v;
    std::memcpy(&v, block + i, 8);
    h = (h ^ v) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  return h;
}

void TileDictionary::reserve(std::size_t tiles) {
  blocks_.reserve(tiles * bytes_);
  numbers_.reserve(tiles);
  hashes_.reserve(tiles);
}

std::optional<std::uint32_t> TileDictionary::find(const std::uint8_t* block) const {
  if (slots_.empty()) return std::nullopt;
  const std::uint64_t h = hashOf(block);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t s = h & mask;; s = (s + 1) & mask) {
    const std::uint32_t b = slots_[s];
    if (b == None) return std::nullopt;
    if (hashes_[b] == h && std::memcmp(&blocks_[std::size_t{b} * bytes_], block, bytes_) == 0) return numbers_[b];
  }
}

void TileDictionary::grow() {
  // The size stays a power of two, as the masks need.
  std::vector<std::uint32_t> slots(std::max<std::size_t>(64, slots_.size() * 2), None);
  const std::size_t mask = slots.size() - 1;
  for (const std::uint32_t b : slots_) {
    if (b == None) continue;
    std::size_t s = hashes_[b] & mask;
    while (slots[s] != None) s = (s + 1) & mask;
    slots[s] = b;
  }
  slots_ = std::move(slots);
}

void TileDictionary::put(std::uint32_t tile, const std::uint8_t* block, bool findable) {
  if (blockOf_.size() <= tile) blockOf_.resize(std::size_t{tile} + 1, None);
  const auto b = static_cast<std::uint32_t>(numbers_.size());
  const std::uint64_t h = hashOf(block);
  blockOf_[tile] = b;
  numbers_.push_back(tile);
  hashes_.push_back(h);
  blocks_.insert(blocks_.end(), block, block + bytes_);
  highest_ = std::max(highest_, tile + 1);
  // A repeated block is still reachable by its number, while find keeps giving the first.
  if (!findable || find(block)) return;
  // Keeps at least half the slots empty, so that every probe ends at None: the 33rd findable block
  // takes 64 slots to 128.
  if (2 * (findable_ + 1) > slots_.size()) grow();
  const std::size_t mask = slots_.size() - 1;
  std::size_t s = h & mask;
  while (slots_[s] != None) s = (s + 1) & mask;
  slots_[s] = b;
  ++findable_;
}

const std::uint8_t* TileDictionary::at(std::uint32_t tile) const {
  if (tile >= blockOf_.size() || blockOf_[tile] == None) return nullptr;
  return &blocks_[std::size_t{blockOf_[tile]} * bytes_];
}

}  // namespace kit
