/*
 * Tests the asset builder gfxbuild and the viewer romview mostly from outside: a test writes
 * pictures and a TOML description into a Sandbox folder, runs a tool there, and checks its exit
 * status, its exact messages and the files left behind. The first test instead hands texts
 * straight to kit::parseDescription. The helpers in the unnamed namespace work in both directions:
 * they compose the description and its tiles, then read the map and ROMs back so that a stored
 * tile can be compared with the tile that went in. Expected messages carry line numbers counted
 * through the helpers' text, so one more line in Outputs moves many of them. A sandbox keeps its
 * files from run to run within a test, so the order of steps matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>

#include <nlohmann/json.hpp>

#include "formats/colour_word.h"
#include "formats/fix_tile.h"
#include "formats/map_words.h"
#include "formats/sprite_tile.h"
#include "picture/colour_picture.h"
#include "picture/palette_file.h"
#include "picture/picture_file.h"
#include "picture/png.h"
#include "support/aseprite_writer.h"
#include "support/pcx_writer.h"
#include "support/test_data.h"
#include "support/tool_runner.h"
#include "tilemap/tiled.h"
#include "tools/gfxbuild/description.h"

using testkit::Bytes;
using testkit::Sandbox;

namespace {

// The outputs every test description names, in the sandbox's top folder.
const std::string Outputs =
    "[output]\nc1 = \"c1.rom\"\nc2 = \"c2.rom\"\ns1 = \"s1.rom\"\npalettes = \"pal.bin\"\n"
    "c_header = \"gfx.h\"\nasm_include = \"gfx.inc\"\nmap = \"gfx.json\"\n";

std::string sprite(const std::string& name, const std::string& picture, const std::string& more = "") {
  return "\n[[sprite]]\nname = \"" + name + "\"\npicture = \"" + picture + "\"\n" + more;
}

std::string fix(const std::string& name, const std::string& picture, const std::string& more = "") {
  return "\n[[fix]]\nname = \"" + name + "\"\npicture = \"" + picture + "\"\n" + more;
}

using testkit::rampPalette;
using testkit::tileRow;

// Gives side * side colour indices, one byte a pixel, row by row. Both bounds are inclusive, and
// the default range leaves out index 0, so the tile has no transparent pixel and cannot be taken
// for a blank one. The generator is taken by reference: each call moves it on, so successive tiles
// differ.
Bytes randomTile(std::mt19937& random, int side, int lowest = 1, int highest = 15) {
  Bytes tile(static_cast<std::size_t>(side * side));
  // The distribution works on int because the standard gives it no 8-bit form. Its results for a
  // given seed may differ between standard libraries, so tests compare with the tile made here and
  // not with numbers written down.
  std::uniform_int_distribution<int> colour(lowest, highest);
  for (std::uint8_t& c : tile) c = static_cast<std::uint8_t>(colour(random));
  return tile;
}

// Mirroring is its own inverse. The same call therefore makes the flipped input tiles and undoes
// the flips of a map entry when a stored tile is compared with the picture.
Bytes mirrored(const Bytes& tile, int side, bool horizontal, bool vertical) {
  return testkit::flippedBlock(tile, side, horizontal, vertical);
}

// A true-colour PNG of red, green, blue and alpha per pixel.
Bytes rgbaPng(std::uint32_t width, std::uint32_t height, const Bytes& rgba) {
  Bytes png;
  // The encoder asks for the picture row by row through the first callback and hands over the
  // file's bytes in pieces through the second, so they have to be appended in the order they come.
  const kit::Status written = kit::encodeRgbaPng(
      width, height, 1,
      [&](std::uint32_t y, std::uint8_t* row) -> kit::Status {
        // Row y begins at y * width * 4, so row 2 of a picture 64 pixels wide begins at byte 512.
        // The widening to size_t comes before the multiplication, which would otherwise be done in
        // 32 bits. The caller's buffer has to hold width * height * 4 bytes.
        std::copy_n(&rgba[std::size_t{y} * width * 4], std::size_t{width} * 4, row);
        return {};
      },
      [&](const std::uint8_t* bytes, std::size_t size) -> kit::Status {
        png.insert(png.end(), bytes, bytes + size);
        return {};
      });
  // EXPECT and not ASSERT, since a fatal assertion returns without a value and cannot stand in a
  // function that returns one. After a failure the bytes collected so far are still returned.
  EXPECT_TRUE(written) << written.reason();
  return png;
}

// The map as the JSON it is, read without the kit's own reader.
nlohmann::json mapOf(const Sandbox& box, const std::string& name = "gfx.json") {
  // The bytes are kept in a variable because both iterators below have to come from the same
  // container. Text that is not JSON makes parse throw, which the test framework reports as a
  // failure of the test.
  const Bytes text = box.read(name);
  return nlohmann::json::parse(std::string(text.begin(), text.end()));
}

// The tiles a layer's ROM of that kind holds, by the map.
std::uint32_t romTiles(const nlohmann::json& map, const std::string& kind) {
  // Stops at the first ROM of the kind, so files of a split set are not added up. A map with no
  // such ROM gives 0, which fails a comparison with an expected count instead of ending the test.
  // The map has to hold "roms", as [] on a const object does not create a missing key.
  for (const auto& rom : map["roms"]) {
    if (rom["kind"] == kind) return rom["tiles"].get<std::uint32_t>();
  }
  return 0;
}

// A sprite entry of the map: its two words, read through the layout.
kit::SpriteEntry entryOf(const nlohmann::json& words) {
  // An entry is an array of two numbers in the map. The layout function splits them into the tile
  // number, the two flips and the auto-animation that tests read by name.
  return kit::spriteEntryOf(words[0].get<std::uint16_t>(), words[1].get<std::uint16_t>());
}

// Rebuilds one 16x16 tile from its two halves: c1.rom and c2.rom each hold a slice of it at the
// same offset, tile * SpriteSliceBytes. With 64 bytes a slice (1048576 bytes hold 16384 tiles),
// tile 256 begins at byte 16384 of both. The result is 256 colour indices within a palette. The
// tile has to lie inside the ROMs, since the indexing is not checked. Both files are read again on
// each call.
Bytes spriteTile(const Sandbox& box, std::uint32_t tile) {
  const Bytes c1 = box.read("c1.rom"), c2 = box.read("c2.rom");
  Bytes block(kit::SpriteBlockBytes);
  kit::decodeSpriteTile(&c1[tile * kit::SpriteSliceBytes], &c2[tile * kit::SpriteSliceBytes], block.data());
  return block;
}

// Decodes one 8x8 tile into 64 colour indices, in the same form as randomTile makes them, so the
// two compare directly. The tile number has to lie inside s1.rom.
Bytes fixTile(const Sandbox& box, std::uint32_t tile) {
  const Bytes s1 = box.read("s1.rom");
  Bytes block(kit::FixBlockBytes);
  kit::decodeFixTile(&s1[tile * kit::FixTileBytes], block.data());
  return block;
}

// Options of a run whose files the test reads itself.
testkit::RunOptions quiet() {
  testkit::RunOptions options;
  // A test that looks at the `files` member of the run's result needs the default options instead,
  // as the dry run below does.
  options.readFiles = false;
  return options;
}

// The line of the report that begins with `start`.
std::string reportLine(const std::string& out, const std::string& start) {
  // Searching for a newline followed by `start` finds it at the beginning of a line and not in the
  // middle of one. A match on the very first line has no newline before it and is looked for
  // separately below.
  const std::size_t at = out.find("\n" + start);
  // rfind with position 0 can match only at the very beginning of the text. An empty result means
  // that no line begins this way, which tests use to show that a kind of line is missing.
  if (at == std::string::npos) return out.rfind(start, 0) == 0 ? out.substr(0, out.find('\n')) : "";
  // For "a\nwritten: x\ny", `at` is 1 and the next newline is at 12, so 10 characters from
  // position 2 are taken: "written: x". If the line is the last and has no newline, find gives
  // npos, the count becomes huge and substr stops at the end of the text.
  return out.substr(at + 1, out.find('\n', at + 1) - at - 1);
}

}  // namespace

// Feeds the parser one broken text after another and compares the message, whose position is
// file:line:column with both counted from 1. Texts that look similar but are valid follow at the
// end, so that a stricter check cannot pass by refusing too much.
TEST(GfxbuildDescription, MistakesNameFileLineAndKey) {
  const std::string head = "[output]\nc1 = \"a\"\nc2 = \"b\"\npalettes = \"p\"\n";
  std::string manyParts = "[a";  // a table of 400,000 dotted parts
  // Part k of the header stands at column 2k, so the dot after part 64 is at column 129, the
  // position the refusal names. The length far beyond the limit makes sure that the check comes
  // before anything that works through the whole key.
  for (int i = 1; i < 400000; ++i) manyParts.append(".a");
  manyParts.append("]\n");
  std::string seventeen;
  // One colour more than a palette holds. The comma after the last one is valid in a TOML array,
  // so the count is the mistake that gets reported.
  for (int i = 0; i < 17; ++i) seventeen += "\"#000000\", ";
  const struct {
    std::string text;
    std::string error;  // the whole refusal, or its start
  } cases[] = {
      {head + "[[sprite]]\nname = \"a\"\npicture = \"a.png\"\nframe_width = 24\n",
       "game.toml:8:15: sprite[1].frame_width: must be a multiple of 16, not 24"},
      {head + "[[sprite]]\nname = \"a\"\npicture = \"a.png\"\nframe_hieght = 16\n",
       "game.toml:8:16: sprite[1].frame_hieght: unknown key"},
      {head + "[[sprite]]\nname = \"a\"\n", "game.toml:5:1: sprite[1].picture: missing"},
      {head + "[[sprite]]\nname = \"a\"\npicture = \"a.png\"\ndedupe = \"all\"\n",
       "game.toml:8:10: sprite[1].dedupe: must be \"none\", \"exact\" or \"flips\""},
      {head + "[[sprite]]\nname = \"a\"\npicture = \"a.png\"\nautoanim = 3\n",
       "game.toml:8:12: sprite[1].autoanim: must be 0, 4 or 8"},
      {head + "[[sprite]]\nname = \"a\"\npicture = \"a.png\"\nframe_height = 528\n",
       "game.toml:8:16: sprite[1].frame_height: a sprite strip holds at most 32 tiles"},
      {head + "[[sprite]]\nname = \"a\"\npicture = \"a.png\"\n[[sprite]]\nname = \"A\"\npicture = \"b.png\"\n",
       "game.toml:9:8: sprite[2].name: 'A' names two assets"},
      {head + "[[sprite]]\nname = \"2a\"\npicture = \"a.png\"\n",
       "game.toml:6:8: sprite[1].name: must be a name for code"},
      {head + "[[sprite]]\nname = \"a\"\npicture = \"a.png\"\npalette = \"hero\"\n",
       "game.toml:8:11: sprite[1].palette: no [[palette]] is named 'hero'"},
      {head + "[[sprite]]\nname = \"a\"\npicture = \"a.png\"\ntransparent = \"#ff00f\"\n",
       "game.toml:8:15: sprite[1].transparent: must be a colour \"#rrggbb\", not \"#ff00f\""},
      {head + "[[palette]]\nname = \"a\"\n",
       "game.toml:5:1: palette[1].file: missing: a palette has its colours from a file"},
      {head + "[[palette]]\nname = \"a\"\nfile = \"a.gpl\"\ncolours = [\"#000000\"]\n",
       "game.toml:8:11: palette[1].colours: a palette has its colours from a file or listed"},
      {head + "[[palette]]\nname = \"a\"\ncolours = [" + seventeen + "]\n",
       "game.toml:7:11: palette[1].colours: must be a list of 1 to 16 colours"},
      {head + "[[palette]]\nname = \"a\"\nfile = \"a.gpl\"\nvariants = [\"b.gpl\"]\nnames = [\"x\", \"y\"]\n",
       "game.toml:9:9: palette[1].names: names 2 variants, and there are 1"},
      {head + "[[palette]]\nname = \"a\"\ncolours = [\"#000000\"]\n[[palette]]\nname = \"A\"\ncolours = [\"#000000\"]\n",
       "game.toml:9:8: palette[2].name: 'A' names two palettes"},
      {head + "[palettes]\nmax = 0\n", "game.toml:6:7: palettes.max: must be a whole number from 1 to 256"},
      {head + "[[sprite]]\nname = \"a\"\ndata = { ticks = [5, 0, }\n",
       "game.toml:7:25: '}' inside an array: an array ends with ']'"},
      {head + "[[sprite]]\nname = \"a\"\ndata = { ticks = 5 ]\n",
       "game.toml:7:20: ']' inside an inline table: an inline table ends with '}'"},
      {head + "[[sprite]]\nname = \"a\"\npicture = \"a.png\"\n[[tilemap]]\nname = \"m\"\nfile = \"m.tmj\"\n"
              "layer = \"g\"\ntarget = \"bg\"\n",
       "game.toml:12:10: tilemap[1].target: must be \"sprites\" (strips of 16x16 tiles) or \"fix\" (8x8 tiles)"},
      {head + "[[sprite]]\nname = \"a\"\npicture = \"a.png\"\n[[tilemap]]\nname = \"a\"\nfile = \"m.tmj\"\n"
              "layer = \"g\"\ntarget = \"sprites\"\n",
       "game.toml:9:8: tilemap[1].name: 'a' names two assets or tile maps"},
      {head + "[[sprite]]\nname = \"a\"\npicture = \"a.png\"\n[[tilemap]]\nname = \"m\"\nfile = \"m.tmj\"\n"
              "layer = \"g\"\ntarget = \"sprites\"\norder = \"rows\"\n",
       "game.toml:13:9: tilemap[1].order: a sprite map's words go strip by strip"},
      {head + "[[sprite]]\nname = \"a\"\npicture = \"a.png\"\n[[tilemap]]\nname = \"m\"\nfile = \"m.tmj\"\n"
              "layer = \"g\"\ntarget = \"sprites\"\ntilesets = { \"t.tsx\" = \"a\" }\n",
       "game.toml:13:24: tilemap[1].tilesets.t.tsx: 'a' is no tileset asset (kind = \"tiles\")"},
      {head + "[[sprite]]\nname = \"a\"\npicture = \"a.png\"\nkind = \"tile\"\n",
       "game.toml:8:8: sprite[1].kind: must be \"frames\" (the default) or \"tiles\""},
      {head + "[[sprite]]\nname = \"a\"\npicture = \"a.png\"\nkind = \"tiles\"\nautoanim = 4\n",
       "game.toml:9:12: sprite[1].autoanim: a tileset's tiles animate by the animations the Tiled editor gives them"},
      {head + "[[sprite]]\nname = \"a\"\npicture = \"a.png\"\nkind = \"tiles\"\nframe_width = 24\n",
       "game.toml:9:15: sprite[1].frame_width: must be a multiple of 16, not 24"},
      {head + "[[sprite]]\nname = \"a\"\npicture = \"a.png\"\npalette = \"p\"\npalette_group = \"g\"\n"
              "[[palette]]\nname = \"p\"\ncolours = [\"#000000\"]\n",
       "game.toml:9:17: sprite[1].palette_group: an asset with a palette of its own shares it with no group"},
      {head + "sprite_image_size = \"3M\"\n[[sprite]]\nname = \"a\"\npicture = \"a.png\"\n",
       "game.toml:5:21: output.sprite_image_size: must be a power of two from 1M (1048576) to 64M, not 3145728"},
      {head + "[[fix]]\nname = \"f\"\npicture = \"f.png\"\nfirst_tile = 4096\n",
       "game.toml:8:14: fix[1].first_tile: must be a whole number from 0 to 4095"},
      {head + "[[fix]]\nname = \"f\"\npicture = \"f.png\"\n", "game.toml:1:1: output.s1: missing"},
      {"[output]\npalettes = \"p\"\n", "game.toml:1:1: sprite: no [[sprite]] or [[fix]] asset to build"},
      {head + "[[sprite]]\nname = \"a\"\npicture = \"a.png\"\n[cartridge]\nngh = 0x09A9\n",
       "game.toml:9:7: cartridge.ngh: must be written in BCD, its hexadecimal digits the number's: ngh = 0x0999 "
       "for 999"},
      {head + "[[sprite]]\nname = \"a\"\npicture = \"a.png\"\n[cartridge]\nname = \"A NAME OF SEVENTEEN\"\n",
       "game.toml:9:8: cartridge.name: at most 16 characters, not 19"},
      {head + "[[sprite]]\nname = \"a\"\npicture = \"a.png\"\n[cartridge]\ngenre = \"racing\"\n",
       "game.toml:9:9: cartridge.genre: 'racing' is none of other, action, beat-em-up, sports, driving, "
       "platformer, mahjong, shooter, quiz, fighting, puzzle"},
      {head + "[[sprite]]\nname = \"a\"\npicture = \"a.png\"\n[cartridge]\nprogramme = \"g.bin\"\n",
       "game.toml:9:13: cartridge.programme: unknown key"},
      {head + "[[sprite]]\nname = \"a\"\npicture = \"a.png\"\nframe_width = \n", "game.toml:8:15: "},
      {"[output]\nc1 = \"a\"\nc1 = \"b\"\n", "game.toml:3:"},
      // Outside a string or a comment, no character beyond ASCII.
      {"[output]\n\xEF\xBA\xBF = 1\n",
       "game.toml:2:1: a character outside ASCII may stand only in a string or a comment"},
      {"[output] # \"\xC3\xA9\n\xC3\xA9 = 1\n", "game.toml:2:1: a character outside ASCII"},
      {"[output]\nc1 = '''a\nb'''\xC3\xA9\n", "game.toml:3:5: a character outside ASCII"},
      {"[output]\nc1 = \"a\\\"\"\xC3\xA9\n", "game.toml:2:11: a character outside ASCII"},
      // Shapes the TOML reader must not meet: stopped at their line.
      {"[[[x]]]\n", "game.toml:1:1: a table header is [name] or [[name]]"},
      {"x = '''[\n'''\n  [[ [x] ]]\n", "game.toml:3:3: a table header is [name] or [[name]]"},
      {"[output]\nc1 = " + std::string(65, '[') + std::string(65, ']') + "\n",
       "game.toml:2:70: arrays and tables nested more than 64 deep"},
      {manyParts, "game.toml:1:129: a key of more than 64 dotted parts"},
      // Parts of pictures.
      {head + "[[sprite]]\nname = \"a\"\npicture = \"a.png\"\nrect = [0, 0, 16]\n",
       "game.toml:8:8: sprite[1].rect: must be [x, y, width, height], whole numbers of pixels"},
      {head + "[[sprite]]\nname = \"a\"\npicture = \"a.png\"\nrect = [0, 0, 0, 16]\n",
       "game.toml:8:8: sprite[1].rect: has no pixel in it"},
      {head + "[[fix]]\nname = \"a\"\npicture = \"a.png\"\nmargin = [-1, 0]\n",
       "game.toml:8:10: fix[1].margin: must be [x, y], whole numbers of pixels"},
      {head + "[[sprite]]\nname = \"a\"\npicture = \"a.png\"\npad = 1\n", "game.toml:8:7: sprite[1].pad: must be true or false"},
      {head + "[[sprite]]\nname = \"a\"\npicture = \"a.png\"\ncolours = \"banks\"\n",
       "game.toml:8:11: sprite[1].colours: must be \"indices\" (each tile one bank of 16 of the picture's palette) or "
       "\"packed\" (by its colours, as a true-colour picture), not \"banks\""},
      {head + "[[sprite]]\nname = \"a\"\npicture = \"a.png\"\nframe_width = 250\n",
       "game.toml:8:15: sprite[1].frame_width: must be a multiple of 16, not 250"},
      {head + "[[sprite]]\nname = \"a\"\npicture = \"a.png\"\ntile_order = \"strips\"\n",
       "game.toml:8:14: sprite[1].tile_order: only an asset with a first_tile takes its tiles in order"},
      {head + "[[sprite]]\nname = \"a\"\npicture = \"a.png\"\nautoanim = 4\nfirst_tile = 8\n",
       "game.toml:9:14: sprite[1].first_tile: an auto-animation takes aligned runs of tiles"},
      {head + "[eyecatcher]\nbank = 256\n[[sprite]]\nname = \"a\"\npicture = \"a.png\"\n",
       "game.toml:6:8: eyecatcher.bank: must be a whole number from 0 to 255"},
      {head + "[reserve]\nsprite = [\"0x0-0x100000\"]\n[[sprite]]\nname = \"a\"\npicture = \"a.png\"\n",
       "game.toml:6:11: reserve.sprite[1]: must be a tile or a range of sprite tiles from 0 to 1048575"},
      // Text in another encoding, and files that are no text at all.
      {std::string("\xFF\xFE[\0o\0u\0t\0", 10), "game.toml: it is UTF-16 text; save it as UTF-8"},
      {std::string("[\0o\0u\0t\0p\0u\0t\0]\0\n\0", 18), "game.toml: it is UTF-16 text; save it as UTF-8"},
      {std::string("\xFF\xFE\0\0[\0\0\0", 8), "game.toml: it is UTF-32 text; save it as UTF-8"},
      {std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16),
       "game.toml: it is a PNG picture, not a description (a text file in TOML)"},
      {std::string("\x7F" "ELF\x02\x01\x01\0", 8), "game.toml: it is not text: a description is a text file in TOML"},
      // A name the system would cut short.
      {head + "s1 = \"build/a\\u0000b.rom\"\n[[sprite]]\nname = \"a\"\npicture = \"a.png\"\n",
       "game.toml:5:6: output.s1: holds a NUL character"},
  };
  // The expected text is compared as a prefix: a case may give a whole message or just its
  // position and first words, where the rest comes from the TOML reader. The ASSERT has to come
  // first, since a text that parses has no reason to compare.
  for (const auto& c : cases) {
    const kit::Result<kit::Description> d = kit::parseDescription("game.toml", c.text);
    ASSERT_FALSE(d) << c.text;
    // A reason shorter than the expected text gives a shorter substr and fails, so a cut message
    // cannot pass.
    EXPECT_EQ(d.reason().substr(0, c.error.size()), c.error) << c.text;
  }
  // The mark of UTF-8 that Windows editors write first is skipped; the
  // lines and columns are the text's.
  const kit::Result<kit::Description> marked =
      kit::parseDescription("game.toml", "\xEF\xBB\xBF" + head + "[[sprite]]\nname = \"a\"\npicture = \"a.png\"\n");
  ASSERT_TRUE(marked) << marked.reason();
  const kit::Result<kit::Description> markedMistake =
      kit::parseDescription("game.toml", "\xEF\xBB\xBF[output]\nc1 = 3\n");
  // The value 3 is the sixth character of its line. The three bytes of the mark stand on the line
  // before and move neither number.
  EXPECT_EQ(markedMistake.reason(), "game.toml:2:6: output.c1: must be a text that is not empty");
  // What the checks ahead of the TOML reader have to let through: brackets, long dotted runs and
  // characters beyond ASCII inside comments and strings, a string over two lines, and an escaped
  // quote that does not end its string. A check that lost track of where a string or a comment
  // ends would refuse this text.
  const kit::Result<kit::Description> good = kit::parseDescription(
      "art/game.toml", "# le h\xC3\xA9ros [[[x]]] a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a"
                       ".a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a\n" + head +
                           "sprite_image_size = \"2M\"\n[[sprite]]\nname = \"a\"\npicture = \"a.png\"\n"
                           "[[sprite]]\nname = \"b\" # \xC3\xA9\npicture = \"h\xC3\xA9ros.png\"\n"
                           "[[sprite]]\nname = \"c\"\npicture = '''\xC3\xA9\n\xC3\xA9.png'''\n"
                           "[[sprite]]\nname = \"d\"\npicture = \"[[[.\\\".]]]" + std::string(100, '.') + "png\"\n");
  ASSERT_TRUE(good) << good.reason();
  // The width of 250 that one of the cases above refuses is accepted once pad is true.
  const kit::Result<kit::Description> padded = kit::parseDescription(
      "game.toml", head + "[[sprite]]\nname = \"a\"\npicture = \"a.png\"\nframe_width = 250\npad = true\n");
  ASSERT_TRUE(padded) << padded.reason();
  // The parsed width stays 250 as written; it is not rounded up to 256 at this stage.
  EXPECT_EQ(padded->set.assets[0].unitWidth, 250);
  // "2M" is 2 * 1048576 bytes.
  EXPECT_EQ(good->set.spriteImageBytes, 2097152u);
  // Names pass through as the UTF-8 bytes of the description.
  EXPECT_EQ(good->set.assets[1].picture, "h\xC3\xA9ros.png");
  // File names are resolved from the folder of the description, not from the working folder.
  // Comparing paths rather than strings keeps the check independent of the system's separator.
  EXPECT_EQ(std::filesystem::path(kit::inFolder(good->set, "a.png")), std::filesystem::path("art") / "a.png");
}

// Builds the same row of seven tiles under the three dedupe modes and checks the number of tiles
// stored, the flip bits of each entry, and that stored tile plus flips gives back the picture's
// tile.
TEST(Gfxbuild, SharesIdenticalAndMirroredTilesThroughTheFlipBits) {
  std::mt19937 random(3);
  const Bytes a = randomTile(random, 16);
  const Bytes blank(256, 0);
  const std::vector<Bytes> tiles = {a, a, mirrored(a, 16, true, false), mirrored(a, 16, false, true),
                                    mirrored(a, 16, true, true), blank, blank};
  // Stored counts include the one blank tile. With "flips" the five drawn tiles share one, so 1 +
  // 1 = 2. With "exact" the two equal ones share and the three mirrored ones do not, so 1 + 4 = 5.
  // With "none" all five are kept, so 1 + 5 = 6. Blank tiles are shared even then.
  const struct {
    const char* dedupe;
    std::uint32_t stored;
    std::vector<std::uint16_t> flips;  // the low bits of each entry's second word
  } cases[] = {
      {"flips", 2, {0, 0, 1, 2, 3, 0, 0}},
      {"exact", 5, {0, 0, 0, 0, 0, 0, 0}},
      {"none", 6, {0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    Sandbox box;
    // The row becomes a picture 112 pixels wide and 16 high. With no frame size given it is one
    // frame, and each 16-pixel column is a strip of one tile, so strip s shows tiles[s].
    box.write("tiles.pcx", tileRow(tiles, 16));
    box.write("game.toml", Outputs + sprite("row", "tiles.pcx", std::string("dedupe = \"") + c.dedupe + "\"\n"));
    const auto result = box.run("gfxbuild", {"game.toml"});
    ASSERT_EQ(result.status, 0) << result.err;
    const nlohmann::json map = mapOf(box);
    EXPECT_EQ(romTiles(map, "cartridge-sprite"), c.stored) << c.dedupe;
    ASSERT_EQ(map["sprites"].size(), 1u);
    ASSERT_EQ(map["sprites"][0]["frames"].size(), 1u);
    const nlohmann::json& strips = map["sprites"][0]["frames"][0]["strips"];
    ASSERT_EQ(strips.size(), tiles.size());
    for (std::size_t s = 0; s < strips.size(); ++s) {
      ASSERT_EQ(strips[s].size(), 1u);
      const kit::SpriteEntry e = entryOf(strips[s][0]);
      // Bit 0 is the horizontal flip and bit 1 the vertical one, so the tile mirrored both ways
      // has 3. The expected values assume that the first tile met is stored as it is and later
      // ones refer to it.
      EXPECT_EQ(strips[s][0][1].get<int>() & 3, c.flips[s]) << c.dedupe << " strip " << s;
      // What the entry draws is the tile of the picture.
      EXPECT_EQ(mirrored(spriteTile(box, e.tile), 16, e.horizontalFlip, e.verticalFlip), tiles[s])
          << c.dedupe << " strip " << s;
    }
    // Both blank strips draw the one blank tile.
    EXPECT_EQ(strips[5][0], strips[6][0]);
    // The report adds up: every tile blank, identical, mirrored or distinct;
    // the distinct and the one blank tile stored.
    const int mirroredTiles = static_cast<int>(std::count_if(c.flips.begin(), c.flips.end(), [](auto f) { return f; }));
    // What remains of the seven after the 2 blank, the mirrored and the distinct tiles. For
    // "flips" that is 7 - 2 - 3 - 1 = 1, for "exact" 7 - 2 - 0 - 4 = 1 and for "none" 7 - 2 - 0 -
    // 5 = 0.
    const int identical = 7 - 2 - mirroredTiles - static_cast<int>(c.stored - 1);
    EXPECT_EQ(reportLine(result.out, "sprites: "),
              "sprites: 1 asset, 1 frame, 7 tiles: 2 blank, " + std::to_string(identical) + " identical, " +
                  std::to_string(mirroredTiles) + " mirrored, " + std::to_string(c.stored - 1) + " distinct; " +
                  std::to_string(c.stored) + " stored with the one blank tile")
        << result.out;
  }
}

// Checks where auto-animated tiles are placed: the phases have to be consecutive tiles beginning
// at a multiple of their number, since the entry names just the first of them. Single tiles of a
// later asset may then use the numbers skipped by that alignment.
TEST(Gfxbuild, AutoAnimationPhasesStandAlignedAndOthersFillTheGap) {
  std::mt19937 random(4);
  std::vector<Bytes> phases;
  for (int k = 0; k < 8; ++k) phases.push_back(randomTile(random, 16, 1, 7));
  // The phase is found by its position in the run, so it cannot be replaced by a blank tile shared
  // with others; base + 2 itself has to be blank.
  phases[2] = Bytes(256, 0);  // a blank phase keeps its own tile
  Sandbox box;
  box.write("one.pcx", tileRow({randomTile(random, 16)}, 16));
  // These are also the first four phases of eight.pcx. The test expects them in both runs, at 4 to
  // 7 and again at 8 to 11, because a run has to be complete by itself.
  box.write("four.pcx", tileRow({phases.begin(), phases.begin() + 4}, 16));
  box.write("eight.pcx", tileRow(phases, 16));
  box.write("after.pcx", tileRow({randomTile(random, 16), randomTile(random, 16)}, 16));
  // The order of the assets gives the indices used below: one is 0, four is 1, eight is 2 and
  // after is 3. The single tile in front takes tile 0 and so forces a gap before the first aligned
  // run.
  box.write("game.toml", Outputs + sprite("one", "one.pcx") +
                             sprite("four", "four.pcx", "frame_width = 16\nframe_height = 16\nautoanim = 4\n") +
                             sprite("eight", "eight.pcx", "frame_width = 16\nframe_height = 16\nautoanim = 8\n") +
                             sprite("after", "after.pcx"));
  const auto result = box.run("gfxbuild", {"game.toml"});
  ASSERT_EQ(result.status, 0) << result.err;
  const nlohmann::json map = mapOf(box);
  ASSERT_EQ(map["sprites"].size(), 4u);
  // Reads the first tile of a strip in frame 0, which is enough because the assets here are one
  // tile high.
  auto entry = [&](std::size_t asset, std::size_t strip) {
    return entryOf(map["sprites"][asset]["frames"][0]["strips"][strip][0]);
  };
  EXPECT_EQ(entry(0, 0).tile, 0u);
  // Four phases at 4-7, eight at 8-15; the map lists the position once.
  const struct {
    std::size_t asset;
    std::uint32_t base;
    int count;
    // The flag expected in bits 2 and 3 of the entry's second word: 4 for four phases and 8 for
    // eight.
    std::uint16_t bit;
  } runs[] = {{1, 4, 4, 0x4}, {2, 8, 8, 0x8}};
  for (const auto& r : runs) {
    const nlohmann::json& frames = map["sprites"][r.asset]["frames"];
    // The four or eight cells of the picture become one frame, and its "phases" list has one
    // element for each cell.
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0]["phases"].size(), static_cast<std::size_t>(r.count));
    EXPECT_EQ(entry(r.asset, 0).tile, r.base);
    EXPECT_EQ(entry(r.asset, 0).autoAnimation, r.count);
    EXPECT_EQ(frames[0]["strips"][0][0][1].get<int>() & 0xC, r.bit);
    for (int k = 0; k < r.count; ++k) {
      EXPECT_EQ(spriteTile(box, r.base + static_cast<std::uint32_t>(k)), phases[static_cast<std::size_t>(k)]) << k;
    }
  }
  // The later single tiles fill the holes that the alignment left.
  EXPECT_EQ(entry(3, 0).tile, 1u);
  // The first run begins at 4, so tiles 1 to 3 were free. The two tiles of the last asset take 1
  // and 2, and 3 stays unused.
  EXPECT_EQ(entry(3, 1).tile, 2u);

  // An auto-animation needs exactly its number of frames.
  box.write("game.toml", Outputs + sprite("four", "eight.pcx", "frame_width = 16\nautoanim = 4\n"));
  // The picture has eight frames and the animation four phases. The build refuses instead of using
  // the first four, and the message names the line of the asset's header.
  const auto refused = box.run("gfxbuild", {"game.toml"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "gfxbuild: game.toml:10: sprite 'four': picture 'eight.pcx' holds 8 frames; an "
                         "auto-animation of 4 phases needs exactly 4\n");
}

// Covers the rule from both sides: an asset with a fixed first tile may reach 255 only with a
// blank cell, and cells placed automatically have to pass over it.
TEST(Gfxbuild, FixTile255StaysBlank) {
  std::mt19937 random(6);
  const Bytes blank(64, 0);
  const Bytes a = randomTile(random, 8), b = randomTile(random, 8);
  Sandbox box;
  // Fixed cells at 253, 254 and 255: only a blank one may land on 255.
  box.write("ends_blank.pcx", tileRow({a, b, blank}, 8));
  // The same picture but for its third cell, which is drawn and would land on 253 + 2 = 255.
  box.write("ends_drawn.pcx", tileRow({a, b, a}, 8));
  box.write("game.toml", Outputs + fix("font", "ends_blank.pcx", "first_tile = 253\n"));
  const auto placed = box.run("gfxbuild", {"game.toml"});
  ASSERT_EQ(placed.status, 0) << placed.err;
  const nlohmann::json placedMap = mapOf(box);
  ASSERT_EQ(placedMap["fixes"].size(), 1u);
  const nlohmann::json& cells = placedMap["fixes"][0]["cells"];
  ASSERT_EQ(cells.size(), 3u);
  // The low 12 bits of a fix word are the tile number; the 4 bits above them are the palette.
  EXPECT_EQ(cells[2]["words"][0][0].get<int>() & 0xFFF, 255);
  EXPECT_EQ(fixTile(box, 253), a);
  EXPECT_EQ(fixTile(box, 255), blank);

  // Taken before the refused run, so that s1.rom can be compared with what the good build left.
  const auto files = box.files();
  box.write("game.toml", Outputs + fix("font", "ends_drawn.pcx", "first_tile = 253\n"));
  const auto refused = box.run("gfxbuild", {"game.toml"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "gfxbuild: game.toml:10: fix 'font': cell 2 would put a tile that is not blank at tile 255, "
                         "which stays blank (the system fills the fix layer with it)\n");
  // A refused build leaves the earlier ROM as it was.
  EXPECT_EQ(box.files().at("s1.rom"), files.at("s1.rom"));

  // Cells placed automatically go around 255 and around fixed cells; their
  // blank tiles are 255.
  std::vector<Bytes> many;
  // Three hundred different tiles are more than fit below 255, so the numbering has to cross it.
  // The blank added after them is cell 300.
  for (int i = 0; i < 300; ++i) many.push_back(randomTile(random, 8));
  many.push_back(blank);
  box.write("many.pcx", tileRow(many, 8));
  // The first font is fixed at 10 to 12, and its blank cell holds 12 just as the drawn ones hold
  // 10 and 11. The automatic cells therefore have two places to avoid, this range and 255.
  box.write("game.toml", Outputs + fix("font", "ends_blank.pcx", "first_tile = 10\n") + fix("text", "many.pcx"));
  const auto around = box.run("gfxbuild", {"game.toml"});
  ASSERT_EQ(around.status, 0) << around.err;
  const nlohmann::json map = mapOf(box);
  std::set<int> used;
  for (std::size_t i = 0; i < map["fixes"][1]["cells"].size(); ++i) {
    const int tile = map["fixes"][1]["cells"][i]["words"][0][0].get<int>() & 0xFFF;
    if (i == 300) {
      EXPECT_EQ(tile, 255);
      continue;
    }
    EXPECT_NE(tile, 255);
    EXPECT_TRUE(tile < 10 || tile > 12) << tile;
    // insert reports false for a number already present, so this fails if two of the different
    // cells were given the same tile.
    EXPECT_TRUE(used.insert(tile).second) << tile;
    EXPECT_EQ(fixTile(box, static_cast<std::uint32_t>(tile)), many[i]) << i;
  }
}

// A tile has to be drawn with one palette of 15 colours and transparency. The first half uses
// indexed pictures whose tiles mix banks of 16 colours, the second half true-colour pictures with
// too many colours in a tile.
TEST(Gfxbuild, RefusesTilesThatNoPaletteHolds) {
  Sandbox box;
  // Index 1 and index 17: banks 0 and 1 in one tile. Kept to its banks, it
  // is refused; by default it is built by its colours, with a note.
  Bytes mixed(256, 1);
  // The pixel at x 3, y 5. Index 17 belongs to bank 17 / 16 = 1 and the other 255 pixels to bank
  // 0.
  mixed[5 * 16 + 3] = 17;
  // The blank tile in front moves the mixed tile to pixel (16, 0), so the message shows a position
  // that is not the default, and it puts the mixed tile at tile 1 of the ROM.
  box.write("mixed.pcx", tileRow({Bytes(256, 0), mixed}, 16));
  box.write("game.toml", Outputs + sprite("mixed", "mixed.pcx", "colours = \"indices\"\n"));
  const auto banks = box.run("gfxbuild", {"game.toml"});
  EXPECT_EQ(banks.status, 1);
  EXPECT_EQ(banks.err, "gfxbuild: game.toml:10: sprite 'mixed': the tile at pixel (16, 0) of 'mixed.pcx' mixes palette "
                       "banks 0 and 1 (colours 1 and 17); with colours = \"indices\" a tile uses one bank of 16 "
                       "colours (leave colours out to build the picture by its colours)\n");
  // Lists what the sandbox holds beyond the two files the test wrote itself: the refused build
  // left no output.
  EXPECT_EQ(box.namesBut({"mixed.pcx", "game.toml"}), std::vector<std::string>{});
  // The tile's two colours, each in an entry of its own; index 0 transparent.
  const auto twoColours = [&](const char* why) {
    // The indices given to the two colours are the packer's choice, so the lambda checks relations
    // instead of numbers: both differ from 0 and from each other, and one of them fills 255 of the
    // 256 pixels.
    const Bytes tile = spriteTile(box, 1);
    const std::uint8_t odd = tile[5 * 16 + 3], rest = tile[0];
    EXPECT_NE(odd, 0) << why;
    EXPECT_NE(rest, 0) << why;
    EXPECT_NE(odd, rest) << why;
    EXPECT_EQ(std::count(tile.begin(), tile.end(), rest), 255) << why;
    EXPECT_EQ(spriteTile(box, 0), Bytes(256, 0)) << why;
  };
  box.write("game.toml", Outputs + sprite("mixed", "mixed.pcx"));
  const auto byColours = box.run("gfxbuild", {"game.toml"});
  ASSERT_EQ(byColours.status, 0) << byColours.err;
  // The fallback is reported on the error stream although the run succeeds, so status 0 alone does
  // not show that the banks were kept.
  EXPECT_EQ(byColours.err, "gfxbuild: note: game.toml:10: sprite 'mixed': the tile at pixel (16, 0) of 'mixed.pcx' mixes "
                           "palette banks 0 and 1 (colours 1 and 17), so the picture is built by its colours, index 0 "
                           "transparent (colours = \"indices\" keeps its banks)\n");
  twoColours("mixed banks");
  // Transparent pixels (index 16 is colour 0 of bank 1) count for no bank;
  // built by its colours, index 16 is a colour like any other.
  mixed[5 * 16 + 3] = 16;
  box.write("mixed.pcx", tileRow({Bytes(256, 0), mixed}, 16));
  // The description still leaves `colours` out. Index 16 is transparent, so the tile uses bank 0
  // alone, and no note is printed.
  const auto kept = box.run("gfxbuild", {"game.toml"});
  EXPECT_EQ(kept.status, 0);
  EXPECT_EQ(kept.err, "");
  // With the banks kept, the pixel is stored as index 16 % 16 = 0, which is transparent.
  EXPECT_EQ(spriteTile(box, 1)[5 * 16 + 3], 0);
  box.write("game.toml", Outputs + sprite("mixed", "mixed.pcx", "colours = \"packed\"\n"));
  const auto packed = box.run("gfxbuild", {"game.toml"});
  ASSERT_EQ(packed.status, 0) << packed.err;
  // The same pixel now counts as a visible colour of its own. The two runs show that the same
  // picture gives different tiles with and without the key.
  twoColours("index 16 packed");

  // The checks above use PCX pictures and have already run by now; a build without PNG leaves out
  // just the true-colour part.
  if (!kit::pngSupported()) GTEST_SKIP() << "this build writes no PNG";
  // Sixteen colours in one true-colour tile.
  Bytes rgba(16 * 16 * 4, 255);
  // Changes the red byte alone, in 16 steps from 0 to 240, and leaves green, blue and alpha at
  // 255. Steps of 16 keep the colours apart when the hardware's 5 bits a channel are applied.
  for (int i = 0; i < 256; ++i) rgba[static_cast<std::size_t>(4 * i)] = static_cast<std::uint8_t>(16 * (i % 16));
  const Bytes png = rgbaPng(16, 16, rgba);
  box.write("many.png", png);
  box.write("game.toml", Outputs + sprite("many", "many.png"));
  const auto colours = box.run("gfxbuild", {"game.toml"});
  EXPECT_EQ(colours.status, 1);
  EXPECT_EQ(colours.err, "gfxbuild: game.toml:10: sprite 'many': the tile at pixel (0, 0) of 'many.png' has 16 colours; a "
                         "tile may have 15 and transparency\n");
  // Four tiles across, the second to fourth of 16, 17 and 18 colours: the
  // first named, the others counted.
  Bytes row(64 * 16 * 4, 255);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 64; ++x) {
      // Tile 0 gets 3 colours and is fine; tiles 1 to 3 get 15 + tile, that is 16, 17 and 18.
      const int tile = x / 16, colours = tile == 0 ? 3 : 15 + tile;
      // The pixel's number within its tile, modulo the count, runs through the colours in turn.
      // Red is that number times 8, so even 18 colours stay apart at 5 bits a channel.
      row[static_cast<std::size_t>(4 * (y * 64 + x))] = static_cast<std::uint8_t>(8 * ((y * 16 + x % 16) % colours));
    }
  }
  box.write("row.png", rgbaPng(64, 16, row));
  box.write("game.toml", Outputs + sprite("row", "row.png"));
  const auto counted = box.run("gfxbuild", {"game.toml"});
  EXPECT_EQ(counted.status, 1);
  // The first tile over the limit begins at pixel 16 and is described in full; the 17 and 18
  // colour tiles appear as the count of 2.
  EXPECT_EQ(counted.err, "gfxbuild: game.toml:10: sprite 'row': the tile at pixel (16, 0) of 'row.png' has 16 colours, and "
                         "2 more tiles have more than 15; a tile may have 15 and transparency\n");
}

// Checks the automatic image size, a fixed size that is too small and a fixed size larger than
// needed, on a set that goes just past a power of two.
TEST(Gfxbuild, SpriteImageSizeIsTheSmallestThatHoldsTheTiles) {
  // 128 x 129 tiles of one colour, all kept (dedupe none): 16512 tiles,
  // more than a 1 MiB image holds (16384); with tile 0xFF left blank, they
  // reach up to tile 16512.
  const int width = 2048, height = 2064;
  Sandbox box;
  box.write("wall.pcx", testkit::makePcx256(width, height, Bytes(static_cast<std::size_t>(width) * height, 1),
                                            rampPalette()));
  // A strip holds at most 32 tiles, so the picture's 129 rows cannot be one frame. A height of 48
  // pixels makes frames 3 tiles high, and 129 / 3 gives 43 of them.
  const std::string wall = sprite("wall", "wall.pcx", "frame_width = 2048\nframe_height = 48\ndedupe = \"none\"\n");
  box.write("game.toml", Outputs + wall);
  const auto automatic = box.run("gfxbuild", {"game.toml"}, quiet());
  ASSERT_EQ(automatic.status, 0) << automatic.err;
  EXPECT_EQ(std::filesystem::file_size(box.path("c1.rom")), 2097152u);
  // The 16512 tiles of the picture and the skipped tile 0xFF, which is counted because the
  // numbering runs across it.
  EXPECT_EQ(romTiles(mapOf(box), "cartridge-sprite"), 16513u);
  EXPECT_EQ(spriteTile(box, 0xFF), Bytes(256, 0));
  EXPECT_EQ(spriteTile(box, 0x100), Bytes(256, 1));

  // A size written in the description is a limit: the build refuses when the tiles do not fit and
  // names the next power of two that holds them.
  box.write("game.toml", Outputs + "sprite_image_size = \"1M\"\n" + wall);
  const auto small = box.run("gfxbuild", {"game.toml"}, quiet());
  EXPECT_EQ(small.status, 1);
  EXPECT_EQ(small.err, "gfxbuild: game.toml: output.sprite_image_size: 1048576 bytes hold 16384 tiles; this set "
                       "needs 16513: 2097152 bytes (\"2M\") or more\n");

  // The size may also be a plain number of bytes, and it may be larger than needed. Each ROM of
  // the pair gets that full size.
  box.write("game.toml", Outputs + "sprite_image_size = 4194304\n" + wall);
  ASSERT_EQ(box.run("gfxbuild", {"game.toml"}, quiet()).status, 0);
  EXPECT_EQ(std::filesystem::file_size(box.path("c2.rom")), 4194304u);
}

// Follows one sandbox through a sequence of builds: new, repeated, with a changed picture, with an
// output that cannot be written, and as a dry run. Each step starts from the files that the one
// before it left.
TEST(Gfxbuild, WritesAllOrNothingAndOnlyWhatChanged) {
  std::mt19937 random(8);
  Sandbox box;
  box.write("a.pcx", tileRow({randomTile(random, 16), randomTile(random, 16)}, 16));
  box.write("f.pcx", tileRow({randomTile(random, 8)}, 8));
  box.write("game.toml", Outputs + sprite("a", "a.pcx") + fix("f", "f.pcx"));
  const auto first = box.run("gfxbuild", {"game.toml"});
  ASSERT_EQ(first.status, 0) << first.err;
  // The names come in a fixed order that the expected text repeats, so a reordered report fails
  // here even if the files are right.
  EXPECT_EQ(reportLine(first.out, "written: "),
            "written: c1.rom, c2.rom, s1.rom, pal.bin, gfx.h, gfx.inc, gfx.json");
  const auto built = box.files();

  // A second run rewrites nothing; a changed sprite rewrites what it touches.
  const auto before = std::filesystem::last_write_time(box.path("s1.rom"));
  const auto again = box.run("gfxbuild", {"game.toml"});
  // The seven outputs are listed as unchanged, and the missing "written: " line below shows that
  // none of them was in both lists.
  EXPECT_EQ(reportLine(again.out, "unchanged: "),
            "unchanged: c1.rom, c2.rom, s1.rom, pal.bin, gfx.h, gfx.inc, gfx.json");
  EXPECT_EQ(reportLine(again.out, "written: "), "");
  // The generator has moved on, so this picture has two new tiles. Their number and the palette
  // stay the same, which is why just the two sprite ROMs change and not the map, the headers or
  // the palette file.
  box.write("a.pcx", tileRow({randomTile(random, 16), randomTile(random, 16)}, 16));
  const auto changed = box.run("gfxbuild", {"game.toml"});
  EXPECT_EQ(reportLine(changed.out, "written: "), "written: c1.rom, c2.rom");
  // The content alone would not show a rewrite with the same bytes; the time of the last write
  // does.
  EXPECT_EQ(std::filesystem::last_write_time(box.path("s1.rom")), before);

  // One output that cannot be written: no output changes, nothing is left behind.
  const auto current = box.files();
  box.write("a.pcx", tileRow({randomTile(random, 16), randomTile(random, 16)}, 16));
  // The picture has changed, so both c1.rom and c2.rom are due to be written, and just the second
  // is made read-only. A build that replaced its outputs one after another would have changed
  // c1.rom before failing.
  std::filesystem::permissions(box.path("c2.rom"), std::filesystem::perms::owner_write |
                                                         std::filesystem::perms::group_write |
                                                         std::filesystem::perms::others_write,
                               std::filesystem::perm_options::remove);
  const auto refused = box.run("gfxbuild", {"game.toml"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("c2.rom"), std::string::npos) << refused.err;
  auto now = box.files();
  // The test itself changed this picture after taking `current`, so it is left out on both sides.
  // The comparison also covers files that should not exist, such as leftovers of the failed write.
  now.erase("a.pcx");
  auto expected = current;
  expected.erase("a.pcx");
  EXPECT_TRUE(now == expected);

  // A dry run reports and writes nothing.
  std::filesystem::permissions(box.path("c2.rom"), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  const auto dry = box.run("gfxbuild", {"--dry-run", "game.toml"});
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_NE(reportLine(dry.out, "dry run: nothing written"), "") << dry.out;
  // Uses the files collected by the run itself, so this run has to use the default options and not
  // quiet(). The picture still differs from what the ROMs hold, so a real build would have written
  // them.
  now = dry.files;
  now.erase("a.pcx");
  EXPECT_TRUE(now == expected);
}

// Builds the same input in two separate folders, which shows that neither the location nor the
// time of a build reaches its outputs.
TEST(Gfxbuild, TheSameDescriptionGivesTheSameBytes) {
  std::mt19937 random(9);
  std::vector<Bytes> tiles;
  // i % 3 picks one of three banks of the picture's palette: colours 1 to 15, 17 to 31 or 33 to
  // 47. The first colour of each bank, which is transparent, is left out.
  for (int i = 0; i < 12; ++i) tiles.push_back(randomTile(random, 16, (i % 3) * 16 + 1, (i % 3) * 16 + 15));
  const Bytes picture = tileRow(tiles, 16);
  Sandbox one, two;
  for (const Sandbox* box : {&one, &two}) {
    box->write("t.pcx", picture);
    // Two assets may share a picture.
    box->write("game.toml", Outputs + sprite("t", "t.pcx", "frame_width = 64\n") + sprite("whole", "t.pcx"));
    // The picture is 192 pixels wide, so the first asset has three frames of 64 pixels, and the
    // second takes the whole picture as one frame.
    ASSERT_EQ(box->run("gfxbuild", {"game.toml"}).status, 0);
  }
  EXPECT_TRUE(one.files() == two.files());
  // Three banks, three palettes.
  EXPECT_EQ(mapOf(one)["palettes"]["count"], 3);

  // An output may not be an input.
  one.write("game.toml", "[output]\nc1 = \"c1.rom\"\nc2 = \"t.pcx\"\npalettes = \"pal.bin\"\n" + sprite("t", "t.pcx"));
  const auto refused = one.run("gfxbuild", {"game.toml"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "gfxbuild: game.toml:3:6: output.c2: the same file as the picture of sprite 't' (game.toml:6)\n");
  // The check has to come before the writing: the picture still has its own bytes after the
  // refusal.
  EXPECT_EQ(one.files().at("t.pcx"), picture);
}

// Builds a copy of the example project, draws each asset with romview and compares it pixel by
// pixel with the picture it came from. The later steps use the same built files to test refusals,
// and the one that shortens the ROMs has to come last, since nothing draws correctly after it.
TEST(Gfxbuild, TheExampleProjectDrawsBackExactly) {
  if (!kit::pngSupported()) GTEST_SKIP() << "this build reads no PNG";
  Sandbox box;
  const std::filesystem::path example = std::filesystem::path(KIT_FIXTURE_DIR) / ".." / ".." / "examples" / "game";
  // Works on a copy, so that the outputs in build/ land in the sandbox and the source folder stays
  // as it is.
  std::filesystem::copy(example / "game.toml", box.path("game.toml"));
  std::filesystem::copy(example / "art", box.path("art"), std::filesystem::copy_options::recursive);
  std::filesystem::copy(example / "maps", box.path("maps"), std::filesystem::copy_options::recursive);
  const auto built = box.run("gfxbuild", {"game.toml"}, quiet());
  ASSERT_EQ(built.status, 0) << built.err;
  const nlohmann::json parsed = mapOf(box, "build/gfx.json");
  std::vector<std::pair<std::string, std::string>> assets;  // name, picture
  // Names and pictures come from the map and not from a list kept here; the count below catches an
  // asset that is missing from it.
  for (const auto& a : parsed["sprites"]) assets.emplace_back(a["name"], a["picture"]);
  for (const auto& a : parsed["fixes"]) assets.emplace_back(a["name"], a["picture"]);
  ASSERT_EQ(assets.size(), 6u);
  for (const auto& [name, picture] : assets) {
    const auto drawn = box.run("romview", {"gfx", "build/gfx.json", "--asset", name, "-o", name + ".png"},
                               quiet());
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    std::vector<std::string> notes;
    // The Aseprite file's frames are checked against the strip of them that
    // scripts/make-example-aseprite.py wrote beside the golden case's copy
    // (hero_breathe: the first four).
    const bool aseprite = picture.ends_with(".aseprite");
    // For the Aseprite asset the comparison uses a PNG strip of its frames, made apart from the
    // kit's own Aseprite reading, so an error in that reading shows up.
    const std::string reference = aseprite ? (std::filesystem::path(KIT_FIXTURE_DIR) / ".." / "gfxbuild" / "cases" /
                                              "example-game" / "art" / "hero.png").string()
                                           : box.path(picture).string();
    const kit::Result<kit::ColourPicture> source = kit::loadColourPicture(reference, notes);
    const kit::Result<kit::ColourPicture> back = kit::loadColourPicture(box.path(name + ".png").string(), notes);
    ASSERT_TRUE(source && back);
    if (!aseprite) {
      ASSERT_EQ(back->width, source->width) << name;
    }
    // hero_breathe shows the first four frames of a strip of eight, so its drawing may be narrower
    // than the reference; its pixels are compared with the left part.
    ASSERT_LE(back->width, source->width) << name;
    ASSERT_EQ(back->height, source->height) << name;
    std::size_t wrong = 0;
    for (std::size_t at = 0; at < static_cast<std::size_t>(back->width) * back->height; ++at) {
      const std::size_t w = static_cast<std::size_t>(back->width);
      // `at` counts in the drawing and `i` in the source, which may be wider. With a drawing 256
      // pixels wide and a source 512 wide, at = 256 is the first pixel of row 1 and gives i = 512.
      const std::size_t i = at / w * static_cast<std::size_t>(source->width) + at % w;
      std::array<std::uint8_t, 4> expected{0, 0, 0, 0};
      bool drawnPixel = false;
      std::array<std::uint8_t, 3> rgb{};
      if (source->indexed) {
        const std::uint8_t index = source->pixels[i];
        // The first colour of each bank of 16 is transparent, so index 32 is no more drawn than
        // index 0.
        drawnPixel = index % 16 != 0;
        rgb = source->palette[index];
      } else {
        // Alpha from 128 up counts as opaque and less as transparent; the hardware has nothing
        // between the two.
        drawnPixel = source->pixels[4 * i + 3] >= 128;
        rgb = {source->pixels[4 * i], source->pixels[4 * i + 1], source->pixels[4 * i + 2]};
      }
      if (drawnPixel) {
        // The source colour goes to a hardware colour word and back, so that both sides have lost
        // the same precision. A direct comparison would count colours that the hardware cannot
        // show as errors.
        const auto colour = kit::rgb8Of(kit::colourWordOf(rgb[0], rgb[1], rgb[2]));
        expected = {colour[0], colour[1], colour[2], 255};
      }
      const std::array<std::uint8_t, 4> got = {back->pixels[4 * at], back->pixels[4 * at + 1],
                                               back->pixels[4 * at + 2], back->pixels[4 * at + 3]};
      // Counts wrong pixels and checks the sum once, so a broken picture gives one failure for its
      // asset instead of thousands.
      wrong += got != expected;
    }
    EXPECT_EQ(wrong, 0u) << name;
  }
  // Without --asset, all of them one below the other; a name the map lacks is refused.
  const auto all = box.run("romview", {"gfx", "build/gfx.json", "-o", "all.png"}, quiet());
  ASSERT_EQ(all.status, 0) << all.err;
  std::vector<std::string> notes;
  const kit::Result<kit::ColourPicture> whole = kit::loadColourPicture(box.path("all.png").string(), notes);
  ASSERT_TRUE(whole) << whole.reason();
  EXPECT_EQ(whole->width, 512);  // the hero's strip of 8 frames, and the level's 32 cells
  // hero, hero_breathe, country, logo, font, hud_font, then the tile maps level1 and hud
  EXPECT_EQ(whole->height, 64 + 64 + 224 + 32 + 112 + 112 + 14 * 16 + 4 * 8);
  const auto unknown = box.run("romview", {"gfx", "build/gfx.json", "--asset", "villain", "-o", "v.png"}, quiet());
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(unknown.err, "romview: 'build/gfx.json' has no asset or tile map 'villain'\n");
  EXPECT_FALSE(box.exists("v.png"));
  // No file the map names may be the picture written.
  // Nor any picture the set was built from, drawn or not, however it is named.
  for (const std::string name : {"build/palettes.bin", "build/game-c2.rom", "build/gfx.json", "art/hero.aseprite",
                                  "build/../art/font_8x16.png", "./art/country_tiles.png"}) {
    // The bytes are taken before the run, because a refusal that came after opening the output
    // would leave the file damaged. Two of the names are spelled in a roundabout way, so comparing
    // the text of the paths would not be enough.
    const Bytes before = box.read(name);
    const auto over = box.run("romview", {"gfx", "build/gfx.json", "--asset", "hero_breathe", "-o", name}, quiet());
    EXPECT_EQ(over.status, 1) << name;
    EXPECT_NE(over.err.find("are the same file"), std::string::npos) << name << ": " << over.err;
    EXPECT_EQ(box.read(name), before) << name;
  }
  // A map that does not hold together is refused, naming the key.
  const Bytes mapText = box.read("build/gfx.json");
  std::string lying(mapText.begin(), mapText.end());
  // Replaces the 17 characters of the first frame width in the text, which belongs to sprites[0],
  // with a value beyond the limit. If the map stopped containing this text, find would give npos
  // and replace would throw, so the test cannot pass without its change.
  lying.replace(lying.find("\"frame_width\": 64"), 17, "\"frame_width\": 65536");
  // The changed map gets a folder of its own, and build/gfx.json stays good for the next step.
  std::filesystem::create_directories(box.path("lie"));
  box.write("lie/gfx.json", lying);
  const auto refusedMap = box.run("romview", {"gfx", "lie/gfx.json", "-o", "l.png"}, quiet());
  EXPECT_EQ(refusedMap.status, 1);
  EXPECT_EQ(refusedMap.err,
            "romview: 'lie/gfx.json': sprites[0].frame_width: not a whole number from 16 to 8192\n");
  EXPECT_FALSE(box.exists("l.png"));
  // A map that names tiles past the end of its ROMs is refused, not read past.
  std::filesystem::resize_file(box.path("build/game-c1.rom"), 64);
  // Sixty-four bytes in each of the two ROMs are exactly one sprite tile, which is the number the
  // refusal gives. The map still names tiles beyond it.
  std::filesystem::resize_file(box.path("build/game-c2.rom"), 64);
  const auto cut = box.run("romview", {"gfx", "build/gfx.json", "--asset", "hero", "-o", "c.png"}, quiet());
  EXPECT_EQ(cut.status, 1);
  EXPECT_EQ(cut.err, "romview: sprite 'hero' uses tile 1; the sprite ROM pair holds 1\n");
  EXPECT_FALSE(box.exists("c.png"));
}

// Shows how palettes are shared out between sprites and fix cells. A fix word has 4 bits for its
// palette, so fix cells can use just 0 to 15, while sprites can use higher ones.
TEST(Gfxbuild, FixTilesTakeTheFirstSixteenPalettes) {
  if (!kit::pngSupported()) GTEST_SKIP() << "this build writes no PNG";
  // Tiles of 15 colours each, no two tiles sharing one: each needs its own
  // palette. Colour c of tile t is (11t, 16c + 4, 200), opaque, and the top
  // left pixel of every tile is transparent.
  auto tiles = [](int count, int side, int first) {
    // Makes a row of `count` tiles as a PNG. `first` is added to the tile number when colours are
    // chosen, so two pictures made with ranges that do not overlap share no colour.
    Bytes rgba(static_cast<std::size_t>(count * side * side) * 4);
    const std::size_t width = static_cast<std::size_t>(count * side);
    for (int t = 0; t < count; ++t) {
      for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
          std::uint8_t* p = &rgba[4 * (static_cast<std::size_t>(y) * width + static_cast<std::size_t>(t * side + x))];
          // Runs through the 15 colours again and again. Colour 0 is lost at the transparent top
          // left pixel but returns at pixel 15, so the tile still uses the full 15.
          const int c = (y * side + x) % 15;
          // The byte holds this up to tile 23, as 11 * 23 is 253; the highest used here is 22,
          // which gives 242.
          p[0] = static_cast<std::uint8_t>(11 * (first + t));
          p[1] = static_cast<std::uint8_t>(16 * c + 4);
          p[2] = 200;
          p[3] = x == 0 && y == 0 ? 0 : 255;
        }
      }
    }
    return rgbaPng(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(side), rgba);
  };
  Sandbox box;
  box.write("sprites.png", tiles(20, 16, 0));
  // Tiles 20 to 22 follow the sprites' 0 to 19, so 20 + 3 palettes are needed and none can be
  // shared.
  box.write("font.png", tiles(3, 8, 20));
  // The sprites come first in the description, yet the fix cells get palettes 0 to 2.
  box.write("game.toml", Outputs + sprite("s", "sprites.png") + fix("font", "font.png"));
  const auto built = box.run("gfxbuild", {"game.toml"});
  ASSERT_EQ(built.status, 0) << built.err;
  // reportLine gives a line that begins with this text, so the check fails both when more palettes
  // are used and when the report stops calling 23 the least possible.
  EXPECT_NE(reportLine(built.out, "palettes: 23 (no packing needs fewer than 23)"), "") << built.out;
  const nlohmann::json map = mapOf(box);
  std::set<int> fixPalettes;
  // The palette is in the top 4 bits of a fix word: 0x2005 is tile 5 drawn with palette 2.
  for (const auto& cell : map["fixes"][0]["cells"]) fixPalettes.insert(cell["words"][0][0].get<int>() >> 12);
  EXPECT_EQ(fixPalettes, (std::set<int>{0, 1, 2}));
  // Each fix tile's colours are its palette's.
  const Bytes palettes = box.read("pal.bin");
  for (std::size_t t = 0; t < 3; ++t) {
    const std::uint16_t word = map["fixes"][0]["cells"][t]["words"][0][0].get<std::uint16_t>();
    const Bytes block = fixTile(box, word & 0xFFF);
    EXPECT_EQ(block[0], 0);
    for (int i = 1; i < 64; ++i) {
      // A palette takes 32 bytes, 16 colours of two bytes each. For palette 1 and colour index 3
      // the word begins at 32 + 6 = 38, with its high byte first.
      const std::size_t entry = 32 * (word >> 12) + 2 * block[static_cast<std::size_t>(i)];
      const kit::ColourWord drawn{static_cast<std::uint16_t>(palettes[entry] << 8 | palettes[entry + 1])};
      // Repeats the rule by which the lambda above coloured the tile, with the fix tiles numbered
      // from 20. The transparent pixel 0 has been checked apart.
      const int c = i % 15;
      const auto red = static_cast<std::uint8_t>(11 * (20 + t)), green = static_cast<std::uint8_t>(16 * c + 4);
      EXPECT_EQ(drawn, kit::colourWordOf(red, green, 200))
          << t << " " << i;
    }
  }

  // Seventeen fix tiles that need a palette each are more than the fix layer reaches.
  box.write("font.png", tiles(17, 8, 0));
  // These 17 tiles would fit the palettes of sprites; it is the fix layer's limit of 16 that
  // refuses them.
  const auto refused = box.run("gfxbuild", {"game.toml"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "gfxbuild: the fix cells need at least 17 palettes, and the fix layer reaches only palettes 0 to 15\n");
}

// A palette swap: written for the artist's editor as GIMP palettes that read
// back as the very words of the palette file, and drawn by romview.
TEST(Gfxbuild, PaletteSwapsAreWrittenForEditorsAndDrawnBack) {
  if (!kit::pngSupported()) GTEST_SKIP() << "this build writes no PNG";
  Sandbox box;
  std::mt19937 random(7);
  // The range begins at 0 here, so the tile also has transparent pixels to check in the drawing.
  const Bytes hero = randomTile(random, 16, 0, 15);
  box.write("hero.pcx", testkit::makePcx256(16, 16, hero, rampPalette()));
  std::string swap = "GIMP Palette\n";
  // Colour i is (15i, 40, 255 - 9i), so the sixteen entries differ from one another and a shifted
  // or swapped entry would be noticed.
  for (int i = 0; i < 16; ++i) swap += std::to_string(15 * i) + " 40 " + std::to_string(255 - 9 * i) + "\n";
  box.write("hero_p2.gpl", swap);
  // Numbering starts at 1, which gives the palette number 1 and its variant 2. Offsets into the
  // palette file computed as if it started at 0 would show up below.
  box.write("game.toml", Outputs + "palette_files = \"pals/\"\n[palettes]\nfirst = 1\n"
                         "[[palette]]\nname = \"hero\"\nfile = \"hero.pcx\"\nvariants = [\"hero_p2.gpl\"]\n" +
                         sprite("hero", "hero.pcx", "palette = \"hero\"\n"));
  const auto built = box.run("gfxbuild", {"game.toml"});
  ASSERT_EQ(built.status, 0) << built.err;
  const nlohmann::json map = mapOf(box);
  const auto& named = map["palettes"]["named"][0];
  EXPECT_EQ(named["number"], 1);
  // The variant's name is what hero_p2.gpl has beyond the palette's own name, hero. The same name
  // appears in the constant of the header and in romview's --variant.
  EXPECT_EQ(named["variants"][0]["name"], "p2");
  EXPECT_EQ(named["variants"][0]["number"], 2);
  const Bytes header = box.read("gfx.h");
  EXPECT_NE(std::string(header.begin(), header.end()).find("#define HERO_PALETTE_P2 2"), std::string::npos);
  const Bytes palettes = box.read("pal.bin");
  for (const auto& [file, number] : {std::pair{"pals/hero.gpl", 1}, std::pair{"pals/hero_p2.gpl", 2}}) {
    // Reads the written GIMP palette through the kit's palette reader, which turns its 8-bit
    // colours into hardware words. They have to equal the words of the ROM palette exactly, or an
    // artist who saves the file unchanged would alter the game's colours.
    const auto words = kit::readPaletteFile(box.path(file).string());
    ASSERT_TRUE(words) << words.reason();
    ASSERT_EQ(words->size(), 16u);
    for (std::size_t c = 0; c < 16; ++c) {
      // Palette `number` begins at 32 * number and colour c is 2 * c further on, so colour 3 of
      // palette 2 is at byte 70, with its high byte first.
      const std::size_t at = 32 * static_cast<std::size_t>(number) + 2 * c;
      EXPECT_EQ((*words)[c].bits, palettes[at] << 8 | palettes[at + 1]) << file << " " << c;
    }
  }
  // Drawn with the swap: colour i of each pixel is the swap's colour i.
  const auto drawn = box.run("romview", {"gfx", "gfx.json", "--variant", "p2", "-o", "p2.png"});
  ASSERT_EQ(drawn.status, 0) << drawn.err;
  std::vector<std::string> notes;
  const auto back = kit::loadColourPicture(box.path("p2.png").string(), notes);
  ASSERT_TRUE(back) << back.reason();
  ASSERT_EQ(back->width, 16);
  for (std::size_t i = 0; i < hero.size(); ++i) {
    const int c = hero[i] % 16;
    // The expected colour is computed again from the swap's formula and sent through the hardware
    // word, so it depends on neither the palette file nor the written .gpl files.
    const auto rgb = kit::rgb8Of(kit::colourWordOf(static_cast<std::uint8_t>(15 * c), 40, static_cast<std::uint8_t>(255 - 9 * c)));
    const std::uint8_t* pixel = &back->pixels[4 * i];
    if (c == 0) {
      // Colour 0 is transparent although the swap gives it a colour of its own.
      EXPECT_EQ(pixel[3], 0) << i;
    } else {
      EXPECT_EQ((std::array<std::uint8_t, 4>{pixel[0], pixel[1], pixel[2], pixel[3]}),
                (std::array<std::uint8_t, 4>{rgb[0], rgb[1], rgb[2], 255}))
          << i;
    }
  }
}

// A level from Tiled drawn back by romview: each cell the tile that the
// editor's map names, from the tileset's picture, mirrored as Tiled flips it.
TEST(Gfxbuild, ATileMapDrawsBackAsTheEditorShowsIt) {
  if (!kit::pngSupported()) GTEST_SKIP() << "this build reads no PNG";
  Sandbox box;
  const std::filesystem::path tiled = std::filesystem::path(KIT_FIXTURE_DIR) / "tiled";
  box.write("level.tmj", testkit::readFile(tiled / "csv-tsj.tmj"));
  // The map names its tileset and the tileset its pictures by relative paths, so the folder has to
  // keep the name it has among the fixtures.
  std::filesystem::create_directories(box.path("source"));
  for (const char* f : {"tiles.tsj", "tiles.png", "extra.png"}) {
    box.write(std::string("source/") + f, testkit::readFile(tiled / "source" / f));
  }
  // Each picture used by the map's tilesets has to be an asset of kind "tiles". Without fix assets
  // the description can leave s1 out.
  box.write("game.toml", "[output]\nc1 = \"c1.rom\"\nc2 = \"c2.rom\"\npalettes = \"pal.bin\"\nmap = \"gfx.json\"\n" +
                             sprite("tiles", "source/tiles.png", "kind = \"tiles\"\n") +
                             sprite("extra", "source/extra.png", "kind = \"tiles\"\n") +
                             "[[tilemap]]\nname = \"level\"\nfile = \"level.tmj\"\nlayer = \"ground\"\ntarget = \"sprites\"\n");
  const auto built = box.run("gfxbuild", {"game.toml"});
  ASSERT_EQ(built.status, 0) << built.err;
  const auto drawn = box.run("romview", {"gfx", "gfx.json", "--asset", "level", "-o", "level.png"});
  ASSERT_EQ(drawn.status, 0) << drawn.err;
  std::vector<std::string> notes;
  const auto level = kit::loadColourPicture(box.path("level.png").string(), notes);
  const auto tiles = kit::loadColourPicture(box.path("source/tiles.png").string(), notes);
  const auto extra = kit::loadColourPicture(box.path("source/extra.png").string(), notes);
  ASSERT_TRUE(level && tiles && extra);
  // Five cells of 16 pixels across, and four rows below, which are the 20 numbers of the table.
  ASSERT_EQ(level->width, 80);
  ASSERT_EQ(level->height, 64);
  // The ground layer as scripts/make-tiled-fixtures.py drew it: ids 1-8 of
  // "tiles" (4 a row), 9-10 of "extra" (whose magenta is transparent).
  constexpr std::uint32_t H = 0x80000000, V = 0x40000000;
  // A number is Tiled's global tile id, counted from 1, with 0 for an empty cell. The flips are
  // flags in the top bits of the same number.
  const std::uint32_t ground[20] = {1, 2, 3, 4, 0, 5 | H, 6 | V, 7 | H | V, 8, 9, 10, 0, 0, 1, 2, 3, 4, 5, 6, 7};
  std::size_t wrong = 0;
  for (int cell = 0; cell < 20; ++cell) {
    // Takes off the flags, leaving the id alone.
    const std::uint32_t gid = ground[cell] & 0xFFFF;
    const kit::ColourPicture& sheet = gid >= 9 ? *extra : *tiles;
    // Ids count on across the tilesets, so "extra" begins at 9. Id 10 is its local tile 1, and id
    // 6 is local tile 5 of "tiles", in column 1 of row 1 when there are four a row.
    const int local = static_cast<int>(gid >= 9 ? gid - 9 : gid - 1), columns = gid >= 9 ? 2 : 4;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        // A flipped cell is read from the opposite edge of the tile. For 6 with V, the pixel at
        // the top of the cell comes from sheet row 16 + 15 = 31.
        const int sx = local % columns * 16 + ((ground[cell] & H) ? 15 - x : x);
        const int sy = local / columns * 16 + ((ground[cell] & V) ? 15 - y : y);
        const std::uint8_t* want = &sheet.pixels[4 * static_cast<std::size_t>(sy * sheet.width + sx)];
        const std::uint8_t* got =
            &level->pixels[4 * static_cast<std::size_t>((cell / 5 * 16 + y) * 80 + cell % 5 * 16 + x)];
        // Clear pixels are compared by alpha alone, because their colour has no meaning. Magenta
        // counts as clear for the "extra" tiles and as a colour elsewhere.
        const bool clear = gid == 0 || (gid >= 9 && want[0] == 255 && want[1] == 0 && want[2] == 255);
        if (clear) {
          wrong += got[3] != 0;
          continue;
        }
        const auto rgb = kit::rgb8Of(kit::colourWordOf(want[0], want[1], want[2]));
        wrong += got[3] != 255 || got[0] != rgb[0] || got[1] != rgb[1] || got[2] != rgb[2];
      }
    }
  }
  EXPECT_EQ(wrong, 0u);
}

// What a tile map asks that the hardware cannot show is refused, naming the
// cell: a block that is not square rotated, and an auto-animated tile
// rotated (its phases are one run of tiles, turned by no flip bit).
TEST(Gfxbuild, TileMapsRefuseTurnsTheHardwareCannotShow) {
  Sandbox box;
  // Tiles of 32x16 (two tiles across), and tiles of 16x16 of which tile 0
  // animates in 4 frames of one duration.
  box.write("wide.pcx", tileRow({Bytes(256, 1), Bytes(256, 2), Bytes(256, 3), Bytes(256, 4)}, 16));
  // Writes a map of a single cell, so the cell at fault is (0, 0). The tile width is a parameter
  // because the two cases cut the same picture into tiles of 32 and of 16 pixels.
  const auto map = [](int width, const std::string& tileset, std::uint32_t cell) {
    return R"({"orientation":"orthogonal","width":1,"height":1,"tilewidth":)" + std::to_string(width) +
           R"(,"tileheight":16,"tilesets":[)" + tileset + R"(],"layers":[{"type":"tilelayer","name":"g","width":1,)"
           R"("height":1,"data":[)" + std::to_string(cell) + "]}]}";
  };
  // The 64 pixels of the picture hold two tiles of 32 x 16.
  const std::string wide = R"({"firstgid":1,"name":"t","image":"wide.pcx","tilewidth":32,"tileheight":16,)"
                           R"("tilecount":2,"columns":2})";
  // The four frames have equal durations, and together they are tiles 0 to 3 in order. That fits
  // the hardware's auto-animation, so the rotation is the one thing left to refuse.
  const std::string animated = R"({"firstgid":1,"name":"t","image":"wide.pcx","tilewidth":16,"tileheight":16,)"
                               R"("tilecount":4,"columns":4,"tiles":[{"id":0,"animation":[{"tileid":0,"duration":100},)"
                               R"({"tileid":1,"duration":100},{"tileid":2,"duration":100},{"tileid":3,"duration":100}]}]})";
  // Tiled marks a diagonal flip, part of each quarter turn, with bit 29. The hardware's sprite
  // entries have horizontal and vertical flips but no such bit.
  const std::uint32_t rotated = 0x20000000u | 1;
  const struct {
    std::string map, reason;
  } cases[] = {
      {map(32, wide, rotated),
       "gfxbuild: game.toml:14: tilemap 'level': cell (0, 0) is rotated, and its cells are 32 x 16 pixels: only a "
       "square block turns\n"},
      {map(16, animated, rotated),
       "gfxbuild: game.toml:14: tilemap 'level': cell (0, 0) shows tile 0 of tileset 't', which animates, rotated; "
       "the hardware animates tiles but cannot rotate them\n"},
  };
  for (const auto& c : cases) {
    box.write("level.tmj", c.map);
    box.write("game.toml", Outputs + sprite("tiles", "wide.pcx", "kind = \"tiles\"\n") +
                               "[[tilemap]]\nname = \"level\"\nfile = \"level.tmj\"\nlayer = \"g\"\ntarget = \"sprites\"\n");
    const auto refused = box.run("gfxbuild", {"game.toml"});
    EXPECT_EQ(refused.status, 1) << c.map;
    EXPECT_EQ(refused.err, c.reason);
    // Nothing beyond the test's own three files: the refusal comes before an output is written.
    // The folder is shared by both cases, so a file left by the first would be seen here too.
    EXPECT_EQ(box.namesBut({"wide.pcx", "game.toml", "level.tmj"}), std::vector<std::string>{});
  }
}

// The Tiled editor's own examples, in XML as Tiled saved them (one of them
// compressed, .tmx.gz), each layer built and drawn back by romview equal to
// the layer as Tiled's own renderer drew it (tmxrasterizer, in
// tests/fixtures/tiled-examples), each colour as the hardware shows it: 5
// bits a channel. island's rotated cells are tiles of their own, and its
// animated water the hardware's auto-animation.
TEST(Gfxbuild, TiledsOwnExamplesDrawAsTiledDrawsThem) {
  if (!kit::pngSupported()) GTEST_SKIP() << "this build reads no PNG";
  if (!kit::tiledXmlSupported()) GTEST_SKIP() << "this build reads no XML";
  const std::filesystem::path examples = std::filesystem::path(KIT_FIXTURE_DIR) / "tiled-examples";
  // `files` lists the tilesets that a map keeps outside itself. It is empty for the .tmx.gz map,
  // which has its tileset inside.
  const struct {
    const char* map;
    const char* picture;
    const char* drawn;  // the drawings' names: "island-LAYER.png"
    std::vector<const char*> files, layers;
  } cases[] = {
      {"island.tmx", "beach_tileset.png", "island", {"beach_tileset.tsx"}, {"Ground", "Fringe", "Over"}},
      {"orthogonal-outside.tmx.gz", "buch-outdoor.png", "outside", {}, {"Ground", "Fringe"}},
      {"desert.tmx", "tmw_desert_spacing.png", "desert", {"desert.tsx"}, {"Ground"}},
  };
  for (const auto& c : cases) {
    Sandbox box;
    for (const char* f : {c.map, c.picture}) box.write(f, testkit::readFile(examples / f));
    for (const char* f : c.files) box.write(f, testkit::readFile(examples / f));
    std::string description = "[output]\nc1 = \"c1.rom\"\nc2 = \"c2.rom\"\npalettes = \"pal.bin\"\nc_header = \"gfx.h\"\n"
                              "map = \"gfx.json\"\n" +
                              sprite("tiles", c.picture, "kind = \"tiles\"\n");
    for (const char* layer : c.layers) {
      // A tile map's name is the layer's own name, so the same string later selects the drawing in
      // romview and the reference picture.
      description += "[[tilemap]]\nname = \"" + std::string(layer) + "\"\nfile = \"" + c.map + "\"\nlayer = \"" +
                     layer + "\"\ntarget = \"sprites\"\n";
    }
    box.write("game.toml", description);
    const auto built = box.run("gfxbuild", {"game.toml"}, quiet());
    ASSERT_EQ(built.status, 0) << c.map << ": " << built.err;
    for (const char* layer : c.layers) {
      const auto drawn = box.run("romview", {"gfx", "gfx.json", "--asset", layer, "-o", "layer.png"});
      ASSERT_EQ(drawn.status, 0) << drawn.err;
      std::vector<std::string> notes;
      const auto got = kit::loadColourPicture(box.path("layer.png").string(), notes);
      const auto tiled = kit::loadColourPicture((examples / (std::string(c.drawn) + "-" + layer + ".png")).string(), notes);
      ASSERT_TRUE(got && tiled);
      ASSERT_EQ(got->width, tiled->width) << c.map << " " << layer;
      ASSERT_EQ(got->height, tiled->height) << c.map << " " << layer;
      // Rounds a channel to the nearest of 32 steps: 128 gives 4095 / 255 = 16 and 255 gives 31.
      // Both pictures go through it, so ways of widening 5 bits to 8 that differ slightly do not
      // count as errors.
      const auto five = [](std::uint8_t v) { return (v * 31 + 127) / 255; };
      std::size_t wrong = 0;
      for (std::size_t i = 0; i < got->pixels.size(); i += 4) {
        const bool shown = tiled->pixels[i + 3] >= 128;
        // A pixel shown on one side and clear on the other counts once; the colours are compared
        // below just where the reference shows something.
        wrong += shown != (got->pixels[i + 3] >= 128);
        if (!shown) continue;
        for (std::size_t k = 0; k < 3; ++k) wrong += five(tiled->pixels[i + k]) != five(got->pixels[i + k]);
      }
      EXPECT_EQ(wrong, 0u) << c.map << " " << layer;
    }
    // The remaining checks are about rotation and animation, which the island map is here to
    // cover.
    if (std::string(c.map) != "island.tmx") continue;
    EXPECT_NE(built.err.find("tilemap 'Ground': 4 rotated cells stored as 4 tiles of their own"), std::string::npos)
        << built.err;
    // The water: tiles 37 and 148, animated in 4 frames of 1000 ms, on
    // 1,938 cells of the ground.
    const Bytes header = box.read("gfx.h");
    // 1000 ms at 59.19 video frames a second is 59 ticks. The space after the number keeps 590
    // from matching.
    EXPECT_NE(std::string(header.begin(), header.end()).find("#define GFX_AUTOANIM_TICKS 59 "), std::string::npos);
    std::size_t animated = 0;
    const nlohmann::json map = mapOf(box);
    for (const auto& m : map["tilemaps"]) {
      if (m["name"] != "Ground") continue;
      const auto& words = m["words"];
      // The words are stored in pairs, and the second of a pair has the flags.
      for (std::size_t i = 0; i + 1 < words.size(); i += 2) {
        const unsigned w1 = words[i + 1].get<unsigned>();
        // Bits 2 and 3 are the auto-animation flags; with both clear the cell stands still.
        if ((w1 & 12) == 0) continue;
        ++animated;
        EXPECT_EQ(w1 & 12, 4u) << "the 2-bit flag";
        EXPECT_EQ(words[i].get<unsigned>() % 4, 0u) << "a run from a multiple of 4";
      }
    }
    EXPECT_EQ(animated, 1938u);
  }
}

// make, given the rule --depfile writes, builds the set again when a
// picture or the description changes, and not otherwise.
TEST(Gfxbuild, ADependencyFileTellsMakeWhenToBuildAgain) {
  KIT_POSIX_ONLY("make and sh");
  // make is looked for first, because the checks below that expect a nonzero status would also
  // pass if the command were not found.
  if (std::system("command -v make >/dev/null 2>&1") != 0) GTEST_SKIP() << "no make on this machine";
  Sandbox box;
  std::filesystem::create_directories(box.path("art"));
  // The space in the name has to appear escaped in the rule, or make would read two prerequisites.
  box.write("art/a b.pcx", tileRow({Bytes(256, 3)}, 16));
  box.write("art/game.toml", "[output]\nc1 = \"../out/c1.rom\"\nc2 = \"../out/c2.rom\"\npalettes = \"../out/p.bin\"\n" +
                                 sprite("a", "a b.pcx"));
  const auto built = box.run("gfxbuild", {"art/game.toml", "--depfile", "out/game.d"}, quiet());
  ASSERT_EQ(built.status, 0) << built.err;
  const Bytes rule = box.read("out/game.d");
  // The description gives its paths from art/, as ../out/c1.rom, and the rule gives them from the
  // folder where the tool ran. make runs in that folder, so names in the other form would match no
  // target.
  EXPECT_EQ(std::string(rule.begin(), rule.end()),
            "out/c1.rom out/c2.rom out/p.bin: art/game.toml art/a\\ b.pcx\n");
  // The target has a recipe but no prerequisites of its own. They come from the included file, so
  // what make decides below rests on the rule that gfxbuild wrote.
  box.write("Makefile", std::string("out/c1.rom:\n\t") + KIT_TOOL_DIR + "/gfxbuild art/game.toml --depfile out/game.d\n"
                        "include out/game.d\n");
  // With -q make runs no recipe and tells by its exit status whether the target is up to date. The
  // quotes keep a sandbox path with spaces in one piece.
  const std::string make = "cd '" + box.dir().string() + "' && make -q out/c1.rom";
  EXPECT_EQ(std::system(make.c_str()), 0) << "up to date";
  // The time is set relative to the output's and five seconds later, so the result depends neither
  // on the speed of the test nor on how finely the file system keeps times.
  std::filesystem::last_write_time(box.path("art/a b.pcx"),
                                   std::filesystem::last_write_time(box.path("out/c1.rom")) + std::chrono::seconds(5));
  EXPECT_NE(std::system(make.c_str()), 0) << "a picture changed";
  // The same file as an input is refused, named as the option.
  const auto refused = box.run("gfxbuild", {"art/game.toml", "--depfile", "art/game.toml"}, quiet());
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "gfxbuild: --depfile: the same file as the description\n");

  // A tile map's external tileset is a file the set is built from too.
  if (!kit::pngSupported()) return;
  const std::filesystem::path tiled = std::filesystem::path(KIT_FIXTURE_DIR) / "tiled";
  box.write("art/level.tmj", testkit::readFile(tiled / "csv-tsj.tmj"));
  std::filesystem::create_directories(box.path("art/source"));
  for (const char* f : {"tiles.tsj", "tiles.png", "extra.png"}) {
    box.write(std::string("art/source/") + f, testkit::readFile(tiled / "source" / f));
  }
  // This description no longer names "a b.pcx", whose time was set ahead above. The new rule drops
  // it, so the target can be up to date again.
  box.write("art/game.toml", "[output]\nc1 = \"../out/c1.rom\"\nc2 = \"../out/c2.rom\"\npalettes = \"../out/p.bin\"\n" +
                                 sprite("tiles", "source/tiles.png", "kind = \"tiles\"\n") +
                                 sprite("extra", "source/extra.png", "kind = \"tiles\"\n") +
                                 "[[tilemap]]\nname = \"level\"\nfile = \"level.tmj\"\nlayer = \"ground\"\n"
                                 "target = \"sprites\"\n");
  const auto mapped = box.run("gfxbuild", {"art/game.toml", "--depfile", "out/game.d"}, quiet());
  ASSERT_EQ(mapped.status, 0) << mapped.err;
  const Bytes mapRule = box.read("out/game.d");
  // The order is the description, the pictures of the assets, the map and then the tileset the map
  // refers to. The tileset is named just inside level.tmj, so the tool has to report a file it met
  // while reading another.
  EXPECT_EQ(std::string(mapRule.begin(), mapRule.end()),
            "out/c1.rom out/c2.rom out/p.bin: art/game.toml art/source/tiles.png art/source/extra.png art/level.tmj "
            "art/source/tiles.tsj\n");
  EXPECT_EQ(std::system(make.c_str()), 0) << "up to date";
  // Only the tileset is made newer. The answer of make therefore depends on that last name in the
  // rule.
  std::filesystem::last_write_time(box.path("art/source/tiles.tsj"),
                                   std::filesystem::last_write_time(box.path("out/c1.rom")) + std::chrono::seconds(5));
  EXPECT_NE(std::system(make.c_str()), 0) << "the tileset changed";
}

// A Neo Geo CD's sprite file holds 1 MiB: more tiles are refused, or split
// over numbered files, each named in the map with its first tile, and the
// set draws back from them exactly.
TEST(Gfxbuild, CdSpriteFilesSplitAtOneMebibyte) {
  std::mt19937 random(14);
  const int across = 80, down = 103;  // 8,240 tiles
  Bytes pixels(static_cast<std::size_t>(across * 16) * static_cast<std::size_t>(down * 16));
  // The generator's own numbers are fixed by the standard, so this picture is the same with each
  // library. Index 0 is left out, which keeps pixels from being transparent.
  for (std::uint8_t& p : pixels) p = static_cast<std::uint8_t>(1 + random() % 15);
  Sandbox box;
  box.write("many.pcx", testkit::makePcx256(across * 16, down * 16, pixels, rampPalette()));
  const std::string outputs = "[output]\nspr = \"out/GAME.SPR\"\npalettes = \"out/p.bin\"\nmap = \"out/gfx.json\"\n";
  // With dedupe off each of the 8,240 tiles is stored. The frames are one tile high and as wide as
  // the picture, so drawing the 103 frames one below the other gives the picture again.
  const std::string asset = sprite("many", "many.pcx", "dedupe = \"none\"\nframe_width = 1280\nframe_height = 16\n");
  box.write("game.toml", outputs + asset);
  const auto refused = box.run("gfxbuild", {"game.toml"}, quiet());
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "gfxbuild: game.toml: output.spr: the sprites reach tile 8240, and a CD sprite file holds 8192 "
                         "tiles (1 MiB); set spr_split = true to write them as several files\n");
  // Not even the output folder is made for a refused build.
  EXPECT_FALSE(box.exists("out"));

  // substr(9) passes over "[output]\n", whose header has just been written, so that spr_split
  // comes first in the same table.
  box.write("game.toml", "[output]\nspr_split = true\n" + outputs.substr(9) + asset);
  const auto split = box.run("gfxbuild", {"game.toml"}, quiet());
  ASSERT_EQ(split.status, 0) << split.err;
  // One file holds whole tiles here, 128 bytes each, where the cartridge's two ROMs hold 64 each.
  // 8192 * 128 is exactly 1 MiB.
  EXPECT_EQ(std::filesystem::file_size(box.path("out/GAME0.SPR")), 8192u * 128);
  // The sprites reach tile 8240, so there are 8241 numbers counted from 0, and 8241 - 8192 = 49
  // are left for the second file.
  EXPECT_EQ(std::filesystem::file_size(box.path("out/GAME1.SPR")), 49u * 128);
  EXPECT_FALSE(box.exists("out/GAME.SPR"));
  const nlohmann::json map = mapOf(box, "out/gfx.json");
  ASSERT_EQ(map["roms"].size(), 2u);
  EXPECT_EQ(map["roms"][1]["files"][0], "out/GAME1.SPR");
  // The tile numbers go on across the files. A reader has to subtract first_tile to find a tile
  // within its file.
  EXPECT_EQ(map["roms"][1]["first_tile"], 8192);
  EXPECT_EQ(map["roms"][1]["tiles"], 49);
  // Drawn back from the two files: the picture.
  if (!kit::pngSupported()) return;  // romview writes PNG pictures only
  const auto drawn = box.run("romview", {"gfx", "out/gfx.json", "-o", "back.png"}, quiet());
  ASSERT_EQ(drawn.status, 0) << drawn.err;
  std::vector<std::string> notes;
  const kit::Result<kit::ColourPicture> back = kit::loadColourPicture(box.path("back.png").string(), notes);
  ASSERT_TRUE(back) << back.reason();
  const auto palette = rampPalette();
  std::size_t wrong = 0;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    // The palette has three bytes a colour, so index 5 begins at byte 15. The colour passes
    // through the hardware word before it is compared, as the built set keeps no finer one.
    const auto word = kit::rgb8Of(kit::colourWordOf(palette[3 * pixels[i]], palette[3 * pixels[i] + 1],
                                                     palette[3 * pixels[i] + 2]));
    wrong += back->pixels[4 * i] != word[0] || back->pixels[4 * i + 1] != word[1] || back->pixels[4 * i + 2] != word[2];
  }
  EXPECT_EQ(wrong, 0u);
}

// The generated header and include name the source picture in a comment. A name that contains the
// end of a comment or a line break could otherwise put the rest of itself into the code.
TEST(Gfxbuild, PictureNamesCannotEndACommentOfTheCode) {
  KIT_POSIX_ONLY("'*' and line ends cannot stand in Windows file names");
  std::mt19937 random(12);
  Sandbox box;
  // Followed by "/a.pcx", this folder's asterisk forms the two characters that end a C comment.
  std::filesystem::create_directory(box.path("art*"));
  std::filesystem::create_directory(box.path("x\nint evil;"));
  box.write("art*/a.pcx", tileRow({randomTile(random, 16)}, 16));
  box.write("x\nint evil;/b.pcx", tileRow({randomTile(random, 16)}, 16));
  // The doubled backslash writes the two characters \n into the description, where TOML turns them
  // into a line break. A real one would not be valid inside this kind of string.
  box.write("game.toml", Outputs + sprite("a", "art*/a.pcx") + sprite("b", "x\\nint evil;/b.pcx"));
  const auto built = box.run("gfxbuild", {"game.toml"});
  ASSERT_EQ(built.status, 0) << built.err;
  for (const char* name : {"gfx.h", "gfx.inc"}) {
    const Bytes bytes = box.read(name);
    const std::string code(bytes.begin(), bytes.end());
    // A space parts the asterisk from the slash.
    EXPECT_NE(code.find(": art* /a.pcx"), std::string::npos) << code;
    // The line break is printed as a question mark, so the whole name stays on the comment's line.
    // The last check confirms that no line begins with the rest of it.
    EXPECT_NE(code.find(": x?int evil;/b.pcx"), std::string::npos) << code;
    EXPECT_EQ(code.find("\nint evil;"), std::string::npos);
  }
}

