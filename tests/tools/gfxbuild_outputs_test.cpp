// gfxbuild's outputs: written all or nothing and only when changed, the same bytes for the same description, the
// example project drawn back, the dependency file, and CD sprite files.
#include "tools/gfxbuild_support.h"

using namespace gfxbuildtest;

TEST(Gfxbuild, WritesAllOrNothingAndOnlyWhatChanged) {
  std::mt19937 random(8);
  Sandbox box;
  box.write("a.pcx", tileRow({randomTile(random, 16), randomTile(random, 16)}, 16));
  box.write("f.pcx", tileRow({randomTile(random, 8)}, 8));
  box.write("game.toml", Outputs + sprite("a", "a.pcx") + fix("f", "f.pcx"));
  const auto first = box.run("gfxbuild", {"game.toml"});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(reportLine(first.out, "written: "),
            "written: c1.rom, c2.rom, s1.rom, pal.bin, gfx.h, gfx.inc, gfx.json");
  const auto built = box.files();

  // A second run rewrites nothing; a changed sprite rewrites what it touches.
  const auto before = std::filesystem::last_write_time(box.path("s1.rom"));
  const auto again = box.run("gfxbuild", {"game.toml"});
  EXPECT_EQ(reportLine(again.out, "unchanged: "),
            "unchanged: c1.rom, c2.rom, s1.rom, pal.bin, gfx.h, gfx.inc, gfx.json");
  EXPECT_EQ(reportLine(again.out, "written: "), "");
  box.write("a.pcx", tileRow({randomTile(random, 16), randomTile(random, 16)}, 16));
  const auto changed = box.run("gfxbuild", {"game.toml"});
  EXPECT_EQ(reportLine(changed.out, "written: "), "written: c1.rom, c2.rom");
  EXPECT_EQ(std::filesystem::last_write_time(box.path("s1.rom")), before);

  // One output that cannot be written: no output changes, nothing is left behind.
  const auto current = box.files();
  box.write("a.pcx", tileRow({randomTile(random, 16), randomTile(random, 16)}, 16));
  std::filesystem::permissions(box.path("c2.rom"), std::filesystem::perms::owner_write |
                                                         std::filesystem::perms::group_write |
                                                         std::filesystem::perms::others_write,
                               std::filesystem::perm_options::remove);
  const auto refused = box.run("gfxbuild", {"game.toml"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("c2.rom"), std::string::npos) << refused.err;
  auto now = box.files();
  now.erase("a.pcx");
  auto expected = current;
  expected.erase("a.pcx");
  EXPECT_TRUE(now == expected);

  // A dry run reports and writes nothing.
  std::filesystem::permissions(box.path("c2.rom"), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  const auto dry = box.run("gfxbuild", {"--dry-run", "game.toml"});
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_NE(reportLine(dry.out, "dry run: nothing written"), "") << dry.out;
  now = dry.files;
  now.erase("a.pcx");
  EXPECT_TRUE(now == expected);
}

TEST(Gfxbuild, TheSameDescriptionGivesTheSameBytes) {
  std::mt19937 random(9);
  std::vector<Bytes> tiles;
  for (int i = 0; i < 12; ++i) tiles.push_back(randomTile(random, 16, (i % 3) * 16 + 1, (i % 3) * 16 + 15));
  const Bytes picture = tileRow(tiles, 16);
  Sandbox one, two;
  for (const Sandbox* box : {&one, &two}) {
    box->write("t.pcx", picture);
    // Two assets may share a picture.
    box->write("game.toml", Outputs + sprite("t", "t.pcx", "frame_width = 64\n") + sprite("whole", "t.pcx"));
    ASSERT_EQ(box->run("gfxbuild", {"game.toml"}).status, 0);
  }
  EXPECT_TRUE(one.files() == two.files());
  // Three banks, three palettes.
  EXPECT_EQ(mapOf(one)["palettes"]["count"], 3);

  // An output may not be an input.
  one.write("game.toml", "[output]\nc1 = \"c1.rom\"\nc2 = \"t.pcx\"\npalettes = \"pal.bin\"\n" + sprite("t", "t.pcx"));
  const auto refused = one.run("gfxbuild", {"game.toml"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "gfxbuild: game.toml:3:6: output.c2: the same file as the picture of sprite 't' (game.toml:6)\n");
  EXPECT_EQ(one.files().at("t.pcx"), picture);
}

TEST(Gfxbuild, TheExampleProjectDrawsBackExactly) {
  if (!kit::pngSupported()) GTEST_SKIP() << "this build reads no PNG";
  Sandbox box;
  const std::filesystem::path example = std::filesystem::path(KIT_FIXTURE_DIR) / ".." / ".." / "examples" / "game";
  std::filesystem::copy(example / "game.toml", box.path("game.toml"));
  std::filesystem::copy(example / "art", box.path("art"), std::filesystem::copy_options::recursive);
  std::filesystem::copy(example / "maps", box.path("maps"), std::filesystem::copy_options::recursive);
  const auto built = box.run("gfxbuild", {"game.toml"}, quiet());
  ASSERT_EQ(built.status, 0) << built.err;
  const nlohmann::json parsed = mapOf(box, "build/gfx.json");
  std::vector<std::pair<std::string, std::string>> assets;  // name, picture
  for (const auto& a : parsed["sprites"]) assets.emplace_back(a["name"], a["picture"]);
  for (const auto& a : parsed["fixes"]) assets.emplace_back(a["name"], a["picture"]);
  ASSERT_EQ(assets.size(), 6u);
  for (const auto& [name, picture] : assets) {
    const auto drawn = box.run("romview", {"gfx", "build/gfx.json", "--asset", name, "-o", name + ".png"},
                               quiet());
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    std::vector<std::string> notes;
    // The Aseprite file's frames are checked against the strip of them that
    // scripts/make-example-aseprite.py wrote beside the golden case's copy
    // (hero_breathe: the first four).
    const bool aseprite = picture.ends_with(".aseprite");
    const std::string reference = aseprite ? (std::filesystem::path(KIT_FIXTURE_DIR) / ".." / "gfxbuild" / "cases" /
                                              "example-game" / "art" / "hero.png").string()
                                           : box.path(picture).string();
    const kit::Result<kit::ColourPicture> source = kit::loadColourPicture(reference, notes);
    const kit::Result<kit::ColourPicture> back = kit::loadColourPicture(box.path(name + ".png").string(), notes);
    ASSERT_TRUE(source && back);
    if (!aseprite) {
      ASSERT_EQ(back->width, source->width) << name;
    }
    ASSERT_LE(back->width, source->width) << name;
    ASSERT_EQ(back->height, source->height) << name;
    std::size_t wrong = 0;
    for (std::size_t at = 0; at < static_cast<std::size_t>(back->width) * back->height; ++at) {
      const std::size_t w = static_cast<std::size_t>(back->width);
      const std::size_t i = at / w * static_cast<std::size_t>(source->width) + at % w;
      std::array<std::uint8_t, 4> expected{0, 0, 0, 0};
      bool drawnPixel = false;
      std::array<std::uint8_t, 3> rgb{};
      if (source->indexed) {
        const std::uint8_t index = source->pixels[i];
        drawnPixel = index % 16 != 0;
        rgb = source->palette[index];
      } else {
        drawnPixel = source->pixels[4 * i + 3] >= 128;
        rgb = {source->pixels[4 * i], source->pixels[4 * i + 1], source->pixels[4 * i + 2]};
      }
      if (drawnPixel) {
        const auto colour = kit::rgb8Of(kit::colourWordOf(rgb[0], rgb[1], rgb[2]));
        expected = {colour[0], colour[1], colour[2], 255};
      }
      const std::array<std::uint8_t, 4> got = {back->pixels[4 * at], back->pixels[4 * at + 1],
                                               back->pixels[4 * at + 2], back->pixels[4 * at + 3]};
      wrong += got != expected;
    }
    EXPECT_EQ(wrong, 0u) << name;
  }
  // Without --asset, all of them one below the other; a name the map lacks is refused.
  const auto all = box.run("romview", {"gfx", "build/gfx.json", "-o", "all.png"}, quiet());
  ASSERT_EQ(all.status, 0) << all.err;
  std::vector<std::string> notes;
  const kit::Result<kit::ColourPicture> whole = kit::loadColourPicture(box.path("all.png").string(), notes);
  ASSERT_TRUE(whole) << whole.reason();
  EXPECT_EQ(whole->width, 512);  // the hero's strip of 8 frames, and the level's 32 cells
  // hero, hero_breathe, country, logo, font, hud_font, then the tile maps level1 and hud
  EXPECT_EQ(whole->height, 64 + 64 + 224 + 32 + 112 + 112 + 14 * 16 + 4 * 8);
  const auto unknown = box.run("romview", {"gfx", "build/gfx.json", "--asset", "villain", "-o", "v.png"}, quiet());
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(unknown.err, "romview: 'build/gfx.json' has no asset or tile map 'villain'\n");
  EXPECT_FALSE(box.exists("v.png"));
  // No file the map names may be the picture written.
  // Nor any picture the set was built from, drawn or not, however it is named.
  for (const std::string name : {"build/palettes.bin", "build/game-c2.rom", "build/gfx.json", "art/hero.aseprite",
                                  "build/../art/font_8x16.png", "./art/country_tiles.png"}) {
    const Bytes before = box.read(name);
    const auto over = box.run("romview", {"gfx", "build/gfx.json", "--asset", "hero_breathe", "-o", name}, quiet());
    EXPECT_EQ(over.status, 1) << name;
    EXPECT_NE(over.err.find("are the same file"), std::string::npos) << name << ": " << over.err;
    EXPECT_EQ(box.read(name), before) << name;
  }
  // A map that does not hold together is refused, naming the key.
  const Bytes mapText = box.read("build/gfx.json");
  std::string lying(mapText.begin(), mapText.end());
  lying.replace(lying.find("\"frame_width\": 64"), 17, "\"frame_width\": 65536");
  std::filesystem::create_directories(box.path("lie"));
  box.write("lie/gfx.json", lying);
  const auto refusedMap = box.run("romview", {"gfx", "lie/gfx.json", "-o", "l.png"}, quiet());
  EXPECT_EQ(refusedMap.status, 1);
  EXPECT_EQ(refusedMap.err,
            "romview: 'lie/gfx.json': sprites[0].frame_width: not a whole number from 16 to 8192\n");
  EXPECT_FALSE(box.exists("l.png"));
  // A map that names tiles past the end of its ROMs is refused, not read past.
  std::filesystem::resize_file(box.path("build/game-c1.rom"), 64);
  std::filesystem::resize_file(box.path("build/game-c2.rom"), 64);
  const auto cut = box.run("romview", {"gfx", "build/gfx.json", "--asset", "hero", "-o", "c.png"}, quiet());
  EXPECT_EQ(cut.status, 1);
  EXPECT_EQ(cut.err, "romview: sprite 'hero' uses tile 1; the sprite ROM pair holds 1\n");
  EXPECT_FALSE(box.exists("c.png"));
}

// make, given the rule --depfile writes, builds the set again when a
// picture or the description changes, and not otherwise.
TEST(Gfxbuild, ADependencyFileTellsMakeWhenToBuildAgain) {
  KIT_POSIX_ONLY("make and sh");
  if (std::system("command -v make >/dev/null 2>&1") != 0) GTEST_SKIP() << "no make on this machine";
  Sandbox box;
  std::filesystem::create_directories(box.path("art"));
  box.write("art/a b.pcx", tileRow({Bytes(256, 3)}, 16));
  box.write("art/game.toml", "[output]\nc1 = \"../out/c1.rom\"\nc2 = \"../out/c2.rom\"\npalettes = \"../out/p.bin\"\n" +
                                 sprite("a", "a b.pcx"));
  const auto built = box.run("gfxbuild", {"art/game.toml", "--depfile", "out/game.d"}, quiet());
  ASSERT_EQ(built.status, 0) << built.err;
  const Bytes rule = box.read("out/game.d");
  EXPECT_EQ(std::string(rule.begin(), rule.end()),
            "out/c1.rom out/c2.rom out/p.bin: art/game.toml art/a\\ b.pcx\n");
  box.write("Makefile", std::string("out/c1.rom:\n\t") + KIT_TOOL_DIR + "/gfxbuild art/game.toml --depfile out/game.d\n"
                        "include out/game.d\n");
  const std::string make = "cd '" + box.dir().string() + "' && make -q out/c1.rom";
  EXPECT_EQ(std::system(make.c_str()), 0) << "up to date";
  std::filesystem::last_write_time(box.path("art/a b.pcx"),
                                   std::filesystem::last_write_time(box.path("out/c1.rom")) + std::chrono::seconds(5));
  EXPECT_NE(std::system(make.c_str()), 0) << "a picture changed";
  // The same file as an input is refused, named as the option.
  const auto refused = box.run("gfxbuild", {"art/game.toml", "--depfile", "art/game.toml"}, quiet());
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "gfxbuild: --depfile: the same file as the description\n");

  // A tile map's external tileset is a file the set is built from too.
  if (!kit::pngSupported()) return;
  const std::filesystem::path tiled = std::filesystem::path(KIT_FIXTURE_DIR) / "tiled";
  box.write("art/level.tmj", testkit::readFile(tiled / "csv-tsj.tmj"));
  std::filesystem::create_directories(box.path("art/source"));
  for (const char* f : {"tiles.tsj", "tiles.png", "extra.png"}) {
    box.write(std::string("art/source/") + f, testkit::readFile(tiled / "source" / f));
  }
  box.write("art/game.toml", "[output]\nc1 = \"../out/c1.rom\"\nc2 = \"../out/c2.rom\"\npalettes = \"../out/p.bin\"\n" +
                                 sprite("tiles", "source/tiles.png", "kind = \"tiles\"\n") +
                                 sprite("extra", "source/extra.png", "kind = \"tiles\"\n") +
                                 "[[tilemap]]\nname = \"level\"\nfile = \"level.tmj\"\nlayer = \"ground\"\n"
                                 "target = \"sprites\"\n");
  const auto mapped = box.run("gfxbuild", {"art/game.toml", "--depfile", "out/game.d"}, quiet());
  ASSERT_EQ(mapped.status, 0) << mapped.err;
  const Bytes mapRule = box.read("out/game.d");
  EXPECT_EQ(std::string(mapRule.begin(), mapRule.end()),
            "out/c1.rom out/c2.rom out/p.bin: art/game.toml art/source/tiles.png art/source/extra.png art/level.tmj "
            "art/source/tiles.tsj\n");
  EXPECT_EQ(std::system(make.c_str()), 0) << "up to date";
  std::filesystem::last_write_time(box.path("art/source/tiles.tsj"),
                                   std::filesystem::last_write_time(box.path("out/c1.rom")) + std::chrono::seconds(5));
  EXPECT_NE(std::system(make.c_str()), 0) << "the tileset changed";
}

// A Neo Geo CD's sprite file holds 1 MiB: more tiles are refused, or split
// over numbered files, each named in the map with its first tile, and the
// set draws back from them exactly.
TEST(Gfxbuild, CdSpriteFilesSplitAtOneMebibyte) {
  std::mt19937 random(14);
  const int across = 80, down = 103;  // 8,240 tiles
  Bytes pixels(static_cast<std::size_t>(across * 16) * static_cast<std::size_t>(down * 16));
  for (std::uint8_t& p : pixels) p = static_cast<std::uint8_t>(1 + random() % 15);
  Sandbox box;
  box.write("many.pcx", testkit::makePcx256(across * 16, down * 16, pixels, rampPalette()));
  const std::string outputs = "[output]\nspr = \"out/GAME.SPR\"\npalettes = \"out/p.bin\"\nmap = \"out/gfx.json\"\n";
  const std::string asset = sprite("many", "many.pcx", "dedupe = \"none\"\nframe_width = 1280\nframe_height = 16\n");
  box.write("game.toml", outputs + asset);
  const auto refused = box.run("gfxbuild", {"game.toml"}, quiet());
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "gfxbuild: game.toml: output.spr: the sprites reach tile 8240, and a CD sprite file holds 8192 "
                         "tiles (1 MiB); set spr_split = true to write them as several files\n");
  EXPECT_FALSE(box.exists("out"));

  box.write("game.toml", "[output]\nspr_split = true\n" + outputs.substr(9) + asset);
  const auto split = box.run("gfxbuild", {"game.toml"}, quiet());
  ASSERT_EQ(split.status, 0) << split.err;
  EXPECT_EQ(std::filesystem::file_size(box.path("out/GAME0.SPR")), 8192u * 128);
  EXPECT_EQ(std::filesystem::file_size(box.path("out/GAME1.SPR")), 49u * 128);
  EXPECT_FALSE(box.exists("out/GAME.SPR"));
  const nlohmann::json map = mapOf(box, "out/gfx.json");
  ASSERT_EQ(map["roms"].size(), 2u);
  EXPECT_EQ(map["roms"][1]["files"][0], "out/GAME1.SPR");
  EXPECT_EQ(map["roms"][1]["first_tile"], 8192);
  EXPECT_EQ(map["roms"][1]["tiles"], 49);
  // Drawn back from the two files: the picture.
  if (!kit::pngSupported()) return;  // romview writes PNG pictures only
  const auto drawn = box.run("romview", {"gfx", "out/gfx.json", "-o", "back.png"}, quiet());
  ASSERT_EQ(drawn.status, 0) << drawn.err;
  std::vector<std::string> notes;
  const kit::Result<kit::ColourPicture> back = kit::loadColourPicture(box.path("back.png").string(), notes);
  ASSERT_TRUE(back) << back.reason();
  const auto palette = rampPalette();
  std::size_t wrong = 0;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const auto word = kit::rgb8Of(kit::colourWordOf(palette[3 * pixels[i]], palette[3 * pixels[i] + 1],
                                                     palette[3 * pixels[i] + 2]));
    wrong += back->pixels[4 * i] != word[0] || back->pixels[4 * i + 1] != word[1] || back->pixels[4 * i + 2] != word[2];
  }
  EXPECT_EQ(wrong, 0u);
}
