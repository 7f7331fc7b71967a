/*
 * Cuts a picture into square tiles and encodes them into file images held in memory.
 * storePictureFile runs the job: it opens the picture, fits a tile grid, checks the room, and only
 * then has storePictureTiles read pixels and change the images. Pixels pass through a band one
 * tile high, which the ColourTally scans before storeTiles copies out each block and encodes it.
 * The tally, the grid and the start position afterwards become notes for the user, returned with
 * the converted palette.
 */
#include "smalltools/tiles.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace kit {

// Refuses a picture only when neither dimension is a multiple of `side`; otherwise the other one
// is rounded down. At side 16, 40 x 32 gives 2 across and 2 down with 8 columns over, while 40 x
// 30 is refused and leaves `grid` unchanged.
bool tileGridOf(std::int32_t width, std::int32_t height, int side, TileGrid& grid) {
  if (width % side != 0 && height % side != 0) return false;
  grid.across = width / side;
  grid.down = height / side;
  return true;
}

// Packs the block into `out` with no gaps, so a row there is `columns` bytes long and not the
// image's width. Nothing is clipped: the block must lie wholly inside the image.
void copyBlock(const IndexedImage& image, int x, int y, int columns, int rows, std::uint8_t* out) {
  const std::size_t stride = static_cast<std::size_t>(image.width);
  for (int i = 0; i < rows; ++i) {
    const std::uint8_t* from =
        image.pixels.data() + static_cast<std::size_t>(y + i) * stride + static_cast<std::size_t>(x);
    std::memcpy(out + static_cast<std::size_t>(columns) * static_cast<std::size_t>(i), from,
                static_cast<std::size_t>(columns));
  }
}

// Encodes the grid's tiles left to right, then top to bottom. Each tile goes to the same offset in
// every file of the kind, and the offset grows by tileBytes per tile. `start` is cast to unsigned
// and the spans are not checked here, so the caller must have made sure of the room, as
// storePictureFile does with checkRoom.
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
  // A start outside the image has room for 0 tiles, and a partial tile does not count: from 900 in
  // a 1000-byte image, 32-byte tiles give 100 / 32 = 3.
  const std::int64_t room = start < 0 || start > end ? 0 : (end - start) / size;
  return Failure{"no room for the picture's " + std::to_string(tiles) + " tiles at " + label + " " +
                 std::to_string(start) + ": the " + std::to_string(end) + "-byte image has room for " +
                 std::to_string(room) + " tiles there"};
}

// Adds to the running totals, so it can be called once per band. Only the first `columns` pixels
// of each `width`-pixel row count, which keeps columns outside the tile grid out of the notes.
void ColourTally::add(const std::uint8_t* from, std::size_t width, std::size_t columns, std::size_t rows) {
  for (std::size_t y = 0; y < rows; ++y) {
    // Three plain loops that the compiler does many pixels at a time. The
    // smallest colour but 0 is the smallest of v - 1 (mod 256), plus one: 0
    // becomes 255, which no other colour does.
    const std::uint8_t* row = from + y * width;
    // For a row 0, 5, 20 the values less one are 255, 4 and 19, so leastBelow ends at 4 and the
    // smallest colour is 5; most is 20 and above is 1. A row of zeros leaves leastBelow at 255,
    // and smallestButZero is not touched.
    std::uint8_t most = 0, leastBelow = 255;
    std::uint32_t above = 0;
    for (std::size_t x = 0; x < columns; ++x) most = std::max(most, row[x]);
    for (std::size_t x = 0; x < columns; ++x) leastBelow = std::min(leastBelow, static_cast<std::uint8_t>(row[x] - 1));
    for (std::size_t x = 0; x < columns; ++x) above += row[x] > 15 ? 1u : 0u;
    above15 += above;
    largest = std::max<unsigned>(largest, most);
    if (leastBelow != 255) smallestButZero = std::min<unsigned>(smallestButZero, leastBelow + 1u);
  }
}

void storePictureTiles(PictureReader& reader, const TileGrid& grid, const TileKindInfo& kind,
                       std::span<const std::span<std::uint8_t>> files, std::int64_t start, ColourTally& tally) {
  IndexedImage band;
  band.width = reader.width();
  band.height = kind.side;
  band.pixels.resize(static_cast<std::size_t>(band.width) * static_cast<std::size_t>(kind.side));
  // Each band is stored as a grid of its own, one tile high, so its position in the files has to
  // come from `start`.
  const TileGrid row{grid.across, 1};
  // The bytes one row of tiles takes in each file: 20 tiles of 32 bytes make 640, so band 2 begins
  // at start + 1280.
  const auto bandBytes = static_cast<std::int64_t>(grid.across * static_cast<std::int64_t>(kind.tileBytes));
  // The reader hands out rows in sequence, so bands are taken strictly from the top. Rows below
  // the last whole tile are never read or tallied.
  for (std::int64_t ty = 0; ty < grid.down; ++ty) {
    reader.read(kind.side, band.pixels.data());
    tally.add(band.pixels.data(), static_cast<std::size_t>(band.width),
              static_cast<std::size_t>(grid.across * kind.side), static_cast<std::size_t>(kind.side));
    storeTiles(band, row, kind, files, start + ty * bandBytes);
  }
}

