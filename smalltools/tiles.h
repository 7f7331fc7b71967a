#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/result.h"
#include "formats/palette.h"
#include "formats/tile_kinds.h"
#include "picture/indexed_image.h"
#include "picture/picture_file.h"

// Pictures into tiles: the grid of whole tiles, the block copy, one walk
// that stores every tile of a picture for any kind of tile, and the check
// that the tiles fit.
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
bool tileGridOf(std::int32_t width, std::int32_t height, int side, TileGrid& grid);
inline bool tileGridOf(const IndexedImage& image, int side, TileGrid& grid) {
  return tileGridOf(image.width, image.height, side, grid);
}

// Copies the rectangle of `columns` x `rows` pixels whose top left pixel is at
// (x, y) row by row into `out`: out[columns * i + j] is the pixel at column
// x + j of row y + i. The caller keeps the rectangle inside the picture.
void copyBlock(const IndexedImage& image, int x, int y, int columns, int rows, std::uint8_t* out);

// Stores every tile of the grid in reading order, tile i at byte `start` +
// i * kind.tileBytes of each of the kind's files. The caller has checked
// that they fit.
void storeTiles(const IndexedImage& image, const TileGrid& grid, const TileKindInfo& kind,
                std::span<const std::span<std::uint8_t>> files, std::int64_t start);

// Refuses tiles that would not lie wholly inside an image of `imageSize`
// bytes: `start` is the byte position of the first tile, `label` what the
// user calls it.
Status checkRoom(const char* label, std::int64_t start, std::int64_t tiles, std::size_t tileBytes,
                 std::size_t imageSize);

// What the stored pixels' colour numbers were: how many were above 15, the
// largest, and the smallest but 0 (together, the palette banks of 16 used).
struct ColourTally {
  std::uint64_t above15 = 0;
  unsigned largest = 0;
  unsigned smallestButZero = 256;
  // Counts the first `columns` pixels of `rows` rows, `width` bytes apart.
  void add(const std::uint8_t* from, std::size_t width, std::size_t columns, std::size_t rows);
};

// Reads the picture a band of `kind.side` rows at a time and stores the
// tiles of the grid as storeTiles does, tallying their colours: memory does
// not grow with the picture's height.
void storePictureTiles(PictureReader& reader, const TileGrid& grid, const TileKindInfo& kind,
                       std::span<const std::span<std::uint8_t>> files, std::int64_t start, ColourTally& tally);

// Where a picture converter stores a picture's tiles: the kind of tile, its
// images (as many as the kind has files, `room` bytes usable in each), and
// the byte position of the first tile, which the user calls `label`.
struct TileDestination {
  const TileKindInfo& kind;
  std::span<const std::span<std::uint8_t>> images;
  std::size_t room;
  std::int64_t start;
  const char* label;
};

struct StoredPicture {
  TileGrid grid;
  PaletteTable palette{};           // the picture's first 16 colours
  std::vector<std::string> notes;  // what the user should know, one line each
};

// The run of both picture converters: opens the picture file, checks its
// size against the tile grid and the room in the images, and stores its
// tiles band by band. Nothing is stored on a failure; `sizeRefused` tells
// the refusal of a picture none of whose sides is a whole number of tiles,
// for which each tool has its own words (the failure's text is the advice).
Result<StoredPicture> storePictureFile(const std::string& name, const TileDestination& store, bool& sizeRefused);

// What a user should know after a picture of width x height pixels was
// stored as tiles of `side` pixels, one line each: colour numbers above 15
// (only their low four bits are stored; drawn in one palette bank, which
// one), and the pixels that are left out because a side is not a whole
// number of tiles.
std::vector<std::string> storingNotes(const ColourTally& tally, std::int32_t width, std::int32_t height,
                                      const TileGrid& grid, int side, const std::string& name);

// Why a picture none of whose sides is a multiple of `side` is refused, and
// what to change.
std::string sizeAdvice(std::int32_t width, std::int32_t height, int side);

// Where the tile boundaries lie around a byte position that is not on one,
// for tiles of `tileBytes` bytes: empty when it is on one.
std::string boundaryNote(const char* label, std::int64_t start, std::size_t tileBytes);

// The colour words of the picture's first 16 palette entries.
PaletteTable paletteWords(const std::array<std::uint8_t, 768>& palette);
inline PaletteTable paletteWords(const IndexedImage& image) { return paletteWords(image.palette); }

}  // namespace kit