namespace {

// A 32x16 RGBA Aseprite file of six frames, each a solid colour in its left
// half on layer "body" and a guide over everything on the hidden layer
// "guides"; tags, durations and a slice with a pivot.
Bytes asepriteHero() {
  testkit::AseFile file;
  file.width = 32;
  file.height = 16;
  testkit::AseLayer guides{"guides"};
  guides.visible = false;
  // A cel names its layer by its position in this list, which makes "guides" layer 1.
  file.layers = {{"body"}, guides};
  for (int f = 0; f < 6; ++f) {
    testkit::AseCel body;
    body.width = 16;
    body.height = 16;
    body.pixels.resize(16 * 16 * 4);
    for (std::size_t i = 0; i < body.pixels.size(); i += 4) {
      // Red rises and blue falls by 40 a frame, from (0, 200, 255) to (200, 200, 55), so the six
      // frames differ and both values stay within a byte.
      body.pixels[i] = static_cast<std::uint8_t>(40 * f);
      body.pixels[i + 1] = 200;
      body.pixels[i + 2] = static_cast<std::uint8_t>(255 - 40 * f);
      body.pixels[i + 3] = 255;
    }
    body.kind = testkit::AseCel::Compressed;
    testkit::AseCel guide;
    guide.layer = 1;
    guide.width = 32;
    guide.height = 16;
    // Opaque white over the whole canvas. If the hidden layer were drawn by mistake, it would
    // cover the body completely.
    guide.pixels.assign(32 * 16 * 4, 255);
    file.frames.push_back({body, guide});
  }
  file.durations = {100, 17, 1000, 250, 50, 50};
  // A tag has its first and last frame, its direction and its repeats. The first plays 0 to 3 and
  // back, the second 2 to 5 forward. The space and the capitals of the first name have to become
  // part of an identifier.
  file.tags = {{"Walk Left", 0, 3, 2, 2}, {"spin", 2, 5, 0, 0}};
  // The slice begins at frame 2, with its corner at (1, 2), a size of 8 x 12 and a pivot at (4,
  // 6).
  file.slices = {{"hit box", 2, 1, 2, 8, 12, true, 4, 6}};
  return testkit::writeAseprite(file);
}

}  // namespace

