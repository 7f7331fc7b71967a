// cromdump and crompack: the mirror, the record layout both ways and the two tools.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "cromdump/sprite_record.h"
#include "crompack/sprite_pack.h"
#include "pcxcrom/sprite_rom.h"
#include "support/test_data.h"
#include "support/tool_runner.h"

using testkit::Bytes;
using testkit::Credits;
using testkit::randomBytes;
using testkit::Sandbox;

namespace {

// The record starts out as 0xEE so that a byte slicesToRecord leaves unwritten shows up as a
// mismatch in the caller's comparison. The kit gets bare pointers, so both slices must be 64 bytes
// long.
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
  // Each image has a read position of its own, so one can run out rounds before the other.
  std::size_t at1 = 0, at2 = 0;
  for (;;) {
    Bytes c(64), c2(64);
    bool end1 = false, end2 = false;
    for (std::size_t i = 0; i < 64; ++i) {
      if (at1 < rom1.size()) c[i] = rom1[at1++]; else { c[i] = 0xFF; end1 = true; }
      if (at2 < rom2.size()) c2[i] = rom2[at2++]; else { c2[i] = 0xFF; end2 = true; }
    }
    // A block that Rom1 could not fill is dropped, while one that only Rom2 could not fill is kept
    // with its 0xFF padding. With 202 and 320 bytes the fourth round finds 10 bytes of Rom1 and
    // adds nothing, so three records remain.
    if (!end1) {
      const Bytes record = toRecord(c, c2);
      out.insert(out.end(), record.begin(), record.end());
    }
    // An end is noticed only by reading past it. Two images of 192 bytes fill three rounds
    // exactly, and it takes a fourth, empty round to stop. With 131072 and 65536 bytes, round 1025
    // still adds a record before the loop ends.
    if (end1 || end2) return out;
  }
}

// The prompts follow each other without the typed names, because the names arrive on standard
// input and are not echoed into the captured output.
const std::string DumpDialogue =
    "NEOGEO 16x16 TILE DECODER" + Credits + "\n\nInsert rom file 1: \n\nInsert rom file 2: ";
const std::string PackDialogue =
    "NEOGEO 16x16 TILE RECODER" + Credits + "\n\nInsert input file: \n\nInsert rom file 1: \n\nInsert rom file 2: ";

}  // namespace

TEST(MirrorByte, ReversesTheBitOrder) {
  const std::pair<std::uint8_t, std::uint8_t> cases[] = {
      {0x01, 0x80}, {0x03, 0xC0}, {0x12, 0x48}, {0xC4, 0x23}, {0x00, 0x00}, {0xFF, 0xFF}, {0xA5, 0xA5}, {0x5A, 0x5A},
  };
  // The cast to int makes a failure print the number; a uint8_t would be printed as a character.
  for (const auto& [in, out] : cases) EXPECT_EQ(kit::mirrorByte(in), out) << int(in);
  for (unsigned b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    // Mirroring twice must give the byte back, but a function that changes nothing would pass that
    // too, so the next check ties bit i of the input to bit 7 - i of the result.
    ASSERT_EQ(kit::mirrorByte(kit::mirrorByte(byte)), b);
    for (int i = 0; i < 8; ++i) ASSERT_EQ((kit::mirrorByte(byte) >> (7 - i)) & 1, (b >> i) & 1) << b;
    // The word form mirrors every byte on its own, wherever it stands.
    for (int at = 0; at < 8; ++at) {
      // The byte and its complement stand three places apart, wrapping round the word, with zeros
      // in the other six. For b = 0x12 and at = 6, 0x12 is in byte 6 and 0xED in byte 1. A bit
      // that leaks into a neighbour or a swapped byte order changes the result.
      const std::uint64_t word = std::uint64_t{b} << (8 * at) | std::uint64_t{255 - b} << (8 * ((at + 3) % 8));
      const std::uint64_t want = std::uint64_t{kit::mirrorByte(byte)} << (8 * at) |
                                 std::uint64_t{kit::mirrorByte(static_cast<std::uint8_t>(255 - b))} << (8 * ((at + 3) % 8));
      ASSERT_EQ(kit::mirrorEachByte(word), want) << b << " at " << at;
    }
  }
}

