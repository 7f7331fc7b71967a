// gfxbuild's cartridges and page: the viewer for MAME, the page to look at, the host sets, and the .neo file.
#include "tools/gfxbuild_support.h"

using namespace gfxbuildtest;

// The viewer cartridge: a folder MAME runs as it is (the host set's files
// and the board's at their exact sizes), the map with its pages beside them,
// and romview viewer's drawing of a page. What MAME shows of it is
// tests/machine/mame_test.cpp's to judge.
TEST(Gfxbuild, WritesAViewerCartridgeForMame) {
  Sandbox box;
  std::mt19937 random(33);
  box.write("hero.pcx", tileRow({randomTile(random, 16), randomTile(random, 16)}, 16));
  box.write("font.pcx", tileRow({randomTile(random, 8), randomTile(random, 8)}, 8));
  box.write("game.toml", Outputs + "viewer_neo = \"view.neo\"\n" + sprite("hero", "hero.pcx", "frame_width = 16\n") +
                             fix("font", "font.pcx"));
  const auto built = box.run("gfxbuild", {"game.toml", "--viewer", "view"}, quiet());
  ASSERT_EQ(built.status, 0) << built.err;
  EXPECT_EQ(reportLine(built.out, "viewer:"), "viewer: 3 pages as puzzledp; run it: mame puzzledp -rompath view");
  const std::map<std::string, std::uintmax_t> sizes = {
      {"view/puzzledp/202-p1.p1", 524288}, {"view/puzzledp/202-s1.s1", 131072}, {"view/puzzledp/202-m1.m1", 131072},
      {"view/puzzledp/202-v1.v1", 524288}, {"view/puzzledp/202-c1.c1", 1048576}, {"view/puzzledp/202-c2.c2", 1048576},
      {"view/neogeo/sp-s2.sp1", 131072},   {"view/neogeo/sfix.sfix", 131072},     {"view/neogeo/sm1.sm1", 131072},
      {"view/neogeo/000-lo.lo", 131072}};
  for (const auto& [name, size] : sizes) EXPECT_EQ(std::filesystem::file_size(box.path(name)), size) << name;
  // The program as the 68000 reads it (MAME's file swaps each word's bytes):
  // the header's "NEO-GEO", the pointer to the viewer's data and its mark.
  Bytes program = box.read("view/puzzledp/202-p1.p1");
  for (std::size_t i = 0; i + 1 < program.size(); i += 2) std::swap(program[i], program[i + 1]);
  EXPECT_EQ(std::string(program.begin() + 0x100, program.begin() + 0x107), "NEO-GEO");
  const std::uint32_t data = program[0x1F4] << 24 | program[0x1F5] << 16 | program[0x1F6] << 8 | program[0x1F7];
  EXPECT_EQ(std::string(program.begin() + data, program.begin() + data + 2), "KV");
  // The same program in the viewer's .neo file, its words as in MAME's.
  const Bytes neo = box.read("view.neo");
  ASSERT_GT(neo.size(), 4096u + 0x200);
  EXPECT_EQ(std::string(neo.begin(), neo.begin() + 3), "NEO");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&neo[44])), "KIT VIEWER");
  const Bytes file = box.read("view/puzzledp/202-p1.p1");
  EXPECT_TRUE(std::equal(file.begin(), file.begin() + 0x10000, neo.begin() + 4096));
  // The pages, in the output map and in the folder's (whose names lead back).
  const nlohmann::json map = mapOf(box, "view/gfx.json");
  EXPECT_EQ(map["root"], "..");
  EXPECT_EQ(map["viewer"], mapOf(box)["viewer"]);
  ASSERT_EQ(map["viewer"]["pages"].size(), 3u);  // the hero's frames, the font's cells, the palettes
  EXPECT_EQ(map["viewer"]["pages"][0][0], nlohmann::json::parse(R"({"text": "1/3 HERO FRAMES 0-1", "x": 0, "y": 8})"));

  if (!kit::pngSupported()) return;  // romview writes PNG pictures only
  const auto drawn = box.run("romview", {"viewer", "view", "--page", "1", "--frame", "30", "-o", "page.png"}, quiet());
  ASSERT_EQ(drawn.status, 0) << drawn.err;
  {
    std::vector<std::string> notes;
    const kit::Result<kit::ColourPicture> page = kit::loadColourPicture(box.path("page.png").string(), notes);
    ASSERT_TRUE(page) << page.reason();
    EXPECT_EQ(page->width, 320);
    EXPECT_EQ(page->height, 224);
  }
  const std::vector<std::pair<std::vector<std::string>, std::string>> refusals = {
      {{"viewer", "view", "--page", "4", "-o", "x.png"}, "romview: the viewer has 3 pages; there is no page 4\n"},
      {{"viewer", "view", "--variant", "p2", "-o", "x.png"}, "romview: the viewer has no palette variant 'p2' (it has none)\n"},
      {{"viewer", "view", "-o", "view/gfx.json"},
       "romview: 'view/gfx.json' and 'view/gfx.json' are the same file; give each its own name\n"},
      {{"viewer", "view/neogeo", "-o", "x.png"}, "romview: cannot read map 'view/neogeo/gfx.json': no such file\n"},
  };
  for (const auto& [args, err] : refusals) {
    const auto refused = box.run("romview", args, quiet());
    EXPECT_EQ(refused.status, 1) << err;
    EXPECT_EQ(refused.err, err);
  }
}

