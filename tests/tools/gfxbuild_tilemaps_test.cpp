// gfxbuild's tile maps from Tiled: drawn back as the editor shows them, the turns the hardware cannot show refused,
// and Tiled's own examples.
#include "tools/gfxbuild_support.h"

using namespace gfxbuildtest;

// A level from Tiled drawn back by romview: each cell the tile that the
// editor's map names, from the tileset's picture, mirrored as Tiled flips it.
TEST(Gfxbuild, ATileMapDrawsBackAsTheEditorShowsIt) {
  if (!kit::pngSupported()) GTEST_SKIP() << "this build reads no PNG";
  Sandbox box;
  const std::filesystem::path tiled = std::filesystem::path(KIT_FIXTURE_DIR) / "tiled";
  box.write("level.tmj", testkit::readFile(tiled / "csv-tsj.tmj"));
  std::filesystem::create_directories(box.path("source"));
  for (const char* f : {"tiles.tsj", "tiles.png", "extra.png"}) {
    box.write(std::string("source/") + f, testkit::readFile(tiled / "source" / f));
  }
  box.write("game.toml", "[output]\nc1 = \"c1.rom\"\nc2 = \"c2.rom\"\npalettes = \"pal.bin\"\nmap = \"gfx.json\"\n" +
                             sprite("tiles", "source/tiles.png", "kind = \"tiles\"\n") +
                             sprite("extra", "source/extra.png", "kind = \"tiles\"\n") +
                             "[[tilemap]]\nname = \"level\"\nfile = \"level.tmj\"\nlayer = \"ground\"\ntarget = \"sprites\"\n");
  const auto built = box.run("gfxbuild", {"game.toml"});
  ASSERT_EQ(built.status, 0) << built.err;
  const auto drawn = box.run("romview", {"gfx", "gfx.json", "--asset", "level", "-o", "level.png"});
  ASSERT_EQ(drawn.status, 0) << drawn.err;
  std::vector<std::string> notes;
  const auto level = kit::loadColourPicture(box.path("level.png").string(), notes);
  const auto tiles = kit::loadColourPicture(box.path("source/tiles.png").string(), notes);
  const auto extra = kit::loadColourPicture(box.path("source/extra.png").string(), notes);
  ASSERT_TRUE(level && tiles && extra);
  ASSERT_EQ(level->width, 80);
  ASSERT_EQ(level->height, 64);
  // The ground layer as scripts/make-tiled-fixtures.py drew it: ids 1-8 of
  // "tiles" (4 a row), 9-10 of "extra" (whose magenta is transparent).
  constexpr std::uint32_t H = 0x80000000, V = 0x40000000;
  const std::uint32_t ground[20] = {1, 2, 3, 4, 0, 5 | H, 6 | V, 7 | H | V, 8, 9, 10, 0, 0, 1, 2, 3, 4, 5, 6, 7};
  std::size_t wrong = 0;
  for (int cell = 0; cell < 20; ++cell) {
    const std::uint32_t gid = ground[cell] & 0xFFFF;
    const kit::ColourPicture& sheet = gid >= 9 ? *extra : *tiles;
    const int local = static_cast<int>(gid >= 9 ? gid - 9 : gid - 1), columns = gid >= 9 ? 2 : 4;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        const int sx = local % columns * 16 + ((ground[cell] & H) ? 15 - x : x);
        const int sy = local / columns * 16 + ((ground[cell] & V) ? 15 - y : y);
        const std::uint8_t* want = &sheet.pixels[4 * static_cast<std::size_t>(sy * sheet.width + sx)];
        const std::uint8_t* got =
            &level->pixels[4 * static_cast<std::size_t>((cell / 5 * 16 + y) * 80 + cell % 5 * 16 + x)];
        const bool clear = gid == 0 || (gid >= 9 && want[0] == 255 && want[1] == 0 && want[2] == 255);
        if (clear) {
          wrong += got[3] != 0;
          continue;
        }
        const auto rgb = kit::rgb8Of(kit::colourWordOf(want[0], want[1], want[2]));
        wrong += got[3] != 255 || got[0] != rgb[0] || got[1] != rgb[1] || got[2] != rgb[2];
      }
    }
  }
  EXPECT_EQ(wrong, 0u);
}