TEST(SpriteRecord, EachSliceRangeHasItsPlaceInTheRecord) {
  // Each row maps 16 bytes of one image's slice to their start in the record. The second half of a
  // slice comes first, and Rom1 and Rom2 take turns every 16 bytes: byte 5 of Rom1 belongs at
  // record byte 64 + 5 = 69.
  const struct {
    int image;
    std::size_t sliceFrom;
    std::size_t recordFrom;
  } ranges[] = {{1, 32, 0}, {2, 32, 16}, {1, 48, 32}, {2, 48, 48}, {1, 0, 64}, {2, 0, 80}, {1, 16, 96}, {2, 16, 112}};
  for (const auto& range : ranges) {
    for (std::size_t j = 0; j < 16; ++j) {
      // A single byte is set per round and whole buffers are compared, so a byte landing in a
      // second place fails as well. 0x03 turns into 0xC0, which also catches a copy made without
      // mirroring.
      Bytes rom1(64, 0), rom2(64, 0), record(128, 0);
      (range.image == 1 ? rom1 : rom2)[range.sliceFrom + j] = 0x03;
      record[range.recordFrom + j] = 0xC0;
      EXPECT_EQ(toRecord(rom1, rom2), record) << "image " << range.image << " byte " << range.sliceFrom + j;
      // The way back starts from 0xEE, not zero, so recordToSlices has to write the zero bytes
      // too.
      Bytes back1(64, 0xEE), back2(64, 0xEE);
      kit::recordToSlices(record.data(), back1.data(), back2.data());
      EXPECT_EQ(back1, rom1);
      EXPECT_EQ(back2, rom2);
    }
  }
}

TEST(SpriteRecord, BlocksHoldThePixelsOfTheirQuarters) {
  // A tile stored by pcxcrom and decoded: quarter q (top-left, bottom-left,
  // top-right, bottom-right) is block q, plane p of row r at byte 2r, 2r+1,
  // 16+2r or 17+2r, bit 7 the leftmost pixel, plane p bit p of the colour.
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  const std::size_t planeByte[4] = {0, 1, 16, 17};
  for (int trial = 0; trial < 50; ++trial) {
    // The bytes use their full range although a colour has four bits. The expected colour is
    // masked with 15, so the encoder must ignore the upper half of each byte.
    Bytes block = randomBytes(random, 256);
    Bytes rom1(64), rom2(64);
    kit::encodeSpriteTile(std::span<const std::uint8_t, 256>(block.data(), 256), std::span<std::uint8_t, 64>(rom1.data(), 64),
                          std::span<std::uint8_t, 64>(rom2.data(), 64));
    const Bytes record = toRecord(rom1, rom2);
    for (std::size_t q = 0; q < 4; ++q) {
      for (std::size_t r = 0; r < 8; ++r) {
        for (std::size_t k = 0; k < 8; ++k) {
          // q % 2 picks the lower half and q / 2 the right half of the 16x16 tile. Quarter 2, row
          // 3, column 1 is the pixel at row 3, column 9, which is block[57].
          const unsigned colour = block[16 * (r + 8 * (q % 2)) + k + 8 * (q / 2)] & 15;
          for (std::size_t p = 0; p < 4; ++p) {
            // For that same pixel, plane 3 is read from record byte 64 + 17 + 6 = 87, at bit 6.
            ASSERT_EQ((record[32 * q + planeByte[p] + 2 * r] >> (7 - k)) & 1, (colour >> p) & 1)
                << "seed " << seed << " quarter " << q << " row " << r << " column " << k << " plane " << p;
          }
        }
      }
    }
  }
}

TEST(SpriteRecord, PackExamples) {
  // Single bytes at the edges of the layout, written out as numbers: record byte 127 is the last
  // of the range that starts at 112, so it goes to byte 16 + 15 = 31 of Rom2's slice.
  const struct {
    std::size_t recordByte;
    int image;
    std::size_t sliceByte;
  } cases[] = {{0, 1, 32}, {64, 1, 0}, {16, 2, 32}, {127, 2, 31}};
  for (const auto& c : cases) {
    Bytes record(128, 0), rom1(64, 0xEE), rom2(64, 0xEE);
    record[c.recordByte] = 0x80;
    kit::recordToSlices(record.data(), rom1.data(), rom2.data());
    Bytes want1(64, 0), want2(64, 0);
    (c.image == 1 ? want1 : want2)[c.sliceByte] = 0x01;
    EXPECT_EQ(rom1, want1) << c.recordByte;
    EXPECT_EQ(rom2, want2) << c.recordByte;
  }
}