// The page: written whole with the set, holding everything it shows (no
// address outside it), warning of a frame the hardware cannot show whole;
// refused, writing nothing, where it would replace an input or where the
// build writes no PNG.
TEST(Gfxbuild, WritesTheSetAsAPageToLookAt) {
  Sandbox box;
  std::mt19937 random(36);
  std::vector<Bytes> tiles;
  for (int i = 0; i < 97; ++i) tiles.push_back(randomTile(random, 16));
  box.write("wide.pcx", tileRow(tiles, 16));  // 97 strips: one more than the hardware draws on a line
  box.write("font.pcx", tileRow({randomTile(random, 8)}, 8));
  box.write("game.toml", Outputs + sprite("wide", "wide.pcx") + fix("font", "font.pcx"));
  if (!kit::pngSupported()) {
    const auto refused = box.run("gfxbuild", {"game.toml", "--report", "page.html"}, quiet());
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "gfxbuild: --report: the report page's pictures are PNG, which this build cannot write\n");
    EXPECT_FALSE(box.exists("c1.rom"));
    return;
  }
  const auto built = box.run("gfxbuild", {"game.toml", "--report", "out/page.html"}, quiet());
  ASSERT_EQ(built.status, 0) << built.err;
  EXPECT_NE(built.out.find("page.html"), std::string::npos) << built.out;
  const Bytes bytes = box.read("out/page.html");
  const std::string page(bytes.begin(), bytes.end());
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>"));
  EXPECT_TRUE(page.ends_with("</html>\n"));
  for (const char* outside : {"src=\"http", "href=\"http", "src=\"//", "@import", "url(http"}) {
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  }
  EXPECT_NE(page.find("sprite 'wide' frame 0 takes 97 sprites; the hardware has 381 and draws 96 on one line: it "
                      "cannot be shown whole at once"),
            std::string::npos);
  // The page may not replace the description, and a refused build writes nothing.
  std::filesystem::remove(box.path("c1.rom"));
  const auto refused = box.run("gfxbuild", {"game.toml", "--report", "game.toml"}, quiet());
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "gfxbuild: --report: the same file as the description\n");
  EXPECT_FALSE(box.exists("c1.rom"));
}

