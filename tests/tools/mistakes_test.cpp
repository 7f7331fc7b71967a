// The mistakes users really make, and what each tool does with them: a
// refusal before any file changes, or the run with a note on stderr; never a
// lost byte.
#include <gtest/gtest.h>
#include <csignal>

#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#endif

#include "support/map_writer.h"
#include "support/pcx_writer.h"
#include "support/tool_runner.h"

using testkit::Bytes;
using testkit::Sandbox;

namespace {

// The comparisons of standard output are exact, so a banner carries its newline and comes first in
// the expected text of the mistake table, refused runs included.
const std::string SpriteBanner = "PCX to Neo Geo tile converter.\n";
const std::string FixBanner = "PCX to Neo Geo FIX converter.\n";
const std::string MapBanner = "Mapmaker to Neo Geo map converter.\n";

// A 256-colour picture of `width` x `height` pixels, every pixel `index`.
Bytes plainPicture(int width, int height, std::uint8_t index) {
  // One byte per pixel, row after row. The product is computed as int before it is widened, which
  // is enough for the sizes used here: the largest, 100 x 70, has 7000 pixels.
  return testkit::makePcx256(width, height, Bytes(static_cast<std::size_t>(width * height), index));
}

// The files of every case: pictures, a sprite ROM pair and a fix ROM of
// earlier work, a map.
std::map<std::string, Bytes> startingFiles() {
  // A picture of 512 pixels, the same size as hero.pcx, so that its run reports the same next
  // offset and differs only in the colours.
  Bytes mixed(32 * 16);
  // The 512 pixels are 17 full rounds of 29 colours and 19 pixels more. Each round has 13 colours
  // above 15 (16 to 28), which makes 221, and the last 19 pixels (0 to 18) add 16, 17 and 18: the
  // 224 pixels that the expected note counts.
  for (std::size_t i = 0; i < mixed.size(); ++i) mixed[i] = static_cast<std::uint8_t>(i % 29);  // 29 colours
  // 32 x 64 pixels are 2 x 4 sprite tiles. The header still promises all of them after the cut, so
  // the run stores 8 tiles of 64 bytes per ROM and reports 512 as the next offset.
  Bytes truncated = testkit::makePcx16(32, 64, Bytes(32 * 64, 5));
  // Cutting from the end keeps the header readable and loses the later rows. What remains ends in
  // row 24, the row named in the expected note.
  truncated.resize(truncated.size() / 2);
  Bytes unmarked = plainPicture(32, 16, 3);
  // The palette is the last 768 bytes, so its marker is the byte at size - 769. Only that byte
  // changes: pixels and palette stay intact, and the note is about the marker alone.
  unmarked[unmarked.size() - 769] = 0;  // the byte 12 before the palette
  // Eleven files, a number the count check of the mistake test builds on. Each ROM has its own
  // fill byte, so contents that end up in the wrong ROM show. c1.rom and c2.rom hold 128 bytes,
  // two tiles of 64, so offset 128 appends right behind them. level.map declares 4 x 5 = 20 cells
  // but gives 3.
  return {
      {"hero.pcx", plainPicture(32, 16, 1)},
      {"bank1.pcx", plainPicture(32, 16, 17)},
      {"mixed.pcx", testkit::makePcx256(32, 16, mixed)},
      {"wide.pcx", plainPicture(100, 16, 2)},
      {"odd.pcx", plainPicture(100, 70, 2)},
      {"cut.pcx", truncated},
      {"unmarked.pcx", unmarked},
      {"c1.rom", Bytes(128, 0x11)},
      {"c2.rom", Bytes(128, 0x22)},
      {"s1.rom", Bytes(65536, 0x44)},
      {"level.map", testkit::mapFile(4, 5, {1, 2, 3})},
  };
}

// One row of the table: a command line and everything observable about its run. The fields are
// filled by position, so their order here must match the rows.
struct Mistake {
  // Used only in failure messages, together with the tool's name; two rows may therefore share a
  // text, as the two with "letters" do.
  const char* what;
  const char* tool;
  // The arguments after the program name. An empty string is passed on as an argument of its own,
  // which is how a row tests an empty offset.
  std::vector<std::string> args;
  // 1 for a refusal or a failed write, 0 for a run that finished, even one that printed notes.
  int status;
  std::string out;
  // The complete text of standard error. An additional note makes the row fail just as a missing
  // one does, so a row that expects one note also proves that no other was printed.
  std::string err;
  std::vector<std::string> changed;  // the files the run may write; every other stays as it was
};

}  // namespace

