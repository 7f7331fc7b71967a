// sromdump and srompack: the conversions both ways and the two tools.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "formats/planar_tile.h"
#include "support/test_data.h"
#include "support/tool_runner.h"

using testkit::Bytes;
using testkit::Credits;
using testkit::randomBytes;
using testkit::Sandbox;

namespace {

// Packs one tile; planar must hold at least 32 bytes.
Bytes pack(const Bytes& planar) {
  // Filled with 0xEE and not zeros, so that an output byte the conversion failed to write would
  // stand out in a comparison.
  Bytes fix(32, 0xEE);
  kit::planarToFixTile(planar.data(), fix.data());
  return fix;
}

// Converts a whole file tile by tile with one 32-byte buffer, read the plain
// way: the reference for the short-input rule.
Bytes referenceConvert(const Bytes& input, void (*convert)(const std::uint8_t*, std::uint8_t*)) {
  Bytes out;
  // Declared outside the loop on purpose: bytes that the input no longer replaces stay from the
  // tile before. The zeros matter only for inputs under 32 bytes: with 10 bytes, every tile is
  // those 10 followed by 22 zeros.
  std::uint8_t buffer[32] = {};
  std::size_t at = 0;
  // The count is fixed, so the output is 4096 * 32 = 131072 bytes for any input. An empty input
  // gives 4096 conversions of a zero tile, and input past 131072 bytes is never read.
  for (int tile = 0; tile < 4096; ++tile) {
    for (std::size_t i = 0; i < 32 && at < input.size(); ++i) buffer[i] = input[at++];
    std::uint8_t converted[32];
    convert(buffer, converted);
    out.insert(out.end(), converted, converted + 32);
  }
  return out;
}

// The whole dialogue of a run that gets both names. What is typed does not appear, since standard
// input is not echoed. A run refused at its first name stops before the second prompt, so those
// cases spell out the shorter text.
const std::string DumpDialogue =
    "NEOGEO 8x8 TILE DECODER" + Credits + "\n\nInsert rom file (xxx_s1.rom): \n\nInsert output file: ";
const std::string PackDialogue =
    "NEOGEO 8x8 TILE RECODER" + Credits + "\n\nInsert input file: \n\nInsert rom file (xxx_s1.rom): ";

}  // namespace

TEST(FixTileTools, RoundTripsOfWholeFiles) {
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  Sandbox box;
  // Exactly 4096 tiles, so nothing is filled up or cut off and the round trip must give back every
  // byte.
  const Bytes rom = randomBytes(random, 131072);
  box.write("game_s1.rom", rom);
  const auto dumped = box.run("sromdump", {}, testkit::input("game_s1.rom\ntiles.bin\n"));
  EXPECT_EQ(dumped.status, 0) << dumped.err;
  EXPECT_EQ(dumped.out, DumpDialogue);
  EXPECT_EQ(dumped.err, "");
  // The reference calls the same tile conversion as its building block, so this checks how the
  // tool walks through a file; the tile layout itself is not checked here.
  EXPECT_EQ(dumped.files.at("tiles.bin"), referenceConvert(rom, kit::fixTileToPlanar)) << "seed " << seed;
  const auto packed = box.run("srompack", {}, testkit::input("tiles.bin\r\nback.rom"));  // a CRLF, then no line end at all
  EXPECT_EQ(packed.status, 0) << packed.err;
  EXPECT_EQ(packed.out, PackDialogue);
  EXPECT_EQ(packed.files.at("back.rom"), rom) << "seed " << seed;

  // The other direction, from random planar bytes: together with the first round trip it shows
  // that neither conversion loses bits.
  const Bytes planar = randomBytes(random, 131072);
  box.write("planar.bin", planar);
  ASSERT_EQ(box.run("srompack", {}, testkit::input("planar.bin\nplanar_s1.rom\n")).status, 0);
  const auto again = box.run("sromdump", {}, testkit::input("planar_s1.rom\nplanar2.bin\n"));
  EXPECT_EQ(again.files.at("planar2.bin"), planar) << "seed " << seed;
}

TEST(FixTileTools, ShortAndLongInputs) {
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  // Nothing, part of a tile, one tile, three tiles and 4 bytes, half of the full size, 1024 tiles
  // and 17 bytes, and 500 bytes too many, which must be ignored.
  for (const std::size_t size : {std::size_t{0}, std::size_t{10}, std::size_t{32}, std::size_t{100}, std::size_t{65536},
                                 std::size_t{32768 + 17}, std::size_t{131072 + 500}}) {
    const Bytes input = randomBytes(random, size);
    for (const char* tool : {"sromdump", "srompack"}) {
      // A new sandbox for each tool, so that out.bin can only come from this run.
      Sandbox box;
      box.write("in.bin", input);
      const auto result = box.run(tool, {}, testkit::input("in.bin\nout.bin\n"));
      EXPECT_EQ(result.status, 0) << tool << " " << size;
      const Bytes& out = result.files.at("out.bin");
      ASSERT_EQ(out.size(), 131072u) << tool << " " << size;
      // The name is made a std::string so that its text is compared and not its address.
      const auto convert = std::string(tool) == "sromdump" ? kit::fixTileToPlanar : kit::planarToFixTile;
      EXPECT_EQ(out, referenceConvert(input, convert)) << tool << " " << size << " seed " << seed;
    }
  }
}

