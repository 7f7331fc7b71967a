#pragma once
#include <cstdint>

#include "picture/indexed_image.h"

namespace kit {

// The whole square tiles of a picture: `across` tile columns, `down` rows.
struct TileGrid {
  std::int64_t across = 0;
  std::int64_t down = 0;
  std::int64_t count() const { return across * down; }
};

// The grid of `side` x `side` tiles, or false when neither the width nor the
// height is a multiple of `side`. One side that is a multiple is enough; the
// pixels beyond the last whole tile column or row are left out.
inline bool tileGridOf(const IndexedImage& image, int side, TileGrid& grid) {
  if (image.width % side != 0 && image.height % side != 0) return false;
  grid.across = image.width / side;
  grid.down = image.height / side;
  return true;
}

}  // namespace kit
