/*
 * Checks romview in two ways: the option parser is called directly, and the tool is run in a
 * sandbox on ROM files made by the tests or taken from fixtures. Where a picture is drawn, it is
 * read back through the kit's own loaders and compared with the pixels that went into the tiles.
 * One test closes the circle by feeding the drawn picture to the ROM builders again. Tests that
 * need a PNG skip themselves when the build cannot write one, while the parser, help and refusal
 * tests run in any build.
 */
#include <gtest/gtest.h>

#include <random>

#include "formats/tile_kinds.h"
#include "picture/colour_picture.h"
#include "picture/png.h"
#include "tools/romview/options.h"
#include "support/pcx_writer.h"
#include "support/test_data.h"
#include "support/tool_runner.h"

using testkit::Bytes;
using testkit::Sandbox;

namespace {

kit::IndexedImage readPng(const Bytes& file) {
  kit::IndexedImage image;
  // EXPECT is used because gtest's ASSERT macros only work in functions that return void. After a
  // failed decode the test therefore goes on with whatever the image holds, and the failure is
  // already recorded.
  const kit::Status status = kit::decodePng(file, image);
  EXPECT_TRUE(status) << status.reason();
  return image;
}

Bytes randomColours(std::mt19937& random, std::size_t size) { return testkit::randomBytes(random, size, 16); }

// The pixel at (x, y) of a sheet of `columns` tiles per row, each tile
// side x side pixels taken from `tiles` (tile after tile, row by row).
std::uint8_t sheetPixel(const Bytes& tiles, int side, int columns, int count, int x, int y) {
  // With side 8, three columns and five tiles, the pixel at (10, 9) is in tile 1 * 3 + 1 = 4 and
  // is read from index 4 * 64 + 1 * 8 + 2 = 266.
  const int tile = (y / side) * columns + x / side;
  // Cells after the last tile are expected in colour 0: in the same sheet, (20, 9) falls in tile
  // 5, which does not exist.
  if (tile >= count) return 0;
  return tiles[static_cast<std::size_t>(tile * side * side + (y % side) * side + x % side)];
}

}  // namespace