TEST(SpriteTools, ImagesOfEveryLengthPair) {
  const unsigned seed = std::random_device{}();
  // One generator feeds the cases in turn, so repeating a failure from its seed means running the
  // earlier cases as well.
  std::mt19937 random(seed);
  // The record counts are written out by hand, so they also check referenceDump. The pairs cover
  // empty images, either one being shorter, lengths that end inside a block, and sizes of
  // thousands of tiles.
  const struct {
    std::size_t length1, length2, records;
  } cases[] = {
      {0, 0, 0},          {0, 640, 0},          {192, 192, 3},       {192 + 10, 320, 3},  {320, 128, 3},
      {320, 128 + 10, 3}, {128 + 10, 128, 2},   {64, 0, 1},          {65536, 65536, 1024}, {131072, 65536, 1025},
      {64 * 3000 + 5, 64 * 2500, 2501},           {64 * 2500, 64 * 3000 + 5, 2500},
  };
  for (const auto& c : cases) {
    Sandbox box;
    const Bytes rom1 = randomBytes(random, c.length1);
    const Bytes rom2 = randomBytes(random, c.length2);
    box.write("c1.rom", rom1);
    box.write("c2.rom", rom2);
    box.write("out.bin", Bytes(1 << 20, 0x44));  // longer than any result: emptied first
    const auto result = box.run("cromdump", {}, testkit::input("c1.rom\nc2.rom\n"));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, DumpDialogue);
    const Bytes& out = result.files.at("out.bin");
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
  // The record's 16-byte ranges alternate between the images, so an odd range number means Rom2:
  // byte 272 is in range 1 and must be 0xFF. Both 0x00 and 0xFF are their own mirror image, so
  // only the padding is tested here.
  for (std::size_t i = 256; i < 384; ++i) EXPECT_EQ(out[i], ((i - 256) / 16) % 2 ? 0xFF : 0x00) << i;
}

TEST(SpriteTools, RoundTripsOfWholeFiles) {
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  // Zero tiles checks that empty files survive the trip as empty files, not as missing ones.
  for (const std::size_t tiles : {std::size_t{0}, std::size_t{3}, std::size_t{1500}}) {
    Sandbox box;
    const Bytes rom1 = randomBytes(random, 64 * tiles);
    const Bytes rom2 = randomBytes(random, 64 * tiles);
    box.write("c1.rom", rom1);
    box.write("c2.rom", rom2);
    ASSERT_EQ(box.run("cromdump", {}, testkit::input("c1.rom\nc2.rom\n")).status, 0);
    // Images to records and back. Two tools that shared the same wrong layout would pass this too;
    // the SpriteRecord tests are what fix the layout itself.
    const auto packed = box.run("crompack", {}, testkit::input("out.bin\nn1.rom\nn2.rom\n"));
    EXPECT_EQ(packed.status, 0) << packed.err;
    EXPECT_EQ(packed.out, PackDialogue);
    EXPECT_EQ(packed.files.at("n1.rom"), rom1) << tiles << " seed " << seed;
    EXPECT_EQ(packed.files.at("n2.rom"), rom2) << tiles << " seed " << seed;

    // Now the other direction, starting from arbitrary records. It shows that the record bytes
    // carry over unchanged whatever they hold, not just those cromdump has written.
    const Bytes decoded = randomBytes(random, 128 * tiles);
    box.write("decoded.bin", decoded);
    ASSERT_EQ(box.run("crompack", {}, testkit::input("decoded.bin\nd1.rom\nd2.rom\n")).status, 0);
    const auto again = box.run("cromdump", {}, testkit::input("d1.rom\nd2.rom\n"));
    EXPECT_EQ(again.files.at("out.bin"), decoded) << tiles << " seed " << seed;
  }
}

TEST(SpriteTools, PackUsesWholeRecordsOnly) {
  Sandbox box;
  // Two records and 100 bytes over. Each whole record gives 64 bytes to each image, hence 128
  // bytes of 0x01, the mirror of 0x80, and nothing from the rest.
  Bytes input(128 * 2 + 100, 0x80);
  box.write("in.bin", input);
  const auto result = box.run("crompack", {}, testkit::input("in.bin\nn1.rom\nn2.rom\n"));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.files.at("n1.rom"), Bytes(128, 0x01));
  EXPECT_EQ(result.files.at("n2.rom"), Bytes(128, 0x01));
  // One byte short of a record: the run still succeeds, and both outputs are created but stay
  // empty.
  box.write("tiny.bin", Bytes(127, 1));
  const auto tiny = box.run("crompack", {}, testkit::input("tiny.bin\nt1.rom\nt2.rom\n"));
  EXPECT_EQ(tiny.status, 0);
  EXPECT_TRUE(tiny.files.at("t1.rom").empty());
  EXPECT_TRUE(tiny.files.at("t2.rom").empty());
}

