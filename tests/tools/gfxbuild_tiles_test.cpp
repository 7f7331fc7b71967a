// gfxbuild's tiles and colours: shared and mirrored tiles, auto-animation, the blank tiles the system keeps, the
// palettes (packed, given, swapped) and the colours a tile may have, the ROM image's size, and Aseprite files.
#include "tools/gfxbuild_support.h"

using namespace gfxbuildtest;

TEST(Gfxbuild, SharesIdenticalAndMirroredTilesThroughTheFlipBits) {
  std::mt19937 random(3);
  const Bytes a = randomTile(random, 16);
  const Bytes blank(256, 0);
  const std::vector<Bytes> tiles = {a, a, mirrored(a, 16, true, false), mirrored(a, 16, false, true),
                                    mirrored(a, 16, true, true), blank, blank};
  const struct {
    const char* dedupe;
    std::uint32_t stored;
    std::vector<std::uint16_t> flips;  // the low bits of each entry's second word
  } cases[] = {
      {"flips", 2, {0, 0, 1, 2, 3, 0, 0}},
      {"exact", 5, {0, 0, 0, 0, 0, 0, 0}},
      {"none", 6, {0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    Sandbox box;
    box.write("tiles.pcx", tileRow(tiles, 16));
    box.write("game.toml", Outputs + sprite("row", "tiles.pcx", std::string("dedupe = \"") + c.dedupe + "\"\n"));
    const auto result = box.run("gfxbuild", {"game.toml"});
    ASSERT_EQ(result.status, 0) << result.err;
    const nlohmann::json map = mapOf(box);
    EXPECT_EQ(romTiles(map, "cartridge-sprite"), c.stored) << c.dedupe;
    ASSERT_EQ(map["sprites"].size(), 1u);
    ASSERT_EQ(map["sprites"][0]["frames"].size(), 1u);
    const nlohmann::json& strips = map["sprites"][0]["frames"][0]["strips"];
    ASSERT_EQ(strips.size(), tiles.size());
    for (std::size_t s = 0; s < strips.size(); ++s) {
      ASSERT_EQ(strips[s].size(), 1u);
      const kit::SpriteEntry e = entryOf(strips[s][0]);
      EXPECT_EQ(strips[s][0][1].get<int>() & 3, c.flips[s]) << c.dedupe << " strip " << s;
      // What the entry draws is the tile of the picture.
      EXPECT_EQ(mirrored(spriteTile(box, e.tile), 16, e.horizontalFlip, e.verticalFlip), tiles[s])
          << c.dedupe << " strip " << s;
    }
    // Both blank strips draw the one blank tile.
    EXPECT_EQ(strips[5][0], strips[6][0]);
    // The report adds up: every tile blank, identical, mirrored or distinct;
    // the distinct and the one blank tile stored.
    const int mirroredTiles = static_cast<int>(std::count_if(c.flips.begin(), c.flips.end(), [](auto f) { return f; }));
    const int identical = 7 - 2 - mirroredTiles - static_cast<int>(c.stored - 1);
    EXPECT_EQ(reportLine(result.out, "sprites: "),
              "sprites: 1 asset, 1 frame, 7 tiles: 2 blank, " + std::to_string(identical) + " identical, " +
                  std::to_string(mirroredTiles) + " mirrored, " + std::to_string(c.stored - 1) + " distinct; " +
                  std::to_string(c.stored) + " stored with the one blank tile")
        << result.out;
  }
}

TEST(Gfxbuild, AutoAnimationPhasesStandAlignedAndOthersFillTheGap) {
  std::mt19937 random(4);
  std::vector<Bytes> phases;
  for (int k = 0; k < 8; ++k) phases.push_back(randomTile(random, 16, 1, 7));
  phases[2] = Bytes(256, 0);  // a blank phase keeps its own tile
  Sandbox box;
  box.write("one.pcx", tileRow({randomTile(random, 16)}, 16));
  box.write("four.pcx", tileRow({phases.begin(), phases.begin() + 4}, 16));
  box.write("eight.pcx", tileRow(phases, 16));
  box.write("after.pcx", tileRow({randomTile(random, 16), randomTile(random, 16)}, 16));
  box.write("game.toml", Outputs + sprite("one", "one.pcx") +
                             sprite("four", "four.pcx", "frame_width = 16\nframe_height = 16\nautoanim = 4\n") +
                             sprite("eight", "eight.pcx", "frame_width = 16\nframe_height = 16\nautoanim = 8\n") +
                             sprite("after", "after.pcx"));
  const auto result = box.run("gfxbuild", {"game.toml"});
  ASSERT_EQ(result.status, 0) << result.err;
  const nlohmann::json map = mapOf(box);
  ASSERT_EQ(map["sprites"].size(), 4u);
  auto entry = [&](std::size_t asset, std::size_t strip) {
    return entryOf(map["sprites"][asset]["frames"][0]["strips"][strip][0]);
  };
  EXPECT_EQ(entry(0, 0).tile, 0u);
  // Four phases at 4-7, eight at 8-15; the map lists the position once.
  const struct {
    std::size_t asset;
    std::uint32_t base;
    int count;
    std::uint16_t bit;
  } runs[] = {{1, 4, 4, 0x4}, {2, 8, 8, 0x8}};
  for (const auto& r : runs) {
    const nlohmann::json& frames = map["sprites"][r.asset]["frames"];
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0]["phases"].size(), static_cast<std::size_t>(r.count));
    EXPECT_EQ(entry(r.asset, 0).tile, r.base);
    EXPECT_EQ(entry(r.asset, 0).autoAnimation, r.count);
    EXPECT_EQ(frames[0]["strips"][0][0][1].get<int>() & 0xC, r.bit);
    for (int k = 0; k < r.count; ++k) {
      EXPECT_EQ(spriteTile(box, r.base + static_cast<std::uint32_t>(k)), phases[static_cast<std::size_t>(k)]) << k;
    }
  }
  // The later single tiles fill the holes that the alignment left.
  EXPECT_EQ(entry(3, 0).tile, 1u);
  EXPECT_EQ(entry(3, 1).tile, 2u);

  // An auto-animation needs exactly its number of frames.
  box.write("game.toml", Outputs + sprite("four", "eight.pcx", "frame_width = 16\nautoanim = 4\n"));
  const auto refused = box.run("gfxbuild", {"game.toml"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "gfxbuild: game.toml:10: sprite 'four': picture 'eight.pcx' holds 8 frames; an "
                         "auto-animation of 4 phases needs exactly 4\n");
}

TEST(Gfxbuild, FixTile255StaysBlank) {
  std::mt19937 random(6);
  const Bytes blank(64, 0);
  const Bytes a = randomTile(random, 8), b = randomTile(random, 8);
  Sandbox box;
  // Fixed cells at 253, 254 and 255: only a blank one may land on 255.
  box.write("ends_blank.pcx", tileRow({a, b, blank}, 8));
  box.write("ends_drawn.pcx", tileRow({a, b, a}, 8));
  box.write("game.toml", Outputs + fix("font", "ends_blank.pcx", "first_tile = 253\n"));
  const auto placed = box.run("gfxbuild", {"game.toml"});
  ASSERT_EQ(placed.status, 0) << placed.err;
  const nlohmann::json placedMap = mapOf(box);
  ASSERT_EQ(placedMap["fixes"].size(), 1u);
  const nlohmann::json& cells = placedMap["fixes"][0]["cells"];
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(cells[2]["words"][0][0].get<int>() & 0xFFF, 255);
  EXPECT_EQ(fixTile(box, 253), a);
  EXPECT_EQ(fixTile(box, 255), blank);

  const auto files = box.files();
  box.write("game.toml", Outputs + fix("font", "ends_drawn.pcx", "first_tile = 253\n"));
  const auto refused = box.run("gfxbuild", {"game.toml"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "gfxbuild: game.toml:10: fix 'font': cell 2 would put a tile that is not blank at tile 255, "
                         "which stays blank (the system fills the fix layer with it)\n");
  EXPECT_EQ(box.files().at("s1.rom"), files.at("s1.rom"));

  // Cells placed automatically go around 255 and around fixed cells; their
  // blank tiles are 255.
  std::vector<Bytes> many;
  for (int i = 0; i < 300; ++i) many.push_back(randomTile(random, 8));
  many.push_back(blank);
  box.write("many.pcx", tileRow(many, 8));
  box.write("game.toml", Outputs + fix("font", "ends_blank.pcx", "first_tile = 10\n") + fix("text", "many.pcx"));
  const auto around = box.run("gfxbuild", {"game.toml"});
  ASSERT_EQ(around.status, 0) << around.err;
  const nlohmann::json map = mapOf(box);
  std::set<int> used;
  for (std::size_t i = 0; i < map["fixes"][1]["cells"].size(); ++i) {
    const int tile = map["fixes"][1]["cells"][i]["words"][0][0].get<int>() & 0xFFF;
    if (i == 300) {
      EXPECT_EQ(tile, 255);
      continue;
    }
    EXPECT_NE(tile, 255);
    EXPECT_TRUE(tile < 10 || tile > 12) << tile;
    EXPECT_TRUE(used.insert(tile).second) << tile;
    EXPECT_EQ(fixTile(box, static_cast<std::uint32_t>(tile)), many[i]) << i;
  }
}

TEST(Gfxbuild, RefusesTilesThatNoPaletteHolds) {
  Sandbox box;
  // Index 1 and index 17: banks 0 and 1 in one tile. Kept to its banks, it
  // is refused; by default it is built by its colours, with a note.
  Bytes mixed(256, 1);
  mixed[5 * 16 + 3] = 17;
  box.write("mixed.pcx", tileRow({Bytes(256, 0), mixed}, 16));
  box.write("game.toml", Outputs + sprite("mixed", "mixed.pcx", "colours = \"indices\"\n"));
  const auto banks = box.run("gfxbuild", {"game.toml"});
  EXPECT_EQ(banks.status, 1);
  EXPECT_EQ(banks.err, "gfxbuild: game.toml:10: sprite 'mixed': the tile at pixel (16, 0) of 'mixed.pcx' mixes palette "
                       "banks 0 and 1 (colours 1 and 17); with colours = \"indices\" a tile uses one bank of 16 "
                       "colours (leave colours out to build the picture by its colours)\n");
  EXPECT_EQ(box.namesBut({"mixed.pcx", "game.toml"}), std::vector<std::string>{});
  // The tile's two colours, each in an entry of its own; index 0 transparent.
  const auto twoColours = [&](const char* why) {
    const Bytes tile = spriteTile(box, 1);
    const std::uint8_t odd = tile[5 * 16 + 3], rest = tile[0];
    EXPECT_NE(odd, 0) << why;
    EXPECT_NE(rest, 0) << why;
    EXPECT_NE(odd, rest) << why;
    EXPECT_EQ(std::count(tile.begin(), tile.end(), rest), 255) << why;
    EXPECT_EQ(spriteTile(box, 0), Bytes(256, 0)) << why;
  };
  box.write("game.toml", Outputs + sprite("mixed", "mixed.pcx"));
  const auto byColours = box.run("gfxbuild", {"game.toml"});
  ASSERT_EQ(byColours.status, 0) << byColours.err;
  EXPECT_EQ(byColours.err, "gfxbuild: note: game.toml:10: sprite 'mixed': the tile at pixel (16, 0) of 'mixed.pcx' mixes "
                           "palette banks 0 and 1 (colours 1 and 17), so the picture is built by its colours, index 0 "
                           "transparent (colours = \"indices\" keeps its banks)\n");
  twoColours("mixed banks");
  // Transparent pixels (index 16 is colour 0 of bank 1) count for no bank;
  // built by its colours, index 16 is a colour like any other.
  mixed[5 * 16 + 3] = 16;
  box.write("mixed.pcx", tileRow({Bytes(256, 0), mixed}, 16));
  const auto kept = box.run("gfxbuild", {"game.toml"});
  EXPECT_EQ(kept.status, 0);
  EXPECT_EQ(kept.err, "");
  EXPECT_EQ(spriteTile(box, 1)[5 * 16 + 3], 0);
  box.write("game.toml", Outputs + sprite("mixed", "mixed.pcx", "colours = \"packed\"\n"));
  const auto packed = box.run("gfxbuild", {"game.toml"});
  ASSERT_EQ(packed.status, 0) << packed.err;
  twoColours("index 16 packed");

  if (!kit::pngSupported()) GTEST_SKIP() << "this build writes no PNG";
  // Sixteen colours in one true-colour tile.
  Bytes rgba(16 * 16 * 4, 255);
  for (int i = 0; i < 256; ++i) rgba[static_cast<std::size_t>(4 * i)] = static_cast<std::uint8_t>(16 * (i % 16));
  const Bytes png = rgbaPng(16, 16, rgba);
  box.write("many.png", png);
  box.write("game.toml", Outputs + sprite("many", "many.png"));
  const auto colours = box.run("gfxbuild", {"game.toml"});
  EXPECT_EQ(colours.status, 1);
  EXPECT_EQ(colours.err, "gfxbuild: game.toml:10: sprite 'many': the tile at pixel (0, 0) of 'many.png' has 16 colours; a "
                         "tile may have 15 and transparency\n");
  // Four tiles across, the second to fourth of 16, 17 and 18 colours: the
  // first named, the others counted.
  Bytes row(64 * 16 * 4, 255);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 64; ++x) {
      const int tile = x / 16, colours = tile == 0 ? 3 : 15 + tile;
      row[static_cast<std::size_t>(4 * (y * 64 + x))] = static_cast<std::uint8_t>(8 * ((y * 16 + x % 16) % colours));
    }
  }
  box.write("row.png", rgbaPng(64, 16, row));
  box.write("game.toml", Outputs + sprite("row", "row.png"));
  const auto counted = box.run("gfxbuild", {"game.toml"});
  EXPECT_EQ(counted.status, 1);
  EXPECT_EQ(counted.err, "gfxbuild: game.toml:10: sprite 'row': the tile at pixel (16, 0) of 'row.png' has 16 colours, and "
                         "2 more tiles have more than 15; a tile may have 15 and transparency\n");
}