TEST(RomviewOptions, ReadsTheCommandLine) {
  kit::RomviewOptions options;
  std::string error;
  ASSERT_TRUE(kit::parseRomviewArgs({"sprite", "a", "b", "-o", "s.png", "--columns", "20", "--first", "3", "--count",
                                     "7", "--palette", "p.pal", "--transparent"},
                                    options, error))
      << error;
  EXPECT_EQ(options.kind, kit::TileKind::Sprite);
  EXPECT_EQ(options.inputs, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(options.output, "s.png");
  EXPECT_EQ(options.columns, 20u);
  EXPECT_EQ(options.first, 3u);
  EXPECT_EQ(options.count, 7u);
  EXPECT_EQ(options.palette, "p.pal");
  EXPECT_TRUE(options.transparent);
  EXPECT_FALSE(options.graphicsSet);

  // A fresh options object for each command line, so that no value parsed earlier can pass for one
  // read here.
  kit::RomviewOptions set;
  ASSERT_TRUE(kit::parseRomviewArgs({"gfx", "build/gfx.json", "--asset", "hero", "-o", "-"}, set, error)) << error;
  // The gfx kind is marked by this flag and takes a single JSON file as its input; --asset picks
  // an entry by name.
  EXPECT_TRUE(set.graphicsSet);
  EXPECT_EQ(set.inputs, (std::vector<std::string>{"build/gfx.json"}));
  EXPECT_EQ(set.asset, "hero");

  kit::RomviewOptions viewer;
  ASSERT_TRUE(kit::parseRomviewArgs({"viewer", "build/viewer", "--page", "3", "--frame", "47", "--view", "12,0",
                                     "--variant", "p2", "-o", "page.png"},
                                    viewer, error))
      << error;
  EXPECT_TRUE(viewer.viewer);
  EXPECT_EQ(viewer.page, 3u);
  EXPECT_EQ(viewer.frame, 47u);
  // The pair given to --view is split at the comma, X first.
  EXPECT_EQ(viewer.viewX, 12);
  EXPECT_EQ(viewer.viewY, 0);
  EXPECT_EQ(viewer.variant, "p2");

  // Each error is only a fragment the message must contain. That lets the --first case stop before
  // the upper limit, and the -o and --wide cases leave the rest of the wording open.
  const struct {
    std::vector<std::string> args;
    const char* error;
  } refused[] = {
      {{}, "no kind given"},
      {{"tiles", "a", "-o", "x"}, "unknown kind 'tiles'"},
      {{"sprite", "a", "-o", "x"}, "'sprite' takes two files, not 1"},
      {{"fix", "a", "b", "-o", "x"}, "'fix' takes one file, not 2"},
      {{"fix", "a"}, "no output named"},
      {{"fix", "a", "-o"}, "-o: 1 required"},
      {{"fix", "a", "-o", "x", "--columns", "0"}, "--columns: Value 0 is not a whole number from 1 to 4096"},
      {{"fix", "a", "-o", "x", "--compression", "10"}, "--compression: Value 10 is not a whole number from 0 to 9"},
      {{"fix", "a", "-o", "x", "--first", "-1"}, "--first: Value -1 is not a whole number from 0 to"},
      {{"fix", "a", "-o", "x", "--count", "5x"}, "--count: Value 5x is not a whole number"},
      {{"fix", "a", "-o", "x", "--count", "99999999999999999999"}, "--count: Value 99999999999999999999 is not"},
      {{"fix", "a", "-o", "x", "--wide"}, "--wide"},
      {{"gfx", "-o", "x"}, "'gfx' takes one file, not 0"},
      {{"viewer", "v", "--page", "0", "-o", "x"}, "--page: Value 0 is not a whole number from 1 to 65535"},
      {{"viewer", "v", "--view", "3", "-o", "x"}, "--view takes two cells, X,Y: not '3'"},
      {{"viewer", "v", "--view", "3,-1", "-o", "x"}, "--view takes two cells, X,Y: not '3,-1'"},
      {{"gfx", "m.json", "--frame", "3", "-o", "x"}, "--page, --frame and --view choose what a viewer page shows"},
  };
  for (const auto& c : refused) {
    kit::RomviewOptions ignored;
    EXPECT_FALSE(kit::parseRomviewArgs(c.args, ignored, error));
    // The whole message is printed on failure, since the fragment alone would not show what the
    // parser said instead.
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

TEST(RomviewCli, HelpVersionAndUsageErrors) {
  Sandbox box;
  const auto help = box.run("romview", {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: romview KIND FILE... -o PICTURE.png", 0), 0u);
  const auto version = box.run("romview", {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("romview ", 0), 0u);
  // Both the file and the output are missing here; the complaint about the file comes first. Wrong
  // usage exits with 2, unlike the failed pcxsrom and crompack runs, which exit with 1.
  const auto usage = box.run("romview", {"fix"});
  EXPECT_EQ(usage.status, 2);
  EXPECT_EQ(usage.err, "romview: 'fix' takes one file, not 0\nTry 'romview --help'.\n");
}

TEST(RomviewCli, DrawsEveryKindOfFile) {
  if (!kit::pngSupported()) GTEST_SKIP() << "this build writes no PNG";
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  // Five tiles in rows of three make two rows with one empty cell, so the fill after the last tile
  // is checked along with the tiles.
  constexpr int Count = 5, Columns = 3;
  // One byte per pixel: 256 for a 16x16 tile and 64 for an 8x8 one. The sprite and decoded kinds
  // share the first set, fix and planar the second.
  const Bytes sprites = randomColours(random, Count * 256);
  const Bytes chars = randomColours(random, Count * 64);
  // Each kind's files, written through the kind's own encoder.
  auto write = [&](kit::TileKind kind, const Bytes& pixels) {
    const kit::TileKindInfo& info = kit::tileKind(kind);
    const std::size_t area = static_cast<std::size_t>(info.side * info.side);
    std::vector<Bytes> files(info.files);
    for (std::size_t t = 0; t < Count; ++t) {
      // The encoder is handed two output buffers whatever the kind. info.files then decides how
      // many are kept, so a kind of one file uses tiles[0] alone; a kind of more than two would
      // overrun these arrays.
      Bytes tiles[2] = {Bytes(info.tileBytes), Bytes(info.tileBytes)};
      std::uint8_t* out[2] = {tiles[0].data(), tiles[1].data()};
      info.encode(pixels.data() + area * t, out);
      // Tiles are appended in order, which puts tile t at t * info.tileBytes in each file.
      for (std::size_t f = 0; f < info.files; ++f) files[f].insert(files[f].end(), tiles[f].begin(), tiles[f].end());
    }
    return files;
  };
  const std::vector<Bytes> pair = write(kit::TileKind::Sprite, sprites);
  // A kind stored in one file has its whole result in element 0.
  const Bytes decoded = write(kit::TileKind::Decoded, sprites)[0];
  const Bytes fix = write(kit::TileKind::Fix, chars)[0];
  const Bytes planar = write(kit::TileKind::Planar, chars)[0];
  const struct {
    std::vector<std::string> args;
    const Bytes& tiles;
    int side;
  } cases[] = {
      {{"sprite", "c1.rom", "c2.rom"}, sprites, 16},
      {{"decoded", "decoded.bin"}, sprites, 16},
      {{"fix", "s1.rom"}, chars, 8},
      {{"planar", "planar.bin"}, chars, 8},
  };
  for (const auto& c : cases) {
    // All five files go into every sandbox, and the arguments alone choose which are read.
    Sandbox box;
    box.write("c1.rom", pair[0]);
    box.write("c2.rom", pair[1]);
    box.write("decoded.bin", decoded);
    box.write("s1.rom", fix);
    box.write("planar.bin", planar);
    std::vector<std::string> args = c.args;
    // The 3 here must agree with Columns, which the expected width and sheetPixel are worked out
    // from.
    for (const char* extra : {"--columns", "3", "-o", "sheet.png"}) args.push_back(extra);
    const auto result = box.run("romview", args);
    ASSERT_EQ(result.status, 0) << c.args[0] << ": " << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    const kit::IndexedImage image = readPng(result.files.at("sheet.png"));
    ASSERT_EQ(image.width, Columns * c.side) << c.args[0];
    // Five tiles at three per row are rounded up to two rows.
    ASSERT_EQ(image.height, 2 * c.side) << c.args[0];
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        ASSERT_EQ(image.pixels[static_cast<std::size_t>(y * image.width + x)], sheetPixel(c.tiles, c.side, Columns, Count, x, y))
            << c.args[0] << " at " << x << "," << y << " seed " << seed;
      }
    }
    // Without --palette the colours are a grey ramp of 17 * colour. The decoded image holds
    // components from 0 to 63, hence the shift: colour 10 is 170, read back as 42. Only the red
    // component is looked at.
    for (std::size_t colour = 0; colour < 16; ++colour) EXPECT_EQ(image.palette[3 * colour], (17 * colour) >> 2);
  }
}

TEST(RomviewCli, PicturesComeBackToTheSameRomBytes) {
  if (!kit::pngSupported()) GTEST_SKIP() << "this build writes no PNG";
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  const struct {
    const char* builder;
    const char* kind;
    int side;
    // {pic} and {pal} are replaced by file names for each run. The leading number is the builder's
    // byte offset: 640 is ten sprite tiles of 64 bytes in each ROM, and 32 is one fix tile after
    // the 768 that pcxsrom skips.
    std::vector<std::string> build;    // arguments after the picture name is known
    // These ranges have to match the offsets, 640 / 64 = 10 and 768 + 1 = 769, and the count is
    // the 4 x 3 tiles of the picture.
    std::vector<std::string> range;  // romview's range of the stored tiles
  } cases[] = {
      {"pcxcrom", "sprite", 16, {"640", "{pic}", "c1.rom", "c2.rom", "{pal}"}, {"--first", "10", "--count", "12"}},
      {"pcxsrom", "fix", 8, {"32", "{pic}", "s1.rom", "{pal}"}, {"--first", "769", "--count", "12"}},
  };
  for (const auto& c : cases) {
    const int across = 4, down = 3;
    const int width = across * c.side, height = down * c.side;
    Bytes pixels = randomColours(random, static_cast<std::size_t>(width * height));
    // Random 8-bit levels lose detail when they become palette words. The test therefore compares
    // the two palette files with each other, and not with these levels.
    std::array<std::uint8_t, 48> palette{};
    for (std::uint8_t& v : palette) v = static_cast<std::uint8_t>(random());
    Sandbox box;
    box.write("pic.pcx", testkit::makePcx16(width, height, pixels, palette));
    // The palette file too: the picture drawn with it gives it again.
    auto args = [&](const std::string& picture, const std::string& paletteFile) {
      // Both runs use the same ROM names, so only the picture and the palette file differ between
      // them.
      std::vector<std::string> out;
      for (const auto& a : c.build) out.push_back(a == "{pic}" ? picture : a == "{pal}" ? paletteFile : a);
      return out;
    };
    const auto first = box.run(c.builder, args("pic.pcx", "pic.pal"));
    ASSERT_EQ(first.status, 0) << first.err;
    std::vector<std::string> view = {c.kind};
    // kind is a C string; making it a std::string compares the text and not the pointers.
    if (std::string(c.kind) == "sprite") {
      view.insert(view.end(), {"c1.rom", "c2.rom"});
    } else {
      view.push_back("s1.rom");
    }
    view.insert(view.end(), c.range.begin(), c.range.end());
    // As many columns as the source picture has tiles across, otherwise the tiles would be laid
    // out differently and the pixels could not be compared one to one.
    view.insert(view.end(), {"--columns", std::to_string(across), "--palette", "pic.pal", "-o", "drawn.png"});
    const auto drawn = box.run("romview", view);
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    const kit::IndexedImage image = readPng(drawn.files.at("drawn.png"));
    // The first half of the circle: picture to ROM and back to a picture.
    EXPECT_EQ(image.pixels, pixels) << c.builder << " seed " << seed;

    // The builder is now given the PNG in place of the PCX file, so its pixels and its palette
    // both have to come out of the drawn picture.
    const auto again = box.run(c.builder, args("drawn.png", "again.pal"));
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.files.at("again.pal"), first.files.at("pic.pal")) << c.builder << " seed " << seed;
    EXPECT_EQ(again.out, first.out);
    // first.files was collected after the first run, so it still holds the earlier bytes although
    // the second run wrote to the same ROM names. The source picture is left out because it is no
    // result of the builder.
    for (const auto& [name, bytes] : first.files) {
      if (name != "pic.pcx") {
        EXPECT_EQ(again.files.at(name), bytes) << c.builder << " " << name << " seed " << seed;
      }
    }
  }
}

TEST(RomviewCli, PaletteTransparencyAndLeftovers) {
  if (!kit::pngSupported()) GTEST_SKIP() << "this build writes no PNG";
  Sandbox box;
  // Three whole tiles and ten bytes over. The three fit in one row, which makes the picture 24
  // pixels wide and 8 high.
  box.write("s1.rom", Bytes(32 * 3 + 10, 0x21));
  // Sixteen words of two bytes, high byte first, so colour 1 is at bytes 2 and 3 and reads 0x0F08.
  Bytes palette(32, 0);
  palette[2] = 0x0F;  // colour 1: red 15, green 0, blue 8
  palette[3] = 0x08;
  box.write("font.pal", palette);
  const auto result = box.run("romview", {"fix", "s1.rom", "-o", "font.png", "--palette", "font.pal", "--transparent"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "romview: note: the last 10 bytes of 's1.rom' are not a whole tile and are left out\n");
  const Bytes& png = result.files.at("font.png");
  const kit::IndexedImage image = readPng(png);
  EXPECT_EQ(image.width, 24);
  EXPECT_EQ(image.height, 8);
  // Drawn as the hardware shows the word: a 4-bit 15 is the 5-bit 30, drawn
  // as (30 << 3) | (30 >> 2) = 247, and 8 is 16, drawn as 132.
  EXPECT_EQ(image.palette[3], 247 >> 2);
  // The three components of colour 1 are at 3, 4 and 5. In the 0 to 63 range of the decoded image,
  // red 247 is read as 61 and blue 132 as 33.
  EXPECT_EQ(image.palette[4], 0);
  EXPECT_EQ(image.palette[5], 132 >> 2);
  EXPECT_NE(std::search(png.begin(), png.end(), std::begin("tRNS"), std::end("tRNS") - 1), png.end());

  // A sprite tile takes 64 bytes from each file. c1.rom holds four halves and c2.rom two and one
  // byte, so two tiles can be drawn: 128 bytes of the first and 1 byte of the second are left
  // over, and the picture is 32 pixels wide.
  box.write("c1.rom", Bytes(64 * 4, 0));
  box.write("c2.rom", Bytes(64 * 2 + 1, 0));
  const auto pair = box.run("romview", {"sprite", "c1.rom", "c2.rom", "-o", "pair.png"});
  EXPECT_EQ(pair.status, 0);
  EXPECT_EQ(pair.err,
            "romview: note: the last 128 bytes of 'c1.rom' are not a whole tile of the pair and are left out\n"
            "romview: note: the last 1 bytes of 'c2.rom' are not a whole tile of the pair and are left out\n");
  EXPECT_EQ(readPng(pair.files.at("pair.png")).width, 32);
}

TEST(RomviewCli, Refusals) {
  // s1.rom has 96 bytes, tiles 0 to 2. --first 3 is thus the first number past the end, and three
  // tiles from tile 1 would need tile 3. short.pal is one byte short of the 32 a palette takes.
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"fix", "s1.rom", "-o", "s1.rom"}, "romview: 's1.rom' and 's1.rom' are the same file; give each its own name\n"},
      {{"fix", "s1.rom", "-o", "x.png", "--first", "3"}, "romview: there is no tile 3: the input holds 3 whole tiles\n"},
      {{"fix", "s1.rom", "-o", "x.png", "--first", "1", "--count", "3"},
       "romview: cannot draw 3 tiles from tile 1: the input holds 3 whole tiles\n"},
      {{"fix", "none.rom", "-o", "x.png"}, "romview: cannot read 'none.rom': not a file\n"},
      {{"fix", "s1.rom", "-o", "x.png", "--palette", "short.pal"},
       "romview: 'short.pal' is not a palette the kit reads: a GIMP palette (.gpl), a JASC-PAL palette (.pal), an "
       "Adobe colour table (.act, 768 or 772 bytes), #rrggbb lines (.hex), an indexed PNG, PCX or Aseprite picture, "
       "or palette words (32 bytes a palette, as palettes.bin)\n"},
  };
  for (const auto& c : cases) {
    Sandbox box;
    box.write("s1.rom", Bytes(96, 0x33));
    box.write("short.pal", Bytes(31, 0));
    // Nothing may be printed on standard output, and x.png is not among the expected files. The
    // expected message also serves as the label of the case.
    testkit::expectRefused(box.run("romview", c.args), "", c.err,
                           {{"s1.rom", Bytes(96, 0x33)}, {"short.pal", Bytes(31, 0)}}, c.err);
  }
}

TEST(RomviewCli, AMinusWritesThePictureToStandardOutput) {
  if (!kit::pngSupported()) GTEST_SKIP() << "this build writes no PNG";
  Sandbox box;
  box.write("s1.rom", Bytes(32 * 5, 0x21));
  const auto toFile = box.run("romview", {"fix", "s1.rom", "-o", "font.png"});
  testkit::RunOptions binary;
  // The output is a PNG and not text, so it is asked for as binary before it is compared byte by
  // byte.
  binary.binaryOut = true;
  const auto toStdout = box.run("romview", {"fix", "s1.rom", "-o", "-"}, binary);
  ASSERT_EQ(toFile.status, 0) << toFile.err;
  ASSERT_EQ(toStdout.status, 0) << toStdout.err;
  // The same tiles and options are used in both runs, so this also expects the encoder to give the
  // same bytes each time.
  EXPECT_EQ(testkit::toBytes(toStdout.out), toFile.files.at("font.png"));
  // The minus must be taken as standard output and not as a file name.
  EXPECT_FALSE(box.exists("-"));
}

// Levels 0 and 9 give the same pixels; where the PNG encoder chooses its own
// compression (the system's on Windows), a level given is noted as having no
// effect.
TEST(RomviewCli, CompressionChangesTheBytesOnlyWhereTheEncoderTakesLevels) {
  if (!kit::pngSupported()) GTEST_SKIP() << "this build writes no PNG";
  Sandbox box;
  // A fixed seed, unlike the other random tests here: the file sizes compared below then come from
  // the same ROM in every run.
  std::mt19937 random(3);
  Bytes rom(32 * 64);
  // Six bytes in seven are 0x11, which leaves plenty to compress, while the random ones keep the
  // picture from being uniform.
  for (std::size_t i = 0; i < rom.size(); ++i) rom[i] = static_cast<std::uint8_t>(i % 7 == 0 ? random() : 0x11);
  box.write("s1.rom", rom);
  const auto stored = box.run("romview", {"fix", "s1.rom", "-o", "0.png", "--compression", "0"});
  const auto small = box.run("romview", {"fix", "s1.rom", "-o", "9.png", "--compression", "9"});
  ASSERT_EQ(stored.status, 0) << stored.err;
  ASSERT_EQ(small.status, 0) << small.err;
  std::vector<std::string> notes;
  const auto a = kit::loadColourPicture(box.path("0.png").string(), notes);
  const auto b = kit::loadColourPicture(box.path("9.png").string(), notes);
  // Both pictures must have loaded before the next line reads through them.
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->pixels, b->pixels);
  if (kit::pngWriterTakesLevels()) {
    EXPECT_EQ(small.err, "");
    // Level 0 stores the data without compressing it, so level 9 has to come out smaller on this
    // repetitive picture.
    EXPECT_LT(box.read("9.png").size(), box.read("0.png").size());
  } else {
    EXPECT_EQ(small.err,
              "romview: note: --compression has no effect in this build: the system's PNG encoder chooses its own\n");
  }
}