// An Aseprite file is an asset's picture: every frame (or one tag's) a frame
// of the asset, the layers the editor shows (or the ones named), every tag an
// animation for the code, and every slice's bounds and pivot per frame.
TEST(Gfxbuild, TakesFramesTagsAndSlicesFromAnAsepriteFile) {
  Sandbox box;
  box.write("hero.aseprite", asepriteHero());
  // Three assets take the same file in different ways: the whole with its tags, the four frames of
  // one tag as phases, and the same frames from the hidden layer alone.
  box.write("game.toml", Outputs + sprite("hero", "hero.aseprite", "tags = true\n") +
                             sprite("spin", "hero.aseprite", "tag = \"spin\"\nautoanim = 4\n") +
                             sprite("ghost", "hero.aseprite", "tag = \"spin\"\nlayers = [\"guides\"]\n"));
  const auto built = box.run("gfxbuild", {"game.toml"});
  ASSERT_EQ(built.status, 0) << built.err;
  const Bytes header = box.read("gfx.h");
  const std::string h(header.begin(), header.end());
  // The lines to find in the header. Playing forward and back repeats neither end, so four frames
  // give the six steps 0, 1, 2, 3, 2, 1, and the lists of times follow the same steps. The width
  // of 2 is in tiles, 32 / 16.
  for (const char* line : {
           "#define HERO_FRAME_COUNT 6", "#define HERO_WIDTH 2", "#define HERO_WALK_LEFT_LENGTH 6",
           "static const int8_t hero_walk_left_frames[6] = {0, 1, 2, 3, 2, 1};",
           "static const int16_t hero_walk_left_ms[6] = {100, 17, 1000, 250, 1000, 17};",
           // 59.19 video frames a second: 5.9 -> 6, 1.0 -> 1, 59.2 -> 59, 14.8 -> 15.
           "static const int8_t hero_walk_left_ticks[6] = {6, 1, 59, 15, 59, 1};", "#define HERO_WALK_LEFT_REPEAT 2",
           "static const int8_t hero_spin_frames[4] = {2, 3, 4, 5};",
           // The slice from frame 2 on; before it, nothing.
           "static const int8_t hero_hit_box_boxes[24] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 8, 12, 1, 2, 8, 12, 1, 2, 8, "
           "12, 1, 2, 8, 12};",
           "static const int8_t hero_hit_box_pivots[12] = {0, 0, 0, 0, 4, 6, 4, 6, 4, 6, 4, 6};",
           "#define SPIN_PHASES 4", "#define GHOST_FRAME_COUNT 4"}) {
    EXPECT_NE(h.find(line), std::string::npos) << line;
  }
  // Drawn back: hero's frames are the strip of the file's six canvases;
  // ghost drew the hidden guides alone, opaque white all over.
  if (kit::pngSupported()) {
    const auto drawn = box.run("romview", {"gfx", "gfx.json", "--asset", "ghost", "-o", "ghost.png"});
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    std::vector<std::string> notes;
    const auto ghost = kit::loadColourPicture(box.path("ghost.png").string(), notes);
    ASSERT_TRUE(ghost);
    // Four frames of 32 pixels side by side.
    EXPECT_EQ(ghost->width, 128);
    // Counts bytes and not pixels: red, green, blue and alpha have to be 255 in each of the 128 x
    // 16 pixels.
    EXPECT_EQ(std::count(ghost->pixels.begin(), ghost->pixels.end(), 255), 128 * 16 * 4);
  }

  const struct {
    std::string more;
    std::string err;
  } refusals[] = {
      {"tag = \"run\"\n", "gfxbuild: game.toml:10: sprite 'a': picture 'hero.aseprite': no tag 'run' (its tags: Walk "
                          "Left, spin)\n"},
      {"layers = [\"arms\"]\n", "gfxbuild: game.toml:10: sprite 'a': picture 'hero.aseprite': layers: no layer 'arms' "
                                "(the layers: body, guides)\n"},
      {"tags = true\nframe_width = 16\n", "gfxbuild: game.toml:10: sprite 'a': picture 'hero.aseprite': tags takes "
                                          "the file's frames as they are; leave out the frame size, or take one tag\n"},
      {"tags = true\ntag = \"spin\"\n", "gfxbuild: game.toml:13:8: sprite[1].tags: takes every tag as an animation; "
                                        "tag = \"spin\" takes one tag's frames: give one of the two\n"},
  };
  for (const auto& r : refusals) {
    box.write("game.toml", Outputs + sprite("a", "hero.aseprite", r.more));
    const auto refused = box.run("gfxbuild", {"game.toml"}, quiet());
    EXPECT_EQ(refused.status, 1) << r.more;
    EXPECT_EQ(refused.err, r.err) << r.more;
  }
  // A tag name that the code would give twice is refused as any clash is.
  box.write("game.toml", Outputs + sprite("a", "hero.aseprite", "tags = true\ndata = { spin_length = 1 }\n"));
  const auto clash = box.run("gfxbuild", {"game.toml"}, quiet());
  EXPECT_EQ(clash.status, 1);
  // The tag "spin" makes the constant A_SPIN_LENGTH, and so does the data key spin_length.
  EXPECT_NE(clash.err.find("would be named A_SPIN_LENGTH, which is already"), std::string::npos) << clash.err;
  // Only an Aseprite file has tags.
  box.write("p.pcx", tileRow({randomTile(*std::make_unique<std::mt19937>(1), 16)}, 16));
  box.write("game.toml", Outputs + sprite("a", "p.pcx", "tag = \"spin\"\n"));
  const auto notAse = box.run("gfxbuild", {"game.toml"}, quiet());
  EXPECT_EQ(notAse.err, "gfxbuild: game.toml:10: sprite 'a': layers, tag and tags choose from an Aseprite file, and "
                        "picture 'p.pcx' is none\n");
}

