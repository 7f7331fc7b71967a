/*
 * Checks the conversion of a map file into big-endian 16-bit words at two levels. The MapWords
 * tests call the library in-process: mapFile builds the input bytes, and convert chains the reader
 * and the writer. The LvlconvCli tests put the same kind of bytes into a Sandbox, run the lvlconv
 * program there and compare its exit status, both output streams and the files left behind.
 */
#include <gtest/gtest.h>

#include "lvlconv/map_words.h"
#include "support/tool_runner.h"

using testkit::Bytes;
using testkit::Sandbox;

namespace {

// A Mapmaker file: the header with both dimensions, then one 20-byte record
// per value; the 18 bytes behind each value are filled with `filler`.
Bytes mapFile(std::int32_t first, std::int32_t second, const std::vector<std::uint16_t>& values,
              std::uint8_t filler = 0xAB) {
  // The header is 308 bytes. The non-zero fill makes a dimension read from the wrong place come
  // out wrong instead of as a harmless 0.
  Bytes file(308, 0x5A);
  for (int i = 0; i < 4; ++i) {
    // Low byte first. The cast to unsigned lets a negative dimension be split into its two's
    // complement bytes: -3 becomes FD FF FF FF.
    file[12 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(first) >> (8 * i));
    file[16 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(second) >> (8 * i));
  }
  for (const std::uint16_t v : values) {
    // Values are stored low byte first, the reverse of the order expected in the output.
    file.push_back(static_cast<std::uint8_t>(v & 0xFF));
    file.push_back(static_cast<std::uint8_t>(v >> 8));
    file.insert(file.end(), 18, filler);
  }
  return file;
}

Bytes convert(const Bytes& file, int offset) { return kit::writeMapWords(kit::readMapFile(file), offset); }

const std::string Banner = "Mapmaker to Neo Geo map converter.\n";
const std::string Syntax = "Command syntax is: lvlconv Offset Infile Outfile\n";

}  // namespace

TEST(MapWords, OffsetIsAddedModulo65536HighByteFirst) {
  // Only the low 16 bits of the sum remain: 65541 is 65536 + 5 and gives 5, and INT32_MIN is a
  // multiple of 65536, so 7 stays 7.
  const struct {
    int offset;
    std::uint16_t value;
    Bytes word;
  } cases[] = {
      {0, 0x1234, {0x12, 0x34}}, {1, 0x00FF, {0x01, 0x00}}, {256, 5, {0x01, 0x05}},
      {-1, 0, {0xFF, 0xFF}},     {65541, 0, {0x00, 0x05}},  {1, 0xFFFF, {0x00, 0x00}},
      {INT32_MIN, 7, {0x00, 0x07}},
  };
  for (const auto& c : cases) EXPECT_EQ(convert(mapFile(1, 1, {c.value}), c.offset), c.word) << c.offset << " + " << c.value;
}

TEST(MapWords, OneWordPerCellInRecordOrder) {
  const std::vector<std::uint16_t> values = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const Bytes words = convert(mapFile(4, 2, values), 0);
  EXPECT_EQ(words, (Bytes{0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8}));  // records 9 and 10 are ignored
  EXPECT_EQ(convert(mapFile(4, 2, values, 0x00), 0), words);                   // the 18 other bytes do not count
  EXPECT_TRUE(convert(mapFile(0, 7, values), 0).empty());
  EXPECT_TRUE(convert(mapFile(7, 0, values), 0).empty());
}

// The offset is added to absent cells too, so a cell without a record becomes 0 + offset.
TEST(MapWords, MissingCellsCountAsZero) {
  // A file of exactly 308 bytes with dimensions 2 and 2: four words equal to the offset.
  EXPECT_EQ(convert(mapFile(2, 2, {}), 0x0102), (Bytes{1, 2, 1, 2, 1, 2, 1, 2}));
  // A data part of odd length: the last byte is not read.
  Bytes odd = mapFile(2, 1, {0x1111});
  odd.push_back(0x22);  // the low byte of cell 1 alone
  EXPECT_EQ(convert(odd, 0), (Bytes{0x11, 0x11, 0x00, 0x00}));
  odd.push_back(0x00);  // now cell 1 has both bytes
  EXPECT_EQ(convert(odd, 0), (Bytes{0x11, 0x11, 0x00, 0x22}));
  // A file that ends inside the header: the missing bytes of the dimensions are 0.
  Bytes cut = mapFile(0x0102, 3, {});
  // Bytes 12 and 13 (02 01) survive and still give 0x0102; the second dimension, from byte 16 on,
  // is gone entirely.
  cut.resize(14);
  EXPECT_EQ(kit::readMapFile(cut).firstDimension(), 0x0102);
  EXPECT_EQ(kit::readMapFile(cut).secondDimension(), 0);
  EXPECT_EQ(kit::readMapFile(Bytes{}).cellCount(), 0);
}