TEST(Gfxbuild, SpriteImageSizeIsTheSmallestThatHoldsTheTiles) {
  // 128 x 129 tiles of one colour, all kept (dedupe none): 16512 tiles,
  // more than a 1 MiB image holds (16384); with tile 0xFF left blank, they
  // reach up to tile 16512.
  const int width = 2048, height = 2064;
  Sandbox box;
  box.write("wall.pcx", testkit::makePcx256(width, height, Bytes(static_cast<std::size_t>(width) * height, 1),
                                            rampPalette()));
  const std::string wall = sprite("wall", "wall.pcx", "frame_width = 2048\nframe_height = 48\ndedupe = \"none\"\n");
  box.write("game.toml", Outputs + wall);
  const auto automatic = box.run("gfxbuild", {"game.toml"}, quiet());
  ASSERT_EQ(automatic.status, 0) << automatic.err;
  EXPECT_EQ(std::filesystem::file_size(box.path("c1.rom")), 2097152u);
  EXPECT_EQ(romTiles(mapOf(box), "cartridge-sprite"), 16513u);
  EXPECT_EQ(spriteTile(box, 0xFF), Bytes(256, 0));
  EXPECT_EQ(spriteTile(box, 0x100), Bytes(256, 1));

  box.write("game.toml", Outputs + "sprite_image_size = \"1M\"\n" + wall);
  const auto small = box.run("gfxbuild", {"game.toml"}, quiet());
  EXPECT_EQ(small.status, 1);
  EXPECT_EQ(small.err, "gfxbuild: game.toml: output.sprite_image_size: 1048576 bytes hold 16384 tiles; this set "
                       "needs 16513: 2097152 bytes (\"2M\") or more\n");

  box.write("game.toml", Outputs + "sprite_image_size = 4194304\n" + wall);
  ASSERT_EQ(box.run("gfxbuild", {"game.toml"}, quiet()).status, 0);
  EXPECT_EQ(std::filesystem::file_size(box.path("c2.rom")), 4194304u);
}