// What the page cannot hold is left off it with a warning, never refusing
// the build: an asset of more pixels than a picture of the page holds, and
// a tile map of 1024 x 512 cells (16384 x 8192 pixels).
TEST(Gfxbuild, ThePageLeavesOffWhatItCannotHold) {
  if (!kit::pngSupported()) GTEST_SKIP() << "this build writes no PNG";
  Sandbox box;
  std::mt19937 random(41);
  std::vector<Bytes> tiles;
  for (int i = 0; i < 4; ++i) tiles.push_back(randomTile(random, 16));
  // 4096 x 2048 pixels, the four tiles over and over.
  Bytes pixels(std::size_t{4096} * 2048);
  for (std::size_t y = 0; y < 2048; ++y) {
    for (std::size_t x = 0; x < 4096; ++x) pixels[y * 4096 + x] = tiles[(x / 16 + y / 16) % 4][(y % 16) * 16 + x % 16];
  }
  box.write("big.pcx", testkit::makePcx256(4096, 2048, pixels));
  box.write("tiles.pcx", tileRow(tiles, 16));
  std::string cells;
  for (int i = 0; i < 1024 * 512; ++i) {
    if (i > 0) cells += ',';
    cells += static_cast<char>('1' + i % 4);
  }
  box.write("level.tmj", R"({"orientation":"orthogonal","width":1024,"height":512,"tilewidth":16,"tileheight":16,)"
                         R"("tilesets":[{"firstgid":1,"name":"t","image":"tiles.pcx","tilewidth":16,"tileheight":16,)"
                         R"("imagewidth":64,"imageheight":16,"columns":4,"tilecount":4}],"layers":[{"type":"tilelayer",)"
                         R"("name":"ground","width":1024,"height":512,"data":[)" + cells + "]}]}");
  box.write("game.toml", Outputs + sprite("big", "big.pcx", "frame_width = 512\nframe_height = 512\n") +
                             sprite("tiles", "tiles.pcx", "kind = \"tiles\"\n") +
                             "\n[[tilemap]]\nname = \"level\"\nfile = \"level.tmj\"\nlayer = \"ground\"\ntarget = \"sprites\"\n");
  const auto built = box.run("gfxbuild", {"game.toml", "--report", "page.html"}, quiet());
  ASSERT_EQ(built.status, 0) << built.err;
  const Bytes bytes = box.read("page.html");
  const std::string page(bytes.begin(), bytes.end());
  EXPECT_NE(page.find("sprite 'big' is left off the page: its picture of 8388608 pixels is more than the 4194304 a "
                      "picture holds (romview gfx --asset big draws it)"),
            std::string::npos);
  EXPECT_NE(page.find("tilemap 'level' is left off the page: its picture of 134217728 pixels is more than the 4194304 a "
                      "picture holds (romview gfx --asset level draws it)"),
            std::string::npos);
  // The page holds the ROM's fill and the small tileset, not the pictures left off.
  EXPECT_LT(page.size(), std::size_t{2} << 20);
}

TEST(Gfxbuild, RefusesAViewerNoHostSetHolds) {
  Sandbox box;
  std::mt19937 random(34);
  box.write("hero.pcx", tileRow({randomTile(random, 16)}, 16));
  box.write("game.toml", Outputs + "host = \"kof98\"\n" + sprite("hero", "hero.pcx"));
  const auto unknown = box.run("gfxbuild", {"game.toml", "--viewer", "view"}, quiet());
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(unknown.err, "gfxbuild: game.toml:9:8: output.host: 'kof98' is not a MAME set the kit knows (puzzledp, "
                         "turfmast, magdrop3, mslug2)\n");
  box.write("game.toml", Outputs + sprite("hero", "hero.pcx", "first_tile = 300000\n"));
  const auto big = box.run("gfxbuild", {"game.toml", "--viewer", "view", "--dry-run"}, quiet());
  EXPECT_EQ(big.status, 1);
  EXPECT_TRUE(big.err.starts_with("gfxbuild: --viewer: the viewer does not fit a host set: it needs "
                                  "300009 sprite tiles and "))
      << big.err;
  EXPECT_TRUE(big.err.ends_with(" bytes of program; the largest host set, mslug2, holds 262144 tiles and 1048576 "
                                "bytes\n"))
      << big.err;
  EXPECT_FALSE(box.exists("view"));
}