TEST(SpriteTools, FilesThatCannotBeOpened) {
  const std::string dumpBanner = "NEOGEO 16x16 TILE DECODER" + Credits;
  const std::string packBanner = "NEOGEO 16x16 TILE RECODER" + Credits;
  // A row gives the typed names and what must result. The expected output stops after the prompt
  // for the file that failed, which shows that each file is opened before the next name is asked
  // for. That is also why n1.rom exists, empty, when Rom2 is refused.
  const struct {
    const char* what;
    const char* tool;
    std::string input;
    std::string out;
    std::string err;
    std::map<std::string, Bytes> files;  // what must be on disk afterwards, beside old.rom
  } cases[] = {
      {"missing Rom1", "cromdump", "none\nold.rom\n", dumpBanner + "\n\nInsert rom file 1: \nCan't open none!",
       "cromdump: cannot open 'none': No such file or directory\n", {}},
      {"missing Rom2", "cromdump", "old.rom\nnone\n", DumpDialogue + "\nCan't open none!",
       "cromdump: cannot open 'none': No such file or directory\n", {}},
      {"out.bin over Rom2", "cromdump", "old.rom\nout.bin\n", DumpDialogue + "\nCan't open out.bin!",
       "cromdump: 'out.bin' is the same file as 'out.bin'; writing it would destroy it\n", {{"out.bin", Bytes(5, 5)}}},
      {"missing input", "crompack", "none\nn1.rom\nn2.rom\n",
       packBanner + "\n\nInsert input file: \nCan't open none!",
       "crompack: cannot open 'none': No such file or directory\n", {}},
      {"Rom1 is a directory", "crompack", "old.rom\nfolder\nn2.rom\n",
       packBanner + "\n\nInsert input file: \n\nInsert rom file 1: \nCan't open folder!",
       "crompack: cannot open 'folder': it is a directory\n", {}},
      {"Rom1 over the input", "crompack", "old.rom\nold.rom\nn2.rom\n",
       packBanner + "\n\nInsert input file: \n\nInsert rom file 1: \nCan't open old.rom!",
       "crompack: 'old.rom' is the same file as 'old.rom'; writing it would destroy it\n", {}},
      {"Rom2 is a directory", "crompack", "old.rom\nn1.rom\nfolder\n", PackDialogue + "\nCan't open folder!",
       "crompack: cannot open 'folder': it is a directory\n", {{"n1.rom", Bytes{}}}},
      {"Rom2 over Rom1", "crompack", "old.rom\nn1.rom\n./n1.rom\n", PackDialogue + "\nCan't open ./n1.rom!",
       "crompack: './n1.rom' is the same file as 'n1.rom'; writing it would destroy it\n", {{"n1.rom", Bytes{}}}},
  };
  for (const auto& c : cases) {
    Sandbox box;
    box.write("old.rom", Bytes(256, 0x99));
    // Only out.bin has to exist before the run, to show that its five bytes survive. An n1.rom in
    // the list is for the tool itself to create.
    for (const auto& [name, bytes] : c.files) {
      if (name == "out.bin") box.write(name, bytes);
    }
    std::filesystem::create_directory(box.path("folder"));
    const auto result = box.run(c.tool, {}, testkit::input(c.input));
    EXPECT_EQ(result.status, 1) << c.what;
    EXPECT_EQ(result.out, c.out) << c.what;
    EXPECT_EQ(result.err, c.err) << c.what;
    // The whole map is compared, so a stray output file fails the case, as does any change to
    // old.rom. The directory does not appear, since the result lists regular files only.
    auto expected = c.files;
    expected["old.rom"] = Bytes(256, 0x99);
    EXPECT_EQ(result.files, expected) << c.what;
  }
}

TEST(SpriteTools, OutBinThatCannotBeOpened) {
  Sandbox box;
  box.write("c1.rom", Bytes(64, 1));
  std::filesystem::create_directory(box.path("out.bin"));
  // The same image may serve as both inputs. Both prompts appear before the error, because out.bin
  // is opened after the two images.
  const auto result = box.run("cromdump", {}, testkit::input("c1.rom\nc1.rom\n"));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, DumpDialogue + "\nCan't open out.bin!");
}

TEST(SpriteTools, AFailedWriteIsReported) {
  Sandbox box;
  box.write("in.bin", Bytes(128 * 4, 1));
  // On Linux /dev/full can be opened but refuses writes for lack of space, so the failure comes
  // after the dialogue has gone through.
  const auto result = box.run("crompack", {}, testkit::input("in.bin\nn1.rom\n/dev/full\n"));
  EXPECT_EQ(result.status, 1);
  // rfind with position 0 tests for a prefix; the system's own wording of the reason follows it
  // and is left open.
  EXPECT_EQ(result.err.rfind("crompack: cannot write '/dev/full': ", 0), 0u) << result.err;
}