TEST(Gfxbuild, FixTilesTakeTheFirstSixteenPalettes) {
  if (!kit::pngSupported()) GTEST_SKIP() << "this build writes no PNG";
  // Tiles of 15 colours each, no two tiles sharing one: each needs its own
  // palette. Colour c of tile t is (11t, 16c + 4, 200), opaque, and the top
  // left pixel of every tile is transparent.
  auto tiles = [](int count, int side, int first) {
    Bytes rgba(static_cast<std::size_t>(count * side * side) * 4);
    const std::size_t width = static_cast<std::size_t>(count * side);
    for (int t = 0; t < count; ++t) {
      for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
          std::uint8_t* p = &rgba[4 * (static_cast<std::size_t>(y) * width + static_cast<std::size_t>(t * side + x))];
          const int c = (y * side + x) % 15;
          p[0] = static_cast<std::uint8_t>(11 * (first + t));
          p[1] = static_cast<std::uint8_t>(16 * c + 4);
          p[2] = 200;
          p[3] = x == 0 && y == 0 ? 0 : 255;
        }
      }
    }
    return rgbaPng(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(side), rgba);
  };
  Sandbox box;
  box.write("sprites.png", tiles(20, 16, 0));
  box.write("font.png", tiles(3, 8, 20));
  // The sprites come first in the description, yet the fix cells get palettes 0 to 2.
  box.write("game.toml", Outputs + sprite("s", "sprites.png") + fix("font", "font.png"));
  const auto built = box.run("gfxbuild", {"game.toml"});
  ASSERT_EQ(built.status, 0) << built.err;
  EXPECT_NE(reportLine(built.out, "palettes: 23 (no packing needs fewer than 23)"), "") << built.out;
  const nlohmann::json map = mapOf(box);
  std::set<int> fixPalettes;
  for (const auto& cell : map["fixes"][0]["cells"]) fixPalettes.insert(cell["words"][0][0].get<int>() >> 12);
  EXPECT_EQ(fixPalettes, (std::set<int>{0, 1, 2}));
  // Each fix tile's colours are its palette's.
  const Bytes palettes = box.read("pal.bin");
  for (std::size_t t = 0; t < 3; ++t) {
    const std::uint16_t word = map["fixes"][0]["cells"][t]["words"][0][0].get<std::uint16_t>();
    const Bytes block = fixTile(box, word & 0xFFF);
    EXPECT_EQ(block[0], 0);
    for (int i = 1; i < 64; ++i) {
      const std::size_t entry = 32 * (word >> 12) + 2 * block[static_cast<std::size_t>(i)];
      const kit::ColourWord drawn{static_cast<std::uint16_t>(palettes[entry] << 8 | palettes[entry + 1])};
      const int c = i % 15;
      const auto red = static_cast<std::uint8_t>(11 * (20 + t)), green = static_cast<std::uint8_t>(16 * c + 4);
      EXPECT_EQ(drawn, kit::colourWordOf(red, green, 200))
          << t << " " << i;
    }
  }

  // Seventeen fix tiles that need a palette each are more than the fix layer reaches.
  box.write("font.png", tiles(17, 8, 0));
  const auto refused = box.run("gfxbuild", {"game.toml"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "gfxbuild: the fix cells need at least 17 palettes, and the fix layer reaches only palettes 0 to 15\n");
}