// Each row runs alone in a fresh sandbox. Its exit status, both output streams and the files left
// behind are compared, so a tool that prints the right refusal but has already touched a ROM still
// fails.
TEST(Mistakes, EveryToolRefusesOrSaysWhatItDid) {
  // Starts with the closing quote because each row supplies the opening one and the offset as
  // typed: "pcxcrom: offset 'abc" + notNumber. For the empty offset this gives two quotes with
  // nothing between them.
  const std::string notNumber =
      "' is not a number (write it in decimal, or in hex as 0x5C00 or $5C00, which a shell needs quoted: '$5C00')\n";
  // The expected numbers follow from the tile sizes. A 16x16 sprite tile takes 64 bytes in each
  // ROM of the pair: wide.pcx has 100 / 16 = 6 whole tiles, so 6 * 64 = 384 is the next offset,
  // and 8200 + 2 * 64 = 8328. pcxsrom counts its offset from 24576, so 16 starts at 24592. odd.pcx
  // is refused by both tools because neither 100 nor 70 is a multiple of 16 or of 8.
  const Mistake mistakes[] = {
      // Offsets that are not numbers: refused before anything is read or written.
      {"letters", "pcxcrom", {"abc", "hero.pcx", "c1.rom", "c2.rom"}, 1, SpriteBanner, "pcxcrom: offset 'abc" + notNumber, {}},
      {"empty offset", "pcxcrom", {"", "hero.pcx", "c1.rom", "c2.rom"}, 1, SpriteBanner, "pcxcrom: offset '" + notNumber, {}},
      {"a unit behind", "pcxcrom", {"15360k", "hero.pcx", "c1.rom", "c2.rom"}, 1, SpriteBanner,
       "pcxcrom: offset '15360k" + notNumber, {}},
      {"a letter behind", "pcxcrom", {" 64x", "hero.pcx", "c1.rom", "c2.rom"}, 1, SpriteBanner,
       "pcxcrom: offset ' 64x" + notNumber, {}},
      {"not hex", "pcxsrom", {"0x1G", "hero.pcx", "s1.rom"}, 1, FixBanner, "pcxsrom: offset '0x1G" + notNumber, {}},
      {"a bare $", "pcxsrom", {"$", "hero.pcx", "s1.rom"}, 1, FixBanner, "pcxsrom: offset '$" + notNumber, {}},
      {"$ and 0x", "pcxsrom", {"$0x10", "hero.pcx", "s1.rom"}, 1, FixBanner, "pcxsrom: offset '$0x10" + notNumber, {}},
      {"letters", "lvlconv", {"abc", "level.map", "level.bin"}, 1, MapBanner, "lvlconv: offset 'abc" + notNumber, {}},
      // A second file that cannot be written: nothing changes, not even the first.
      {"Rom2 in a missing folder", "pcxcrom", {"128", "hero.pcx", "c1.rom", "nodir/c2.rom", "p.pal"}, 1,
       SpriteBanner + "Next Offset = 256",
       "pcxcrom: note: 'nodir/c2.rom' does not exist yet, but its partner 'c1.rom' does: a new image of zeros is begun "
       "for it\n"
       "pcxcrom: cannot write ROM file 'nodir/c2.rom': cannot create a file in the directory 'nodir': No such file or "
       "directory\n",
       {}},
      // Surprises: the run goes on, and says what it did.
      {"colours above 15", "pcxcrom", {"0", "mixed.pcx", "c1.rom", "c2.rom"}, 0, SpriteBanner + "Next Offset = 128",
       "pcxcrom: note: 'mixed.pcx': 224 pixels use colour numbers above 15 (the largest is 28); only the low four bits "
       "of each are stored\n",
       {"c1.rom", "c2.rom"}},
      {"drawn in bank 1", "pcxcrom", {"0", "bank1.pcx", "c1.rom", "c2.rom", "p.pal"}, 0, SpriteBanner + "Next Offset = 128",
       "pcxcrom: note: 'bank1.pcx': 512 pixels use colour numbers above 15 (the largest is 17); only the low four bits "
       "of each are stored\n"
       "pcxcrom: note: 'bank1.pcx': every colour it uses (colour 0 aside) lies in palette bank 1 (colours 16-31); a "
       "palette file holds the picture's colours 0-15, not these\n",
       {"c1.rom", "c2.rom", "p.pal"}},
      {"a side not whole", "pcxcrom", {"0", "wide.pcx", "c1.rom", "c2.rom"}, 0, SpriteBanner + "Next Offset = 384",
       "pcxcrom: note: 'wide.pcx' is 100 x 16 pixels, not a whole number of 16x16 tiles: its last 4 columns and 0 rows "
       "are left out\n",
       {"c1.rom", "c2.rom"}},
      {"no side whole", "pcxcrom", {"0", "odd.pcx", "c1.rom", "c2.rom"}, 1, SpriteBanner + "Picture must be a multiple of 16.\n",
       "pcxcrom: the picture is 100 x 70 pixels: make its width or its height a multiple of 16\n", {}},
      {"no side whole", "pcxsrom", {"0", "odd.pcx", "s1.rom"}, 1, FixBanner + "FIX character width must be a multiple of 8.\n",
       "pcxsrom: the picture is 100 x 70 pixels: make its width or its height a multiple of 8\n", {}},
      {"a cut picture", "pcxcrom", {"0", "cut.pcx", "c1.rom", "c2.rom"}, 0, SpriteBanner + "Next Offset = 512",
       "pcxcrom: note: 'cut.pcx': its pixel data end in row 24 of 64 (the file may be cut short); the rows from there on "
       "are colour 15\n",
       {"c1.rom", "c2.rom"}},
      {"no byte 12 before the palette", "pcxsrom", {"0", "unmarked.pcx", "s1.rom"}, 0, FixBanner + "OffSet: 24576\n",
       "pcxsrom: note: 'unmarked.pcx': its last 768 bytes, taken as the palette, have no byte 12 before them (the file "
       "may be cut short, and its colours wrong)\n",
       {"s1.rom"}},
      {"an offset between tiles", "pcxcrom", {"8200", "hero.pcx", "c1.rom", "c2.rom"}, 0,
       SpriteBanner + "Next Offset = 8328",
       "pcxcrom: note: offset 8200 is not on a tile boundary (tiles are 64 bytes; the nearest boundaries are 8192 and "
       "8256), so every tile is stored across two\n",
       {"c1.rom", "c2.rom"}},
      {"a start between tiles", "pcxsrom", {"16", "hero.pcx", "s1.rom"}, 0, FixBanner + "OffSet: 24592\n",
       "pcxsrom: note: start offset 24592 is not on a tile boundary (tiles are 32 bytes; the nearest boundaries are "
       "24576 and 24608), so every tile is stored across two\n",
       {"s1.rom"}},
      {"a typo in one ROM name", "pcxcrom", {"128", "hero.pcx", "c1.rom", "c-2.rom"}, 0, SpriteBanner + "Next Offset = 256",
       "pcxcrom: note: 'c-2.rom' does not exist yet, but its partner 'c1.rom' does: a new image of zeros is begun for "
       "it\n",
       {"c1.rom", "c-2.rom"}},
      {"a short map", "lvlconv", {"0x100", "level.map", "level.bin"}, 0, MapBanner,
       "lvlconv: note: 'level.map' ends after 3 of its 20 cells; the other cells count as 0\n", {"level.bin"}},
      {"extra arguments", "pcxsrom", {"0", "hero.pcx", "s1.rom", "", "more", "words"}, 0,
       FixBanner + "Palette will not be saved.\nOffSet: 24576\n",
       "pcxsrom: note: the arguments after the 4th are not used: 'more' 'words'\n", {"s1.rom"}},
  };
  for (const Mistake& m : mistakes) {
    // Added to every check, since all rows share one loop and a failure would otherwise not tell
    // which row it belongs to.
    const std::string what = std::string(m.tool) + ": " + m.what;
    // A new sandbox for each row: files written by one run, such as p.pal or level.bin, would
    // otherwise upset the file count of the next.
    Sandbox box;
    // Kept for the comparisons after the run: it is both what the sandbox starts with and what the
    // untouched files must still hold.
    const auto before = startingFiles();
    for (const auto& [name, bytes] : before) box.write(name, bytes);
    const auto result = box.run(m.tool, m.args);
    EXPECT_EQ(result.status, m.status) << what;
    EXPECT_EQ(result.out, m.out) << what;
    EXPECT_EQ(result.err, m.err) << what;
    for (const auto& [name, bytes] : before) {
      // Files the row allows to change are checked for existence only, further down. What bytes
      // they receive is not the subject of this test.
      if (std::find(m.changed.begin(), m.changed.end(), name) != m.changed.end()) continue;
      // ASSERT rather than EXPECT, because at() on the next line would throw for a file that has
      // vanished. A failure here ends the whole test, not just this row.
      ASSERT_TRUE(result.files.count(name)) << what << ": " << name;
      EXPECT_EQ(result.files.at(name), bytes) << what << ": " << name;
    }
    // Covers both kinds of permitted file: those that were there before and must not have been
    // lost, and those the run has to create.
    for (const std::string& name : m.changed) EXPECT_TRUE(result.files.count(name)) << what << ": " << name;
    // The total must be the starting files plus the newly created ones, so a leftover temporary
    // file is caught as well. With c1.rom, c2.rom and p.pal changed, two of the three existed
    // before: 11 + (3 - 2) = 12. With only c1.rom and c2.rom it stays 11 + (2 - 2) = 11.
    EXPECT_EQ(result.files.size(), before.size() + (m.changed.size() - std::count_if(m.changed.begin(), m.changed.end(),
                                                                                        [&](const std::string& n) {
                                                                                          // Counts the changed names that were present at the
                                                                                          // start. They are already part of before.size() and
                                                                                          // must not be counted twice.
                                                                                          return before.count(n) > 0;
                                                                                        })))
        << what;
  }
}