// The viewer cartridge: a folder MAME runs as it is (the host set's files
// and the board's at their exact sizes), the map with its pages beside them,
// and romview viewer's drawing of a page. What MAME shows of it is
// tests/machine/mame_test.cpp's to judge.
TEST(Gfxbuild, WritesAViewerCartridgeForMame) {
  Sandbox box;
  std::mt19937 random(33);
  box.write("hero.pcx", tileRow({randomTile(random, 16), randomTile(random, 16)}, 16));
  box.write("font.pcx", tileRow({randomTile(random, 8), randomTile(random, 8)}, 8));
  // viewer_neo is still a key of [output], because Outputs ends inside that table and the first
  // asset's header comes after it.
  box.write("game.toml", Outputs + "viewer_neo = \"view.neo\"\n" + sprite("hero", "hero.pcx", "frame_width = 16\n") +
                             fix("font", "font.pcx"));
  const auto built = box.run("gfxbuild", {"game.toml", "--viewer", "view"}, quiet());
  ASSERT_EQ(built.status, 0) << built.err;
  EXPECT_EQ(reportLine(built.out, "viewer:"), "viewer: 3 pages as puzzledp; run it: mame puzzledp -rompath view");
  const std::map<std::string, std::uintmax_t> sizes = {
      {"view/puzzledp/202-p1.p1", 524288}, {"view/puzzledp/202-s1.s1", 131072}, {"view/puzzledp/202-m1.m1", 131072},
      {"view/puzzledp/202-v1.v1", 524288}, {"view/puzzledp/202-c1.c1", 1048576}, {"view/puzzledp/202-c2.c2", 1048576},
      {"view/neogeo/sp-s2.sp1", 131072},   {"view/neogeo/sfix.sfix", 131072},     {"view/neogeo/sm1.sm1", 131072},
      {"view/neogeo/000-lo.lo", 131072}};
  // ROM files need the exact size of the board's chips, so the small set is filled up to these
  // sizes.
  for (const auto& [name, size] : sizes) EXPECT_EQ(std::filesystem::file_size(box.path(name)), size) << name;
  // The program as the 68000 reads it (MAME's file swaps each word's bytes):
  // the header's "NEO-GEO", the pointer to the viewer's data and its mark.
  Bytes program = box.read("view/puzzledp/202-p1.p1");
  // Swapping the two bytes of each word undoes the order of the file, so the offsets below are the
  // 68000's addresses.
  for (std::size_t i = 0; i + 1 < program.size(); i += 2) std::swap(program[i], program[i + 1]);
  EXPECT_EQ(std::string(program.begin() + 0x100, program.begin() + 0x107), "NEO-GEO");
  // The 68000 stores the high byte first, so the four bytes at 0x1F4 form the address of the
  // viewer's data from left to right.
  const std::uint32_t data = program[0x1F4] << 24 | program[0x1F5] << 16 | program[0x1F6] << 8 | program[0x1F7];
  EXPECT_EQ(std::string(program.begin() + data, program.begin() + data + 2), "KV");
  // The same program in the viewer's .neo file, its words as in MAME's.
  const Bytes neo = box.read("view.neo");
  // Makes sure that the fixed offsets read below, and the first part of the program after the 4096
  // bytes of the header, lie inside the file.
  ASSERT_GT(neo.size(), 4096u + 0x200);
  EXPECT_EQ(std::string(neo.begin(), neo.begin() + 3), "NEO");
  // The name at byte 44 is read up to its NUL.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&neo[44])), "KIT VIEWER");
  const Bytes file = box.read("view/puzzledp/202-p1.p1");
  // Compares the first 64 KiB with the file as MAME has it, so the bytes of each word are swapped
  // in both.
  EXPECT_TRUE(std::equal(file.begin(), file.begin() + 0x10000, neo.begin() + 4096));
  // The pages, in the output map and in the folder's (whose names lead back).
  const nlohmann::json map = mapOf(box, "view/gfx.json");
  // Names in this map are looked up from the folder above view, where the build ran.
  EXPECT_EQ(map["root"], "..");
  EXPECT_EQ(map["viewer"], mapOf(box)["viewer"]);
  ASSERT_EQ(map["viewer"]["pages"].size(), 3u);  // the hero's frames, the font's cells, the palettes
  // Text positions are in pixels, and the page number is part of the first line of the page.
  EXPECT_EQ(map["viewer"]["pages"][0][0], nlohmann::json::parse(R"({"text": "1/3 HERO FRAMES 0-1", "x": 0, "y": 8})"));

  if (!kit::pngSupported()) return;  // romview writes PNG pictures only
  const auto drawn = box.run("romview", {"viewer", "view", "--page", "1", "--frame", "30", "-o", "page.png"}, quiet());
  ASSERT_EQ(drawn.status, 0) << drawn.err;
  {
    std::vector<std::string> notes;
    const kit::Result<kit::ColourPicture> page = kit::loadColourPicture(box.path("page.png").string(), notes);
    ASSERT_TRUE(page) << page.reason();
    // The size of the hardware's screen, however little the page shows.
    EXPECT_EQ(page->width, 320);
    EXPECT_EQ(page->height, 224);
  }
  // One refusal for each argument that has to fit the viewer at hand: the page, the palette
  // variant, the picture's name, which may not be the map itself, and the folder, which has to
  // hold a map.
  const std::vector<std::pair<std::vector<std::string>, std::string>> refusals = {
      {{"viewer", "view", "--page", "4", "-o", "x.png"}, "romview: the viewer has 3 pages; there is no page 4\n"},
      {{"viewer", "view", "--variant", "p2", "-o", "x.png"}, "romview: the viewer has no palette variant 'p2' (it has none)\n"},
      {{"viewer", "view", "-o", "view/gfx.json"},
       "romview: 'view/gfx.json' and 'view/gfx.json' are the same file; give each its own name\n"},
      {{"viewer", "view/neogeo", "-o", "x.png"}, "romview: cannot read map 'view/neogeo/gfx.json': no such file\n"},
  };
  for (const auto& [args, err] : refusals) {
    const auto refused = box.run("romview", args, quiet());
    EXPECT_EQ(refused.status, 1) << err;
    EXPECT_EQ(refused.err, err);
  }
}

