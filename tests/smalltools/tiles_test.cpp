// Pictures into tiles: the grid, the block copy, the grid walk for each kind
// of tile, the room check and the palette words.
#include <gtest/gtest.h>

#include <functional>

#include "formats/tile_flips.h"
#include "smalltools/tiles.h"
#include "support/test_data.h"

using testkit::Bytes;
using testkit::sliceOf;

namespace {

kit::IndexedImage picture(int width, int height, const std::function<int(int, int)>& pixel) {
  kit::IndexedImage image;
  image.width = width;
  image.height = height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.pixels.push_back(static_cast<std::uint8_t>(pixel(x, y)));
  return image;
}

}  // namespace

TEST(TileGridOf, OneSideThatIsAMultipleOfTheTileSideIsEnough) {
  const struct {
    int side, width, height;
    bool accepted;
    std::int64_t across, down;
  } cases[] = {
      {16, 16, 16, true, 1, 1},   {16, 32, 16, true, 2, 1},   {16, 24, 16, true, 1, 1}, {16, 16, 24, true, 1, 1},
      {16, 24, 24, false, 0, 0},  {16, 320, 200, true, 20, 12}, {16, 320, 192, true, 20, 12}, {16, 16, 8, true, 1, 0},
      {8, 12, 12, false, 0, 0},   {8, 12, 16, true, 1, 2},    {8, 16, 12, true, 2, 1},  {8, 16, 4, true, 2, 0},
      {8, 16, 8, true, 2, 1},
  };
  for (const auto& c : cases) {
    kit::TileGrid grid;
    const kit::IndexedImage image = picture(c.width, c.height, [](int, int) { return 0; });
    EXPECT_EQ(kit::tileGridOf(image, c.side, grid), c.accepted) << c.width << "x" << c.height << " by " << c.side;
    EXPECT_EQ(grid.across, c.across) << c.width << "x" << c.height << " by " << c.side;
    EXPECT_EQ(grid.down, c.down) << c.width << "x" << c.height << " by " << c.side;
  }
}

TEST(CopyBlock, CopiesARectangleRowByRow) {
  const kit::IndexedImage image = picture(5, 4, [](int x, int y) { return 5 * y + x; });
  std::uint8_t block[6] = {};
  kit::copyBlock(image, 2, 1, 3, 2, block);
  EXPECT_EQ(Bytes(block, block + 6), (Bytes{7, 8, 9, 12, 13, 14}));
}

TEST(StoreTiles, SpriteTilesGoInReadingOrderAtTheOffset) {
  // Each tile is filled with its own colour: 2 across, 2 down, and 8 columns
  // beyond the last whole tile column that are left out.
  const kit::IndexedImage image = picture(40, 32, [](int x, int y) { return 1 + x / 16 + 2 * (y / 16); });
  kit::TileGrid grid;
  ASSERT_TRUE(kit::tileGridOf(image, 16, grid));
  ASSERT_EQ(grid.count(), 4);
  Bytes rom1(2048, 0xEE), rom2(2048, 0xEE);
  const std::span<std::uint8_t> images[] = {rom1, rom2};
  kit::storeTiles(image, grid, kit::tileKind(kit::TileKind::Sprite), images, 672);  // not a multiple of 64: used as given
  for (int tile = 0; tile < 4; ++tile) {
    // A tile of one colour v: every Rom1 byte pair is (plane 0, plane 1) of
    // v for all eight pixels, every Rom2 pair (plane 2, plane 3).
    const int v = 1 + tile;
    Bytes want1(64), want2(64);
    for (std::size_t i = 0; i < 64; ++i) {
      want1[i] = ((v >> (i % 2)) & 1) ? 0xFF : 0x00;
      want2[i] = ((v >> (2 + i % 2)) & 1) ? 0xFF : 0x00;
    }
    const std::size_t at = 672 + 64 * static_cast<std::size_t>(tile);
    EXPECT_EQ(sliceOf(rom1, at, 64), want1) << tile;
    EXPECT_EQ(sliceOf(rom2, at, 64), want2) << tile;
  }
  EXPECT_EQ(sliceOf(rom1, 0, 672), Bytes(672, 0xEE));
  EXPECT_EQ(sliceOf(rom2, 672 + 256, 2048 - 672 - 256), Bytes(2048 - 672 - 256, 0xEE));
}

