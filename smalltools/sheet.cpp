/*
 * Draws a sheet band by band: the constructor sizes the buffers for one row of tiles, and row()
 * decodes the next band whenever y reaches its first pixel row, then copies single rows out of it.
 */
#include "smalltools/sheet.h"

#include <algorithm>

namespace kit {

SheetRows::SheetRows(const TileKindInfo& kind, std::uint64_t count, std::uint32_t columns, ReadTiles readTiles)
    : kind_(kind),
      count_(count),
      columns_(std::min<std::uint64_t>(columns, count)),
      side_(static_cast<std::uint64_t>(kind.side)),
      readTiles_(std::move(readTiles)),
      bytes_(kind.files, std::vector<std::uint8_t>(columns_ * kind.tileBytes)),
      band_(columns_ * side_ * side_),
      tile_(side_ * side_) {}

Status SheetRows::row(std::uint32_t y, std::uint8_t* row) {
  const std::uint64_t rowWidth = columns_ * side_;
  if (y % side_ == 0) {
    const std::uint64_t tiles = std::min(columns_, count_ - drawn_);
    if (Status read = readTiles_(tiles, bytes_); !read) return read;
    // The last band may have fewer tiles than columns_, and clearing keeps the previous band from
    // showing there: 10 tiles in 4 columns leave 2 for the third band.
    std::fill(band_.begin(), band_.end(), 0);
    const std::uint8_t* at[2] = {};
    for (std::uint64_t t = 0; t < tiles; ++t) {
      for (std::size_t f = 0; f < kind_.files; ++f) at[f] = bytes_[f].data() + t * kind_.tileBytes;
      kind_.decode(at, tile_.data());
      for (std::uint64_t r = 0; r < side_; ++r) {
        std::copy_n(tile_.data() + r * side_, side_, band_.data() + r * rowWidth + t * side_);
      }
    }
    drawn_ += tiles;
  }
  std::copy_n(band_.data() + (y % side_) * rowWidth, rowWidth, row);
  return {};
}

}  // namespace kit