// A Neo Geo CD sprite file draws as the cartridge pair of the same tiles
// does: the fixture's pixels, from the formula of scripts/make-cd-fixture.py.
TEST(RomviewCli, DrawsACdSpriteFileAsItsCartridgePair) {
  if (!kit::pngSupported()) GTEST_SKIP() << "this build writes no PNG";
  const std::filesystem::path fixtures(KIT_FIXTURE_DIR);
  Sandbox box;
  box.write("GAME.SPR", testkit::readFile(fixtures / "cd3.spr"));
  box.write("c1.rom", testkit::readFile(fixtures / "cd3-c1.rom"));
  box.write("c2.rom", testkit::readFile(fixtures / "cd3-c2.rom"));
  const auto cd = box.run("romview", {"cd-sprite", "GAME.SPR", "--columns", "3", "-o", "cd.png"});
  const auto pair = box.run("romview", {"sprite", "c1.rom", "c2.rom", "--columns", "3", "-o", "pair.png"});
  ASSERT_EQ(cd.status, 0) << cd.err;
  ASSERT_EQ(pair.status, 0) << pair.err;
  std::vector<std::string> notes;
  const auto drawn = kit::loadColourPicture(box.path("cd.png").string(), notes);
  const auto fromPair = kit::loadColourPicture(box.path("pair.png").string(), notes);
  ASSERT_TRUE(drawn && fromPair);
  // Three tiles of 16 pixels side by side in one row.
  ASSERT_EQ(drawn->width, 48);
  ASSERT_EQ(drawn->height, 16);
  // Equality alone would also hold if both drawings were wrong in the same way; the formula below
  // settles what the pixels must be.
  EXPECT_EQ(drawn->pixels, fromPair->pixels);
  // Mismatches are counted and reported once, in place of up to 768 separate failures.
  std::size_t wrong = 0;
  for (int t = 0; t < 3; ++t) {
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        // For tile 1 at (3, 4) this is 3 * 2 + 12 + 5 + 12 % 7 = 28, and 28 % 16 gives colour 12,
        // found at index 4 * 48 + 16 + 3 = 211.
        const int expected = (x * (t + 1) + y * 3 + t * 5 + (x * y) % 7) % 16;
        wrong += drawn->pixels[static_cast<std::size_t>(y * 48 + t * 16 + x)] != expected;
      }
    }
  }
  EXPECT_EQ(wrong, 0u);
}
