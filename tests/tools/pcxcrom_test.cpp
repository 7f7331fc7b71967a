/*
 * Runs pcxcrom as a separate program in throwaway sandboxes and checks exit status, output text
 * and the bytes of the ROM pair and palette file it leaves. Small pictures with one colour per
 * tile make the expected bytes easy to compute: the first ROM takes planes 0 and 1, the second
 * planes 2 and 3, at 64 bytes per tile each. Several tests run the tool twice in one sandbox, so
 * the second run works on the files of the first. The refusal and failure tests compare the old
 * files afterwards to show that a run changes everything it should or nothing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "picture/png.h"
#include "support/aseprite_writer.h"
#include "support/pcx_writer.h"
#include "support/tool_runner.h"

using testkit::Bytes;
using testkit::Sandbox;
using testkit::sliceOf;

namespace {

const std::string Banner = "PCX to Neo Geo tile converter.\n";
const std::string Syntax = "Command syntax is: pcxcrom Offset Infile Rom1 Rom2 [Palette]\n";
// The size of a new image, room for 16384 tiles of 64 bytes. Shorter ROMs are filled up to it with
// zeros; longer ones keep their length.
constexpr std::size_t ImageSize = 1048576;

// A picture of `tiles` 16x16 tiles side by side, tile t all colour `first` + t;
// palette entry i is (16i, 8i, 4i).
Bytes spriteSheet(int tiles, int first) {
  const int width = 16 * tiles;
  Bytes pixels(static_cast<std::size_t>(width * 16));
  // i % width is the column, and dividing it by 16 gives the tile. In a sheet of two tiles with
  // first = 12, columns 0 to 15 get colour 12 and columns 16 to 31 get 13, in every row.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(first + (i % width) / 16);
  std::array<std::uint8_t, 768> palette{};
  for (std::size_t i = 0; i < 256; ++i) {
    // The casts keep the low eight bits, so the formula in the comment above holds as it stands
    // only up to entry 15 for red (240); entry 16 wraps to 0. The palette tests look no further
    // than entry 15.
    palette[3 * i] = static_cast<std::uint8_t>(16 * i);
    palette[3 * i + 1] = static_cast<std::uint8_t>(8 * i);
    palette[3 * i + 2] = static_cast<std::uint8_t>(4 * i);
  }
  return testkit::makePcx256(width, 16, pixels, palette);
}

// The Rom1 slice of a tile of one colour: both halves of every row carry
// plane 0 and plane 1 bits for all 8 pixels.
Bytes solidRom1Slice(int colour) {
  Bytes s(64);
  // Even bytes carry plane 0 and odd bytes plane 1. Colour 1 gives FF 00 repeated, colour 2 gives
  // 00 FF, colour 3 all FF, and colour 12, whose two low bits are clear, all 00.
  for (std::size_t i = 0; i < 64; ++i) s[i] = ((colour >> (i % 2)) & 1) ? 0xFF : 0x00;
  return s;
}

}  // namespace

// None of the cases creates a.pcx, so getting the syntax text rather than a complaint about the
// picture shows that the arguments are checked first.
TEST(PcxcromCli, TooFewArgumentsOrEmptyRomNamesPrintTheSyntax) {
  const std::vector<std::vector<std::string>> cases = {
      {}, {"0", "a.pcx", "r1"}, {"0", "a.pcx", "", "r2"}, {"0", "a.pcx", "r1", ""},
  };
  for (const auto& args : cases) {
    Sandbox box;
    const auto result = box.run("pcxcrom", args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, Banner + Syntax);
    EXPECT_TRUE(result.files.empty());
  }
}

TEST(PcxcromCli, NewPairHoldsTheTilesAndZeros) {
  Sandbox box;
  box.write("sheet.pcx", spriteSheet(2, 1));
  const auto result = box.run("pcxcrom", {"0", "sheet.pcx", "c1.rom", "c2.rom"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, Banner + "Next Offset = 128");
  EXPECT_EQ(result.err, "");
  ASSERT_EQ(result.files.size(), 3u);  // the picture and the pair, no palette
  const Bytes& rom1 = result.files.at("c1.rom");
  const Bytes& rom2 = result.files.at("c2.rom");
  // The sizes are asserted before any slice is taken, since the slices below reach to the end of
  // the image.
  ASSERT_EQ(rom1.size(), ImageSize);
  ASSERT_EQ(rom2.size(), ImageSize);
  EXPECT_EQ(sliceOf(rom1, 0, 64), solidRom1Slice(1));
  EXPECT_EQ(sliceOf(rom1, 64, 64), solidRom1Slice(2));
  // Colours 1 and 2 have only bits 0 and 1 set, so their part of the second ROM is zero like the
  // unused rest.
  EXPECT_EQ(sliceOf(rom2, 0, 128), Bytes(128, 0));
  EXPECT_EQ(sliceOf(rom1, 128, ImageSize - 128), Bytes(ImageSize - 128, 0));
}

// Offset 0 means a fresh image: nothing of the old files is carried over, whether they were full
// size or short.
TEST(PcxcromCli, OffsetZeroReplacesAnExistingPair) {
  Sandbox box;
  box.write("sheet.pcx", spriteSheet(1, 3));
  box.write("c1.rom", Bytes(ImageSize, 0x55));
  box.write("c2.rom", Bytes(300, 0x55));
  const auto result = box.run("pcxcrom", {"0", "sheet.pcx", "c1.rom", "c2.rom"});
  EXPECT_EQ(result.status, 0);
  // Everything behind the one stored tile must be zero; a 0x55 here would be a remnant of the old
  // ROM.
  EXPECT_EQ(sliceOf(result.files.at("c1.rom"), 64, ImageSize - 64), Bytes(ImageSize - 64, 0));
  EXPECT_EQ(result.files.at("c2.rom"), Bytes(ImageSize, 0));  // colour 3 has no plane 2 or 3 bits
}

TEST(PcxcromCli, AppendingKeepsEarlierTiles) {
  Sandbox box;
  box.write("first.pcx", spriteSheet(2, 1));
  box.write("second.pcx", spriteSheet(2, 12));
  const auto first = box.run("pcxcrom", {"0", "first.pcx", "c1.rom", "c2.rom"});
  // Asserted because the second run relies on it: the number printed here is the offset passed
  // there.
  ASSERT_EQ(first.out, Banner + "Next Offset = 128");
  const auto second = box.run("pcxcrom", {"128", "second.pcx", "c1.rom", "c2.rom"});
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(second.out, Banner + "Next Offset = 256");
  for (const char* name : {"c1.rom", "c2.rom"}) {
    // first.files holds the contents as they were after the first run, so this compares the ROMs
    // before and after the append.
    EXPECT_EQ(sliceOf(second.files.at(name), 0, 128), sliceOf(first.files.at(name), 0, 128)) << name;
    EXPECT_EQ(second.files.at(name).size(), ImageSize);
  }
  // 12 is binary 1100 and 13 is 1101. In this ROM they differ only in plane 0, while in the second
  // ROM both fill every byte.
  EXPECT_EQ(sliceOf(second.files.at("c1.rom"), 128, 64), solidRom1Slice(12));
  EXPECT_EQ(sliceOf(second.files.at("c1.rom"), 192, 64), solidRom1Slice(13));
  EXPECT_EQ(sliceOf(second.files.at("c2.rom"), 128, 128), Bytes(128, 0xFF));  // colours 12 and 13 set planes 2 and 3
}

// The first ROM is shorter than the offset and the second longer than an image, so one run covers
// both the filling up and the keeping of the excess.
TEST(PcxcromCli, ShortAndLongExistingFilesLoseNothing) {
  Sandbox box;
  box.write("sheet.pcx", spriteSheet(1, 1));
  box.write("c1.rom", Bytes(1000, 0x77));
  Bytes big(ImageSize + 4096);
  // The low byte of i * 7 differs from one byte to the next, so a block that was shifted or lost
  // shows, which a constant fill would hide.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 7);
  box.write("c2.rom", big);
  const auto result = box.run("pcxcrom", {"1024", "sheet.pcx", "c1.rom", "c2.rom"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, Banner + "Next Offset = 1088");
  const Bytes& rom1 = result.files.at("c1.rom");
  ASSERT_EQ(rom1.size(), ImageSize);
  EXPECT_EQ(sliceOf(rom1, 0, 1000), Bytes(1000, 0x77));
  // The gap between the old end at 1000 and the tile at 1024 is filled with zeros.
  EXPECT_EQ(sliceOf(rom1, 1000, 24), Bytes(24, 0));
  EXPECT_EQ(sliceOf(rom1, 1024, 64), solidRom1Slice(1));
  Bytes expected2 = big;
  // The only change in the long ROM: colour 1 has no plane 2 or 3 bit, so its 64 bytes become
  // zero. The 4096 bytes beyond the image size stay.
  std::fill(expected2.begin() + 1024, expected2.begin() + 1088, 0);
  EXPECT_EQ(result.files.at("c2.rom"), expected2);
}

TEST(PcxcromCli, OffsetsInDecimalAndHex) {
  const struct {
    std::string offset;
    std::string next;
    // Whether the old ROM is kept. Any spelling of 0 starts a new image, so "+0" must lose the old
    // bytes, while 64 in any form keeps them.
    bool romRead;
  } cases[] = {{" 64", "128", true}, {"+0", "64", false}, {"0x40", "128", true}, {"0X40", "128", true},
               {"-0x40", "", false}};
  for (const auto& c : cases) {
    Sandbox box;
    box.write("sheet.pcx", spriteSheet(1, 1));
    box.write("c1.rom", Bytes(64, 0x33));
    box.write("c2.rom", Bytes(64, 0x33));
    const auto result = box.run("pcxcrom", {c.offset, "sheet.pcx", "c1.rom", "c2.rom"});
    // An empty next marks the refused case: -0x40 is -64, before the start of the image.
    if (c.next.empty()) {  // below 0: no room
      EXPECT_EQ(result.status, 1) << c.offset;
      EXPECT_EQ(result.files.at("c2.rom"), Bytes(64, 0x33)) << c.offset;
      continue;
    }
    EXPECT_EQ(result.out, Banner + "Next Offset = " + c.next) << c.offset;
    // The tile goes to byte 64 or to byte 0, and colour 1 writes zeros to this ROM. Byte 0 is
    // therefore still 0x33 only if the old contents were read.
    EXPECT_EQ(result.files.at("c2.rom")[0], c.romRead ? 0x33 : 0x00) << c.offset;
  }
}

TEST(PcxcromCli, PaletteFileIsWrittenWhenNamed) {
  Sandbox box;
  box.write("sheet.pcx", spriteSheet(1, 1));
  // An empty palette name counts as none, but it is answered with a line of its own, unlike an
  // argument that was left out.
  const auto empty = box.run("pcxcrom", {"0", "sheet.pcx", "c1.rom", "c2.rom", ""});
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.out, Banner + "Palette will not be saved.\nNext Offset = 64");
  EXPECT_EQ(empty.files.size(), 3u);

  const auto named = box.run("pcxcrom", {"0", "sheet.pcx", "c1.rom", "c2.rom", "sheet.pal", "ignored"});
  EXPECT_EQ(named.status, 0);
  EXPECT_EQ(named.out, Banner + "Next Offset = 64");
  const Bytes& palette = named.files.at("sheet.pal");
  // 16 colours of two bytes each, high byte first, so entry n starts at byte 2n. Of each component
  // the upper four bits count here: 240, 120 and 60 become F, 7 and 3.
  ASSERT_EQ(palette.size(), 32u);
  // Entry 1 is (16, 8, 4): red 1, green 0, blue 0; entry 15 is (240, 120, 60): 0x0F73.
  EXPECT_EQ(palette[2], 0x01);
  EXPECT_EQ(palette[3], 0x00);
  EXPECT_EQ(palette[30], 0x0F);
  EXPECT_EQ(palette[31], 0x73);
}

// Each case has a single reason to be refused. At offset 1048512 only 64 bytes are left, room for
// one of the two tiles. The large offsets do not fit in 32 bits and must be reported in full, not
// wrapped. The list of picture formats in one message depends on whether the build reads PNG.
TEST(PcxcromCli, RefusalsWriteNothing) {
  Bytes wide(24 * 24, 1);
  // 24 leaves 8 when divided by 16, on both sides. One whole side would be enough for the picture
  // to be accepted.
  const Bytes refused = testkit::makePcx256(24, 24, wide);
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string out;
    std::string err;
  } cases[] = {
      {"size", {"64", "odd.pcx", "c1.rom", "c2.rom", "p.pal"}, Banner + "Picture must be a multiple of 16.\n",
       "pcxcrom: the picture is 24 x 24 pixels: make its width or its height a multiple of 16\n"},
      {"missing picture", {"64", "none.pcx", "c1.rom", "c2.rom", "p.pal"}, Banner,
       "pcxcrom: cannot read picture 'none.pcx': no such file\n"},
      {"not a picture", {"64", "c1.rom", "c2.rom", "x.rom", "p.pal"}, Banner,
       std::string("pcxcrom: note: 'x.rom' does not exist yet, but its partner 'c2.rom' does: a new image of zeros is "
                   "begun for it\n"
                   "pcxcrom: 'c1.rom' is not a picture the kit reads (") +
           (kit::pngSupported() ? "PNG, " : "") + "Aseprite or PCX)\n"},
      {"offset past the end", {"1048512", "two.pcx", "c1.rom", "c2.rom", "p.pal"}, Banner,
       "pcxcrom: no room for the picture's 2 tiles at offset 1048512: the 1048576-byte image has room for 1 "
       "tiles there\n"},
      {"negative offset", {"-64", "two.pcx", "c1.rom", "c2.rom", "p.pal"}, Banner,
       "pcxcrom: no room for the picture's 2 tiles at offset -64: the 1048576-byte image has room for 0 tiles "
       "there\n"},
      {"huge offset", {"99999999999", "two.pcx", "c1.rom", "c2.rom", "p.pal"}, Banner,
       "pcxcrom: no room for the picture's 2 tiles at offset 99999999999: the 1048576-byte image has room for 0 "
       "tiles there\n"},
      {"huge hex offset", {"$7FFFFFFF00", "two.pcx", "c1.rom", "c2.rom", "p.pal"}, Banner,
       "pcxcrom: no room for the picture's 2 tiles at offset 549755813632: the 1048576-byte image has room for 0 "
       "tiles there\n"},

      {"same ROM twice", {"64", "two.pcx", "c1.rom", "./c1.rom"}, Banner,
       "pcxcrom: 'c1.rom' and './c1.rom' are the same file; give each its own name\n"},
      {"palette over the picture", {"0", "two.pcx", "c1.rom", "c2.rom", "two.pcx"}, Banner,
       "pcxcrom: 'two.pcx' and 'two.pcx' are the same file; give each its own name\n"},
      {"unreadable ROM", {"64", "two.pcx", "c1.rom", "folder", "p.pal"}, Banner,
       "pcxcrom: cannot read ROM file 'folder': it is a directory\n"},
  };
  for (const auto& c : cases) {
    Sandbox box;
    box.write("odd.pcx", refused);
    box.write("two.pcx", spriteSheet(2, 1));
    box.write("c1.rom", Bytes(5000, 0x11));
    box.write("c2.rom", Bytes(70, 0x22));
    // Serves the case that names a directory as its second ROM.
    std::filesystem::create_directory(box.path("folder"));
    // The map repeats the starting contents of all four files, the pictures included, because one
    // case names its own picture as the palette file.
    testkit::expectRefused(box.run("pcxcrom", c.args), c.out, c.err,
                           {{"odd.pcx", refused}, {"two.pcx", spriteSheet(2, 1)}, {"c1.rom", Bytes(5000, 0x11)},
                            {"c2.rom", Bytes(70, 0x22)}},
                           c.what);
  }
}

TEST(PcxcromCli, AFailedWriteChangesNoFile) {
  KIT_POSIX_ONLY("/dev/full");
  // The palette file, Rom1 and Rom2 are written whole before any takes the
  // place of the old one: whichever fails, none changes, and the next offset
  // is still printed.
  const struct {
    const char* what;
    std::vector<std::string> args;
  } cases[] = {
      {"palette", {"64", "sheet.pcx", "c1.rom", "c2.rom", "/dev/full"}},
      {"Rom1", {"64", "sheet.pcx", "/dev/full", "c2.rom", "p.pal"}},
      {"Rom2", {"64", "sheet.pcx", "c1.rom", "/dev/full", "p.pal"}},
  };
  // The device accepts being opened but fails each write for lack of space, so moving it through
  // the three output names makes a different write fail each time.
  for (const auto& c : cases) {
    Sandbox box;
    box.write("sheet.pcx", spriteSheet(1, 1));
    box.write("c1.rom", Bytes(500, 0x11));
    box.write("c2.rom", Bytes(500, 0x22));
    box.write("p.pal", Bytes(32, 0x33));
    const auto result = box.run("pcxcrom", c.args);
    EXPECT_EQ(result.status, 1) << c.what;
    EXPECT_EQ(result.out, Banner + "Next Offset = 128") << c.what;
    EXPECT_NE(result.err.find("pcxcrom: cannot write"), std::string::npos) << c.what << ": " << result.err;
    EXPECT_NE(result.err.find("/dev/full"), std::string::npos) << c.what;
    // The picture, both ROMs and the palette: temporary files of the outputs that could be written
    // are gone as well.
    EXPECT_EQ(result.files.size(), 4u) << c.what;
    EXPECT_EQ(result.files.at("c1.rom"), Bytes(500, 0x11)) << c.what;
    EXPECT_EQ(result.files.at("c2.rom"), Bytes(500, 0x22)) << c.what;
    EXPECT_EQ(result.files.at("p.pal"), Bytes(32, 0x33)) << c.what;
  }
}

// An indexed Aseprite file stores as the PCX picture of the same indices
// (its first frame, the others named in a note); an RGBA one is refused.
TEST(PcxcromCli, TakesAnIndexedAsepriteFile) {
  // The fixed seed gives the same picture in every run. The remainder keeps the indices within 0
  // to 15, so no note about higher colours joins the expected one.
  std::mt19937 random(5);
  Bytes pixels(32 * 16);
  for (std::uint8_t& p : pixels) p = static_cast<std::uint8_t>(random() % 16);
  testkit::AseFile ase;
  ase.width = 32;
  ase.height = 16;
  // Eight bits per pixel is the indexed mode, in which a pixel is a palette index.
  ase.depth = 8;
  for (int i = 0; i < 16; ++i) {
    const auto v = static_cast<std::uint8_t>(i * 16);
    ase.palette.push_back({v, v, v, 255});
  }
  ase.layers = {{"art"}};
  testkit::AseCel cel;
  cel.width = 32;
  cel.height = 16;
  cel.pixels = pixels;
  cel.kind = testkit::AseCel::Compressed;
  testkit::AseCel other = cel;
  // The second frame is all colour 3, so taking the wrong frame would change the ROMs and fail the
  // comparison with the PCX run.
  other.pixels.assign(pixels.size(), 3);
  ase.frames = {{cel}, {other}};
  Sandbox box;
  box.write("hero.aseprite", testkit::writeAseprite(ase));
  box.write("hero.pcx", testkit::makePcx256(32, 16, pixels));
  // The two runs write pairs of different names, since they share one sandbox and both results are
  // compared afterwards.
  const auto fromAse = box.run("pcxcrom", {"0", "hero.aseprite", "a1.rom", "a2.rom"});
  const auto fromPcx = box.run("pcxcrom", {"0", "hero.pcx", "p1.rom", "p2.rom"});
  ASSERT_EQ(fromAse.status, 0) << fromAse.err;
  ASSERT_EQ(fromPcx.status, 0) << fromPcx.err;
  EXPECT_EQ(fromAse.err, "pcxcrom: note: 'hero.aseprite': the first of its 2 frames is taken; the other one is left out\n");
  EXPECT_EQ(fromAse.files.at("a1.rom"), fromPcx.files.at("p1.rom"));
  EXPECT_EQ(fromAse.files.at("a2.rom"), fromPcx.files.at("p2.rom"));

  ase.depth = 32;
  // 32-bit pixels take four bytes each, so both cels are refilled at four times the length to
  // match the new depth.
  for (testkit::AseCel* c : {&ase.frames[0][0], &ase.frames[1][0]}) c->pixels.assign(pixels.size() * 4, 255);
  box.write("rgba.aseprite", testkit::writeAseprite(ase));
  const auto refused = box.run("pcxcrom", {"0", "rgba.aseprite", "r1.rom", "r2.rom"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "pcxcrom: cannot read picture 'rgba.aseprite': the Aseprite file is not indexed (set its "
                         "colour mode to indexed, with at most 16 colours)\n");
}