// The game's .neo file, split back by a reader written here from its
// layout, gives the files of its ROM set byte for byte; romview neo lists
// its parts and draws its tiles.
TEST(Gfxbuild, ANeoFileSplitsBackIntoTheRomSet) {
  Sandbox box;
  const std::filesystem::path golden = std::filesystem::path(KIT_SOURCE_DIR) / "tests" / "gfxbuild" / "cases" / "romset";
  for (const char* file : {"game.toml", "hero.pcx", "font.pcx", "idle.bin", "owned-p1.p1"}) {
    std::filesystem::copy(golden / file, box.path(file));
  }
  const auto built = box.run("gfxbuild", {"game.toml"}, quiet());
  ASSERT_EQ(built.status, 0) << built.err;
  const Bytes neo = box.read("out/game.neo");
  ASSERT_GE(neo.size(), 4096u);
  EXPECT_EQ(Bytes(neo.begin(), neo.begin() + 4), (Bytes{'N', 'E', 'O', 1}));
  const auto le32 = [&](std::size_t at) {
    return std::uint32_t{neo[at]} | std::uint32_t{neo[at + 1]} << 8 | std::uint32_t{neo[at + 2]} << 16 |
           std::uint32_t{neo[at + 3]} << 24;
  };
  EXPECT_EQ(le32(28), 2026u);  // year
  EXPECT_EQ(le32(32), 10u);    // genre: puzzle
  EXPECT_EQ(le32(40), 0x1234u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&neo[44])), "IDLE");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&neo[77])), "Kit tests");
  std::vector<Bytes> parts;
  std::size_t at = 4096;
  for (std::size_t p = 0; p < 6; ++p) {
    const std::uint32_t size = le32(4 + 4 * p);
    ASSERT_LE(at + size, neo.size());
    parts.emplace_back(neo.begin() + static_cast<std::ptrdiff_t>(at), neo.begin() + static_cast<std::ptrdiff_t>(at + size));
    at += size;
  }
  EXPECT_EQ(at, neo.size());
  // Each part is its file's bytes, the rest of the longer of the two zeros.
  const auto same = [](const Bytes& part, const Bytes& file, const char* what) {
    const std::size_t common = std::min(part.size(), file.size());
    EXPECT_TRUE(std::equal(part.begin(), part.begin() + static_cast<std::ptrdiff_t>(common), file.begin())) << what;
    const Bytes& longer = part.size() > file.size() ? part : file;
    EXPECT_TRUE(std::all_of(longer.begin() + static_cast<std::ptrdiff_t>(common), longer.end(),
                            [](std::uint8_t b) { return b == 0; }))
        << what;
  };
  same(parts[0], box.read("out/roms/puzzledp/202-p1.p1"), "the program");
  same(parts[1], box.read("out/roms/puzzledp/202-s1.s1"), "the fix tiles");
  same(parts[2], box.read("out/roms/puzzledp/202-m1.m1"), "the sound program");
  Bytes c1, c2;
  for (std::size_t i = 0; i + 1 < parts[5].size(); i += 2) {
    c1.push_back(parts[5][i]);
    c2.push_back(parts[5][i + 1]);
  }
  same(c1, box.read("out/roms/puzzledp/202-c1.c1"), "the sprite tiles' bitplanes 0-1");
  same(c2, box.read("out/roms/puzzledp/202-c2.c2"), "the sprite tiles' bitplanes 2-3");

  if (!kit::pngSupported()) return;  // romview writes PNG pictures only
  const auto listed = box.run("romview", {"neo", "out/game.neo", "-o", "tiles.png", "--count", "8"}, quiet());
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.out.substr(0, listed.out.find('\n')),
            "out/game.neo: \"IDLE\" by \"Kit tests\", 2026, puzzle, NGH 1234");
  EXPECT_NE(listed.out.find("sprite tiles      262144 bytes at "), std::string::npos) << listed.out;
  const auto fix = box.run("romview", {"neo", "out/game.neo", "--fix", "-o", "fix.png", "--count", "2"}, quiet());
  ASSERT_EQ(fix.status, 0) << fix.err;
  const auto notNeo = box.run("romview", {"neo", "hero.pcx", "-o", "x.png"}, quiet());
  EXPECT_EQ(notNeo.status, 1);
  EXPECT_EQ(notNeo.err, "romview: 'hero.pcx': not a .neo file (no \"NEO\" at its start)\n");
  // A file cut inside its header is said to be one.
  box.write("cut.neo", Bytes(neo.begin(), neo.begin() + 100));
  const auto cut = box.run("romview", {"neo", "cut.neo", "-o", "x.png"}, quiet());
  EXPECT_EQ(cut.status, 1);
  EXPECT_EQ(cut.err, "romview: 'cut.neo': a .neo file cut inside its header: it holds 100 bytes, the header 4096\n");
  // A name and a maker of escape sequences print as text, not as commands
  // to the terminal.
  Bytes hostile = neo;
  const std::string title = "\x1b]0;owned\x07\x1b[2J", maker = "a\rb\xc2\x9b";
  std::copy(title.begin(), title.end(), hostile.begin() + 44);
  std::copy(maker.begin(), maker.end(), hostile.begin() + 77);
  hostile[77 + maker.size()] = 0;
  box.write("hostile.neo", hostile);
  const auto escaped = box.run("romview", {"neo", "hostile.neo", "-o", "x.png", "--count", "1"}, quiet());
  ASSERT_EQ(escaped.status, 0) << escaped.err;
  EXPECT_EQ(escaped.out.substr(0, escaped.out.find('\n')),
            "hostile.neo: \"\\x1b]0;owned\\x07\\x1b[2J\" by \"a\\x0db\\xc2\\x9b\", 2026, puzzle, NGH 1234");
}
