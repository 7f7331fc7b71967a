/*
 * Cuts an indexed picture into square tiles and stores them, encoded, in one or more ROM images.
 * tileGridOf settles how many whole tiles there are, and the other functions work from that grid.
 * storeTiles does not test its bounds, so checkRoom has to succeed for the same start and tile
 * count first. The remaining functions build the notes and advice shown to the user, and the
 * palette's colour words.
 */
#include "convert/tiles.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace kit {

// One side being a multiple is enough; the partial tiles along the other are dropped by the
// division. With side 16, 40 x 32 gives a 2 x 2 grid and loses 8 columns, while 40 x 40 is refused
// and leaves `grid` untouched. An accepted grid can be empty: 8 x 16 gives 0 across.
bool tileGridOf(const IndexedImage& image, int side, TileGrid& grid) {
  if (image.width % side != 0 && image.height % side != 0) return false;
  grid.across = image.width / side;
  grid.down = image.height / side;
  return true;
}

// The rectangle must lie inside the picture, as nothing is clipped. Rows are a full picture width
// apart in the source but packed at `columns` bytes in `out`.
void copyBlock(const IndexedImage& image, int x, int y, int columns, int rows, std::uint8_t* out) {
  const std::size_t stride = static_cast<std::size_t>(image.width);
  for (int i = 0; i < rows; ++i) {
    const std::uint8_t* from =
        image.pixels.data() + static_cast<std::size_t>(y + i) * stride + static_cast<std::size_t>(x);
    std::memcpy(out + static_cast<std::size_t>(columns) * static_cast<std::size_t>(i), from,
                static_cast<std::size_t>(columns));
  }
}

// Tiles go left to right, then down, at the same offset in each file. With start 128 and 64 bytes
// per tile, the first lands at 128 and the second at 192. `at` has two places, so a kind may use
// at most two files.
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
  // The division rounds down to whole tiles: a 1000-byte image with 64-byte tiles at 900 has 100
  // bytes left, room for 1. A start outside the image is set to 0 first, as the subtraction would
  // mean nothing there.
  const std::int64_t room = start < 0 || start > end ? 0 : (end - start) / size;
  return Failure{"no room for the picture's " + std::to_string(tiles) + " tiles at " + label + " " +
                 std::to_string(start) + ": the " + std::to_string(end) + "-byte image has room for " +
                 std::to_string(room) + " tiles there"};
}

std::vector<std::string> storingNotes(const IndexedImage& image, const TileGrid& grid, int side,
                                      const std::string& name) {
  std::vector<std::string> notes;
  // The colour numbers of the pixels that are stored.
  std::uint64_t above = 0;
  unsigned largest = 0;
  // Both start at the far end of the range, so the first nonzero pixel sets them. Colour 0 is
  // skipped, or a background of 0 would always pull bank 0 in.
  unsigned lowestBank = 255, highestBank = 0;
  const std::size_t columns = static_cast<std::size_t>(grid.across * side);
  const std::size_t rows = static_cast<std::size_t>(grid.down * side);
  for (std::size_t y = 0; y < rows; ++y) {
    const std::uint8_t* row = image.pixels.data() + y * static_cast<std::size_t>(image.width);
    for (std::size_t x = 0; x < columns; ++x) {
      const unsigned index = row[x];
      if (index > 15) ++above;
      largest = std::max(largest, index);
      if (index != 0) {
        lowestBank = std::min(lowestBank, index / 16);
        highestBank = std::max(highestBank, index / 16);
      }
    }
  }
  if (above > 0) {
    notes.push_back("'" + name + "': " + std::to_string(above) + " pixels use colour numbers above 15 (the largest is " +
                    std::to_string(largest) + "); only the low four bits of each are stored");
    // Some pixel is above 15 here, so a single shared bank cannot be bank 0. Colours 33 and 47
    // both give bank 2, colours 32-47; adding colour 5 brings in bank 0 and drops this note.
    if (lowestBank == highestBank) {
      const unsigned first = 16 * lowestBank;
      notes.push_back("'" + name + "': every colour it uses (colour 0 aside) lies in palette bank " +
                      std::to_string(lowestBank) + " (colours " + std::to_string(first) + "-" +
                      std::to_string(first + 15) + "); a palette file holds the picture's colours 0-15, not these");
    }
  }
  // For a grid from tileGridOf at least one of these is 0, since one side divides evenly.
  const std::int64_t leftColumns = image.width - grid.across * side;
  const std::int64_t leftRows = image.height - grid.down * side;
  if (leftColumns > 0 || leftRows > 0) {
    notes.push_back("'" + name + "' is " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                    " pixels, not a whole number of " + std::to_string(side) + "x" + std::to_string(side) +
                    " tiles: its last " + std::to_string(leftColumns) + " columns and " + std::to_string(leftRows) +
                    " rows are left out");
  }
  return notes;
}

// Asks for one side only, matching the rule by which tileGridOf refuses a picture.
std::string sizeAdvice(const IndexedImage& image, int side) {
  return "the picture is " + std::to_string(image.width) + " x " + std::to_string(image.height) +
         " pixels: make its width or its height a multiple of " + std::to_string(side);
}

std::string boundaryNote(const char* label, std::int64_t start, std::size_t tileBytes) {
  const auto size = static_cast<std::int64_t>(tileBytes);
  // Rounds down for negative starts too, where plain division would round towards zero. With
  // 64-byte tiles, 100 gives 64, and -100 gives -(163 / 64 * 64) = -128, so the boundaries named
  // are -128 and -64.
  const std::int64_t below = start >= 0 ? start / size * size : -((-start + size - 1) / size * size);
  if (below == start) return "";
  return std::string(label) + " " + std::to_string(start) + " is not on a tile boundary (tiles are " +
         std::to_string(size) + " bytes; the nearest boundaries are " + std::to_string(below) + " and " +
         std::to_string(below + size) + "), so every tile is stored across two";
}

// The palette holds three bytes per colour, so entry 5 is made from bytes 15 to 17. It must be
// long enough to fill the whole table.
PaletteTable paletteWords(const IndexedImage& image) {
  PaletteTable table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    table[i] = toNeoColor(image.palette[3 * i], image.palette[3 * i + 1], image.palette[3 * i + 2]);
  }
  return table;
}

}  // namespace kit
