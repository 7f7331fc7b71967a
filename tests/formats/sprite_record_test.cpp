// The decoded sprite record: the byte mirror and where each slice byte goes.
#include <gtest/gtest.h>

#include <random>

#include "formats/sprite_record.h"
#include "formats/sprite_tile.h"
#include "support/test_data.h"

using testkit::Bytes;
using testkit::randomBytes;

namespace {

// The 0xEE filling makes a record byte that the conversion leaves unwritten show up in the
// comparison.
Bytes toRecord(const Bytes& rom1Slice, const Bytes& rom2Slice) {
  Bytes record(128, 0xEE);
  kit::slicesToRecord(rom1Slice.data(), rom2Slice.data(), record.data());
  return record;
}

}  // namespace

TEST(MirrorByte, ReversesTheBitOrder) {
  // 0x12 is 00010010 and reads 01001000 backwards, which is 0x48. The last four values are
  // palindromes and stay as they are.
  const std::pair<std::uint8_t, std::uint8_t> cases[] = {
      {0x01, 0x80}, {0x03, 0xC0}, {0x12, 0x48}, {0xC4, 0x23}, {0x00, 0x00}, {0xFF, 0xFF}, {0xA5, 0xA5}, {0x5A, 0x5A},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(kit::mirrorByte(in), out) << int(in);
  for (unsigned b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    ASSERT_EQ(kit::mirrorByte(kit::mirrorByte(byte)), b);
    for (int i = 0; i < 8; ++i) ASSERT_EQ((kit::mirrorByte(byte) >> (7 - i)) & 1, (b >> i) & 1) << b;
    // The word form mirrors every byte on its own, wherever it stands.
    for (int at = 0; at < 8; ++at) {
      // Puts b at byte position at and its complement three positions on, wrapping round: for at =
      // 6 the complement is at position 1. The two bytes always differ, so mixing them up would
      // show, and the six zero bytes must stay zero.
      const std::uint64_t word = std::uint64_t{b} << (8 * at) | std::uint64_t{255 - b} << (8 * ((at + 3) % 8));
      const std::uint64_t want = std::uint64_t{kit::mirrorByte(byte)} << (8 * at) |
                                 std::uint64_t{kit::mirrorByte(static_cast<std::uint8_t>(255 - b))} << (8 * ((at + 3) % 8));
      ASSERT_EQ(kit::mirrorEachByte(word), want) << b << " at " << at;
    }
  }
}

TEST(SpriteRecord, EachSliceRangeHasItsPlaceInTheRecord) {
  // The eight ranges of 16 cover both slices and the whole record. Rom1 and Rom2 take turns, and
  // the second half of each slice comes first: Rom1 byte 18 lies in the range from 16 and goes to
  // record byte 96 + 2 = 98.
  const struct {
    int image;
    std::size_t sliceFrom;
    std::size_t recordFrom;
  } ranges[] = {{1, 32, 0}, {2, 32, 16}, {1, 48, 32}, {2, 48, 48}, {1, 0, 64}, {2, 0, 80}, {1, 16, 96}, {2, 16, 112}};
  // Each byte is mirrored on its way: 0x03 is 0xC0 and 0x01 is 0x80.
  const std::pair<std::uint8_t, std::uint8_t> mirrored[] = {{0x03, 0xC0}, {0x01, 0x80}};
  for (const auto& range : ranges) {
    for (std::size_t j = 0; j < 16; ++j) {
      for (const auto& [sliceValue, recordValue] : mirrored) {
      // With a single byte set and the rest zero, a byte sent to the wrong place, or to two
      // places, makes the whole-record comparison fail.
      Bytes rom1(64, 0), rom2(64, 0), record(128, 0);
      (range.image == 1 ? rom1 : rom2)[range.sliceFrom + j] = sliceValue;
      record[range.recordFrom + j] = recordValue;
      EXPECT_EQ(toRecord(rom1, rom2), record) << "image " << range.image << " byte " << range.sliceFrom + j;
      Bytes back1(64, 0xEE), back2(64, 0xEE);
      kit::recordToSlices(record.data(), back1.data(), back2.data());
      EXPECT_EQ(back1, rom1);
      EXPECT_EQ(back2, rom2);
      }
    }
  }
}

TEST(SpriteRecord, BlocksHoldThePixelsOfTheirQuarters) {
  // A tile stored by pcxcrom and decoded: quarter q (top-left, bottom-left,
  // top-right, bottom-right) is block q, plane p of row r at byte 2r, 2r+1,
  // 16+2r or 17+2r, bit 7 the leftmost pixel, plane p bit p of the colour.
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  for (int trial = 0; trial < 50; ++trial) {
    Bytes block = randomBytes(random, 256);
    Bytes rom1(64), rom2(64);
    kit::encodeSpriteTile(block.data(), rom1.data(), rom2.data());
    const Bytes record = toRecord(rom1, rom2);
    for (std::size_t q = 0; q < 4; ++q) {
      for (std::size_t r = 0; r < 8; ++r) {
        for (std::size_t k = 0; k < 8; ++k) {
          // q % 2 moves down eight rows and q / 2 moves right eight columns: quarter 1, row 2,
          // column 3 is block[163], which is row 10, column 3 of the tile. The mask is needed
          // because the random bytes also have high bits, which the encoder drops.
          const unsigned colour = block[16 * (r + 8 * (q % 2)) + k + 8 * (q / 2)] & 15;
          for (std::size_t p = 0; p < 4; ++p) {
            // For that same pixel, plane 2 is in record byte 32 + 16 + 4 = 52, and a shift by 4
            // brings its bit down.
            ASSERT_EQ((record[32 * q + testkit::PlaneByteOf[p] + 2 * r] >> (7 - k)) & 1, (colour >> p) & 1)
                << "seed " << seed << " quarter " << q << " row " << r << " column " << k << " plane " << p;
          }
        }
      }
    }
  }
}

TEST(SpriteRecord, ManyTilesAtOnceAsOneAtATime) {
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  // 37 is odd, so an implementation that takes tiles in groups of two, four or eight also has to
  // deal with a remainder here.
  constexpr std::size_t Tiles = 37;
  const Bytes rom1 = randomBytes(random, 64 * Tiles), rom2 = randomBytes(random, 64 * Tiles);
  Bytes records(128 * Tiles, 0xEE), one(128 * Tiles, 0xEE);
  kit::slicesToRecords(rom1.data(), rom2.data(), Tiles, records.data());
  // A tile takes 64 bytes in each ROM but 128 in the record, hence the different steps. The
  // single-tile results serve as the reference for the batch call.
  for (std::size_t t = 0; t < Tiles; ++t) kit::slicesToRecord(rom1.data() + 64 * t, rom2.data() + 64 * t, one.data() + 128 * t);
  EXPECT_EQ(records, one) << "seed " << seed;
  Bytes back1(64 * Tiles, 0xEE), back2(64 * Tiles, 0xEE);
  kit::recordsToSlices(records.data(), Tiles, back1.data(), back2.data());
  EXPECT_EQ(back1, rom1) << "seed " << seed;
  EXPECT_EQ(back2, rom2) << "seed " << seed;
}
