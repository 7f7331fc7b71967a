#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/zeroed_block.h"

// The tiles a layer has stored, by number, each found again by its colour
// numbers: a hash of the block, then a comparison of the bytes. Blocks are
// held in the order they were stored, so that a tile stored at a high number
// costs no room for the numbers below it.
namespace kit {

class TileDictionary {
 public:
  explicit TileDictionary(std::size_t blockBytes) : bytes_(blockBytes) {}

  // Room for this many tiles without growing.
  void reserve(std::size_t tiles);

  // The findable tile that holds exactly these colour numbers (the first
  // stored of them).
  std::optional<std::uint32_t> find(const std::uint8_t* block) const;

  // Stores a block at tile `tile`, which holds none yet; a findable one is
  // found by later blocks.
  void put(std::uint32_t tile, const std::uint8_t* block, bool findable = true);

  // The block of a stored tile, or null.
  const std::uint8_t* at(std::uint32_t tile) const;
  std::size_t blockBytes() const { return bytes_; }
  // One past the highest tile stored.
  std::uint32_t tiles() const { return highest_; }
  // The numbers of the tiles stored, in the order they were stored.
  const std::vector<std::uint32_t>& numbers() const { return numbers_; }

 private:
  static constexpr std::uint32_t None = UINT32_MAX;
  std::uint64_t hashOf(const std::uint8_t* block) const;
  void grow();

  std::size_t bytes_;
  std::uint32_t highest_ = 0;
  LargeVector<std::uint8_t> blocks_;       // block i at i * bytes_
  std::vector<std::uint32_t> numbers_;     // the tile of block i
  std::vector<std::uint32_t> blockOf_;     // the block of each tile number, or None
  // Open addressing: each slot holds a findable block, or None.
  std::vector<std::uint32_t> slots_;
  std::vector<std::uint64_t> hashes_;      // of each block
  std::size_t findable_ = 0;
};

}  // namespace kit