// A palette swap: written for the artist's editor as GIMP palettes that read
// back as the very words of the palette file, and drawn by romview.
TEST(Gfxbuild, PaletteSwapsAreWrittenForEditorsAndDrawnBack) {
  if (!kit::pngSupported()) GTEST_SKIP() << "this build writes no PNG";
  Sandbox box;
  std::mt19937 random(7);
  const Bytes hero = randomTile(random, 16, 0, 15);
  box.write("hero.pcx", testkit::makePcx256(16, 16, hero, rampPalette()));
  std::string swap = "GIMP Palette\n";
  for (int i = 0; i < 16; ++i) swap += std::to_string(15 * i) + " 40 " + std::to_string(255 - 9 * i) + "\n";
  box.write("hero_p2.gpl", swap);
  box.write("game.toml", Outputs + "palette_files = \"pals/\"\n[palettes]\nfirst = 1\n"
                         "[[palette]]\nname = \"hero\"\nfile = \"hero.pcx\"\nvariants = [\"hero_p2.gpl\"]\n" +
                         sprite("hero", "hero.pcx", "palette = \"hero\"\n"));
  const auto built = box.run("gfxbuild", {"game.toml"});
  ASSERT_EQ(built.status, 0) << built.err;
  const nlohmann::json map = mapOf(box);
  const auto& named = map["palettes"]["named"][0];
  EXPECT_EQ(named["number"], 1);
  EXPECT_EQ(named["variants"][0]["name"], "p2");
  EXPECT_EQ(named["variants"][0]["number"], 2);
  const Bytes header = box.read("gfx.h");
  EXPECT_NE(std::string(header.begin(), header.end()).find("#define HERO_PALETTE_P2 2"), std::string::npos);
  const Bytes palettes = box.read("pal.bin");
  for (const auto& [file, number] : {std::pair{"pals/hero.gpl", 1}, std::pair{"pals/hero_p2.gpl", 2}}) {
    const auto words = kit::readPaletteFile(box.path(file).string());
    ASSERT_TRUE(words) << words.reason();
    ASSERT_EQ(words->size(), 16u);
    for (std::size_t c = 0; c < 16; ++c) {
      const std::size_t at = 32 * static_cast<std::size_t>(number) + 2 * c;
      EXPECT_EQ((*words)[c].bits, palettes[at] << 8 | palettes[at + 1]) << file << " " << c;
    }
  }
  // Drawn with the swap: colour i of each pixel is the swap's colour i.
  const auto drawn = box.run("romview", {"gfx", "gfx.json", "--variant", "p2", "-o", "p2.png"});
  ASSERT_EQ(drawn.status, 0) << drawn.err;
  std::vector<std::string> notes;
  const auto back = kit::loadColourPicture(box.path("p2.png").string(), notes);
  ASSERT_TRUE(back) << back.reason();
  ASSERT_EQ(back->width, 16);
  for (std::size_t i = 0; i < hero.size(); ++i) {
    const int c = hero[i] % 16;
    const auto rgb = kit::rgb8Of(kit::colourWordOf(static_cast<std::uint8_t>(15 * c), 40, static_cast<std::uint8_t>(255 - 9 * c)));
    const std::uint8_t* pixel = &back->pixels[4 * i];
    if (c == 0) {
      EXPECT_EQ(pixel[3], 0) << i;
    } else {
      EXPECT_EQ((std::array<std::uint8_t, 4>{pixel[0], pixel[1], pixel[2], pixel[3]}),
                (std::array<std::uint8_t, 4>{rgb[0], rgb[1], rgb[2], 255}))
          << i;
    }
  }
}

