#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

// The tiles a layer has stored, by number, each found again by its colour
// numbers: a hash of the block, then a comparison of the bytes.
namespace kit {

class TileDictionary {
 public:
  explicit TileDictionary(std::size_t blockBytes) : bytes_(blockBytes) {}

  // The lowest-numbered findable tile that holds exactly these colour numbers.
  std::optional<std::uint32_t> find(const std::uint8_t* block) const;

  // Stores a block at tile `tile`; a findable one is found by later blocks.
  void put(std::uint32_t tile, const std::uint8_t* block, bool findable = true);

  const std::uint8_t* at(std::uint32_t tile) const { return &blocks_[tile * bytes_]; }
  std::size_t blockBytes() const { return bytes_; }
  // One past the highest tile stored.
  std::uint32_t tiles() const { return highest_; }

 private:
  std::size_t bytes_;
  std::uint32_t highest_ = 0;
  std::vector<std::uint8_t> blocks_;
  std::unordered_multimap<std::uint64_t, std::uint32_t> index_;
};

}  // namespace kit