// Runs the same command twice, once with each spelling of the offset, and compares the results. No
// expected ROM bytes are needed: 0x5C00 is 5 * 4096 + 12 * 256 = 23552, and -$6000 is -24576,
// which takes pcxsrom from its base of 24576 back to byte 0.
TEST(Mistakes, HexOffsetsStoreWhereDecimalOnesDo) {
  // Each entry holds the tool, its full arguments with a decimal offset, and the hex spelling that
  // replaces the first of them. Sign, leading space and lower-case digits are covered too.
  const std::tuple<std::string, std::vector<std::string>, std::string> cases[] = {
      {"pcxcrom", {"23552", "hero.pcx", "c1.rom", "c2.rom"}, "0x5C00"},
      {"pcxcrom", {"23552", "hero.pcx", "c1.rom", "c2.rom"}, "$5c00"},
      {"pcxcrom", {"23552", "hero.pcx", "c1.rom", "c2.rom"}, " +$5C00"},
      {"pcxsrom", {"256", "hero.pcx", "s1.rom"}, "0x100"},
      {"pcxsrom", {"256", "hero.pcx", "s1.rom"}, "$100"},
      {"pcxsrom", {"-24576", "hero.pcx", "s1.rom"}, "-$6000"},
      {"lvlconv", {"256", "level.map", "level.bin"}, "0x100"},
      {"lvlconv", {"-256", "level.map", "level.bin"}, "-$100"},
  };
  for (const auto& [tool, args, hex] : cases) {
    // Two sandboxes, because the second run would otherwise start from ROMs the first has already
    // changed.
    Sandbox decimal, hexadecimal;
    for (const auto& [name, bytes] : startingFiles()) {
      decimal.write(name, bytes);
      hexadecimal.write(name, bytes);
    }
    std::vector<std::string> hexArgs = args;
    // The offset is the first argument of all three tools, so this one replacement serves every
    // case.
    hexArgs[0] = hex;
    const auto a = decimal.run(tool, args);
    const auto b = hexadecimal.run(tool, hexArgs);
    // Without this check two equal refusals would pass as equal results.
    EXPECT_EQ(a.status, 0) << tool << a.err;
    EXPECT_EQ(b.out, a.out) << tool << " " << hex;
    // Compares names and contents of all files at once, so a different output file counts as a
    // difference too.
    EXPECT_EQ(b.files, a.files) << tool << " " << hex;
  }
}