// The page: written whole with the set, holding everything it shows (no
// address outside it), warning of a frame the hardware cannot show whole;
// refused, writing nothing, where it would replace an input or where the
// build writes no PNG.
TEST(Gfxbuild, WritesTheSetAsAPageToLookAt) {
  Sandbox box;
  std::mt19937 random(36);
  std::vector<Bytes> tiles;
  for (int i = 0; i < 97; ++i) tiles.push_back(randomTile(random, 16));
  box.write("wide.pcx", tileRow(tiles, 16));  // 97 strips: one more than the hardware draws on a line
  box.write("font.pcx", tileRow({randomTile(random, 8)}, 8));
  box.write("game.toml", Outputs + sprite("wide", "wide.pcx") + fix("font", "font.pcx"));
  // A build without PNG has its own outcome to check here, so this branch tests the refusal
  // instead of skipping.
  if (!kit::pngSupported()) {
    const auto refused = box.run("gfxbuild", {"game.toml", "--report", "page.html"}, quiet());
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "gfxbuild: --report: the report page's pictures are PNG, which this build cannot write\n");
    // The refusal has to come before the set is written, not after it when the page is made.
    EXPECT_FALSE(box.exists("c1.rom"));
    return;
  }
  const auto built = box.run("gfxbuild", {"game.toml", "--report", "out/page.html"}, quiet());
  ASSERT_EQ(built.status, 0) << built.err;
  EXPECT_NE(built.out.find("page.html"), std::string::npos) << built.out;
  const Bytes bytes = box.read("out/page.html");
  const std::string page(bytes.begin(), bytes.end());
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>"));
  EXPECT_TRUE(page.ends_with("</html>\n"));
  // Ways in which a page may load something from elsewhere. Plain addresses in its text would not
  // be found by these.
  for (const char* outside : {"src=\"http", "href=\"http", "src=\"//", "@import", "url(http"}) {
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  }
  // A frame too wide for one line is a warning and not a refusal: the build above ended with
  // status 0.
  EXPECT_NE(page.find("sprite 'wide' frame 0 takes 97 sprites; the hardware has 381 and draws 96 on one line: it "
                      "cannot be shown whole at once"),
            std::string::npos);
  // The page may not replace the description, and a refused build writes nothing.
  std::filesystem::remove(box.path("c1.rom"));
  const auto refused = box.run("gfxbuild", {"game.toml", "--report", "game.toml"}, quiet());
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "gfxbuild: --report: the same file as the description\n");
  // The ROM was removed just before the run, so its absence shows that the refused build did not
  // write the set.
  EXPECT_FALSE(box.exists("c1.rom"));
}

