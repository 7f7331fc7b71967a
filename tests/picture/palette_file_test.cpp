/*
 * Feeds palettes to the reader, as bytes made in the test or as fixture files, and compares the
 * colour words or the reason that comes back. Byte cases go through decode, which takes a file
 * name beside the bytes, and that name turns up in the refusals; fixture cases hand
 * readPaletteFile a path. Expected colours are written as 8-bit RGB and turned into words by
 * wordsOf. A last round trip writes words as GIMP text and reads them back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "formats/colour_word.h"
#include "picture/palette_file.h"
#include "picture/png.h"
#include "support/pcx_writer.h"
#include "support/test_data.h"

using testkit::Bytes;

namespace {

std::filesystem::path fixture(const std::string& name) { return std::filesystem::path(KIT_FIXTURE_DIR) / name; }

// Reads to the end of the stream without checking that it opened, so a missing file gives empty
// bytes. A caller that subtracts from the size needs a file at least that large, or the unsigned
// difference wraps.
Bytes fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes textBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Uses the kit's own colourWordOf, so comparing with this list checks which colours were read and
// in what order, not the rounding to 5 bits by itself.
std::vector<kit::ColourWord> wordsOf(const std::vector<std::array<std::uint8_t, 3>>& colours) {
  std::vector<kit::ColourWord> out;
  for (const auto& c : colours) out.push_back(kit::colourWordOf(c[0], c[1], c[2]));
  return out;
}

kit::Result<std::vector<kit::ColourWord>> decode(const std::string& name, const Bytes& bytes) {
  return kit::decodePaletteFile(name, bytes);
}

// The same three colours, written in each format as its description has it.
TEST(PaletteFile, EachFormatGivesItsColoursInOrder) {
  const std::vector<std::array<std::uint8_t, 3>> colours = {{255, 0, 255}, {16, 8, 24}, {248, 216, 176}};
  const std::vector<kit::ColourWord> three = wordsOf(colours);

  // 256 entries of 3 bytes make 768. Colour i starts at byte 3 * i, so the three colours fill
  // bytes 0 to 8 and the other 253 entries stay black.
  Bytes act(768, 0);
  for (std::size_t i = 0; i < 3; ++i) std::copy(colours[i].begin(), colours[i].end(), act.begin() + 3 * i);
  // The same table with a 4-byte tail, whose first two bytes give the count, high byte first: 0x00
  // 0x03 is 3. This is why it yields three words where the bare table yields 256.
  Bytes act772 = act;
  act772.insert(act772.end(), {0x00, 0x03, 0xFF, 0xFF});  // 3 colours used, none transparent
  // A bare 768-byte table carries no count, so its black filler entries are expected as colours
  // too. The PCX case shares this list because its palette is filled in the same way.
  std::vector<kit::ColourWord> act256 = three;
  act256.resize(256, kit::colourWordOf(0, 0, 0));

  Bytes pcx256 = testkit::makePcx256(2, 1, {0, 1}, [&] {
    std::array<std::uint8_t, 768> p{};
    for (std::size_t i = 0; i < 3; ++i) std::copy(colours[i].begin(), colours[i].end(), p.begin() + 3 * i);
    return p;
  }());

  const struct {
    const char* what;
    std::string name;
    Bytes bytes;
    std::vector<kit::ColourWord> expected;
  } cases[] = {
      {"GIMP, with its header, a comment, names and CRLF", "hero.gpl",
       textBytes("GIMP Palette\r\nName: hero\r\nColumns: 4\r\n#\r\n255   0 255\tbackground\r\n 16   8  24\toutline "
                 "dark\r\n248 216 176\r\n"),
       three},
      {"JASC-PAL", "hero.pal", textBytes("JASC-PAL\r\n0100\r\n3\r\n255 0 255\r\n16 8 24\r\n248 216 176\r\n"), three},
      {"Adobe, 768 bytes: all 256", "hero.act", act, act256},
      {"Adobe, 772 bytes: the count used", "HERO.ACT", act772, three},
      {"#rrggbb lines, with and without '#'", "hero.hex", textBytes("#ff00ff\n100818\n\n#F8D8B0\n"), three},
      {"#rrggbb lines under another name", "hero.txt", textBytes("#ff00ff\n#100818\n#f8d8b0\n"), three},
      {"an indexed PCX picture's palette", "hero.pcx", pcx256, act256},
  };
  for (const auto& c : cases) {
    const auto words = decode(c.name, c.bytes);
    ASSERT_TRUE(words) << c.what << ": " << words.reason();
    EXPECT_EQ(*words, c.expected) << c.what;
  }

  // Palette words are the hardware's own, taken as they are: the dark bit
  // and the low bits kept.
  const Bytes words = {0x80, 0x00, 0x7F, 0xFF, 0x12, 0x34, 0x0F, 0x80, 0, 0, 0, 0, 0, 0, 0, 0,
                       0,    0,    0,    0,    0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0};
  // The same 32 bytes under three names: 16 words of 2 bytes, high byte first, so 0x12 0x34 reads
  // as 0x1234. A .pal file without the JASC-PAL line must still be read as words.
  for (const char* name : {"palettes.bin", "hero.pal", "hero"}) {
    const auto read = decode(name, words);
    ASSERT_TRUE(read) << name << ": " << read.reason();
    ASSERT_EQ(read->size(), 16u);
    EXPECT_EQ((*read)[0].bits, 0x8000);
    EXPECT_EQ((*read)[1].bits, 0x7FFF);
    EXPECT_EQ((*read)[2].bits, 0x1234);
    EXPECT_EQ((*read)[3].bits, 0x0F80);
  }
  // 64 bytes are two palettes of 32 bytes, returned as one list of 2 * 16 = 32 words.
  const auto two = decode("palettes.bin", Bytes(64, 0x11));
  ASSERT_TRUE(two);
  EXPECT_EQ(two->size(), 32u);
}

// Files written by other programs: GIMP's own .gpl, and indexed PNGs whose
// palettes their plain RGB references show.
TEST(PaletteFile, ReadsFilesOtherProgramsWrote) {
  const auto gimp = kit::readPaletteFile((fixture("palettes") / "hero_gimp.gpl").string());
  ASSERT_TRUE(gimp) << gimp.reason();
  EXPECT_EQ(*gimp, wordsOf({{255, 0, 255}, {16, 8, 24}, {248, 216, 176}, {120, 64, 32}, {40, 96, 200}}));

  // The ramp's pixel (x, 0) has index x: its reference's first row is the palette.
  const Bytes ppm = fileBytes(fixture("synth_ramp16_32x32.ppm"));
  // The samples are the last 32 * 32 * 3 = 3072 bytes, so whatever precedes them is the header and
  // needs no parsing. This holds only while the fixture has nothing after its samples.
  const std::size_t pixels = ppm.size() - 32 * 32 * 3;
  std::vector<std::array<std::uint8_t, 3>> row;
  for (std::size_t x = 0; x < 16; ++x) row.push_back({ppm[pixels + 3 * x], ppm[pixels + 3 * x + 1], ppm[pixels + 3 * x + 2]});
  for (const char* picture : {"synth_ramp16_32x32.png", "ramp_imagemagick.pcx"}) {
    if (std::string_view(picture).ends_with(".png") && !kit::pngSupported()) continue;  // a build that reads no PNG
    const auto words = kit::readPaletteFile(fixture(picture).string());
    ASSERT_TRUE(words) << picture << ": " << words.reason();
    // A picture may give more entries than the ramp uses, as the 256 of a PCX, so only the first
    // 16 are compared. The size check keeps begin() + 16 inside the vector.
    ASSERT_GE(words->size(), 16u);
    EXPECT_EQ(std::vector<kit::ColourWord>(words->begin(), words->begin() + 16), wordsOf(row)) << picture;
  }
}

TEST(PaletteFile, RefusesWhatItCannotRead) {
  // The tail of the reason when no format fits; such a case puts its quoted file name in front. 31
  // and 767 bytes are each one short of a size that would be read.
  const std::string formats =
      " is not a palette the kit reads: a GIMP palette (.gpl), a JASC-PAL palette (.pal), an Adobe colour table "
      "(.act, 768 or 772 bytes), #rrggbb lines (.hex), an indexed PNG, PCX or Aseprite picture, or palette words "
      "(32 bytes a palette, as palettes.bin)";
  const struct {
    std::string name;
    Bytes bytes;
    std::string reason;
  } cases[] = {
      {"odd.bin", Bytes(31, 1), "'odd.bin'" + formats},
      {"short.act", Bytes(767, 1), "'short.act'" + formats},
      {"empty.gpl", {}, "'empty.gpl'" + formats},
      {"bad.gpl", textBytes("GIMP Palette\nName: x\n255 0 255\n255 0\n"),
       "palette 'bad.gpl' (GIMP palette): line 4: a colour is three numbers from 0 to 255: R G B"},
      {"big.gpl", textBytes("GIMP Palette\n256 0 0\n"),
       "palette 'big.gpl' (GIMP palette): line 2: a colour is three numbers from 0 to 255: R G B"},
      {"none.gpl", textBytes("GIMP Palette\nName: x\n"), "palette 'none.gpl' (GIMP palette) holds no colour"},
      {"short.pal", textBytes("JASC-PAL\n0100\n3\n255 0 255\n"),
       "palette 'short.pal' (JASC-PAL palette): says it holds 3 colours and holds 1"},
      {"head.pal", textBytes("JASC-PAL\n0200\n1\n"),
       "palette 'head.pal' (JASC-PAL palette): a JASC-PAL file begins with the lines JASC-PAL, 0100 and its number "
       "of colours"},
      {"bad.hex", textBytes("#ff00ff\n#ff00f\n"),
       "palette 'bad.hex' (list of #rrggbb colours): line 2: a colour is six hex digits, #rrggbb"},
  };
  for (const auto& c : cases) {
    const auto words = decode(c.name, c.bytes);
    ASSERT_FALSE(words) << c.name;
    EXPECT_EQ(words.reason(), c.reason) << c.name;
  }
  if (!kit::pngSupported()) return;  // a build that reads no PNG refuses the next for another reason
  const auto trueColour = kit::readPaletteFile(fixture("country_rgba.png").string());
  ASSERT_FALSE(trueColour);
  EXPECT_NE(trueColour.reason().find("a true-colour PNG picture has no palette"), std::string::npos)
      << trueColour.reason();
}

// Every word with its dark bit clear, written as a GIMP palette and read
// back, is the same word: the drawing c << 3 | c >> 2 and the reading rule
// (31 v + 127) / 255 undo each other for every 5-bit channel.
TEST(PaletteFile, AGimpPaletteWrittenReadsBackAsTheSameWords) {
  // Eight blocks of 4096 words cover 0 to 0x7FFF; a GIMP line of three channels has no place for
  // the dark bit. For c = 16 the text holds 16 << 3 | 16 >> 2 = 132, and (31 * 132 + 127) / 255 is
  // 16 again.
  for (unsigned first = 0; first < 0x8000; first += 4096) {
    std::vector<kit::ColourWord> words;
    for (unsigned w = first; w < first + 4096; ++w) words.push_back(kit::ColourWord{static_cast<std::uint16_t>(w)});
    const std::string text = kit::gimpPaletteText("all", words);
    const auto back = decode("all.gpl", textBytes(text));
    ASSERT_TRUE(back) << back.reason();
    ASSERT_EQ(*back, words) << "from " << first;
  }
  // Pins the exact header and entry layout. 0x7FFF has 31 in each channel, written as 31 << 3 | 31
  // >> 2 = 255.
  EXPECT_EQ(kit::gimpPaletteText("p", {{kit::ColourWord{0x7FFF}}}),
            "GIMP Palette\nName: p\nColumns: 16\n#\n255 255 255\tIndex 0\n");
}

}  // namespace
