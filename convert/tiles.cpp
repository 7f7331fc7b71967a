#include "convert/tiles.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace kit {

bool tileGridOf(const IndexedImage& image, int side, TileGrid& grid) {
  if (image.width % side != 0 && image.height % side != 0) return false;
  grid.across = image.width / side;
  grid.down = image.height / side;
  return true;
}

void copyBlock(const IndexedImage& image, int x, int y, int columns, int rows, std::uint8_t* out) {
  const std::size_t stride = static_cast<std::size_t>(image.width);
  for (int i = 0; i < rows; ++i) {
    const std::uint8_t* from =
        image.pixels.data() + static_cast<std::size_t>(y + i) * stride + static_cast<std::size_t>(x);
    std::memcpy(out + static_cast<std::size_t>(columns) * static_cast<std::size_t>(i), from,
                static_cast<std::size_t>(columns));
  }
}

void storeTiles(const IndexedImage& image, const TileGrid& grid, const TileKindInfo& kind,
                std::span<const std::span<std::uint8_t>> files, std::int64_t start) {
  std::vector<std::uint8_t> block(static_cast<std::size_t>(kind.side * kind.side));
  std::uint8_t* at[2] = {};
  std::size_t offset = static_cast<std::size_t>(start);
  for (std::int64_t ty = 0; ty < grid.down; ++ty) {
    for (std::int64_t tx = 0; tx < grid.across; ++tx) {
      copyBlock(image, static_cast<int>(tx * kind.side), static_cast<int>(ty * kind.side), kind.side, kind.side,
                block.data());
      for (std::size_t f = 0; f < kind.files; ++f) at[f] = files[f].subspan(offset, kind.tileBytes).data();
      kind.encode(block.data(), at);
      offset += kind.tileBytes;
    }
  }
}

Status checkRoom(const char* label, std::int64_t start, std::int64_t tiles, std::size_t tileBytes,
                 std::size_t imageSize) {
  // Positions are reported as ints, so the usable image ends at INT_MAX.
  const std::int64_t end = std::min<std::int64_t>(static_cast<std::int64_t>(imageSize), INT_MAX);
  const auto size = static_cast<std::int64_t>(tileBytes);
  if (start >= 0 && start + tiles * size <= end) return {};
  const std::int64_t room = start < 0 || start > end ? 0 : (end - start) / size;
  return Failure{"no room for the picture's " + std::to_string(tiles) + " tiles at " + label + " " +
                 std::to_string(start) + ": the " + std::to_string(end) + "-byte image has room for " +
                 std::to_string(room) + " tiles there"};
}

PaletteTable paletteWords(const IndexedImage& image) {
  PaletteTable table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    table[i] = toNeoColor(image.palette[3 * i], image.palette[3 * i + 1], image.palette[3 * i + 2]);
  }
  return table;
}

}  // namespace kit