// What the page cannot hold is left off it with a warning, never refusing
// the build: an asset of more pixels than a picture of the page holds, and
// a tile map of 1024 x 512 cells (16384 x 8192 pixels).
TEST(Gfxbuild, ThePageLeavesOffWhatItCannotHold) {
  if (!kit::pngSupported()) GTEST_SKIP() << "this build writes no PNG";
  Sandbox box;
  std::mt19937 random(41);
  std::vector<Bytes> tiles;
  for (int i = 0; i < 4; ++i) tiles.push_back(randomTile(random, 16));
  // 4096 x 2048 pixels, the four tiles over and over.
  Bytes pixels(std::size_t{4096} * 2048);
  for (std::size_t y = 0; y < 2048; ++y) {
    // The tiles lie on diagonals: the column and row numbers are added and taken modulo 4. The
    // picture is large while the number of different tiles stays at four.
    for (std::size_t x = 0; x < 4096; ++x) pixels[y * 4096 + x] = tiles[(x / 16 + y / 16) % 4][(y % 16) * 16 + x % 16];
  }
  box.write("big.pcx", testkit::makePcx256(4096, 2048, pixels));
  box.write("tiles.pcx", tileRow(tiles, 16));
  std::string cells;
  // Cells hold ids 1 to 4 in turn, with a comma before each but the first, since JSON allows none
  // at the end.
  for (int i = 0; i < 1024 * 512; ++i) cells += (i ? "," : "") + std::to_string(1 + i % 4);
  box.write("level.tmj", R"({"orientation":"orthogonal","width":1024,"height":512,"tilewidth":16,"tileheight":16,)"
                         R"("tilesets":[{"firstgid":1,"name":"t","image":"tiles.pcx","tilewidth":16,"tileheight":16,)"
                         R"("imagewidth":64,"imageheight":16,"columns":4,"tilecount":4}],"layers":[{"type":"tilelayer",)"
                         R"("name":"ground","width":1024,"height":512,"data":[)" + cells + "]}]}");
  // 4096 x 2048 is 8388608 pixels, twice what a picture of the page may hold. The frames of 512 x
  // 512 keep to the 32 tiles of a strip, so the size of the whole is the one limit that is passed.
  box.write("game.toml", Outputs + sprite("big", "big.pcx", "frame_width = 512\nframe_height = 512\n") +
                             sprite("tiles", "tiles.pcx", "kind = \"tiles\"\n") +
                             "\n[[tilemap]]\nname = \"level\"\nfile = \"level.tmj\"\nlayer = \"ground\"\ntarget = \"sprites\"\n");
  const auto built = box.run("gfxbuild", {"game.toml", "--report", "page.html"}, quiet());
  ASSERT_EQ(built.status, 0) << built.err;
  const Bytes bytes = box.read("page.html");
  const std::string page(bytes.begin(), bytes.end());
  EXPECT_NE(page.find("sprite 'big' is left off the page: its picture of 8388608 pixels is more than the 4194304 a "
                      "picture holds (romview gfx --asset big draws it)"),
            std::string::npos);
  EXPECT_NE(page.find("tilemap 'level' is left off the page: its picture of 134217728 pixels is more than the 4194304 a "
                      "picture holds (romview gfx --asset level draws it)"),
            std::string::npos);
  // The page holds the ROM's fill and the small tileset, not the pictures left off.
  EXPECT_LT(page.size(), std::size_t{2} << 20);
}