namespace {

// A 32x16 RGBA Aseprite file of six frames, each a solid colour in its left
// half on layer "body" and a guide over everything on the hidden layer
// "guides"; tags, durations and a slice with a pivot.
Bytes asepriteHero() {
  testkit::AseFile file;
  file.width = 32;
  file.height = 16;
  testkit::AseLayer guides{"guides"};
  guides.visible = false;
  file.layers = {{"body"}, guides};
  for (int f = 0; f < 6; ++f) {
    testkit::AseCel body;
    body.width = 16;
    body.height = 16;
    body.pixels.resize(16 * 16 * 4);
    for (std::size_t i = 0; i < body.pixels.size(); i += 4) {
      body.pixels[i] = static_cast<std::uint8_t>(40 * f);
      body.pixels[i + 1] = 200;
      body.pixels[i + 2] = static_cast<std::uint8_t>(255 - 40 * f);
      body.pixels[i + 3] = 255;
    }
    body.kind = testkit::AseCel::Compressed;
    testkit::AseCel guide;
    guide.layer = 1;
    guide.width = 32;
    guide.height = 16;
    guide.pixels.assign(32 * 16 * 4, 255);
    file.frames.push_back({body, guide});
  }
  file.durations = {100, 17, 1000, 250, 50, 50};
  file.tags = {{"Walk Left", 0, 3, 2, 2}, {"spin", 2, 5, 0, 0}};
  file.slices = {{"hit box", 2, 1, 2, 8, 12, true, 4, 6}};
  return testkit::writeAseprite(file);
}

}  // namespace