// What a tile map asks that the hardware cannot show is refused, naming the
// cell: a block that is not square rotated, and an auto-animated tile
// rotated (its phases are one run of tiles, turned by no flip bit).
TEST(Gfxbuild, TileMapsRefuseTurnsTheHardwareCannotShow) {
  Sandbox box;
  // Tiles of 32x16 (two tiles across), and tiles of 16x16 of which tile 0
  // animates in 4 frames of one duration.
  box.write("wide.pcx", tileRow({Bytes(256, 1), Bytes(256, 2), Bytes(256, 3), Bytes(256, 4)}, 16));
  const auto map = [](int width, const std::string& tileset, std::uint32_t cell) {
    return R"({"orientation":"orthogonal","width":1,"height":1,"tilewidth":)" + std::to_string(width) +
           R"(,"tileheight":16,"tilesets":[)" + tileset + R"(],"layers":[{"type":"tilelayer","name":"g","width":1,)"
           R"("height":1,"data":[)" + std::to_string(cell) + "]}]}";
  };
  const std::string wide = R"({"firstgid":1,"name":"t","image":"wide.pcx","tilewidth":32,"tileheight":16,)"
                           R"("tilecount":2,"columns":2})";
  const std::string animated = R"({"firstgid":1,"name":"t","image":"wide.pcx","tilewidth":16,"tileheight":16,)"
                               R"("tilecount":4,"columns":4,"tiles":[{"id":0,"animation":[{"tileid":0,"duration":100},)"
                               R"({"tileid":1,"duration":100},{"tileid":2,"duration":100},{"tileid":3,"duration":100}]}]})";
  const std::uint32_t rotated = 0x20000000u | 1;
  const struct {
    std::string map, reason;
  } cases[] = {
      {map(32, wide, rotated),
       "gfxbuild: game.toml:14: tilemap 'level': cell (0, 0) is rotated, and its cells are 32 x 16 pixels: only a "
       "square block turns\n"},
      {map(16, animated, rotated),
       "gfxbuild: game.toml:14: tilemap 'level': cell (0, 0) shows tile 0 of tileset 't', which animates, rotated; "
       "the hardware animates tiles but cannot rotate them\n"},
  };
  for (const auto& c : cases) {
    box.write("level.tmj", c.map);
    box.write("game.toml", Outputs + sprite("tiles", "wide.pcx", "kind = \"tiles\"\n") +
                               "[[tilemap]]\nname = \"level\"\nfile = \"level.tmj\"\nlayer = \"g\"\ntarget = \"sprites\"\n");
    const auto refused = box.run("gfxbuild", {"game.toml"});
    EXPECT_EQ(refused.status, 1) << c.map;
    EXPECT_EQ(refused.err, c.reason);
    EXPECT_EQ(box.namesBut({"wide.pcx", "game.toml", "level.tmj"}), std::vector<std::string>{});
  }
}