// Renaming a new file over an old one can succeed on POSIX although the old one is read-only, so
// the tool has to look at the permission itself. This test holds it to that.
TEST(Mistakes, AReadOnlyRomIsRefusedNotReplaced) {
  Sandbox box;
  for (const auto& [name, bytes] : startingFiles()) box.write(name, bytes);
  // The second ROM is the protected one. The first could be written without trouble, so finding it
  // unchanged shows that the pair is replaced together or not at all.
  std::filesystem::permissions(box.path("c2.rom"), std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  const auto result = box.run("pcxcrom", {"128", "hero.pcx", "c1.rom", "c2.rom"});
  EXPECT_EQ(result.status, 1);
  // The next offset, 128 + 2 * 64, is printed although the write is refused afterwards; the exit
  // status is what tells the failure.
  EXPECT_EQ(result.out, SpriteBanner + "Next Offset = 256");
  EXPECT_EQ(result.err,
            "pcxcrom: cannot write ROM file 'c2.rom': it is read-only; make it writable first if it is to be replaced\n");
  EXPECT_EQ(result.files.at("c1.rom"), Bytes(128, 0x11));
  EXPECT_EQ(result.files.at("c2.rom"), Bytes(128, 0x22));
}

#ifdef _WIN32
TEST(Mistakes, AFileHeldOpenByAnotherProgramIsLeftWhole) {
  // Another program holds the ROM open without letting it be replaced: the
  // rename fails with the reason, and the old file stays.
  Sandbox box;
  for (const auto& [name, bytes] : startingFiles()) box.write(name, bytes);
  // Sharing for reading only lets the tool load the ROM but denies it the delete access that
  // replacing the file needs. The handle has to stay open for the whole run.
  HANDLE held = CreateFileW(box.path("s1.rom").wstring().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // CreateFileW reports failure with INVALID_HANDLE_VALUE, not with null. Without a held file the
  // rest would test nothing, so the test stops here.
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const auto result = box.run("pcxsrom", {"0", "hero.pcx", "s1.rom"});
  CloseHandle(held);
  EXPECT_EQ(result.status, 1);
  // rfind with position 0 can match only at the start, so this tests a prefix. The rest of the
  // line is the system's reason, whose wording is not fixed.
  EXPECT_EQ(result.err.rfind("pcxsrom: cannot write ROM file 's1.rom': ", 0), 0u) << result.err;
  EXPECT_EQ(result.files.at("s1.rom"), Bytes(65536, 0x44));
  // The same number of names as before: no temporary file is left beside the ROM after the failed
  // rename.
  EXPECT_EQ(box.namesBut({}).size(), startingFiles().size());
}
#endif

TEST(Mistakes, ALongValidNameWorks) {
  // 240 characters: the temporary file beside it must not make it too long.
  const std::string name = std::string(236, 'r') + ".rom";
  Sandbox box;
  box.write("hero.pcx", plainPicture(32, 16, 1));
  const auto result = box.run("pcxsrom", {"0", "hero.pcx", name});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.files.at(name).size(), 65536u);
}

// Accented and Japanese names go through all three ways a name reaches a tool: as the picture to
// read, as files to create, and as lines typed on standard input.
TEST(Mistakes, NamesOutsideAsciiWork) {
  Sandbox box;
  box.write("h\u00e9ros.pcx", plainPicture(32, 16, 1));
  const auto result = box.run("pcxcrom", {"0", "h\u00e9ros.pcx", "\u30b9\u30d7\u30e9\u30a4\u30c81.rom",
                                          "\u30b9\u30d7\u30e9\u30a4\u30c82.rom", "\u00e9.pal"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, SpriteBanner + "Next Offset = 128");
  EXPECT_EQ(result.files.at("\u30b9\u30d7\u30e9\u30a4\u30c81.rom").size(), 1048576u);
  EXPECT_EQ(result.files.at("\u30b9\u30d7\u30e9\u30a4\u30c82.rom").size(), 1048576u);
  EXPECT_EQ(result.files.at("\u00e9.pal").size(), 32u);
  // Runs in the same sandbox, so cromdump reads the pair just made, with one name per line as its
  // answers.
  const auto typed = box.run("cromdump", {}, testkit::input("\u30b9\u30d7\u30e9\u30a4\u30c81.rom\n"
                                                            "\u30b9\u30d7\u30e9\u30a4\u30c82.rom\n"));
  EXPECT_EQ(typed.status, 0) << typed.err;
  // Two ROMs of 1048576 bytes hold 16384 tiles of 64 bytes each, and a decoded tile takes the 128
  // bytes of both halves together.
  EXPECT_EQ(typed.files.at("out.bin").size(), 128u * 16384u);
}

TEST(Mistakes, HelpAndVersionAnswerEveryTool) {
  for (const char* tool :
       {"pcxcrom", "pcxsrom", "lvlconv", "sromdump", "srompack", "cromdump", "crompack", "romview", "gfxbuild"}) {
    // The sandbox starts empty and is shared by the three runs, so the check at the end finds any
    // file that one of them creates.
    Sandbox box;
    const auto help = box.run(tool, {"--help"});
    EXPECT_EQ(help.status, 0) << tool;
    EXPECT_NE(help.out.find(tool), std::string::npos) << tool << ": " << help.out;
    EXPECT_EQ(help.err, "") << tool;
    const auto shortHelp = box.run(tool, {"-h"});
    EXPECT_EQ(shortHelp.status, 0) << tool;
    // Both spellings must give the same text to the letter, so the contents need checking only
    // once.
    EXPECT_EQ(shortHelp.out, help.out) << tool;
    const auto version = box.run(tool, {"--version"});
    EXPECT_EQ(version.status, 0) << tool;
    EXPECT_EQ(version.out, std::string(tool) + " 1.0.0 (Neo Geo graphics kit)\n") << tool;
    EXPECT_TRUE(help.files.empty() && version.files.empty() && shortHelp.files.empty()) << tool;
  }
}

// Two sides of the tools that ask for file names: arguments they have no use for, and an input
// that ends too early.
TEST(Mistakes, APromptingToolSaysWhatItIgnoresAndWhenItsInputEnds) {
  Sandbox box;
  box.write("s1.rom", Bytes(64, 0x12));
  // Arguments are named as ignored; the dialogue goes on as before.
  const auto given = box.run("sromdump", {"foo.rom", "bar"}, testkit::input("s1.rom\nout.bin\n"));
  EXPECT_EQ(given.status, 0) << given.err;
  EXPECT_EQ(given.err, "sromdump: note: 'foo.rom', 'bar' ignored: sromdump asks for its file names\n");
  // The size of the output does not follow the 64 bytes of the input: it is 131072 all the same.
  EXPECT_EQ(given.files.at("out.bin").size(), 131072u);
  // An input that ends before a name: the usual "Can't open" on standard
  // output, and on standard error why.
  const struct {
    const char* tool;
    std::string input;
    const char* prompt;  // the last prompt, left unanswered
  } ends[] = {{"sromdump", "", "Insert rom file (xxx_s1.rom): "},
              {"sromdump", "s1.rom\n", "Insert output file: "},
              {"crompack", "", "Insert input file: "}};
  // The second case answers the first prompt and then ends, so it reaches the prompt for the
  // output name; the other two end at once.
  for (const auto& end : ends) {
    Sandbox empty;
    empty.write("s1.rom", Bytes(64, 0x12));
    const auto ended = empty.run(end.tool, {}, testkit::input(end.input));
    EXPECT_EQ(ended.status, 1) << end.tool;
    // Only the end of the output is compared. The newline before "Can't open !" is needed because
    // the prompt leaves the cursor on its own line.
    EXPECT_TRUE(ended.out.ends_with(std::string(end.prompt) + "\nCan't open !")) << ended.out;
    EXPECT_EQ(ended.err, std::string(end.tool) + ": standard input ended before a file name was typed\n");
    // The only file is the s1.rom written above: no output file is begun when its name never came.
    EXPECT_EQ(ended.files.size(), 1u) << end.tool;
  }
}

TEST(Mistakes, TheLastLineEndsOnATerminalOnly) {
  KIT_POSIX_ONLY("a pseudo-terminal");
  Sandbox box;
  box.write("hero.pcx", plainPicture(32, 16, 1));
  testkit::RunOptions terminal;
  terminal.terminalOut = true;
  // On a terminal the line is ended so that the shell's prompt starts on a new one. The next check
  // runs the same command without a terminal and expects no newline; offset 0 starts a new image,
  // so repeating it gives the same result.
  EXPECT_EQ(box.run("pcxcrom", {"0", "hero.pcx", "c1.rom", "c2.rom"}, terminal).out, SpriteBanner + "Next Offset = 128\n");
  EXPECT_EQ(box.run("pcxcrom", {"0", "hero.pcx", "c1.rom", "c2.rom"}).out, SpriteBanner + "Next Offset = 128");
  // pcxsrom ends its line in either case, so on a terminal there must still be one newline, not
  // two.
  EXPECT_EQ(box.run("pcxsrom", {"0", "hero.pcx", "s1.rom"}, terminal).out, FixBanner + "OffSet: 24576\n");
}

TEST(Mistakes, APromptingToolStoppedAtAnyPromptLeavesEveryFileWhole) {
  KIT_POSIX_ONLY("signals sent to a process waiting at a prompt");
  // Each tool, stopped by Ctrl-C (SIGINT) or a kill (SIGKILL) while it waits
  // at each of its prompts, with every output name it was given already
  // holding earlier work.
  const struct {
    const char* tool;
    std::vector<std::string> names;  // typed one per prompt
  } tools[] = {
      {"sromdump", {"s1.rom", "planar.bin"}},
      {"srompack", {"planar.bin", "s1.rom"}},
      {"cromdump", {"c1.rom", "c2.rom"}},
      {"crompack", {"decoded.bin", "c1.rom", "c2.rom"}},
  };
  // Every run starts with all of these, whichever tool it tests. out.bin is among them because
  // cromdump writes it without asking for its name.
  const std::map<std::string, Bytes> before = {{"s1.rom", Bytes(1000, 0x44)},      {"planar.bin", Bytes(2000, 0x55)},
                                               {"c1.rom", Bytes(1 << 20, 0x11)},   {"c2.rom", Bytes(1 << 20, 0x22)},
                                               {"decoded.bin", Bytes(4096, 0x66)}, {"out.bin", Bytes(3000, 0x77)}};
#ifndef _WIN32
  // Left out on Windows, which has no SIGKILL. Elsewhere the 9 prompts of the four tools are each
  // tried with two signals, 18 runs in all.
  for (const auto& t : tools) {
    for (const int signal : {SIGINT, SIGKILL}) {
      // Stops at names.size() - 1, so the last name is never typed and the tool is still waiting
      // when the signal comes.
      for (std::size_t typed = 0; typed < t.names.size(); ++typed) {
        const std::string what = std::string(t.tool) + " stopped by signal " + std::to_string(signal) + " after " +
                                 std::to_string(typed) + " names";
        Sandbox box;
        for (const auto& [name, bytes] : before) box.write(name, bytes);
        testkit::RunOptions options;
        for (std::size_t i = 0; i < typed; ++i) options.input += t.names[i] + "\n";
        options.signal = signal;
        // The prompts end in ": ", so its appearances in the output count them. After typed
        // answers the tool waits at prompt typed + 1, and the signal must not come earlier.
        options.stopAt = ": ";
        options.prompts = typed + 1;
        const auto result = box.run(t.tool, {}, options);
        // The shell's convention for a process ended by a signal: 130 for SIGINT (2) and 137 for
        // SIGKILL (9). A tool that finished by itself would give another status.
        EXPECT_EQ(result.status, 128 + signal) << what << ": " << result.err;
        // SIGKILL cannot be caught, so no cleanup can help here: the files match only if nothing
        // was created or opened for writing before the last answer.
        EXPECT_EQ(result.files, before) << what;
      }
    }
  }
#endif
}
