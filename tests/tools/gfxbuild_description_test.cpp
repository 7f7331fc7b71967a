// gfxbuild's description: its mistakes named by file, line and key, and the names it gives the code.
#include "tools/gfxbuild_support.h"

using namespace gfxbuildtest;


// Feeds descriptions as text to kit::parseDescription and pins down what comes back, then runs the
// whole gfxbuild tool once in a sandbox. The first test walks a table of faulty texts, where a
// refusal must begin with the file, the line and column where it has them, and then the words
// after them. It goes on to texts that must be accepted and reads the parsed set from them. The
// second test builds real files with awkward picture names and searches the two code outputs for
// how those names were written. The table needs no files on disk, since the parser gets its text
// directly and the file name only labels the messages.
TEST(GfxbuildDescription, MistakesNameFileLineAndKey) {
  const std::string head = "[output]\nc1 = \"a\"\nc2 = \"b\"\npalettes = \"p\"\n";
  std::string manyParts = "[a";  // a table of 400,000 dotted parts
  // Starts at 1 because "[a" already holds the first part. Part n stands at column 2n, so part 64
  // is at column 128, and the expected 1:129 is the dot that would begin part 65: the refusal
  // comes there, far ahead of the end of the header.
  for (int i = 1; i < 400000; ++i) manyParts.append(".a");
  manyParts.append("]\n");
  std::string seventeen;
  // One colour more than the 16 a palette may list. The comma left after the last one is allowed
  // in a TOML array, so the count is the only mistake in the text.
  for (int i = 0; i < 17; ++i) seventeen += "\"#000000\", ";
  // The column points at the value when the value is wrong: "frame_width = " takes 14 columns, so
  // 24 is reported at column 15. A missing key has no place of its own and is reported at its
  // table's header, as in 5:1, or at 1:1 for a key of [output]. Tables of the same kind are
  // counted from 1 in the messages, so sprite[2] is the second [[sprite]].
  const struct {
    // A std::string and not a plain C string, because the UTF-16, UTF-32, PNG and ELF cases hold
    // NUL bytes. Those are built with an explicit length, 10 bytes for the first; without it the
    // text would end at its first NUL.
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
  for (const auto& c : cases) {
    const kit::Result<kit::Description> d = kit::parseDescription("game.toml", c.text);
    // A text that is wrongly accepted ends the whole test here, before reason() is asked of a
    // result that holds a description. A wrong message below only marks its case as failed, and
    // the loop goes on.
    ASSERT_FALSE(d) << c.text;
    // Cuts the reason to the length of the expected text, so an entry may give just the start.
    // "game.toml:3:" for the repeated c1 fixes the line and leaves the column and wording open. A
    // reason shorter than the expected text is compared whole and fails.
    EXPECT_EQ(d.reason().substr(0, c.error.size()), c.error) << c.text;
  }
  // The mark of UTF-8 that Windows editors write first is skipped; the
  // lines and columns are the text's.
  const kit::Result<kit::Description> marked =
      kit::parseDescription("game.toml", "\xEF\xBB\xBF" + head + "[[sprite]]\nname = \"a\"\npicture = \"a.png\"\n");
  ASSERT_TRUE(marked) << marked.reason();
  const kit::Result<kit::Description> markedMistake =
      kit::parseDescription("game.toml", "\xEF\xBB\xBF[output]\nc1 = 3\n");
  EXPECT_EQ(markedMistake.reason(), "game.toml:2:6: output.c1: must be a text that is not empty");
  // The counterpart of the refusals above: the same shapes, placed where they are only text.
  // Triple brackets and a long dotted run stand in a comment, accented letters in comments and
  // strings, one string spans two lines, and the last picture name has brackets, an escaped quote
  // that does not end it, and 100 dots. A check that looked at raw characters without following
  // strings and comments would refuse this.
  const kit::Result<kit::Description> good = kit::parseDescription(
      "art/game.toml", "# le h\xC3\xA9ros [[[x]]] a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a"
                       ".a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a\n" + head +
                           "sprite_image_size = \"2M\"\n[[sprite]]\nname = \"a\"\npicture = \"a.png\"\n"
                           "[[sprite]]\nname = \"b\" # \xC3\xA9\npicture = \"h\xC3\xA9ros.png\"\n"
                           "[[sprite]]\nname = \"c\"\npicture = '''\xC3\xA9\n\xC3\xA9.png'''\n"
                           "[[sprite]]\nname = \"d\"\npicture = \"[[[.\\\".]]]" + std::string(100, '.') + "png\"\n");
  ASSERT_TRUE(good) << good.reason();
  // The table refuses this same frame_width of 250 when pad is absent, because it is no multiple
  // of 16. With pad = true it must pass.
  const kit::Result<kit::Description> padded = kit::parseDescription(
      "game.toml", head + "[[sprite]]\nname = \"a\"\npicture = \"a.png\"\nframe_width = 250\npad = true\n");
  ASSERT_TRUE(padded) << padded.reason();
  // The width stays as written and is not rounded up to 256, the next multiple of 16. The index
  // counts from 0 here, so assets[0] is what a message would call sprite[1].
  EXPECT_EQ(padded->set.assets[0].unitWidth, 250);
  // 2M counts in units of 1,048,576 bytes: 2 * 1048576 = 2097152. The table's 3M comes to 3145728
  // and is refused as no power of two.
  EXPECT_EQ(good->set.spriteImageBytes, 2097152u);
  // The name keeps its UTF-8 bytes and does not yet carry the description's folder; inFolder,
  // checked next, adds that.
  EXPECT_EQ(good->set.assets[1].picture, "h\xC3\xA9ros.png");
  // The description was named "art/game.toml", so its pictures are looked for in "art". Comparing
  // as paths and not as strings keeps the check free of which separator the platform writes.
  EXPECT_EQ(std::filesystem::path(kit::inFolder(good->set, "a.png")), std::filesystem::path("art") / "a.png");
}

TEST(Gfxbuild, PictureNamesCannotEndACommentOfTheCode) {
  KIT_POSIX_ONLY("'*' and line ends cannot stand in Windows file names");
  std::mt19937 random(12);
  Sandbox box;
  std::filesystem::create_directory(box.path("art*"));
  std::filesystem::create_directory(box.path("x\nint evil;"));
  box.write("art*/a.pcx", tileRow({randomTile(random, 16)}, 16));
  box.write("x\nint evil;/b.pcx", tileRow({randomTile(random, 16)}, 16));
  // The second name has a doubled backslash, so the description holds a backslash and an n, which
  // TOML reads as a line end. That matches the folder made above with a real line end in its name.
  box.write("game.toml", Outputs + sprite("a", "art*/a.pcx") + sprite("b", "x\\nint evil;/b.pcx"));
  const auto built = box.run("gfxbuild", {"game.toml"});
  // Stops here if the build failed, since the outputs read below would not be there.
  ASSERT_EQ(built.status, 0) << built.err;
  for (const char* name : {"gfx.h", "gfx.inc"}) {
    const Bytes bytes = box.read(name);
    const std::string code(bytes.begin(), bytes.end());
    // A space goes between the star and the slash, so the name stays readable but no longer ends a
    // comment.
    EXPECT_NE(code.find(": art* /a.pcx"), std::string::npos) << code;
    // The line end becomes a single question mark, which keeps the whole name on the comment's
    // line.
    EXPECT_NE(code.find(": x?int evil;/b.pcx"), std::string::npos) << code;
    // Looks for the raw form as well: finding the altered name once would not show that the name
    // is absent, unaltered, elsewhere in the same output.
    EXPECT_EQ(code.find("\nint evil;"), std::string::npos);
  }
}
