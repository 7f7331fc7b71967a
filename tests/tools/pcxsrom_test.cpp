/*
 * Runs the pcxsrom tool in sandbox directories and compares its exit status, its printed text and
 * the files it leaves with values worked out in the tests. The font pictures are built in memory
 * with one solid colour per tile, so the bytes of a stored tile are easy to predict; the last test
 * uses random pixels and decodes the ROM again instead. Start positions follow one rule: the byte
 * offset from the command line is added to 24576, which is 768 tiles of 32 bytes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "formats/fix_tile.h"
#include "support/pcx_writer.h"
#include "support/tool_runner.h"

using testkit::Bytes;
using testkit::Sandbox;
using testkit::sliceOf;

namespace {

const std::string Banner = "PCX to Neo Geo FIX converter.\n";
const std::string Syntax = "Command syntax is: pcxsrom Offset Infile Rom [Palette]\n";
// The length of a new ROM image, and of one grown from a shorter file: room for 2048 tiles of 32
// bytes.
constexpr std::size_t ImageSize = 65536;

// A 16-colour picture of `tiles` 8x8 tiles side by side, tile t all colour
// t + 1; header palette entry i is (17i, 17i, 17i).
Bytes fontSheet(int tiles) {
  const int width = 8 * tiles;
  Bytes pixels(static_cast<std::size_t>(width * 8));
  // i % width is the pixel's x, so all eight rows are alike: with two tiles, x 0 to 7 gives colour
  // 1 and x 8 to 15 gives colour 2. Colour 0 stays unused, which keeps the tiles distinct from the
  // zero fill of a new ROM. More than 15 tiles would leave the 16-colour range.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(1 + (i % width) / 8);
  std::array<std::uint8_t, 48> palette{};
  for (std::size_t i = 0; i < 48; ++i) palette[i] = static_cast<std::uint8_t>(17 * (i / 3));
  return testkit::makePcx16(width, 8, pixels, palette);
}

// A tile packs 64 pixels into 32 bytes, two to a byte, so multiplying by 0x11 puts the colour in
// both halves: colour 2 gives 0x22. With a single colour, the order of the pixels within the tile
// doesn't matter. The colour must be at most 15.
Bytes solidTile(int colour) { return Bytes(32, static_cast<std::uint8_t>(colour * 0x11)); }

}  // namespace

TEST(PcxsromCli, TooFewArgumentsOrAnEmptyRomPrintTheSyntax) {
  // No font.pcx is put in the sandbox, so the syntax text must come out even though the named
  // picture does not exist.
  for (const auto& args : std::vector<std::vector<std::string>>{{}, {"0", "font.pcx"}, {"0", "font.pcx", ""}}) {
    Sandbox box;
    const auto result = box.run("pcxsrom", args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, Banner + Syntax);
    EXPECT_TRUE(result.files.empty());
  }
}

TEST(PcxsromCli, NewRomHoldsTheTilesFromTileSevenSixtyEight) {
  Sandbox box;
  box.write("font.pcx", fontSheet(2));
  const auto result = box.run("pcxsrom", {"0", "font.pcx", "s1.rom"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, Banner + "OffSet: 24576\n");
  EXPECT_EQ(result.err, "");
  // The picture and the new ROM, and nothing else: without a fourth argument no palette file may
  // appear.
  ASSERT_EQ(result.files.size(), 2u);
  Bytes expected(ImageSize, 0);
  std::fill(expected.begin() + 24576, expected.begin() + 24576 + 32, 0x11);
  std::fill(expected.begin() + 24576 + 32, expected.begin() + 24576 + 64, 0x22);
  EXPECT_EQ(result.files.at("s1.rom"), expected);
}

TEST(PcxsromCli, OffsetsAndExistingFiles) {
  // An existing length of 0 means that no s1.rom is written before the run. start is 24576 plus
  // the offset, so "0x100" gives 24576 + 256 = 24832, and size is the length the ROM must have
  // afterwards.
  const struct {
    std::string offset;
    std::size_t existing;
    std::size_t start;
    std::size_t size;
  } cases[] = {
      {"-32", 0, 24544, ImageSize},   {"0x0", 0, 24576, ImageSize}, {" +64", 0, 24640, ImageSize},
      {"0x100", 0, 24832, ImageSize},
      {"0", 1000, 24576, ImageSize},  {"-24576", 1000, 0, ImageSize},  // tiles over the existing bytes
      {"106432", 131072, 131072 - 64, 131072},                         // a 128 KiB fix ROM keeps its length
  };
  for (const auto& c : cases) {
    Sandbox box;
    box.write("font.pcx", fontSheet(2));
    Bytes old(c.existing);
    // 13 is odd, so the pattern runs through all 256 byte values before it repeats; old bytes that
    // were moved or cleared show up in the comparison.
    for (std::size_t i = 0; i < old.size(); ++i) old[i] = static_cast<std::uint8_t>(i * 13 + 1);
    if (c.existing > 0) box.write("s1.rom", old);
    const auto result = box.run("pcxsrom", {c.offset, "font.pcx", "s1.rom"});
    EXPECT_EQ(result.status, 0) << c.offset << result.err;
    EXPECT_EQ(result.out, Banner + "OffSet: " + std::to_string(c.start) + "\n") << c.offset;
    // What was in the file stays, zeros fill it up to the final length, and only then do the two
    // tiles go on top. For "-24576" over 1000 bytes, the tiles replace bytes 0 to 63 and bytes 64
    // to 999 must survive.
    Bytes expected = old;
    expected.resize(c.size, 0);
    std::fill(expected.begin() + static_cast<std::ptrdiff_t>(c.start), expected.begin() + static_cast<std::ptrdiff_t>(c.start + 32), 0x11);
    std::fill(expected.begin() + static_cast<std::ptrdiff_t>(c.start + 32), expected.begin() + static_cast<std::ptrdiff_t>(c.start + 64), 0x22);
    EXPECT_EQ(result.files.at("s1.rom"), expected) << c.offset;
  }
}

TEST(PcxsromCli, SecondRunKeepsTheFirstRunsTiles) {
  Sandbox box;
  box.write("font.pcx", fontSheet(2));
  ASSERT_EQ(box.run("pcxsrom", {"0", "font.pcx", "s1.rom"}).status, 0);
  // One tile further on, so the new tile 1 lands on the old tile 2. The old tile 1 in front of it
  // must still be there, which shows that the second run starts from the existing ROM.
  const auto result = box.run("pcxsrom", {"32", "font.pcx", "s1.rom"});
  EXPECT_EQ(result.out, Banner + "OffSet: 24608\n");
  const Bytes& rom = result.files.at("s1.rom");
  EXPECT_EQ(sliceOf(rom, 24576, 32), solidTile(1));
  EXPECT_EQ(sliceOf(rom, 24608, 32), solidTile(1));
  EXPECT_EQ(sliceOf(rom, 24640, 32), solidTile(2));
}

TEST(PcxsromCli, PaletteFile) {
  Sandbox box;
  box.write("font.pcx", fontSheet(1));
  // An empty palette name is accepted: the run says so, goes on and writes only the ROM.
  const auto empty = box.run("pcxsrom", {"0", "font.pcx", "s1.rom", ""});
  EXPECT_EQ(empty.out, Banner + "Palette will not be saved.\nOffSet: 24576\n");
  EXPECT_EQ(empty.files.size(), 2u);
  // The fifth argument is ignored, and the ROM left by the run before is no obstacle.
  const auto named = box.run("pcxsrom", {"0", "font.pcx", "s1.rom", "font.pal", "extra"});
  EXPECT_EQ(named.status, 0);
  EXPECT_EQ(named.out, Banner + "OffSet: 24576\n");
  Bytes expected(32);
  for (std::size_t i = 0; i < 16; ++i) {
    // The top four bits of the 8-bit level 17i are i itself: for i = 10, 170 >> 4 is 10. The three
    // components are equal, so the word is 0x0AAA, stored high byte first as 0x0A, 0xAA.
    const unsigned c = (17 * i) >> 4;
    expected[2 * i] = static_cast<std::uint8_t>(c);
    expected[2 * i + 1] = static_cast<std::uint8_t>(c << 4 | c);
  }
  EXPECT_EQ(named.files.at("font.pal"), expected);
}

TEST(PcxsromCli, RefusalsWriteNothing) {
  const Bytes odd = testkit::makePcx16(12, 12, Bytes(144, 3));
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string out;
    std::string err;
  } cases[] = {
      {"size", {"0", "odd.pcx", "s1.rom", "f.pal"}, Banner + "FIX character width must be a multiple of 8.\n",
       "pcxsrom: the picture is 12 x 12 pixels: make its width or its height a multiple of 8\n"},
      {"missing picture", {"0", "none.pcx", "s1.rom", "f.pal"}, Banner,
       "pcxsrom: cannot read picture 'none.pcx': no such file\n"},
      {"below the image", {"-24577", "font.pcx", "s1.rom", "f.pal"}, Banner,
       "pcxsrom: no room for the picture's 2 tiles at start offset -1: the 65536-byte image has room for 0 tiles "
       "there\n"},
      {"past the end", {"40928", "font.pcx", "s1.rom", "f.pal"}, Banner,
       "pcxsrom: no room for the picture's 2 tiles at start offset 65504: the 65536-byte image has room for 1 tiles "
       "there\n"},
      {"largest offset", {"2147483647", "font.pcx", "s1.rom"}, Banner,
       "pcxsrom: no room for the picture's 2 tiles at start offset 2147508223: the 65536-byte image has room for 0 "
       "tiles there\n"},
      {"huge offset", {"99999999999", "font.pcx", "s1.rom"}, Banner,
       "pcxsrom: no room for the picture's 2 tiles at start offset 100000024575: the 65536-byte image has room for 0 "
       "tiles there\n"},
      {"same file", {"0", "font.pcx", "s1.rom", "s1.rom"}, Banner,
       "pcxsrom: 's1.rom' and 's1.rom' are the same file; give each its own name\n"},
      {"unreadable ROM", {"0", "font.pcx", "folder"}, Banner, "pcxsrom: cannot read ROM file 'folder': it is a directory\n"},
  };
  for (const auto& c : cases) {
    Sandbox box;
    box.write("odd.pcx", odd);
    box.write("font.pcx", fontSheet(2));
    // An existing ROM gives a refused run something to damage.
    box.write("s1.rom", Bytes(1000, 0x42));
    std::filesystem::create_directory(box.path("folder"));
    // The map holds the three files with the bytes they started with. It has no f.pal, though four
    // of the cases name one, so a refusal may not leave a palette behind either.
    testkit::expectRefused(box.run("pcxsrom", c.args), c.out, c.err,
                           {{"odd.pcx", odd}, {"font.pcx", fontSheet(2)}, {"s1.rom", Bytes(1000, 0x42)}}, c.what);
  }
}

TEST(PcxsromCli, FailedWritesStopTheRun) {
  KIT_POSIX_ONLY("/dev/full");
  Sandbox box;
  box.write("font.pcx", fontSheet(1));
  box.write("s1.rom", Bytes(10, 1));
  // Writes to /dev/full fail for lack of space. When it is the palette that fails, the ROM must
  // keep its ten old bytes and the offset line must not be printed.
  const auto palette = box.run("pcxsrom", {"0", "font.pcx", "s1.rom", "/dev/full"});
  EXPECT_EQ(palette.status, 1);
  EXPECT_EQ(palette.out, Banner);
  // rfind with position 0 tests for a prefix; the rest of the message is the system's own reason
  // and may differ.
  EXPECT_EQ(palette.err.rfind("pcxsrom: cannot write palette file '/dev/full': ", 0), 0u) << palette.err;
  EXPECT_EQ(palette.files.at("s1.rom"), Bytes(10, 1));

  const auto rom = box.run("pcxsrom", {"0", "font.pcx", "/dev/full"});
  EXPECT_EQ(rom.status, 1);
  EXPECT_EQ(rom.out, Banner);
  EXPECT_EQ(rom.err.rfind("pcxsrom: cannot write ROM file '/dev/full': ", 0), 0u) << rom.err;
}

TEST(PcxsromCli, PictureComesBackThroughTheLayout) {
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  const int width = 40, height = 24;
  Bytes pixels(width * height);
  for (auto& p : pixels) p = static_cast<std::uint8_t>(random() % 16);
  Sandbox box;
  box.write("pic.pcx", testkit::makePcx16(width, height, pixels));
  // This offset cancels the 24576, so tile n of the picture starts at byte 32n of the ROM.
  const auto result = box.run("pcxsrom", {"-24576", "pic.pcx", "s1.rom"});
  ASSERT_EQ(result.status, 0) << result.err;
  const Bytes& rom = result.files.at("s1.rom");
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Tiles are stored row by row, five to a row here. The pixel at (17, 9) is in tile 1 * 5 + 2
      // = 7, at position 8 * 1 + 1 = 9 of its block.
      const std::size_t tile = static_cast<std::size_t>((y / 8) * (width / 8) + x / 8);
      std::uint8_t block[64];
      kit::decodeFixTile(rom.data() + 32 * tile, block);
      ASSERT_EQ(block[8 * (y % 8) + x % 8], pixels[static_cast<std::size_t>(y * width + x)])
          << "seed " << seed << " at " << x << "," << y;
    }
  }
}