// The Tiled editor's own examples, in XML as Tiled saved them (one of them
// compressed, .tmx.gz), each layer built and drawn back by romview equal to
// the layer as Tiled's own renderer drew it (tmxrasterizer, in
// tests/fixtures/tiled-examples), each colour as the hardware shows it: 5
// bits a channel. island's rotated cells are tiles of their own, and its
// animated water the hardware's auto-animation.
TEST(Gfxbuild, TiledsOwnExamplesDrawAsTiledDrawsThem) {
  if (!kit::pngSupported()) GTEST_SKIP() << "this build reads no PNG";
  if (!kit::tiledXmlSupported()) GTEST_SKIP() << "this build reads no XML";
  const std::filesystem::path examples = std::filesystem::path(KIT_FIXTURE_DIR) / "tiled-examples";
  const struct {
    const char* map;
    const char* picture;
    const char* drawn;  // the drawings' names: "island-LAYER.png"
    std::vector<const char*> files, layers;
  } cases[] = {
      {"island.tmx", "beach_tileset.png", "island", {"beach_tileset.tsx"}, {"Ground", "Fringe", "Over"}},
      {"orthogonal-outside.tmx.gz", "buch-outdoor.png", "outside", {}, {"Ground", "Fringe"}},
      {"desert.tmx", "tmw_desert_spacing.png", "desert", {"desert.tsx"}, {"Ground"}},
  };
  for (const auto& c : cases) {
    Sandbox box;
    for (const char* f : {c.map, c.picture}) box.write(f, testkit::readFile(examples / f));
    for (const char* f : c.files) box.write(f, testkit::readFile(examples / f));
    std::string description = "[output]\nc1 = \"c1.rom\"\nc2 = \"c2.rom\"\npalettes = \"pal.bin\"\nc_header = \"gfx.h\"\n"
                              "map = \"gfx.json\"\n" +
                              sprite("tiles", c.picture, "kind = \"tiles\"\n");
    for (const char* layer : c.layers) {
      description += "[[tilemap]]\nname = \"" + std::string(layer) + "\"\nfile = \"" + c.map + "\"\nlayer = \"" +
                     layer + "\"\ntarget = \"sprites\"\n";
    }
    box.write("game.toml", description);
    const auto built = box.run("gfxbuild", {"game.toml"}, quiet());
    ASSERT_EQ(built.status, 0) << c.map << ": " << built.err;
    for (const char* layer : c.layers) {
      const auto drawn = box.run("romview", {"gfx", "gfx.json", "--asset", layer, "-o", "layer.png"});
      ASSERT_EQ(drawn.status, 0) << drawn.err;
      std::vector<std::string> notes;
      const auto got = kit::loadColourPicture(box.path("layer.png").string(), notes);
      const auto tiled = kit::loadColourPicture((examples / (std::string(c.drawn) + "-" + layer + ".png")).string(), notes);
      ASSERT_TRUE(got && tiled);
      ASSERT_EQ(got->width, tiled->width) << c.map << " " << layer;
      ASSERT_EQ(got->height, tiled->height) << c.map << " " << layer;
      const auto five = [](std::uint8_t v) { return (v * 31 + 127) / 255; };
      std::size_t wrong = 0;
      for (std::size_t i = 0; i < got->pixels.size(); i += 4) {
        const bool shown = tiled->pixels[i + 3] >= 128;
        wrong += shown != (got->pixels[i + 3] >= 128);
        if (!shown) continue;
        for (std::size_t k = 0; k < 3; ++k) wrong += five(tiled->pixels[i + k]) != five(got->pixels[i + k]);
      }
      EXPECT_EQ(wrong, 0u) << c.map << " " << layer;
    }
    if (std::string(c.map) != "island.tmx") continue;
    EXPECT_NE(built.err.find("tilemap 'Ground': 4 rotated cells stored as 4 tiles of their own"), std::string::npos)
        << built.err;
    // The water: tiles 37 and 148, animated in 4 frames of 1000 ms, on
    // 1,938 cells of the ground.
    const Bytes header = box.read("gfx.h");
    EXPECT_NE(std::string(header.begin(), header.end()).find("#define GFX_AUTOANIM_TICKS 59 "), std::string::npos);
    std::size_t animated = 0;
    const nlohmann::json map = mapOf(box);
    for (const auto& m : map["tilemaps"]) {
      if (m["name"] != "Ground") continue;
      const auto& words = m["words"];
      for (std::size_t i = 0; i + 1 < words.size(); i += 2) {
        const unsigned w1 = words[i + 1].get<unsigned>();
        if ((w1 & 12) == 0) continue;
        ++animated;
        EXPECT_EQ(w1 & 12, 4u) << "the 2-bit flag";
        EXPECT_EQ(words[i].get<unsigned>() % 4, 0u) << "a run from a multiple of 4";
      }
    }
    EXPECT_EQ(animated, 1938u);
  }
}
