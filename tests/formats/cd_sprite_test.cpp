// The Neo Geo CD's sprite file, checked against files written from the
// layout by a script of their own (tests/fixtures/cd3.*), and both ways on
// random tiles.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "formats/cd_sprite_tile.h"
#include "formats/sprite_tile.h"
#include "formats/tile_kinds.h"
#include "support/test_data.h"
#include "support/tool_runner.h"

using testkit::Bytes;

namespace {

Bytes fixture(const char* name) { return testkit::readFile(std::filesystem::path(KIT_FIXTURE_DIR) / name); }

// The formula of scripts/make-cd-fixture.py.
int pixel(int tile, int x, int y) { return (x * (tile + 1) + y * 3 + tile * 5 + (x * y) % 7) % 16; }

}  // namespace

// Works on three fixture tiles in two steps: whole files through the slice conversions, then tile
// by tile through the CdSprite entry of the tile table, whose pixels are compared with the formula
// above.
TEST(CdSpriteFile, IsTheCartridgePairInterleaved) {
  const Bytes c1 = fixture("cd3-c1.rom"), c2 = fixture("cd3-c2.rom"), spr = fixture("cd3.spr");
  // The conversions take bare pointers and a tile count, so a c1 or spr fixture of the wrong size
  // has to end the test before they run.
  ASSERT_EQ(c1.size(), 3 * kit::SpriteSliceBytes);
  ASSERT_EQ(spr.size(), 3 * kit::CdSpriteTileBytes);
  // The pair into CD tiles and back gives the files the script wrote.
  Bytes cd(spr.size()), back1(c1.size()), back2(c2.size());
  kit::slicesToCdTiles(c1.data(), c2.data(), 3, cd.data());
  EXPECT_EQ(cd, spr);
  kit::cdTilesToSlices(spr.data(), 3, back1.data(), back2.data());
  EXPECT_EQ(back1, c1);
  EXPECT_EQ(back2, c2);
  // The row of TileKinds draws the pixels the formula gives.
  const kit::TileKindInfo& kind = kit::tileKind(kit::TileKind::CdSprite);
  for (int t = 0; t < 3; ++t) {
    Bytes block(256);
    const std::uint8_t* file = &spr[static_cast<std::size_t>(t) * kit::CdSpriteTileBytes];
    // decode takes an array of file pointers. This kind keeps a tile in one file, so the address
    // of a single pointer serves as that array, and encode below is called the same way.
    kind.decode(&file, block.data());
    for (int i = 0; i < 256; ++i) {
      // Pixels are stored row by row: i = 50 is x 2, y 3, and in tile 1 the formula gives (4 + 9 +
      // 5 + 6) % 16 = 8.
      EXPECT_EQ(block[static_cast<std::size_t>(i)], pixel(t, i % 16, i / 16)) << t << " " << i;
    }
    Bytes encoded(kit::CdSpriteTileBytes);
    std::uint8_t* out = encoded.data();
    kind.encode(block.data(), &out);
    EXPECT_EQ(encoded, Bytes(file, file + kit::CdSpriteTileBytes)) << t;
  }
}

TEST(CdSpriteFile, CartridgeToCdToCartridgeIsExact) {
  // A new seed on each run means new tiles each time; the failure messages print it so that a
  // failing run can be repeated.
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  constexpr std::size_t Tiles = 300;
  const Bytes c1 = testkit::randomBytes(random, Tiles * kit::SpriteSliceBytes);
  const Bytes c2 = testkit::randomBytes(random, Tiles * kit::SpriteSliceBytes);
  Bytes cd(Tiles * kit::CdSpriteTileBytes), back1(c1.size()), back2(c2.size());
  kit::slicesToCdTiles(c1.data(), c2.data(), Tiles, cd.data());
  kit::cdTilesToSlices(cd.data(), Tiles, back1.data(), back2.data());
  EXPECT_EQ(back1, c1) << "seed " << seed;
  EXPECT_EQ(back2, c2) << "seed " << seed;
}

TEST(CdSpriteFile, PartNamesAndDiscNames) {
  // The part number goes before the last dot of the file name, or at the end if the name has none.
  // A dot in a directory, with either slash, does not count: "a.b/GAME" becomes "a.b/GAME2", while
  // "x.tar.spr" becomes "x.tar1.spr".
  const struct {
    const char* name;
    std::size_t part;
    const char* expected;
  } parts[] = {{"GAME.SPR", 0, "GAME0.SPR"}, {"out/GAME.SPR", 3, "out/GAME3.SPR"}, {"GAME", 1, "GAME1"},
               {"a.b/GAME", 2, "a.b/GAME2"}, {"a.b\\GAME", 2, "a.b\\GAME2"}, {"x.tar.spr", 1, "x.tar1.spr"}};
  for (const auto& c : parts) EXPECT_EQ(kit::partName(c.name, c.part), c.expected) << c.name;
  // A name fits with up to eight characters before the dot and up to three after it; the extension
  // may be absent.
  for (const char* fits : {"GAME.SPR", "ABCDEFGH.SPR", "ABCDEFGH", "A.B", "A"}) {
    EXPECT_TRUE(kit::fitsDiscName(fits)) << fits;
  }
  // Each name breaks one limit: nine characters in the stem, or four in the extension, as in
  // "GAME0000.SPRT", whose stem of eight would fit.
  for (const char* long_ : {"ABCDEFGHI.SPR", "GAME.SPRX", "ABCDEFGHI", "GAME0000.SPRT"}) {
    EXPECT_FALSE(kit::fitsDiscName(long_)) << long_;
  }
}
