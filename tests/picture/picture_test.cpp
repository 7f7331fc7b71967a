/*
 * Checks the picture readers at three levels: PCX and PNG decoding to an indexed image with a
 * 6-bit palette, loading as a colour picture with 8-bit values, and the table that picks a format
 * from a file's bytes. PCX cases are mostly built byte by byte, so that each rule of the encoding
 * is seen alone, while fixtures from other programs are compared by colour with PPM references.
 * Refusals are checked by their reason. Tests that need PNG skip themselves when the build lacks
 * it, and one test runs only in such a build.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "picture/pcx.h"
#include "picture/picture_file.h"
#include "picture/png.h"
#include "support/pcx_writer.h"
#include "support/tool_runner.h"

using testkit::Bytes;

namespace {

// A 256-colour file: header, the given pixel data as it stands, and a palette.
Bytes raw256(int width, int height, const Bytes& data, int bytesPerLine = 0) {
  // The data goes in unencoded, so a caller writes the run-length bytes itself. The file ends with
  // the marker byte 12 and 768 zero bytes of palette, which a test may overwrite by counting back
  // from the end.
  Bytes file = testkit::pcxHeader(8, 1, 0, 0, width - 1, height - 1, bytesPerLine);
  file.insert(file.end(), data.begin(), data.end());
  file.push_back(12);
  file.resize(file.size() + 768, 0);
  return file;
}

Bytes raw16(int width, int height, const Bytes& data, int bytesPerLine = 0) {
  // One bit per pixel in four planes. Nothing follows the pixel data, since the 16-colour palette
  // lies inside the header, at bytes 16 to 63.
  Bytes file = testkit::pcxHeader(1, 4, 0, 0, width - 1, height - 1, bytesPerLine);
  file.insert(file.end(), data.begin(), data.end());
  return file;
}

// Records a failure but still returns the image, because a gtest ASSERT cannot be used in a
// function that returns a value. The calling test therefore runs on after a failed decode.
kit::IndexedImage decoded(const Bytes& file) {
  kit::IndexedImage image;
  const kit::Status status = kit::decodePcx(file, image);
  EXPECT_TRUE(status) << status.reason();
  return image;
}

// Decoded rows lie width pixels apart with no padding, whatever the bytes per line were in the
// file. The caller must pass a y below the height.
Bytes row(const kit::IndexedImage& image, int y) {
  const auto begin = image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width;
  return Bytes(begin, begin + image.width);
}

}  // namespace

// A byte with its top two bits set is a run: the low six bits are the count and the next byte the
// value, so 0xC3 0x05 gives three 5s. Hence a value such as 200 (0xC8) has to be written as a run
// of one, and 191 (0xBF) is the highest literal. A run of zero still uses up its value byte.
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
    // An empty second row marks a case of one row, so the height follows from the table.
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
  // Plane p supplies bit p of the index, leftmost pixel in the top bit, with 16 / 8 = 2 bytes per
  // plane row. Pixel 0 is set in planes 0 and 2, giving 1 + 4 = 5; pixel 15 is set in plane 2
  // alone, giving 4.
  Bytes expected(16, 0);
  expected[0] = 5;
  expected[15] = 4;
  EXPECT_EQ(row(image, 0), expected);
}

TEST(DecodePcx, PalettesOfBothKinds) {
  Bytes file256 = raw256(1, 1, {0x00});
  // The last three bytes of the file are entry 255, found at 3 * 255 = 765 in the decoded palette.
  // Each is cut to 6 bits by a shift of 2: 0xFF gives 63, 0x80 gives 32 and 0x03 gives 0.
  file256[file256.size() - 3] = 0xFF;
  file256[file256.size() - 2] = 0x80;
  file256[file256.size() - 1] = 0x03;
  const kit::IndexedImage image256 = decoded(file256);
  EXPECT_EQ(image256.palette[765], 63);
  EXPECT_EQ(image256.palette[766], 32);
  EXPECT_EQ(image256.palette[767], 0);

  Bytes file16 = raw16(8, 1, {0, 0, 0, 0});
  // Fills the whole header palette first, so that a read at a wrong offset shows up as 0x13 >> 2 =
  // 4. Bytes 19 to 21 are then entry 1: 0xAA >> 2 is 42 and 0x55 >> 2 is 21.
  for (std::size_t i = 16; i < 64; ++i) file16[i] = 0x13;
  file16[19] = 0xAA;
  file16[20] = 0x55;
  file16[21] = 0xFF;
  const kit::IndexedImage image16 = decoded(file16);
  EXPECT_EQ(image16.palette[3], 42);
  EXPECT_EQ(image16.palette[4], 21);
  EXPECT_EQ(image16.palette[5], 63);
  EXPECT_EQ(image16.palette[0], 0x13 >> 2);
  // Sixteen entries take 48 bytes; the rest of the 768-byte palette must be cleared, not left as
  // it was.
  for (std::size_t i = 48; i < 768; ++i) ASSERT_EQ(image16.palette[i], 0) << i;
}

TEST(DecodePcx, SizeComesFromTheBoundsOnly) {
  // The bounds are inclusive: 25 - 10 + 1 = 16 wide and 4 - 3 + 1 = 2 high, which takes the 32
  // data bytes added next. The byte in front of the palette is 0 here rather than 12, and the file
  // must still decode.
  Bytes file = testkit::pcxHeader(8, 1, 10, 3, 25, 4);
  file.resize(file.size() + 32 + 769, 0);
  const kit::IndexedImage image = decoded(file);
  EXPECT_EQ(image.width, 16);
  EXPECT_EQ(image.height, 2);
  // 2000 bytes are far fewer than 320 * 192 = 61440 pixels, yet the size must follow the header
  // and not the data present.
  Bytes big = testkit::pcxHeader(8, 1, 0, 0, 319, 191);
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
  // 768 is the smallest size accepted for 256 colours, as the palette is taken from the last 768
  // bytes. Behind the 128-byte header that leaves 640 bytes, so 1000 - 640 = 360 pixels are
  // missing.
  short256.resize(768, 0);
  const kit::IndexedImage image = decoded(short256);
  EXPECT_EQ(image.pixels[639], 0);
  EXPECT_EQ(Bytes(image.pixels.begin() + 640, image.pixels.end()), Bytes(360, 255));

  // Row 0 of a 16-colour picture is whole, row 1 lies beyond the file.
  const kit::IndexedImage image16 = decoded(raw16(8, 2, {0x01, 0x00, 0x00, 0x00}));
  // The one set bit of plane 0, 0x01, is the rightmost pixel. In the row below, each plane reads
  // 255 for a missing byte, so all four bits are set and the index is 15.
  EXPECT_EQ(row(image16, 0), (Bytes{0, 0, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(row(image16, 1), Bytes(8, 15));

  // The same with plane rows padded to 4 bytes, over many rows: the padding
  // of the last whole row is read, and every row after the end is index 15.
  const kit::IndexedImage padded = decoded(raw16(12, 300, {0xC4, 0x80, 0xC4, 0x00, 0xC4, 0x00, 0xC4, 0x00}, 4));
  // Each run gives four bytes, one whole plane row. Of these, 12 pixels use the first byte and the
  // top half of the second, so 0x80 in plane 0 sets pixels 0 and 8 only.
  EXPECT_EQ(row(padded, 0), (Bytes{1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}));
  for (int y = 1; y < 300; ++y) ASSERT_EQ(row(padded, y), Bytes(12, 15)) << y;
}

TEST(DecodePcx, PaddedPlaneRowsAreSkipped) {
  // bytes-per-line 4 for a width of 3: the fourth byte of every row is padding.
  const kit::IndexedImage image = decoded(raw256(3, 2, {1, 2, 3, 0x7E, 4, 5, 6, 0x7E}, 4));
  // A 0x7E here would mean that the padding byte was taken for a pixel and the next row had
  // shifted by one.
  EXPECT_EQ(row(image, 0), (Bytes{1, 2, 3}));
  EXPECT_EQ(row(image, 1), (Bytes{4, 5, 6}));
  // A run that covers the padding does not carry over into the next plane row.
  const kit::IndexedImage runs = decoded(raw256(2, 2, {0xC4, 9, 0xC4, 8}, 3));
  // Each run claims 4 bytes for a plane row of 3, so the surplus is dropped. If it were carried
  // over, row 1 would begin with a 9.
  EXPECT_EQ(row(runs, 0), (Bytes{9, 9}));
  EXPECT_EQ(row(runs, 1), (Bytes{8, 8}));
  // 16 colours, width 8 padded to 2 bytes per plane row.
  const kit::IndexedImage planar = decoded(raw16(8, 1, {0x80, 0x7F, 0, 0x7F, 0, 0x7F, 0, 0x7F}, 2));
  EXPECT_EQ(row(planar, 0), (Bytes{1, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(DecodePcx, RefusesOtherKindsAndBrokenHeaders) {
  // Starts from an 8 x 8 header and overwrites bytes 0 to 2, so that each case departs from a
  // readable file in one respect. The growth to 2000 bytes keeps a case from being refused for its
  // length instead.
  auto withHeader = [](int bits, int planes, int version, int encoding, int manufacturer) {
    Bytes file = testkit::pcxHeader(bits, planes, 0, 0, 7, 7);
    file[0] = static_cast<std::uint8_t>(manufacturer);
    file[1] = static_cast<std::uint8_t>(version);
    file[2] = static_cast<std::uint8_t>(encoding);
    file.resize(2000, 0);
    return file;
  };
  // Xmax one below Xmin would compute to a width of 4 - 5 + 1 = 0, so the bounds themselves have
  // to be checked.
  Bytes reversed = testkit::pcxHeader(8, 1, 5, 0, 4, 7);
  reversed.resize(2000, 0);
  // The two sides of the default limit: 8193 x 8192 is refused, while justLarge below, at exactly
  // 8192 x 8192, must decode. That one is a header alone, which works because 16 colours need no
  // palette at the end.
  Bytes tooLarge = testkit::pcxHeader(8, 1, 0, 0, 8192, 8191);
  tooLarge.resize(2000, 0);
  Bytes justLarge = testkit::pcxHeader(1, 4, 0, 0, 8191, 8191);
  Bytes noPalette = withHeader(8, 1, 5, 1, 10);
  // One byte less than the 768 that the palette takes.
  noPalette.resize(767);
  const struct {
    const char* what;
    Bytes file;
    const char* reason;
  } cases[] = {
      {"24 bits", withHeader(8, 3, 5, 1, 10), "unsupported PCX kind: 8 bits per pixel in 3 planes"},
      {"monochrome", withHeader(1, 1, 5, 1, 10), "unsupported PCX kind: 1 bits per pixel in 1 planes"},
      {"2 bits", withHeader(2, 1, 5, 1, 10), "unsupported PCX kind: 2 bits"},
      {"4 bits", withHeader(4, 1, 5, 1, 10), "unsupported PCX kind: 4 bits"},
      {"version 3", withHeader(8, 1, 3, 1, 10), "PCX version 3 is not supported"},
      {"unencoded", withHeader(8, 1, 5, 0, 10), "PCX encoding 0 is not supported"},
      {"not PCX", withHeader(8, 1, 5, 1, 0x89), "not a PCX file"},
      {"short header", Bytes(127, 10), "not a PCX file: 127 bytes"},
      {"Xmax below Xmin", reversed, "bad picture size in the header: Xmin 5, Xmax 4"},
      {"too large", tooLarge, "picture of 8193 x 8192 pixels is too large"},
      {"no room for a palette", noPalette, "256-colour PCX file of 767 bytes is too short for its 768-byte palette"},
  };
  for (const auto& c : cases) {
    kit::IndexedImage image;
    const kit::Status status = kit::decodePcx(c.file, image);
    ASSERT_FALSE(status) << c.what;
    // rfind from position 0 tests for a prefix, so a case may give just the start of a longer
    // reason.
    EXPECT_EQ(status.reason().rfind(c.reason, 0), 0u) << c.what << ": " << status.reason();
  }
  kit::IndexedImage image;
  EXPECT_TRUE(kit::decodePcx(justLarge, image));
  EXPECT_EQ(image.pixels.size(), 8192u * 8192u);
  // A smaller limit, as the fuzz target sets, refuses what is larger.
  const kit::Status limited = kit::decodePcx(justLarge, image, 1000);
  ASSERT_FALSE(limited);
  EXPECT_EQ(limited.reason(), "picture of 8192 x 8192 pixels is too large (at most 1000 pixels)");
}

TEST(DecodePcx, ReadsBackWhatTheWriterWrote) {
  // A constant seed repeats the same 20 pictures on every run, so a failing trial number can be
  // reproduced.
  std::mt19937 random(2024);
  for (int trial = 0; trial < 20; ++trial) {
    const int width = 1 + static_cast<int>(random() % 40);
    const int height = 1 + static_cast<int>(random() % 9);
    // Even trials write 16 colours and odd ones 256, and the pixel values are kept within the kind
    // chosen.
    const bool sixteen = trial % 2 == 0;
    Bytes pixels(static_cast<std::size_t>(width * height));
    for (auto& p : pixels) p = static_cast<std::uint8_t>(random() % (sixteen ? 16 : 256));
    const int padding = static_cast<int>(random() % 3);
    // The fewest bytes that hold a plane row: a width of 13 takes (13 + 7) / 8 = 2 at one bit per
    // pixel, or 13 at eight. Adding 0 to 2 bytes makes the reader skip padding of varying length.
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

// Reads the binary form: four header words parted by white space, then 3 bytes per pixel. A
// comment line in the header is not handled, so references must have none. A file that does not
// open leaves both sizes at 0, which the size checks of a caller then catch.
Ppm readPpm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  Ppm ppm;
  in >> magic >> ppm.width >> ppm.height >> maxValue;
  // Takes exactly one white space byte after the maximum value. Skipping more could swallow a
  // first sample that happens to equal a space or newline.
  in.get();
  ppm.rgb.resize(static_cast<std::size_t>(ppm.width * ppm.height * 3));
  in.read(reinterpret_cast<char*>(ppm.rgb.data()), static_cast<std::streamsize>(ppm.rgb.size()));
  return ppm;
}

// Every pixel's palette colour is the reference's colour, shifted to 6 bits.
void expectMatchesReference(const kit::IndexedImage& image, const std::string& ppmName, const char* what) {
  // Compares colours and not indices, because another program may number its palette differently
  // for the same picture. An ASSERT in here leaves this helper only, and the calling test goes on.
  const Ppm ppm = readPpm(std::string(KIT_FIXTURE_DIR) + "/" + ppmName);
  ASSERT_EQ(image.width, ppm.width) << what;
  ASSERT_EQ(image.height, ppm.height) << what;
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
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
    // Three writers encode runs and padding in their own ways, which the files made by the kit's
    // test writer cannot show.
    const kit::Result<kit::IndexedImage> image = kit::loadPcx(dir + "/" + c.pcx);
    ASSERT_TRUE(image) << c.pcx << ": " << image.reason();
    expectMatchesReference(*image, c.ppm, c.pcx);
  }
}

TEST(LoadPcx, MissingFileGivesAReason) {
  const kit::Result<kit::IndexedImage> image = kit::loadPcx("/nonexistent/picture.pcx");
  ASSERT_FALSE(image);
  EXPECT_EQ(image.reason(), "no such file");
  // The flag lets a caller tell an absent file from an unreadable one without comparing the text.
  EXPECT_TRUE(image.failure().missing);
}

TEST(DecodePng, ReadsIndexedPicturesOfEveryDepth) {
  if (!kit::pngSupported()) GTEST_SKIP() << "this build reads no PNG";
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
    // Checked before decoding, so that a fixture that is not a PNG fails here and not as a decoder
    // error.
    ASSERT_TRUE(kit::hasPngSignature(file)) << c.png;
    kit::IndexedImage image;
    const kit::Status status = kit::decodePng(file, image);
    ASSERT_TRUE(status) << c.png << ": " << status.reason();
    expectMatchesReference(image, c.ppm, c.png);
  }
  // The 4-bit ramp keeps its indices: (x + y) mod 16; entries past its
  // palette are 0.
  kit::IndexedImage ramp;
  // Comparing colours alone would not notice renumbered indices, so here the indices are checked:
  // pixel (15, 2) must be 17 mod 16 = 1.
  ASSERT_TRUE(kit::decodePng(testkit::readFile(std::string(KIT_FIXTURE_DIR) + "/synth_ramp16_32x32.png"), ramp));
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) ASSERT_EQ(ramp.pixels[static_cast<std::size_t>(32 * y + x)], (x + y) % 16);
  for (std::size_t i = 48; i < 768; ++i) ASSERT_EQ(ramp.palette[i], 0) << i;
}

TEST(DecodePng, RefusesOtherPicturesWithAReason) {
  if (!kit::pngSupported()) GTEST_SKIP() << "this build reads no PNG";
  const std::string dir = KIT_FIXTURE_DIR;
  kit::IndexedImage image;
  const kit::Status rgba = kit::decodePng(testkit::readFile(dir + "/country_rgba.png"), image);
  ASSERT_FALSE(rgba);
  EXPECT_NE(rgba.reason().find("not indexed"), std::string::npos) << rgba.reason();
  EXPECT_NE(rgba.reason().find("at most 16 colours"), std::string::npos) << rgba.reason();

  // Cut anywhere, or with a byte changed, the file is refused without a crash.
  const Bytes whole = testkit::readFile(dir + "/traveler_idle_sheet.png");
  // Starts at 8 so that the signature stays whole and the cut falls in what follows. The step of
  // 97 samples the file, as trying every length would be slow.
  for (std::size_t size = 8; size < whole.size(); size += 97) {
    const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
    const kit::Status status = kit::decodePng(cut, image);
    ASSERT_FALSE(status) << size;
    EXPECT_EQ(status.reason().rfind("corrupt PNG: ", 0), 0u) << size << ": " << status.reason();
  }
  Bytes damaged = whole;
  // Behind the 8-byte signature and the 25 bytes of the IHDR chunk, byte 40 is the last letter of
  // the second chunk's type.
  damaged[40] ^= 0xFF;
  EXPECT_FALSE(kit::decodePng(damaged, image));

  // Too many pixels for the limit: refused with the sizes, before decoding.
  const kit::Status large = kit::decodePng(whole, image, 1000);
  // 64 * 512 = 32768 pixels against a limit of 1000.
  ASSERT_FALSE(large);
  EXPECT_EQ(large.reason(), "picture of 64 x 512 pixels is too large (at most 1000 pixels)");

  // A chunk whose length claims nearly 2 GiB is refused before libpng would
  // set memory aside for it (found by fuzzing).
  const kit::Status huge = kit::decodePng(testkit::readFile(dir + "/huge_chunk.png"), image);
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.reason(), "corrupt PNG: the 1936946035-byte chunk 'sPLT' runs past the end of the file");
}

TEST(DecodePng, ABuildWithoutLibpngSaysSo) {
  // The reverse of the skips above: this runs only where PNG reading is left out, and checks that
  // the reason tells the user what to do instead.
  if (kit::pngSupported()) GTEST_SKIP() << "this build reads PNG";
  kit::IndexedImage image;
  const kit::Status status = kit::decodePng(testkit::readFile(std::string(KIT_FIXTURE_DIR) + "/unscii16.png"), image);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.reason(), "this build of the kit reads no PNG pictures; save the picture as PCX");
}

TEST(ColourPictures, PngOfEveryColourTypeAsRgba) {
  if (!kit::pngSupported()) GTEST_SKIP() << "this build reads no PNG";
  const std::string dir = KIT_FIXTURE_DIR;
  for (const char* name : {"colour_rgb16", "colour_grey_alpha", "colour_grey2", "colour_rgb_trns"}) {
    kit::ColourPicture picture;
    // The .rgba file holds the expected bytes bare, 8 * 4 * 4 = 128 of them, so grey, 16-bit and
    // tRNS pictures must all arrive as four 8-bit channels per pixel.
    const kit::Status status = kit::decodeColourPng(testkit::readFile(dir + "/" + name + ".png"), picture);
    ASSERT_TRUE(status) << name << ": " << status.reason();
    EXPECT_FALSE(picture.indexed) << name;
    EXPECT_EQ(picture.width, 8);
    EXPECT_EQ(picture.height, 4);
    EXPECT_EQ(picture.pixels, testkit::readFile(dir + "/" + name + ".rgba")) << name;
  }
  // An indexed PNG keeps its indices and its palette of 8 bits.
  std::vector<std::string> notes;
  const kit::Result<kit::ColourPicture> sheet = kit::loadColourPicture(dir + "/traveler_idle_sheet.png", notes);
  ASSERT_TRUE(sheet) << sheet.reason();
  ASSERT_TRUE(sheet->indexed);
  const Ppm ppm = readPpm(dir + "/traveler_idle_sheet.ppm");
  // Matching the sizes first keeps the reference index 3 * i + k in range. The comparison has no
  // shift by 2, unlike expectMatchesReference, since this palette keeps 8 bits.
  ASSERT_EQ(sheet->pixels.size() * 3, ppm.rgb.size());
  for (std::size_t i = 0; i < sheet->pixels.size(); ++i) {
    for (std::size_t k = 0; k < 3; ++k) ASSERT_EQ(sheet->palette[sheet->pixels[i]][k], ppm.rgb[3 * i + k]) << i;
  }
}

TEST(ColourPictures, PcxPaletteKeepsItsEightBits) {
  std::array<std::uint8_t, 768> palette{};
  // The values vary in their low two bits, so a trip through 6 bits would show: byte 1 is 10,
  // which would come back as 8.
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint8_t>(i * 7 + 3);
  const Bytes pixels = {0, 1, 2, 255, 17, 18, 19, 20};
  testkit::Sandbox box;
  box.write("p.pcx", testkit::makePcx256(4, 2, pixels, palette));
  std::vector<std::string> notes;
  const kit::Result<kit::ColourPicture> picture = kit::loadColourPicture(box.path("p.pcx").string(), notes);
  ASSERT_TRUE(picture) << picture.reason();
  EXPECT_TRUE(picture->indexed);
  EXPECT_EQ(picture->pixels, pixels);
  for (std::size_t i = 0; i < 256; ++i) {
    for (std::size_t k = 0; k < 3; ++k) ASSERT_EQ(picture->palette[i][k], palette[3 * i + k]);
  }
  EXPECT_TRUE(notes.empty());
}

TEST(ColourPictures, RgbaPngWrittenReadsBack) {
  if (!kit::pngSupported()) GTEST_SKIP() << "this build writes no PNG";
  std::mt19937 random(7);
  const std::uint32_t width = 37, height = 11;
  Bytes rgba(width * height * 4);
  // Alpha is random as well, so colours must survive whatever their alpha is; a multiplication by
  // alpha on the way would change them.
  for (std::uint8_t& b : rgba) b = static_cast<std::uint8_t>(random());
  Bytes file;
  // The encoder asks for one row at a time and hands out the file in pieces. Row y starts at byte
  // y * 37 * 4, so row 2 at 296, and the pieces are appended in the order they come.
  const kit::Status written = kit::encodeRgbaPng(
      width, height, 6,
      [&](std::uint32_t y, std::uint8_t* row) -> kit::Status {
        std::copy_n(&rgba[y * width * 4], width * 4, row);
        return {};
      },
      [&](const std::uint8_t* bytes, std::size_t size) -> kit::Status {
        file.insert(file.end(), bytes, bytes + size);
        return {};
      });
  ASSERT_TRUE(written) << written.reason();
  kit::ColourPicture back;
  ASSERT_TRUE(kit::decodeColourPng(file, back));
  EXPECT_EQ(back.pixels, rgba);
}

// Every reader goes through the table of formats: each recognised by what the
// file holds, the long signatures before PCX's one byte, and a file that no
// format recognises refused as such, naming the formats this build reads.
TEST(PictureFormats, RecognisedByWhatTheFileHolds) {
  const Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 10, 0, 0, 0};
  // An Aseprite file whose size's low byte is PCX's 10: its magic numbers decide.
  Bytes aseprite(134, 0);
  aseprite[0] = 10;
  aseprite[4] = 0xE0;
  aseprite[5] = 0xA5;
  aseprite[132] = 0xFA;
  aseprite[133] = 0xF1;
  const struct {
    const char* what;
    Bytes file;
    const char* format;  // null: none
  } cases[] = {
      {"PNG", png, "PNG"},
      {"Aseprite", aseprite, "Aseprite"},
      {"PCX", testkit::makePcx256(2, 2, Bytes(4, 1)), "PCX"},
      {"a broken PCX is still PCX", Bytes(20, 10), "PCX"},
      {"GIF", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, nullptr},
      {"JPEG", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F'}, nullptr},
      {"PNG's signature cut short", Bytes(png.begin(), png.begin() + 7), nullptr},
      {"empty", {}, nullptr},
  };
  // Recognition does not promise that a file decodes: twenty bytes of 10 count as PCX by their
  // first byte, so that the PCX reader can say what is wrong with them.
  for (const auto& c : cases) {
    const kit::PictureFormat* format = kit::pictureFormatOf(c.file);
    EXPECT_EQ(format ? format->name : "none", c.format ? c.format : "none") << c.what;
  }
  testkit::Sandbox box;
  // Picks the GIF by its position, so a case put in before it in the table would change which file
  // is written here.
  box.write("x.gif", cases[4].file);
  std::vector<std::string> notes;
  const std::string formats = kit::pngSupported() ? "PNG, Aseprite or PCX" : "Aseprite or PCX";
  const kit::Result<kit::ColourPicture> colour = kit::loadColourPicture(box.path("x.gif").string(), notes);
  ASSERT_FALSE(colour);
  const std::string name = box.path("x.gif").string();
  EXPECT_EQ(colour.reason(), std::string(1, '\'').append(name).append("' is not a picture the kit reads (" + formats + ")"));
  // Both ways of opening a picture must give the same reason, whether the caller wants colours or
  // palette indices.
  const kit::Result<kit::PictureReader> indexed = kit::openPicture(box.path("x.gif").string());
  ASSERT_FALSE(indexed);
  EXPECT_EQ(indexed.reason(), colour.reason());
}