std::vector<std::string> storingNotes(const ColourTally& tally, std::int32_t width, std::int32_t height,
                                      const TileGrid& grid, int side, const std::string& name) {
  std::vector<std::string> notes;
  const std::uint64_t above = tally.above15;
  const unsigned largest = tally.largest;
  const unsigned lowestBank = tally.smallestButZero / 16, highestBank = largest / 16;
  if (above > 0) {
    notes.push_back("'" + name + "': " + std::to_string(above) + " pixels use colour numbers above 15 (the largest is " +
                    std::to_string(largest) + "); only the low four bits of each are stored");
    // A pixel above 15 has been seen, so smallestButZero holds a real colour here. Colours 33 to
    // 46 both divide to bank 2 and give the range 32-47; colours 5 and 35 fall in banks 0 and 2
    // and get no such note.
    if (lowestBank == highestBank) {
      const unsigned first = 16 * lowestBank;
      notes.push_back("'" + name + "': every colour it uses (colour 0 aside) lies in palette bank " +
                      std::to_string(lowestBank) + " (colours " + std::to_string(first) + "-" +
                      std::to_string(first + 15) + "); a palette file holds the picture's colours 0-15, not these");
    }
  }
  const std::int64_t leftColumns = width - grid.across * side;
  const std::int64_t leftRows = height - grid.down * side;
  if (leftColumns > 0 || leftRows > 0) {
    notes.push_back("'" + name + "' is " + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels, not a whole number of " + std::to_string(side) + "x" + std::to_string(side) +
                    " tiles: its last " + std::to_string(leftColumns) + " columns and " + std::to_string(leftRows) +
                    " rows are left out");
  }
  return notes;
}

// Both refusals for size and room come before storing, because tiles are written straight into the
// caller's images and are not undone. `sizeRefused` is set only when the grid does not fit, which
// lets the caller tell that failure from an unreadable picture or a lack of room.
Result<StoredPicture> storePictureFile(const std::string& name, const TileDestination& store, bool& sizeRefused) {
  sizeRefused = false;
  Result<PictureReader> picture = openPicture(name);
  if (!picture) return picture.failure();
  const int side = store.kind.side;
  StoredPicture stored;
  if (!tileGridOf(picture->width(), picture->height(), side, stored.grid)) {
    sizeRefused = true;
    return Failure{sizeAdvice(picture->width(), picture->height(), side)};
  }
  if (Status fits = checkRoom(store.label, store.start, stored.grid.count(), store.kind.tileBytes, store.room); !fits) {
    return fits.failure();
  }
  // A start between tile boundaries is allowed and merely noted.
  if (std::string note = boundaryNote(store.label, store.start, store.kind.tileBytes); !note.empty()) {
    stored.notes.push_back(std::move(note));
  }
  ColourTally tally;
  storePictureTiles(*picture, stored.grid, store.kind, store.images, store.start, tally);
  for (std::string& note : picture->notes()) stored.notes.push_back(std::move(note));
  for (std::string& note : storingNotes(tally, picture->width(), picture->height(), stored.grid, side, name)) {
    stored.notes.push_back(std::move(note));
  }
  stored.palette = paletteWords(picture->palette());
  return stored;
}

// One multiple is enough, hence "or": this is the condition tileGridOf tests.
std::string sizeAdvice(std::int32_t width, std::int32_t height, int side) {
  return "the picture is " + std::to_string(width) + " x " + std::to_string(height) +
         " pixels: make its width or its height a multiple of " + std::to_string(side);
}

std::string boundaryNote(const char* label, std::int64_t start, std::size_t tileBytes) {
  const auto size = static_cast<std::int64_t>(tileBytes);
  // Integer division rounds toward zero, so a negative start needs its own form to round down.
  // With 32-byte tiles, 100 gives 96 and 128, and -5 gives -32 and 0.
  const std::int64_t below = start >= 0 ? start / size * size : -((-start + size - 1) / size * size);
  if (below == start) return "";
  return std::string(label) + " " + std::to_string(start) + " is not on a tile boundary (tiles are " +
         std::to_string(size) + " bytes; the nearest boundaries are " + std::to_string(below) + " and " +
         std::to_string(below + size) + "), so every tile is stored across two";
}

PaletteTable paletteWords(const std::array<std::uint8_t, 768>& palette) {
  PaletteTable table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    // Each colour takes three consecutive palette bytes, so entry 2 is made from bytes 6, 7 and 8;
    // colours past the table's size are not converted.
    table[i] = fourBitColourWordOf(palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]);
  }
  return table;
}

}  // namespace kit
