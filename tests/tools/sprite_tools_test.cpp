// cromdump and crompack: the mirror, the record layout both ways and the two tools.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "formats/sprite_record.h"
#include "support/test_data.h"
#include "support/tool_runner.h"

using testkit::Bytes;
using testkit::Credits;
using testkit::randomBytes;
using testkit::Sandbox;

namespace {

// Joins 64 bytes of each ROM into one 128-byte record, so both slices must hold at least 64 bytes.
// The 0xEE fill makes bytes the conversion fails to write stand out from the usual 0x00 and 0xFF.
// The layout itself is the kit's own; referenceDump adds the slicing and the padding around it.
Bytes toRecord(const Bytes& rom1Slice, const Bytes& rom2Slice) {
  Bytes record(128, 0xEE);
  kit::slicesToRecord(rom1Slice.data(), rom2Slice.data(), record.data());
  return record;
}

// What the decoder writes, read the plain way: byte by byte from both images
// in turn, 0xFF past an end, a record while Rom1 has not run out, and a stop
// once either has.
Bytes referenceDump(const Bytes& rom1, const Bytes& rom2) {
  Bytes out;
  std::size_t at1 = 0, at2 = 0;
  for (;;) {
    Bytes c(64), c2(64);
    // An end is noticed only when a byte is wanted and none is left. After files of exactly 192
    // bytes, the third pass still counts as full, and a fourth finds both ends and adds nothing.
    bool end1 = false, end2 = false;
    for (std::size_t i = 0; i < 64; ++i) {
      if (at1 < rom1.size()) c[i] = rom1[at1++]; else { c[i] = 0xFF; end1 = true; }
      if (at2 < rom2.size()) c2[i] = rom2[at2++]; else { c2[i] = 0xFF; end2 = true; }
    }
    // A tile cut short in Rom1 is dropped, while one cut short in Rom2 is kept with its padding.
    if (!end1) {
      const Bytes record = toRecord(c, c2);
      out.insert(out.end(), record.begin(), record.end());
    }
    // Tested after the record is added, so a Rom2 that runs out gives one padded record and no
    // more: 320 and 128 bytes make two full records and a third whose Rom2 half is all 0xFF.
    if (end1 || end2) return out;
  }
}

// The prompts run on without the typed names, because the answers come from the test's input and
// are not echoed.
const std::string DumpDialogue =
    "NEOGEO 16x16 TILE DECODER" + Credits + "\n\nInsert rom file 1: \n\nInsert rom file 2: ";
const std::string PackDialogue =
    "NEOGEO 16x16 TILE RECODER" + Credits + "\n\nInsert input file: \n\nInsert rom file 1: \n\nInsert rom file 2: ";

}  // namespace

TEST(SpriteTools, ImagesOfEveryLengthPair) {
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  const struct {
    // records is the smaller of the whole tiles in Rom1 and the whole tiles in Rom2 plus one. For
    // 131072 and 65536 bytes that is the smaller of 2048 and 1025; for 138 and 128 it is the
    // smaller of 2 and 3.
    std::size_t length1, length2, records;
  } cases[] = {
      {0, 0, 0},          {0, 640, 0},          {192, 192, 3},       {192 + 10, 320, 3},  {320, 128, 3},
      {320, 128 + 10, 3}, {128 + 10, 128, 2},   {64, 0, 1},          {65536, 65536, 1024}, {131072, 65536, 1025},
      {64 * 3000 + 5, 64 * 2500, 2501},           {64 * 2500, 64 * 3000 + 5, 2500},
      // around the 8192 tiles moved per read
      {64 * 8192, 64 * 8192, 8192}, {64 * 8193, 64 * 8192, 8193}, {64 * 9000 + 5, 64 * 8500, 8501},
  };
  for (const auto& c : cases) {
    Sandbox box;
    const Bytes rom1 = randomBytes(random, c.length1);
    const Bytes rom2 = randomBytes(random, c.length2);
    box.write("c1.rom", rom1);
    box.write("c2.rom", rom2);
    box.write("out.bin", Bytes(1 << 20, 0x44));  // longer than any result: emptied first
    // cromdump takes its file names as answers to the two prompts, and the name of its output,
    // out.bin, is fixed.
    const auto result = box.run("cromdump", {}, testkit::input("c1.rom\nc2.rom\n"));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, DumpDialogue);
    const Bytes& out = result.files.at("out.bin");
    // Checked apart from the contents, so that a wrong number of records is reported as a plain
    // number.
    EXPECT_EQ(out.size(), 128 * c.records) << c.length1 << "/" << c.length2;
    EXPECT_EQ(out, referenceDump(rom1, rom2)) << c.length1 << "/" << c.length2 << " seed " << seed;
  }
}

