#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "common/result.h"
#include "formats/tile_kinds.h"

namespace kit {

// Tiles into a picture: the pixel rows of a sheet of `count` tiles, `columns`
// to a row, in tile order from left to right and top to bottom; tiles past
// the last are colour 0. Tiles are taken one row of tiles at a time from
// `readTiles`, which fills each file's buffer with the bytes of the next
// `tiles` tiles, so the whole sheet is never held.
class SheetRows {
 public:
  using ReadTiles = std::function<Status(std::uint64_t tiles, std::vector<std::vector<std::uint8_t>>& bytes)>;

  SheetRows(const TileKindInfo& kind, std::uint64_t count, std::uint32_t columns, ReadTiles readTiles);
  std::uint32_t width() const { return static_cast<std::uint32_t>(columns_ * side_); }
  std::uint64_t height() const { return (count_ + columns_ - 1) / columns_ * side_; }

  // Fills `row` with pixel row y; rows are asked for in order.
  Status row(std::uint32_t y, std::uint8_t* row);

 private:
  const TileKindInfo& kind_;
  std::uint64_t count_;
  std::uint64_t columns_;
  std::uint64_t side_;
  ReadTiles readTiles_;
  std::vector<std::vector<std::uint8_t>> bytes_;
  std::vector<std::uint8_t> band_;  // `side` pixel rows of tiles
  std::vector<std::uint8_t> tile_;
  std::uint64_t drawn_ = 0;
};

}  // namespace kit