TEST(MapWords, CellCountInSixtyFourBits) {
  // The product is 2^32, which would wrap to 0 in 32 bits.
  EXPECT_EQ(kit::readMapFile(mapFile(65536, 65536, {})).cellCount(), std::int64_t{1} << 32);
  // A negative count is kept as it is, which lets the program name it when it refuses such a map.
  EXPECT_EQ(kit::readMapFile(mapFile(-3, 5, {})).cellCount(), -15);
  // 1024 x 1024 is the largest count the program accepts. One record is enough, as the other cells
  // count as zero.
  EXPECT_EQ(convert(mapFile(1024, 1024, {9}), 0).size(), 2u * 1048576u);
}

TEST(LvlconvCli, ConvertsSilently) {
  Sandbox box;
  box.write("level.map", mapFile(3, 1, {0x10, 0x20, 0x30}));
  // The old file is longer than the 6-byte result, so leftover bytes at its end would fail the
  // comparison.
  box.write("level.bin", Bytes(100, 0xFF));
  const auto result = box.run("lvlconv", {"256", "level.map", "level.bin", "ignored"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, Banner);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.files.at("level.bin"), (Bytes{0x01, 0x10, 0x01, 0x20, 0x01, 0x30}));
}

TEST(LvlconvCli, RefusalsWriteNothing) {
  // Syntax refusals print to standard output and leave the error stream empty; the others give
  // their reason on the error stream.
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string out;
    std::string err;
  } cases[] = {
      {"no arguments", {}, Banner + Syntax, ""},
      {"two arguments", {"0", "level.map"}, Banner + Syntax, ""},
      {"empty Infile", {"0", "", "out.bin"}, Banner + Syntax, ""},
      {"empty Outfile", {"0", "level.map", ""}, Banner + Syntax, ""},
      {"missing map", {"0", "none.map", "out.bin"}, Banner, "lvlconv: cannot open map 'none.map': no such file\n"},
      {"map is a directory", {"0", "folder", "out.bin"}, Banner,
       "lvlconv: cannot open map 'folder': it is a directory\n"},
      {"same file", {"0", "level.map", "./level.map"}, Banner,
       "lvlconv: 'level.map' and './level.map' are the same file; give each its own name\n"},
      {"too many cells", {"0", "huge.map", "out.bin"}, Banner,
       "lvlconv: map 'huge.map' has 1025 x 1024 = 1049600 cells; at most 1048576 can be converted\n"},
      {"negative cells", {"0", "negative.map", "out.bin"}, Banner,
       "lvlconv: map 'negative.map' has -2 x 4 = -8 cells; at most 1048576 can be converted\n"},
      {"output is a directory", {"0", "level.map", "folder"}, Banner,
       "lvlconv: cannot write map word file 'folder': it is a directory\n"},
  };
  for (const auto& c : cases) {
    // A new sandbox for each case keeps one case's files from affecting the next.
    Sandbox box;
    box.write("level.map", mapFile(2, 2, {1, 2, 3, 4}));
    // Header only: the cell count comes from the dimensions, so the refusal does not depend on any
    // records.
    box.write("huge.map", mapFile(1025, 1024, {}));
    box.write("negative.map", mapFile(-2, 4, {}));
    std::filesystem::create_directory(box.path("folder"));
    const auto result = box.run("lvlconv", c.args);
    EXPECT_EQ(result.status, 1) << c.what;
    EXPECT_EQ(result.out, c.out) << c.what;
    EXPECT_EQ(result.err, c.err) << c.what;
    EXPECT_EQ(result.files.size(), 3u) << c.what;  // the three maps, unchanged
    // Matters most for the same-file case, where opening the output first would have emptied the
    // map.
    EXPECT_EQ(result.files.at("level.map"), mapFile(2, 2, {1, 2, 3, 4})) << c.what;
  }
}

TEST(LvlconvCli, AFailedWriteIsReported) {
  Sandbox box;
  box.write("level.map", mapFile(2, 2, {1, 2, 3, 4}));
  // On Linux this device can be opened but fails every write for lack of space, so the error
  // appears only after the opening.
  const auto result = box.run("lvlconv", {"0", "level.map", "/dev/full"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, Banner);
  // Position 0 makes this a prefix test; the reason after the colon is left open.
  EXPECT_EQ(result.err.rfind("lvlconv: cannot write map word file '/dev/full': ", 0), 0u) << result.err;
}
