// The Mapmaker map file read and the map words written.
#include <gtest/gtest.h>

#include <climits>

#include "formats/map_file.h"
#include "support/map_writer.h"

using testkit::Bytes;
using testkit::mapFile;

namespace {

Bytes convert(const Bytes& file, int offset) { return kit::writeMapWords(kit::readMapFile(file), offset); }

}  // namespace

TEST(MapWords, OffsetIsAddedModulo65536HighByteFirst) {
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
  cut.resize(14);
  EXPECT_EQ(kit::readMapFile(cut).firstDimension(), 0x0102);
  EXPECT_EQ(kit::readMapFile(cut).secondDimension(), 0);
  EXPECT_EQ(kit::readMapFile(Bytes{}).cellCount(), 0);
}

TEST(MapWords, CellCountInSixtyFourBits) {
  EXPECT_EQ(kit::readMapFile(mapFile(65536, 65536, {})).cellCount(), std::int64_t{1} << 32);
  EXPECT_EQ(kit::readMapFile(mapFile(-3, 5, {})).cellCount(), -15);
  EXPECT_EQ(convert(mapFile(1024, 1024, {9}), 0).size(), 2u * 1048576u);
}