TEST(SpriteTools, TheLastRecordOfAShortRom2IsPaddedWith0xFF) {
  Sandbox box;
  box.write("c1.rom", Bytes(192, 0x00));
  box.write("c2.rom", Bytes(128, 0x00));
  const Bytes out = box.run("cromdump", {}, testkit::input("c1.rom\nc2.rom\n")).files.at("out.bin");
  ASSERT_EQ(out.size(), 3u * 128);
  // A record alternates between the ROMs in groups of 16 bytes, beginning with Rom1. In the third
  // record the Rom1 groups are the zeros of the file and the Rom2 groups are padding: byte 276 is
  // 20 into the record, in group 1, and so 0xFF.
  for (std::size_t i = 256; i < 384; ++i) EXPECT_EQ(out[i], ((i - 256) / 16) % 2 ? 0xFF : 0x00) << i;
}

TEST(SpriteTools, RoundTripsOfWholeFiles) {
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  // No tiles at all is a valid case, with empty files on both sides. 9000 is more than the 8192
  // tiles moved per read, so that size needs a second read.
  for (const std::size_t tiles : {std::size_t{0}, std::size_t{3}, std::size_t{1500}, std::size_t{9000}}) {
    Sandbox box;
    const Bytes rom1 = randomBytes(random, 64 * tiles);
    const Bytes rom2 = randomBytes(random, 64 * tiles);
    box.write("c1.rom", rom1);
    box.write("c2.rom", rom2);
    ASSERT_EQ(box.run("cromdump", {}, testkit::input("c1.rom\nc2.rom\n")).status, 0);
    // From ROM pair to records and back. The new names leave the originals alone, and the record
    // file is the out.bin of the run before.
    const auto packed = box.run("crompack", {}, testkit::input("out.bin\nn1.rom\nn2.rom\n"));
    EXPECT_EQ(packed.status, 0) << packed.err;
    EXPECT_EQ(packed.out, PackDialogue);
    EXPECT_EQ(packed.files.at("n1.rom"), rom1) << tiles << " seed " << seed;
    EXPECT_EQ(packed.files.at("n2.rom"), rom2) << tiles << " seed " << seed;

    // Now the other way round, starting from random records that no decoder produced. Passing both
    // ways shows that no bit is lost or merged in either direction.
    const Bytes decoded = randomBytes(random, 128 * tiles);
    box.write("decoded.bin", decoded);
    ASSERT_EQ(box.run("crompack", {}, testkit::input("decoded.bin\nd1.rom\nd2.rom\n")).status, 0);
    // The two ROMs are equally long here, so the decoder adds no padded record at the end.
    const auto again = box.run("cromdump", {}, testkit::input("d1.rom\nd2.rom\n"));
    EXPECT_EQ(again.files.at("out.bin"), decoded) << tiles << " seed " << seed;
  }
}

TEST(SpriteTools, PackUsesWholeRecordsOnly) {
  Sandbox box;
  // Two whole records and 100 bytes over. Each record gives 64 bytes to each ROM, so both must be
  // 128 bytes long, and the mirroring of each byte turns 0x80 into 0x01.
  Bytes input(128 * 2 + 100, 0x80);
  box.write("in.bin", input);
  const auto result = box.run("crompack", {}, testkit::input("in.bin\nn1.rom\nn2.rom\n"));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.files.at("n1.rom"), Bytes(128, 0x01));
  EXPECT_EQ(result.files.at("n2.rom"), Bytes(128, 0x01));
  // One byte less than a record. The run still succeeds and writes two empty files, with a note to
  // explain them.
  box.write("tiny.bin", Bytes(127, 1));
  const auto tiny = box.run("crompack", {}, testkit::input("tiny.bin\nt1.rom\nt2.rom\n"));
  EXPECT_EQ(tiny.status, 0);
  EXPECT_EQ(tiny.err, "crompack: note: 'tiny.bin' is 127 bytes, less than one 128-byte tile record: the sprite ROM "
                      "pair written is empty\n");
  EXPECT_TRUE(tiny.files.at("t1.rom").empty());
  EXPECT_TRUE(tiny.files.at("t2.rom").empty());
  // The 100 bytes left over in the first run are dropped without a note; only an input with no
  // whole record gets one.
  EXPECT_EQ(result.err, "");
}