TEST(StoreTiles, FixTilesGoInReadingOrderFromTheStart) {
  // 24x16 pixels: six tiles, tile t filled with colour t + 1.
  const kit::IndexedImage image = picture(24, 16, [](int x, int y) { return 1 + x / 8 + 3 * (y / 8); });
  kit::TileGrid grid;
  ASSERT_TRUE(kit::tileGridOf(image, 8, grid));
  Bytes rom(400, 0xEE);
  const std::span<std::uint8_t> images[] = {rom};
  kit::storeTiles(image, grid, kit::tileKind(kit::TileKind::Fix), images, 16);  // not a multiple of 32: used as given
  for (std::size_t t = 0; t < 6; ++t) {
    const std::uint8_t both = static_cast<std::uint8_t>((t + 1) * 0x11);
    EXPECT_EQ(sliceOf(rom, 16 + 32 * t, 32), Bytes(32, both)) << t;
  }
  EXPECT_EQ(sliceOf(rom, 0, 16), Bytes(16, 0xEE));
  EXPECT_EQ(sliceOf(rom, 208, 400 - 208), Bytes(400 - 208, 0xEE));
}

TEST(CheckRoom, TilesMustLieWhollyInsideTheImage) {
  const struct {
    std::int64_t start, tiles;
    const char* reason;  // empty: they fit
  } cases[] = {
      {0, 16, ""},
      {960, 1, ""},
      {961, 1, "no room for the picture's 1 tiles at offset 961: the 1024-byte image has room for 0 tiles there"},
      {-64, 2, "no room for the picture's 2 tiles at offset -64: the 1024-byte image has room for 0 tiles there"},
      {0, 17, "no room for the picture's 17 tiles at offset 0: the 1024-byte image has room for 16 tiles there"},
  };
  for (const auto& c : cases) {
    const kit::Status room = kit::checkRoom("offset", c.start, c.tiles, 64, 1024);
    EXPECT_EQ(static_cast<bool>(room), std::string(c.reason).empty()) << c.start;
    if (!room) {
      EXPECT_EQ(room.reason(), c.reason);
    }
  }
}

TEST(PaletteWords, TheFirstSixteenEntriesKeepTheirHighFourBits) {
  kit::IndexedImage image;
  for (std::size_t i = 0; i < 768; ++i) image.palette[i] = static_cast<std::uint8_t>(i % 64);
  const kit::PaletteTable words = kit::paletteWords(image);
  for (std::size_t i = 0; i < 16; ++i) {
    const unsigned r = (3 * i) % 64 >> 2, g = (3 * i + 1) % 64 >> 2, b = (3 * i + 2) % 64 >> 2;
    EXPECT_EQ(words[i].bits, r << 8 | g << 4 | b) << i;
  }
}

// Every turn of a 3 x 3 block, each written out by hand from what Tiled
// shows: the diagonal flip (x and y swapped) first, then the mirrors.
TEST(TileFlips, EveryTurnAndMirrorOfABlock) {
  const Bytes block = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  const struct {
    std::uint8_t turn;
    Bytes want;
    const char* what;
  } cases[] = {
      {0, {0, 1, 2, 3, 4, 5, 6, 7, 8}, "as drawn"},
      {kit::TurnHorizontal, {2, 1, 0, 5, 4, 3, 8, 7, 6}, "mirrored left to right"},
      {kit::TurnVertical, {6, 7, 8, 3, 4, 5, 0, 1, 2}, "mirrored top to bottom"},
      {kit::TurnHorizontal | kit::TurnVertical, {8, 7, 6, 5, 4, 3, 2, 1, 0}, "turned half round"},
      {kit::TurnDiagonal, {0, 3, 6, 1, 4, 7, 2, 5, 8}, "x and y swapped"},
      {kit::TurnDiagonal | kit::TurnHorizontal, {6, 3, 0, 7, 4, 1, 8, 5, 2}, "turned a quarter clockwise"},
      {kit::TurnDiagonal | kit::TurnVertical, {2, 5, 8, 1, 4, 7, 0, 3, 6}, "turned a quarter anticlockwise"},
      {kit::TurnDiagonal | kit::TurnHorizontal | kit::TurnVertical, {8, 5, 2, 7, 4, 1, 6, 3, 0}, "swapped the other way"},
  };
  for (const auto& c : cases) {
    Bytes turned(9);
    kit::turnBlock(block.data(), turned.data(), 3, c.turn);
    EXPECT_EQ(turned, c.want) << c.what;
    // A turn without the diagonal is the mirror of the same flips.
    if (c.turn & kit::TurnDiagonal) continue;
    Bytes mirrored(9);
    kit::mirrorBlock(block.data(), mirrored.data(), 3, c.turn & kit::TurnHorizontal, c.turn & kit::TurnVertical);
    EXPECT_EQ(mirrored, c.want) << c.what;
  }
  // The tests' own mirror agrees on a block of another side.
  const Bytes four = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  for (int flips = 0; flips < 4; ++flips) {
    Bytes mirrored(16);
    kit::mirrorBlock(four.data(), mirrored.data(), 4, flips & 1, flips & 2);
    EXPECT_EQ(mirrored, testkit::flippedBlock(four, 4, flips & 1, flips & 2)) << flips;
  }
}