// Two reasons to refuse a viewer: a host set whose name is unknown, and a set of tiles larger than
// the largest host takes.
TEST(Gfxbuild, RefusesAViewerNoHostSetHolds) {
  Sandbox box;
  std::mt19937 random(34);
  box.write("hero.pcx", tileRow({randomTile(random, 16)}, 16));
  box.write("game.toml", Outputs + "host = \"kof98\"\n" + sprite("hero", "hero.pcx"));
  const auto unknown = box.run("gfxbuild", {"game.toml", "--viewer", "view"}, quiet());
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(unknown.err, "gfxbuild: game.toml:9:8: output.host: 'kof98' is not a MAME set the kit knows (puzzledp, "
                         "turfmast, magdrop3, mslug2)\n");
  // A single tile is placed at 300000, beyond the 262144 tiles of the largest host. A large set is
  // reached without a large picture.
  box.write("game.toml", Outputs + sprite("hero", "hero.pcx", "first_tile = 300000\n"));
  const auto big = box.run("gfxbuild", {"game.toml", "--viewer", "view", "--dry-run"}, quiet());
  EXPECT_EQ(big.status, 1);
  // The beginning and the end of the message are checked apart, because the number of program
  // bytes between them may change with the viewer itself.
  EXPECT_TRUE(big.err.starts_with("gfxbuild: --viewer: the viewer does not fit a host set: it needs "
                                  "300009 sprite tiles and "))
      << big.err;
  EXPECT_TRUE(big.err.ends_with(" bytes of program; the largest host set, mslug2, holds 262144 tiles and 1048576 "
                                "bytes\n"))
      << big.err;
  EXPECT_FALSE(box.exists("view"));
}