TEST(SpriteTools, FilesThatCannotBeOpened) {
  const std::string dumpBanner = "NEOGEO 16x16 TILE DECODER" + Credits;
  const std::string packBanner = "NEOGEO 16x16 TILE RECODER" + Credits;
  const struct {
    const char* what;
    const char* tool;
    std::string input;
    // The dialogue ends at the prompt whose file could not be opened. A missing Rom1 is thus
    // reported before Rom2 is asked for, so each name is tried as soon as it is given.
    std::string out;
    std::string err;
    std::map<std::string, Bytes> files;  // what must be on disk afterwards, beside old.rom
  } cases[] = {
      {"missing Rom1", "cromdump", "none\nold.rom\n", dumpBanner + "\n\nInsert rom file 1: \nCan't open none!",
       "cromdump: cannot open 'none': No such file or directory\n", {}},
      {"missing Rom2", "cromdump", "old.rom\nnone\n", DumpDialogue + "\nCan't open none!",
       "cromdump: cannot open 'none': No such file or directory\n", {}},
      {"out.bin over Rom2", "cromdump", "old.rom\nout.bin\n", DumpDialogue + "\nCan't open out.bin!",
       "cromdump: 'out.bin' and 'out.bin' are the same file; give each its own name\n", {{"out.bin", Bytes(5, 5)}}},
      {"missing input", "crompack", "none\nn1.rom\nn2.rom\n",
       packBanner + "\n\nInsert input file: \nCan't open none!",
       "crompack: cannot open 'none': No such file or directory\n", {}},
      {"Rom1 is a directory", "crompack", "old.rom\nfolder\nn2.rom\n",
       packBanner + "\n\nInsert input file: \n\nInsert rom file 1: \nCan't open folder!",
       "crompack: cannot open 'folder': it is a directory\n", {}},
      {"Rom1 over the input", "crompack", "old.rom\nold.rom\nn2.rom\n",
       packBanner + "\n\nInsert input file: \n\nInsert rom file 1: \nCan't open old.rom!",
       "crompack: 'old.rom' and 'old.rom' are the same file; give each its own name\n", {}},
      {"Rom2 is a directory", "crompack", "old.rom\nn1.rom\nfolder\n", PackDialogue + "\nCan't open folder!",
       "crompack: cannot open 'folder': it is a directory\n", {}},
      {"Rom2 over Rom1", "crompack", "old.rom\nn1.rom\n./n1.rom\n", PackDialogue + "\nCan't open ./n1.rom!",
       "crompack: 'n1.rom' and './n1.rom' are the same file; give each its own name\n", {}},
  };
  for (const auto& c : cases) {
    Sandbox box;
    box.write("old.rom", Bytes(256, 0x99));
    for (const auto& [name, bytes] : c.files) {
      // out.bin is the one listed file that has to exist before the run: it is given as Rom2 while
      // also being the fixed output name, and its five bytes must survive.
      if (name == "out.bin") box.write(name, bytes);
    }
    std::filesystem::create_directory(box.path("folder"));
    auto expected = c.files;
    // The last two cases name n1.rom before they fail at the second ROM. It is not among the
    // expected files, so a refused run may not leave it behind. "./n1.rom" shows that the two
    // names are compared as files and not as text.
    expected["old.rom"] = Bytes(256, 0x99);
    testkit::expectRefused(box.run(c.tool, {}, testkit::input(c.input)), c.out, c.err, expected, c.what);
  }
}

TEST(SpriteTools, OutBinThatCannotBeOpened) {
  Sandbox box;
  box.write("c1.rom", Bytes(64, 1));
  std::filesystem::create_directory(box.path("out.bin"));
  // The same file serves as both ROMs, which is allowed because both are only read. The complaint
  // has to be about out.bin.
  const auto result = box.run("cromdump", {}, testkit::input("c1.rom\nc1.rom\n"));
  testkit::expectRefused(result, DumpDialogue + "\nCan't open out.bin!",
                         "cromdump: cannot open 'out.bin': it is a directory\n", {{"c1.rom", Bytes(64, 1)}},
                         "out.bin is a directory");
  // The directory is not in the file map above, so it is checked separately that it was not
  // replaced.
  EXPECT_TRUE(std::filesystem::is_directory(box.path("out.bin")));
}

TEST(SpriteTools, AFailedWriteIsReported) {
  KIT_POSIX_ONLY("/dev/full");
  Sandbox box;
  box.write("in.bin", Bytes(128 * 4, 1));
  // Only the second ROM goes to the full device, and the message must name that path. What becomes
  // of n1.rom is not checked here.
  const auto result = box.run("crompack", {}, testkit::input("in.bin\nn1.rom\n/dev/full\n"));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err.rfind("crompack: cannot write '/dev/full': ", 0), 0u) << result.err;
}