// An Aseprite file is an asset's picture: every frame (or one tag's) a frame
// of the asset, the layers the editor shows (or the ones named), every tag an
// animation for the code, and every slice's bounds and pivot per frame.
TEST(Gfxbuild, TakesFramesTagsAndSlicesFromAnAsepriteFile) {
  Sandbox box;
  box.write("hero.aseprite", asepriteHero());
  box.write("game.toml", Outputs + sprite("hero", "hero.aseprite", "tags = true\n") +
                             sprite("spin", "hero.aseprite", "tag = \"spin\"\nautoanim = 4\n") +
                             sprite("ghost", "hero.aseprite", "tag = \"spin\"\nlayers = [\"guides\"]\n"));
  const auto built = box.run("gfxbuild", {"game.toml"});
  ASSERT_EQ(built.status, 0) << built.err;
  const Bytes header = box.read("gfx.h");
  const std::string h(header.begin(), header.end());
  for (const char* line : {
           "#define HERO_FRAME_COUNT 6", "#define HERO_WIDTH 2", "#define HERO_WALK_LEFT_LENGTH 6",
           "static const int8_t hero_walk_left_frames[6] = {0, 1, 2, 3, 2, 1};",
           "static const int16_t hero_walk_left_ms[6] = {100, 17, 1000, 250, 1000, 17};",
           // 59.19 video frames a second: 5.9 -> 6, 1.0 -> 1, 59.2 -> 59, 14.8 -> 15.
           "static const int8_t hero_walk_left_ticks[6] = {6, 1, 59, 15, 59, 1};", "#define HERO_WALK_LEFT_REPEAT 2",
           "static const int8_t hero_spin_frames[4] = {2, 3, 4, 5};",
           // The slice from frame 2 on; before it, nothing.
           "static const int8_t hero_hit_box_boxes[24] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 8, 12, 1, 2, 8, 12, 1, 2, 8, "
           "12, 1, 2, 8, 12};",
           "static const int8_t hero_hit_box_pivots[12] = {0, 0, 0, 0, 4, 6, 4, 6, 4, 6, 4, 6};",
           "#define SPIN_PHASES 4", "#define GHOST_FRAME_COUNT 4"}) {
    EXPECT_NE(h.find(line), std::string::npos) << line;
  }
  // Drawn back: hero's frames are the strip of the file's six canvases;
  // ghost drew the hidden guides alone, opaque white all over.
  if (kit::pngSupported()) {
    const auto drawn = box.run("romview", {"gfx", "gfx.json", "--asset", "ghost", "-o", "ghost.png"});
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    std::vector<std::string> notes;
    const auto ghost = kit::loadColourPicture(box.path("ghost.png").string(), notes);
    ASSERT_TRUE(ghost);
    EXPECT_EQ(ghost->width, 128);
    EXPECT_EQ(std::count(ghost->pixels.begin(), ghost->pixels.end(), 255), 128 * 16 * 4);
  }

  const struct {
    std::string more;
    std::string err;
  } refusals[] = {
      {"tag = \"run\"\n", "gfxbuild: game.toml:10: sprite 'a': picture 'hero.aseprite': no tag 'run' (its tags: Walk "
                          "Left, spin)\n"},
      {"layers = [\"arms\"]\n", "gfxbuild: game.toml:10: sprite 'a': picture 'hero.aseprite': layers: no layer 'arms' "
                                "(the layers: body, guides)\n"},
      {"tags = true\nframe_width = 16\n", "gfxbuild: game.toml:10: sprite 'a': picture 'hero.aseprite': tags takes "
                                          "the file's frames as they are; leave out the frame size, or take one tag\n"},
      {"tags = true\ntag = \"spin\"\n", "gfxbuild: game.toml:13:8: sprite[1].tags: takes every tag as an animation; "
                                        "tag = \"spin\" takes one tag's frames: give one of the two\n"},
  };
  for (const auto& r : refusals) {
    box.write("game.toml", Outputs + sprite("a", "hero.aseprite", r.more));
    const auto refused = box.run("gfxbuild", {"game.toml"}, quiet());
    EXPECT_EQ(refused.status, 1) << r.more;
    EXPECT_EQ(refused.err, r.err) << r.more;
  }
  // A tag name that the code would give twice is refused as any clash is.
  box.write("game.toml", Outputs + sprite("a", "hero.aseprite", "tags = true\ndata = { spin_length = 1 }\n"));
  const auto clash = box.run("gfxbuild", {"game.toml"}, quiet());
  EXPECT_EQ(clash.status, 1);
  EXPECT_NE(clash.err.find("would be named A_SPIN_LENGTH, which is already"), std::string::npos) << clash.err;
  // Only an Aseprite file has tags.
  box.write("p.pcx", tileRow({randomTile(*std::make_unique<std::mt19937>(1), 16)}, 16));
  box.write("game.toml", Outputs + sprite("a", "p.pcx", "tag = \"spin\"\n"));
  const auto notAse = box.run("gfxbuild", {"game.toml"}, quiet());
  EXPECT_EQ(notAse.err, "gfxbuild: game.toml:10: sprite 'a': layers, tag and tags choose from an Aseprite file, and "
                        "picture 'p.pcx' is none\n");
}