TEST(FixTileTools, ShortInputRuleByHand) {
  // 100 bytes: tile 3 holds bytes 96-99 over bytes 68-95 of tile 2, and every
  // later tile repeats it.
  Bytes input(100);
  // The values 1 to 100 are distinct and never zero, so a zero fill or a byte from the wrong place
  // changes the result.
  for (std::size_t i = 0; i < input.size(); ++i) input[i] = static_cast<std::uint8_t>(i + 1);
  Sandbox box;
  box.write("in.bin", input);
  const Bytes out = box.run("srompack", {}, testkit::input("in.bin\nout.bin\n")).files.at("out.bin");
  // Starts as tile 2, values 65 to 96; the copy then puts 97 to 100 over its first four bytes,
  // leaving 97, 98, 99, 100, 69, 70 and so on to 96.
  Bytes tile3(input.begin() + 64, input.begin() + 96);
  std::copy(input.begin() + 96, input.end(), tile3.begin());
  for (std::size_t t = 0; t < 4096; ++t) {
    // Only the first three tiles lie wholly inside the input: tile 2 ends at byte 96, while tile 3
    // would need 128 of the 100 bytes.
    const Bytes source = t < 3 ? Bytes(input.begin() + 32 * t, input.begin() + 32 * t + 32) : tile3;
    ASSERT_EQ(Bytes(out.begin() + 32 * t, out.begin() + 32 * t + 32), pack(source)) << "tile " << t;
  }
}

TEST(FixTileTools, FilesThatCannotBeOpened) {
  const struct {
    const char* what;
    const char* tool;
    std::string input;
    // The prompts up to the name that failed, then the line that reports it: the first prompt
    // alone for a bad first name, the whole dialogue for a bad second one.
    std::string out;
    std::string err;
  } cases[] = {
      {"missing ROM", "sromdump", "none.rom\nout.bin\n",
       "NEOGEO 8x8 TILE DECODER" + Credits + "\n\nInsert rom file (xxx_s1.rom): \nCan't open none.rom!",
       "sromdump: cannot open 'none.rom': No such file or directory\n"},
      {"ROM is a directory", "sromdump", "folder\nout.bin\n",
       "NEOGEO 8x8 TILE DECODER" + Credits + "\n\nInsert rom file (xxx_s1.rom): \nCan't open folder!",
       "sromdump: cannot open 'folder': it is a directory\n"},
      {"output is a directory", "sromdump", "old.bin\nfolder\n", DumpDialogue + "\nCan't open folder!",
       "sromdump: cannot open 'folder': it is a directory\n"},
      {"output over the input", "srompack", "old.bin\n./old.bin\n", PackDialogue + "\nCan't open ./old.bin!",
       "srompack: 'old.bin' and './old.bin' are the same file; give each its own name\n"},
      {"missing input", "srompack", "none.bin\nold.bin\n",
       "NEOGEO 8x8 TILE RECODER" + Credits + "\n\nInsert input file: \nCan't open none.bin!",
       "srompack: cannot open 'none.bin': No such file or directory\n"},
      {"input ends before a name", "srompack", "",
       "NEOGEO 8x8 TILE RECODER" + Credits + "\n\nInsert input file: \nCan't open !",
       "srompack: standard input ended before a file name was typed\n"},
  };
  for (const auto& c : cases) {
    Sandbox box;
    // Serves as the input in some cases and as an earlier output in others; in each it must keep
    // its 64 bytes.
    box.write("old.bin", Bytes(64, 0x99));
    std::filesystem::create_directory(box.path("folder"));
    // Standard input ends right after the names: the key wait returns at once.
    testkit::expectRefused(box.run(c.tool, {}, testkit::input(c.input)), c.out, c.err, {{"old.bin", Bytes(64, 0x99)}},
                           c.what);
  }
}

TEST(FixTileTools, AFailedWriteIsReported) {
  // /dev/full opens like a normal file and fails each write for lack of space, so the failure
  // comes after the names have been accepted.
  KIT_POSIX_ONLY("/dev/full");
  for (const char* tool : {"sromdump", "srompack"}) {
    Sandbox box;
    box.write("in.bin", Bytes(64, 1));
    const auto result = box.run(tool, {}, testkit::input("in.bin\n/dev/full\n"));
    EXPECT_EQ(result.status, 1) << tool;
    // Only the start is compared; the reason after the colon is left open.
    EXPECT_EQ(result.err.rfind(std::string(tool) + ": cannot write '/dev/full': ", 0), 0u) << result.err;
  }
}
