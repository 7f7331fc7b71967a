/*
 * Checks reading PCX and PNG pictures into an indexed image, cutting rectangles out of one, and
 * turning its palette into 16-bit colour words and file bytes. Most PCX tests build the bytes by
 * hand: a header helper adds pixel data, the decoder fills the image, and single rows or palette
 * entries are compared. Pictures from fixture files go another way, with each pixel looked up in
 * the palette and compared with a PPM of the same picture. Palette components are 6-bit
 * throughout, so 8-bit values are shifted right by 2 before they are compared.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "picture/copy_block.h"
#include "picture/palette.h"
#include "picture/pcx.h"
#include "picture/png.h"
#include "support/pcx_writer.h"
#include "support/tool_runner.h"

using testkit::Bytes;

namespace {

// A 256-colour file: header, the given pixel data as it stands, and a palette.
Bytes raw256(int width, int height, const Bytes& data, int bytesPerLine = 0) {
  // The header's bounds are inclusive, so a width of 4 is stored as Xmin 0 and Xmax 3.
  Bytes file = testkit::pcxHeader(8, 1, 0, 0, width - 1, height - 1, bytesPerLine);
  file.insert(file.end(), data.begin(), data.end());
  file.push_back(12);
  // 768 bytes are 256 entries of three components, all black here. The decoder finds the palette
  // by counting back from the end of the file, so nothing may follow it.
  file.resize(file.size() + 768, 0);
  return file;
}

// A 16-colour file with four planes of one bit each. Its palette sits in the header, so the file
// ends with the pixel data, and rows left out of the data really lie beyond the end of the file.
Bytes raw16(int width, int height, const Bytes& data, int bytesPerLine = 0) {
  Bytes file = testkit::pcxHeader(1, 4, 0, 0, width - 1, height - 1, bytesPerLine);
  file.insert(file.end(), data.begin(), data.end());
  return file;
}

// The ASSERT macros of gtest only work in functions returning void, so a failed decode is recorded
// with EXPECT and the image is returned as it is.
kit::IndexedImage decoded(const Bytes& file) {
  kit::IndexedImage image;
  EXPECT_EQ(kit::decodePcx(file, image), kit::PcxFailure::None);
  return image;
}

// Rows lie one after another with a stride of exactly the width, as the decoder drops row padding.
// The caller must keep y below the height.
Bytes row(const kit::IndexedImage& image, int y) {
  const auto begin = image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width;
  return Bytes(begin, begin + image.width);
}

}  // namespace

// A byte with its top two bits set is a run: the low six bits are the count and the next byte is
// the value. So 0xC3 0x05 gives 5 three times. A pixel of 200 (0xC8) looks like a run code itself
// and has to be written as a run of one, while 191 (0xBF) is the highest value that can stand as a
// literal.
TEST(DecodePcx, RunLengthBytesOf256ColourRows) {
  const struct {
    const char* what;
    int width;
    Bytes data;
    Bytes firstRow;
    Bytes secondRow;
  } cases[] = {
      {"a run of three", 4, {0xC3, 0x05, 0x09}, {5, 5, 5, 9}, {}},
      {"a run of one with a high value", 2, {0xC1, 0xC8, 0x07}, {200, 7}, {}},
      {"a literal byte of 191", 1, {0xBF}, {191}, {}},
      {"a run of zero emits nothing", 2, {0xC0, 0x07, 0x01, 0x02}, {1, 2}, {}},
      {"a run is cut at the end of the row", 3, {0xC5, 0x07, 0x01, 0x02, 0x03}, {7, 7, 7}, {1, 2, 3}},
  };
  for (const auto& c : cases) {
    // An empty second row marks a case with a picture one row high.
    const int height = c.secondRow.empty() ? 1 : 2;
    const kit::IndexedImage image = decoded(raw256(c.width, height, c.data));
    EXPECT_EQ(row(image, 0), c.firstRow) << c.what;
    if (height == 2) {
      EXPECT_EQ(row(image, 1), c.secondRow) << c.what;
    }
  }
}

TEST(DecodePcx, SixteenColourPlanesGiveIndexBits) {
  // Plane rows 0x80 0x00, 0x00 0x00, 0x80 0x01, 0x00 0x00.
  const kit::IndexedImage image = decoded(raw16(16, 1, {0x80, 0x00, 0x00, 0x00, 0x80, 0x01, 0x00, 0x00}));
  // Plane p supplies bit p of the index, and the top bit of a byte is the leftmost pixel. Pixel 0
  // is set in planes 0 and 2, giving 1 + 4 = 5; pixel 15 is set in plane 2 only, giving 4.
  Bytes expected(16, 0);
  expected[0] = 5;
  expected[15] = 4;
  EXPECT_EQ(row(image, 0), expected);
}

TEST(DecodePcx, PalettesOfBothKinds) {
  Bytes file256 = raw256(1, 1, {0x00});
  // The last three bytes of the file are entry 255, which lands at palette positions 765 to 767.
  // Shifted by 2, 0xFF becomes 63, 0x80 becomes 32 and 0x03 becomes 0.
  file256[file256.size() - 3] = 0xFF;
  file256[file256.size() - 2] = 0x80;
  file256[file256.size() - 1] = 0x03;
  const kit::IndexedImage image256 = decoded(file256);
  EXPECT_EQ(image256.palette[765], 63);
  EXPECT_EQ(image256.palette[766], 32);
  EXPECT_EQ(image256.palette[767], 0);

  Bytes file16 = raw16(8, 1, {0, 0, 0, 0});
  // Bytes 16 to 63 of the header hold the 16 entries. The filler differs from zero, so the entries
  // taken from the header stand apart from the zeros expected after them.
  for (std::size_t i = 16; i < 64; ++i) file16[i] = 0x13;
  // Bytes 19 to 21 are entry 1: 0xAA is 170 and becomes 42, 0x55 is 85 and becomes 21.
  file16[19] = 0xAA;
  file16[20] = 0x55;
  file16[21] = 0xFF;
  const kit::IndexedImage image16 = decoded(file16);
  EXPECT_EQ(image16.palette[3], 42);
  EXPECT_EQ(image16.palette[4], 21);
  EXPECT_EQ(image16.palette[5], 63);
  EXPECT_EQ(image16.palette[0], 0x13 >> 2);
  for (std::size_t i = 48; i < 768; ++i) ASSERT_EQ(image16.palette[i], 0) << i;
}

TEST(DecodePcx, SizeComesFromTheBoundsOnly) {
  // Both bounds count, so the width is 25 - 10 + 1 = 16 and the height 4 - 3 + 1 = 2.
  Bytes file = testkit::pcxHeader(8, 1, 10, 3, 25, 4);
  // Room for 32 pixels, the marker byte and the palette, all zero. The marker is therefore 0 and
  // not 12, and the decoder must still accept the file.
  file.resize(file.size() + 32 + 769, 0);
  const kit::IndexedImage image = decoded(file);
  EXPECT_EQ(image.width, 16);
  EXPECT_EQ(image.height, 2);
  Bytes big = testkit::pcxHeader(8, 1, 0, 0, 319, 191);
  // 2000 bytes are far fewer than the 61440 pixels the bounds ask for; the image still gets its
  // full size.
  big.resize(2000, 0);
  const kit::IndexedImage large = decoded(big);
  EXPECT_EQ(large.width, 320);
  EXPECT_EQ(large.height, 192);
  EXPECT_EQ(large.pixels.size(), 320u * 192u);
}

TEST(DecodePcx, BytesMissingAtTheEndCountAs255) {
  // A 1000-pixel row in a 768-byte file: the 640 zero bytes behind the header
  // are pixels of index 0, the rest of the row lies beyond the file.
  Bytes short256 = testkit::pcxHeader(8, 1, 0, 0, 999, 0);
  // 768 bytes is the shortest length with room for a palette. Pixel data is read up to the end of
  // the file, so here the same bytes serve as pixels and as palette.
  short256.resize(768, 0);
  const kit::IndexedImage image = decoded(short256);
  EXPECT_EQ(image.pixels[639], 0);
  EXPECT_EQ(Bytes(image.pixels.begin() + 640, image.pixels.end()), Bytes(360, 255));

  // Row 0 of a 16-colour picture is whole, row 1 lies beyond the file.
  const kit::IndexedImage image16 = decoded(raw16(8, 2, {0x01, 0x00, 0x00, 0x00}));
  EXPECT_EQ(row(image16, 0), (Bytes{0, 0, 0, 0, 0, 0, 0, 1}));
  // A missing byte of 255 sets the bit of every pixel in all four planes, which makes index 15.
  EXPECT_EQ(row(image16, 1), Bytes(8, 15));

  // The same with plane rows padded to 4 bytes, over many rows: the padding
  // of the last whole row is read, and every row after the end is index 15.
  const kit::IndexedImage padded = decoded(raw16(12, 300, {0xC4, 0x80, 0xC4, 0x00, 0xC4, 0x00, 0xC4, 0x00}, 4));
  // Twelve pixels need 2 bytes per plane, padded to 4. The run 0xC4 0x80 fills all four with 0x80,
  // so pixels 0 and 8 are set in plane 0, and the last two bytes are padding.
  EXPECT_EQ(row(padded, 0), (Bytes{1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}));
  for (int y = 1; y < 300; ++y) ASSERT_EQ(row(padded, y), Bytes(12, 15)) << y;
}

TEST(DecodePcx, PaddedPlaneRowsAreSkipped) {
  // bytes-per-line 4 for a width of 3: the fourth byte of every row is padding.
  const kit::IndexedImage image = decoded(raw256(3, 2, {1, 2, 3, 0x7E, 4, 5, 6, 0x7E}, 4));
  EXPECT_EQ(row(image, 0), (Bytes{1, 2, 3}));
  EXPECT_EQ(row(image, 1), (Bytes{4, 5, 6}));
  // A run that covers the padding does not carry over into the next plane row.
  const kit::IndexedImage runs = decoded(raw256(2, 2, {0xC4, 9, 0xC4, 8}, 3));
  // A row takes 3 bytes, so a run of four gives two pixels, one padding byte and one value that is
  // dropped. If that value carried over, row 1 would begin with 9.
  EXPECT_EQ(row(runs, 0), (Bytes{9, 9}));
  EXPECT_EQ(row(runs, 1), (Bytes{8, 8}));
  // 16 colours, width 8 padded to 2 bytes per plane row.
  const kit::IndexedImage planar = decoded(raw16(8, 1, {0x80, 0x7F, 0, 0x7F, 0, 0x7F, 0, 0x7F}, 2));
  // If the padding byte 0x7F were taken for the row of plane 1, pixels 1 to 7 would get index 2.
  EXPECT_EQ(row(planar, 0), (Bytes{1, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(DecodePcx, RefusesOtherKindsAndBrokenHeaders) {
  // Builds an 8 x 8 picture with chosen values in header bytes 0 to 2. At 2000 bytes it has ample
  // room for pixels and palette, so a refusal comes from the header and not from the length.
  auto withHeader = [](int bits, int planes, int version, int encoding, int manufacturer) {
    Bytes file = testkit::pcxHeader(bits, planes, 0, 0, 7, 7);
    file[0] = static_cast<std::uint8_t>(manufacturer);
    file[1] = static_cast<std::uint8_t>(version);
    file[2] = static_cast<std::uint8_t>(encoding);
    file.resize(2000, 0);
    return file;
  };
  Bytes reversed = testkit::pcxHeader(8, 1, 5, 0, 4, 7);
  reversed.resize(2000, 0);
  // One column over the largest accepted size, 8192 x 8192, which the next picture has exactly.
  Bytes tooLarge = testkit::pcxHeader(8, 1, 0, 0, 8192, 8191);
  tooLarge.resize(2000, 0);
  // This one stays a bare header: a 16-colour file needs no palette at its end, and missing pixel
  // data is no error.
  Bytes justLarge = testkit::pcxHeader(1, 4, 0, 0, 8191, 8191);
  const struct {
    const char* what;
    Bytes file;
    kit::PcxFailure failure;
    const char* reason;
  } cases[] = {
      {"24 bits", withHeader(8, 3, 5, 1, 10), kit::PcxFailure::UnsupportedKind, "8 bits per pixel in 3 planes"},
      {"monochrome", withHeader(1, 1, 5, 1, 10), kit::PcxFailure::UnsupportedKind, "1 bits per pixel in 1 planes"},
      {"2 bits", withHeader(2, 1, 5, 1, 10), kit::PcxFailure::UnsupportedKind, "2 bits"},
      {"4 bits", withHeader(4, 1, 5, 1, 10), kit::PcxFailure::UnsupportedKind, "4 bits"},
      {"version 3", withHeader(8, 1, 3, 1, 10), kit::PcxFailure::BadVersion, "version 3"},
      {"unencoded", withHeader(8, 1, 5, 0, 10), kit::PcxFailure::NotEncoded, "encoding 0"},
      {"not PCX", withHeader(8, 1, 5, 1, 0x89), kit::PcxFailure::NotPcx, "not a PCX file"},
      {"short header", Bytes(127, 10), kit::PcxFailure::TooShort, "127 bytes"},
      {"Xmax below Xmin", reversed, kit::PcxFailure::BadSize, "Xmin 5, Xmax 4"},
      {"too large", tooLarge, kit::PcxFailure::TooLarge, "8193 x 8192"},
      {"no room for a palette", withHeader(8, 1, 5, 1, 10), kit::PcxFailure::None, ""},
  };
  for (const auto& c : cases) {
    kit::IndexedImage image;
    Bytes file = c.file;
    // None marks the one case with a valid header. It is cut to 767 bytes, one short of a palette,
    // and must give NoPalette instead.
    if (c.failure == kit::PcxFailure::None) {
      file.resize(767);
      EXPECT_EQ(kit::decodePcx(file, image), kit::PcxFailure::NoPalette) << c.what;
      continue;
    }
    EXPECT_EQ(kit::decodePcx(file, image), c.failure) << c.what;
    // The description takes its numbers from the file's bytes, so the reason is looked for as part
    // of the text.
    EXPECT_NE(kit::describePcxFailure(c.failure, file).find(c.reason), std::string::npos)
        << c.what << ": " << kit::describePcxFailure(c.failure, file);
  }
  kit::IndexedImage image;
  EXPECT_EQ(kit::decodePcx(justLarge, image), kit::PcxFailure::None);
  EXPECT_EQ(image.pixels.size(), 8192u * 8192u);
}

TEST(DecodePcx, ReadsBackWhatTheWriterWrote) {
  // A fixed seed repeats the same pictures on each run. The remainder operator is used because the
  // standard fixes the output of mt19937 but not that of its distributions.
  std::mt19937 random(2024);
  for (int trial = 0; trial < 20; ++trial) {
    const int width = 1 + static_cast<int>(random() % 40);
    const int height = 1 + static_cast<int>(random() % 9);
    const bool sixteen = trial % 2 == 0;
    Bytes pixels(static_cast<std::size_t>(width * height));
    for (auto& p : pixels) p = static_cast<std::uint8_t>(random() % (sixteen ? 16 : 256));
    const int padding = static_cast<int>(random() % 3);
    // Bytes per plane row: 16-colour rows pack eight pixels to a byte, rounded up, so a width of 9
    // needs 2. Up to two bytes of padding are added on top.
    const int needed = sixteen ? (width + 7) / 8 : width;
    const Bytes file = sixteen ? testkit::makePcx16(width, height, pixels, {}, needed + padding)
                               : testkit::makePcx256(width, height, pixels, {}, needed + padding);
    const kit::IndexedImage image = decoded(file);
    EXPECT_EQ(image.pixels, pixels) << "trial " << trial << ", " << width << "x" << height;
  }
}

namespace {

struct Ppm {
  int width = 0, height = 0;
  Bytes rgb;
};

// If the file can't be opened, width and height stay 0 and the size check in the caller fails.
Ppm readPpm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  Ppm ppm;
  in >> magic >> ppm.width >> ppm.height >> maxValue;
  // Exactly one whitespace byte separates the header from the raw colours. Skipping whitespace
  // with >> instead could swallow a first colour byte of 0x20.
  in.get();
  ppm.rgb.resize(static_cast<std::size_t>(ppm.width * ppm.height * 3));
  in.read(reinterpret_cast<char*>(ppm.rgb.data()), static_cast<std::streamsize>(ppm.rgb.size()));
  return ppm;
}

// Every pixel's palette colour is the reference's colour, shifted to 6 bits.
void expectMatchesReference(const kit::IndexedImage& image, const std::string& ppmName, const char* what) {
  const Ppm ppm = readPpm(std::string(KIT_FIXTURE_DIR) + "/" + ppmName);
  // The sizes must agree before the loop, which indexes the reference by the image's pixel number.
  ASSERT_EQ(image.width, ppm.width) << what;
  ASSERT_EQ(image.height, ppm.height) << what;
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    // Colours are compared and not indices, since two writers may order the same palette
    // differently.
    const std::size_t entry = image.pixels[i];
    for (std::size_t k = 0; k < 3; ++k) {
      ASSERT_EQ(image.palette[3 * entry + k], ppm.rgb[3 * i + k] >> 2) << what << " pixel " << i;
    }
  }
}

}  // namespace

TEST(LoadPcx, ReadsFilesOfOtherWriters) {
  const struct {
    const char* pcx;
    const char* ppm;
  } cases[] = {
      {"unscii16_pil.pcx", "unscii16.ppm"},
      {"traveler_ppmtopcx.pcx", "traveler_idle_sheet.ppm"},
      {"ramp_imagemagick.pcx", "synth_ramp16_32x32.ppm"},
  };
  for (const auto& c : cases) {
    const std::string dir = KIT_FIXTURE_DIR;
    kit::IndexedImage image;
    std::string reason;
    // loadPcx returns 1 on success and 0 on failure, when it fills in the reason.
    ASSERT_EQ(kit::loadPcx(dir + "/" + c.pcx, image, &reason), 1) << c.pcx << ": " << reason;
    expectMatchesReference(image, c.ppm, c.pcx);
  }
}

TEST(LoadPcx, MissingFileGivesZeroWithAReason) {
  kit::IndexedImage image;
  std::string reason;
  EXPECT_EQ(kit::loadPcx("/nonexistent/picture.pcx", image, &reason), 0);
  EXPECT_EQ(reason, "no such file");
}

TEST(Palette, ColourWordsAndFileBytes) {
  const struct {
    std::uint8_t r, g, b;  // 8-bit components as in the picture file
    kit::NeoColor word;
  } cases[] = {
      {0xFF, 0x80, 0x3F, 0x0F83}, {0x10, 0x20, 0x30, 0x0123}, {0x0F, 0x0F, 0x0F, 0x0000},
      {0xFF, 0xFF, 0xFF, 0x0FFF}, {0x00, 0x00, 0x00, 0x0000},
  };
  kit::IndexedImage image;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    // The word is 0x0RGB, with the top four bits of each component. For the first case 0xFF, 0x80,
    // 0x3F become 63, 32, 15 and then F, 8, 3.
    EXPECT_EQ(kit::toNeoColor(c.r >> 2, c.g >> 2, c.b >> 2), c.word) << i;
    image.palette[3 * i] = c.r >> 2;
    image.palette[3 * i + 1] = c.g >> 2;
    image.palette[3 * i + 2] = c.b >> 2;
  }
  image.palette[3 * 16] = 63;  // entry 16 is not used
  const auto bytes = kit::paletteFileBytes(kit::paletteWords(image));
  // Sixteen words of two bytes, high byte first, so word n starts at byte 2n. Words 2 and 4 are
  // black and stay zero like the unused entries.
  Bytes expected(32, 0);
  expected[0] = 0x0F;
  expected[1] = 0x83;
  expected[2] = 0x01;
  expected[3] = 0x23;
  expected[6] = 0x0F;
  expected[7] = 0xFF;
  EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), expected);

  testkit::Sandbox box;
  // The longer file already there shows that writing replaces it whole: no 0xAA may remain behind
  // the 32 bytes.
  box.write("pal.bin", Bytes(100, 0xAA));
  std::string reason;
  ASSERT_TRUE(kit::writePaletteFile(box.path("pal.bin").string(), kit::paletteWords(image), reason));
  EXPECT_EQ(box.read("pal.bin"), expected);
}

TEST(CopyBlock, CopiesARectangleRowByRow) {
  kit::IndexedImage image;
  image.width = 5;
  image.height = 4;
  for (int i = 0; i < 20; ++i) image.pixels.push_back(static_cast<std::uint8_t>(i));
  std::uint8_t block[6] = {};
  // Each pixel holds its own position, so column 2 of row 1 is 1 * 5 + 2 = 7. The next row starts
  // 5 further on, at 12, while the block is packed without gaps.
  kit::copyBlock(image, 2, 1, 3, 2, block);
  EXPECT_EQ(Bytes(block, block + 6), (Bytes{7, 8, 9, 12, 13, 14}));
}

TEST(DecodePng, ReadsIndexedPicturesOfEveryDepth) {
  const struct {
    const char* png;
    const char* ppm;
  } cases[] = {
      {"unscii16.png", "unscii16.ppm"},
      {"traveler_idle_sheet.png", "traveler_idle_sheet.ppm"},
      {"synth_ramp16_32x32.png", "synth_ramp16_32x32.ppm"},
      {"ramp4_2bit.png", "ramp4_2bit.ppm"},
      {"ramp2_1bit.png", "ramp2_1bit.ppm"},
      {"ramp16_interlaced.png", "ramp16_interlaced.ppm"},
  };
  for (const auto& c : cases) {
    const std::string dir = KIT_FIXTURE_DIR;
    const Bytes file = testkit::readFile(dir + "/" + c.png);
    ASSERT_TRUE(kit::hasPngSignature(file)) << c.png;
    kit::IndexedImage image;
    std::string reason;
    ASSERT_TRUE(kit::decodePng(file, image, reason)) << c.png << ": " << reason;
    expectMatchesReference(image, c.ppm, c.png);
  }
  // The 4-bit ramp keeps its indices: (x + y) mod 16; entries past its
  // palette are 0.
  kit::IndexedImage ramp;
  std::string reason;
  ASSERT_TRUE(kit::decodePng(testkit::readFile(std::string(KIT_FIXTURE_DIR) + "/synth_ramp16_32x32.png"), ramp, reason));
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) ASSERT_EQ(ramp.pixels[static_cast<std::size_t>(32 * y + x)], (x + y) % 16);
  // The first 48 values are the 16 entries in use, at three components each.
  for (std::size_t i = 48; i < 768; ++i) ASSERT_EQ(ramp.palette[i], 0) << i;
}

TEST(DecodePng, RefusesOtherPicturesWithAReason) {
  const std::string dir = KIT_FIXTURE_DIR;
  kit::IndexedImage image;
  std::string reason;
  EXPECT_FALSE(kit::decodePng(testkit::readFile(dir + "/country_rgba.png"), image, reason));
  EXPECT_NE(reason.find("not indexed"), std::string::npos) << reason;
  EXPECT_NE(reason.find("at most 16 colours"), std::string::npos) << reason;

  // Cut anywhere, or with a byte changed, the file is refused without a crash.
  const Bytes whole = testkit::readFile(dir + "/traveler_idle_sheet.png");
  // The first 8 bytes are the PNG signature. Starting there keeps it whole, so every cut has to be
  // noticed in the chunks behind it.
  for (std::size_t size = 8; size < whole.size(); size += 97) {
    const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_FALSE(kit::decodePng(cut, image, reason)) << size;
    // rfind with position 0 only matches at the very start, so this tests for a prefix.
    EXPECT_EQ(reason.rfind("corrupt PNG: ", 0), 0u) << size << ": " << reason;
  }
  Bytes damaged = whole;
  // The signature and the IHDR chunk take 33 bytes, and the next chunk's length takes four more.
  // Byte 40 is thus the last letter of that chunk's type, which its checksum covers.
  damaged[40] ^= 0xFF;
  EXPECT_FALSE(kit::decodePng(damaged, image, reason));

  // A chunk whose length claims nearly 2 GiB is refused before libpng would
  // set memory aside for it (found by fuzzing).
  EXPECT_FALSE(kit::decodePng(testkit::readFile(dir + "/huge_chunk.png"), image, reason));
  EXPECT_EQ(reason, "corrupt PNG: the 1936946035-byte chunk 'sPLT' runs past the end of the file");
}