// The game's .neo file, split back by a reader written here from its
// layout, gives the files of its ROM set byte for byte; romview neo lists
// its parts and draws its tiles.
TEST(Gfxbuild, ANeoFileSplitsBackIntoTheRomSet) {
  Sandbox box;
  const std::filesystem::path golden = std::filesystem::path(KIT_SOURCE_DIR) / "tests" / "gfxbuild" / "cases" / "romset";
  // The case's inputs are copied and built here, so the parts of the .neo file are compared with
  // ROMs from the same run.
  for (const char* file : {"game.toml", "hero.pcx", "font.pcx", "idle.bin", "owned-p1.p1"}) {
    std::filesystem::copy(golden / file, box.path(file));
  }
  const auto built = box.run("gfxbuild", {"game.toml"}, quiet());
  ASSERT_EQ(built.status, 0) << built.err;
  const Bytes neo = box.read("out/game.neo");
  ASSERT_GE(neo.size(), 4096u);
  EXPECT_EQ(Bytes(neo.begin(), neo.begin() + 4), (Bytes{'N', 'E', 'O', 1}));
  // The numbers in the header have their low byte first. Each byte is widened before it is
  // shifted, so that the top one does not reach the sign of an int.
  const auto le32 = [&](std::size_t at) {
    return std::uint32_t{neo[at]} | std::uint32_t{neo[at + 1]} << 8 | std::uint32_t{neo[at + 2]} << 16 |
           std::uint32_t{neo[at + 3]} << 24;
  };
  EXPECT_EQ(le32(28), 2026u);  // year
  EXPECT_EQ(le32(32), 10u);    // genre: puzzle
  // The NGH number is in BCD: its hexadecimal digits are the number's, which romview prints as
  // 1234.
  EXPECT_EQ(le32(40), 0x1234u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&neo[44])), "IDLE");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&neo[77])), "Kit tests");
  std::vector<Bytes> parts;
  std::size_t at = 4096;
  for (std::size_t p = 0; p < 6; ++p) {
    // Six sizes follow the first four bytes, at 4, 8 and so on up to 24. The parts come after the
    // header in the same order, with nothing between them.
    const std::uint32_t size = le32(4 + 4 * p);
    // Stops the test before a wrong size would form iterators past the end of the file.
    ASSERT_LE(at + size, neo.size());
    parts.emplace_back(neo.begin() + static_cast<std::ptrdiff_t>(at), neo.begin() + static_cast<std::ptrdiff_t>(at + size));
    at += size;
  }
  // The header and the six parts account for the whole file.
  EXPECT_EQ(at, neo.size());
  // Each part is its file's bytes, the rest of the longer of the two zeros.
  const auto same = [](const Bytes& part, const Bytes& file, const char* what) {
    // The two may be filled up to different sizes. The shared length has to match byte for byte,
    // and what the longer one has beyond it has to be zeros, so that no data is lost unnoticed.
    const std::size_t common = std::min(part.size(), file.size());
    EXPECT_TRUE(std::equal(part.begin(), part.begin() + static_cast<std::ptrdiff_t>(common), file.begin())) << what;
    const Bytes& longer = part.size() > file.size() ? part : file;
    EXPECT_TRUE(std::all_of(longer.begin() + static_cast<std::ptrdiff_t>(common), longer.end(),
                            [](std::uint8_t b) { return b == 0; }))
        << what;
  };
  same(parts[0], box.read("out/roms/puzzledp/202-p1.p1"), "the program");
  same(parts[1], box.read("out/roms/puzzledp/202-s1.s1"), "the fix tiles");
  same(parts[2], box.read("out/roms/puzzledp/202-m1.m1"), "the sound program");
  Bytes c1, c2;
  // The sprite part alternates the bytes of the two ROMs: even offsets belong to c1 and odd ones
  // to c2.
  for (std::size_t i = 0; i + 1 < parts[5].size(); i += 2) {
    c1.push_back(parts[5][i]);
    c2.push_back(parts[5][i + 1]);
  }
  same(c1, box.read("out/roms/puzzledp/202-c1.c1"), "the sprite tiles' bitplanes 0-1");
  same(c2, box.read("out/roms/puzzledp/202-c2.c2"), "the sprite tiles' bitplanes 2-3");

  if (!kit::pngSupported()) return;  // romview writes PNG pictures only
  const auto listed = box.run("romview", {"neo", "out/game.neo", "-o", "tiles.png", "--count", "8"}, quiet());
  ASSERT_EQ(listed.status, 0) << listed.err;
  // The first line of the listing gives the header's fields read above, with the genre number 10
  // as a word.
  EXPECT_EQ(listed.out.substr(0, listed.out.find('\n')),
            "out/game.neo: \"IDLE\" by \"Kit tests\", 2026, puzzle, NGH 1234");
  EXPECT_NE(listed.out.find("sprite tiles      262144 bytes at "), std::string::npos) << listed.out;
  const auto fix = box.run("romview", {"neo", "out/game.neo", "--fix", "-o", "fix.png", "--count", "2"}, quiet());
  ASSERT_EQ(fix.status, 0) << fix.err;
  const auto notNeo = box.run("romview", {"neo", "hero.pcx", "-o", "x.png"}, quiet());
  EXPECT_EQ(notNeo.status, 1);
  EXPECT_EQ(notNeo.err, "romview: 'hero.pcx': not a .neo file (no \"NEO\" at its start)\n");
  // A file cut inside its header is said to be one.
  box.write("cut.neo", Bytes(neo.begin(), neo.begin() + 100));
  // A hundred bytes are enough for the mark and the names, so the file is recognised and then
  // refused for its length.
  const auto cut = box.run("romview", {"neo", "cut.neo", "-o", "x.png"}, quiet());
  EXPECT_EQ(cut.status, 1);
  EXPECT_EQ(cut.err, "romview: 'cut.neo': a .neo file cut inside its header: it holds 100 bytes, the header 4096\n");
  // A name and a maker of escape sequences print as text, not as commands
  // to the terminal.
  Bytes hostile = neo;
  const std::string title = "\x1b]0;owned\x07\x1b[2J", maker = "a\rb\xc2\x9b";
  // The header keeps the name at byte 44 and the maker at byte 77, which leaves 33 bytes for the
  // name; these 14 fit.
  std::copy(title.begin(), title.end(), hostile.begin() + 44);
  std::copy(maker.begin(), maker.end(), hostile.begin() + 77);
  // The new maker has 5 bytes and the old one, "Kit tests", has 9. Without this NUL the rest,
  // "ests", would be read as part of the name.
  hostile[77 + maker.size()] = 0;
  box.write("hostile.neo", hostile);
  const auto escaped = box.run("romview", {"neo", "hostile.neo", "-o", "x.png", "--count", "1"}, quiet());
  ASSERT_EQ(escaped.status, 0) << escaped.err;
  // Control characters and the bytes beyond ASCII appear as \x and two digits, while printable
  // ones such as "]0;" stay as they are. The file is otherwise good, so the run succeeds.
  EXPECT_EQ(escaped.out.substr(0, escaped.out.find('\n')),
            "hostile.neo: \"\\x1b]0;owned\\x07\\x1b[2J\" by \"a\\x0db\\xc2\\x9b\", 2026, puzzle, NGH 1234");
}
