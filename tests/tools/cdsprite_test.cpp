// cdsprite: the cartridge's sprite ROM pair and the Neo Geo CD's sprite
// files, both ways, checked against the fixture files and against the
// interleave written out here byte by byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "support/test_data.h"
#include "support/tool_runner.h"

using testkit::Bytes;
using testkit::Sandbox;

namespace {

// Each call reads the file again from the fixture folder, which the build names in
// KIT_FIXTURE_DIR, so a test's input and the bytes it expects come from the same stored files.
Bytes fixture(const char* name) { return testkit::readFile(std::filesystem::path(KIT_FIXTURE_DIR) / name); }

// The CD file of a pair, from the layout: for each tile and each of its 32
// byte pairs r, the bytes c1[2r+1], c1[2r], c2[2r+1], c2[2r].
Bytes interleaved(const Bytes& c1, const Bytes& c2) {
  // The pair c1 = {A, B}, c2 = {C, D} gives B, A, D, C: each 16-bit word has its bytes swapped,
  // and the words of the two ROMs alternate. A tile's 64 bytes from each ROM become 128. c1 must
  // have an even size and c2 must be at least as long, since neither is checked here.
  Bytes cd;
  for (std::size_t at = 0; at < c1.size(); at += 2) {
    cd.insert(cd.end(), {c1[at + 1], c1[at], c2[at + 1], c2[at]});
  }
  return cd;
}

// Nothing is clamped: from + size must not pass the end of bytes. The casts give the signed
// offsets that iterator arithmetic takes.
Bytes slice(const Bytes& bytes, std::size_t from, std::size_t size) {
  return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
               bytes.begin() + static_cast<std::ptrdiff_t>(from + size));
}

}  // namespace

TEST(Cdsprite, ConvertsTheFixtureBothWays) {
  Sandbox box;
  box.write("c1.rom", fixture("cd3-c1.rom"));
  box.write("c2.rom", fixture("cd3-c2.rom"));
  box.write("in.spr", fixture("cd3.spr"));
  const auto toCd = box.run("cdsprite", {"to-cd", "c1.rom", "c2.rom", "GAME.SPR"});
  // An ASSERT, because the reads below need the file this run writes; the message carries the
  // tool's own reason.
  ASSERT_EQ(toCd.status, 0) << toCd.err;
  EXPECT_EQ(toCd.out, "GAME.SPR: 3 tiles\n");
  EXPECT_EQ(toCd.err, "");
  EXPECT_EQ(box.read("GAME.SPR"), fixture("cd3.spr"));
  // Starts from in.spr, the stored fixture, and not from GAME.SPR, so an error in the first
  // direction cannot cancel out in the second.
  const auto back = box.run("cdsprite", {"to-cartridge", "in.spr", "b1.rom", "b2.rom"});
  ASSERT_EQ(back.status, 0) << back.err;
  EXPECT_EQ(back.out, "b1.rom: 3 tiles\nb2.rom: 3 tiles\n");
  EXPECT_EQ(box.read("b1.rom"), fixture("cd3-c1.rom"));
  EXPECT_EQ(box.read("b2.rom"), fixture("cd3-c2.rom"));
}

// More than 1 MiB of tiles: split at 8192 tiles, each file the interleave of
// its tiles, and the files one after the other give the pair back.
TEST(Cdsprite, SplitsAtOneMebibyteAndJoinsBack) {
  // The seed is new on each run, so the comparisons of contents print it: a failure can be
  // repeated only with the same seed.
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  // One full file and a part of a second: 8192 tiles go to GAME0.SPR and the other 300 to
  // GAME1.SPR.
  constexpr std::size_t Tiles = 8192 + 300;
  // Each ROM holds half of every tile, 64 bytes of the 128. Both draw on one generator in turn, so
  // their contents differ and a swap of the two would show.
  const Bytes c1 = testkit::randomBytes(random, Tiles * 64), c2 = testkit::randomBytes(random, Tiles * 64);
  Sandbox box;
  box.write("c1.rom", c1);
  box.write("c2.rom", c2);
  // An earlier file under the output name. The refused run must leave it alone, and so must the
  // split run, which puts a digit before the extension and writes only the numbered names.
  box.write("GAME.SPR", std::string("kept"));
  const auto refused = box.run("cdsprite", {"to-cd", "c1.rom", "c2.rom", "GAME.SPR"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "cdsprite: 'c1.rom' and 'c2.rom' hold 8492 tiles, and a CD sprite file holds 8192 tiles "
                         "(1 MiB); give --split to write them as several files\n");
  EXPECT_EQ(box.read("GAME.SPR"), Bytes({'k', 'e', 'p', 't'}));

  const auto split = box.run("cdsprite", {"to-cd", "--split", "c1.rom", "c2.rom", "GAME.SPR"});
  ASSERT_EQ(split.status, 0) << split.err;
  EXPECT_EQ(split.out, "GAME0.SPR: 8192 tiles, from tile 0\nGAME1.SPR: 300 tiles, from tile 8192\n");
  const Bytes cd = interleaved(c1, c2);
  // 8192 tiles of 128 bytes are 1048576 bytes, exactly 1 MiB; the second file starts at that
  // offset and holds 300 * 128 = 38400 bytes.
  EXPECT_EQ(box.read("GAME0.SPR"), slice(cd, 0, 8192 * 128)) << "seed " << seed;
  EXPECT_EQ(box.read("GAME1.SPR"), slice(cd, 8192 * 128, 300 * 128)) << "seed " << seed;
  EXPECT_EQ(box.read("GAME.SPR"), Bytes({'k', 'e', 'p', 't'}));

  // The last two names are the outputs and those before them the CD files, joined in the order
  // given.
  const auto joined = box.run("cdsprite", {"to-cartridge", "GAME0.SPR", "GAME1.SPR", "b1.rom", "b2.rom"});
  ASSERT_EQ(joined.status, 0) << joined.err;
  EXPECT_EQ(box.read("b1.rom"), c1) << "seed " << seed;
  EXPECT_EQ(box.read("b2.rom"), c2) << "seed " << seed;
}

// Every refusal names what is wrong and leaves every file as it was.
TEST(Cdsprite, RefusalsChangeNoFile) {
  Sandbox box;
  // 192 bytes are three tile halves, so c1.rom and c2.rom form a valid pair. Each file is filled
  // with its own value, so a file overwritten with another's contents would not compare equal.
  box.write("c1.rom", Bytes(192, 1));
  box.write("c2.rom", Bytes(192, 2));
  // Two whole tile halves: valid by itself, so only the difference from c1.rom can be the reason
  // for the refusal.
  box.write("short.rom", Bytes(128, 3));
  box.write("odd.rom", Bytes(100, 4));
  box.write("odd.spr", Bytes(200, 5));
  // One tile over the limit of 32768. Its case passes --split, so that the limit of a single file
  // is not what refuses it.
  box.write("big1.rom", Bytes(std::size_t{32769} * 64, 6));
  box.write("big2.rom", Bytes(std::size_t{32769} * 64, 7));
  box.write("OUT.SPR", std::string("old"));
  // Made before the snapshot of the folder below, though only the blocked split at the end of the
  // test needs it.
  std::filesystem::create_directory(box.path("GAME1.SPR"));
  const struct {
    std::vector<std::string> args;
    // 2 where the words do not form a command, with a message that ends in the --help hint; 1
    // where the command is well formed but its files are refused.
    int status;
    // The whole of stderr, or empty where only the start of the message is checked.
    std::string err;
  } cases[] = {
      {{"to-cd", "c1.rom", "short.rom", "OUT.SPR"}, 1,
       "cdsprite: the files of the sprite ROM pair differ in size: 'c1.rom' holds 192 bytes, 'short.rom' 128\n"},
      {{"to-cd", "odd.rom", "odd.rom", "OUT.SPR"}, 1,
       "cdsprite: 'odd.rom' and 'odd.rom' hold 100 bytes each, not a whole number of 64-byte tile halves\n"},
      {{"to-cd", "big1.rom", "big2.rom", "OUT.SPR", "--split"}, 1,
       "cdsprite: 'big1.rom' and 'big2.rom' hold 32769 tiles: the Neo Geo CD's sprite memory holds 32768 tiles "
       "(4 MiB)\n"},
      {{"to-cd", "c1.rom", "c2.rom", "c2.rom"}, 1,
       "cdsprite: 'c2.rom' and 'c2.rom' are the same file; give each its own name\n"},
      {{"to-cd", "nothing.rom", "c2.rom", "OUT.SPR"}, 1, ""},
      {{"to-cartridge", "odd.spr", "b1.rom", "b2.rom"}, 1,
       "cdsprite: 'odd.spr' holds 200 bytes, not a whole number of 128-byte tiles\n"},
      {{"to-cartridge", "OUT.SPR", "OUT.SPR", "c1.rom"}, 1, ""},
      {{"to-cartridge", "c1.rom", "c1.rom", "c1.rom"}, 1, ""},
      {{"to-cd", "c1.rom", "c2.rom"}, 2, "cdsprite: to-cd takes ROM1 ROM2 OUT.SPR\nTry 'cdsprite --help'.\n"},
      {{"to-cartridge", "a.spr", "b1.rom", "b2.rom", "--split"}, 2,
       "cdsprite: --split is for to-cd\nTry 'cdsprite --help'.\n"},
      {{"sideways", "a", "b", "c"}, 2, "cdsprite: 'sideways' is neither to-cd nor to-cartridge\nTry 'cdsprite --help'.\n"},
      {{}, 2, "cdsprite: to-cd or to-cartridge, then the files\nTry 'cdsprite --help'.\n"},
  };
  // Taken once, after all the setup. The cases share one sandbox, so each must leave it exactly
  // like this for the next.
  const auto before = box.files();
  for (const auto& c : cases) {
    const auto run = box.run("cdsprite", c.args);
    std::string shown;
    for (const std::string& arg : c.args) shown += arg + " ";
    EXPECT_EQ(run.status, c.status) << shown;
    if (!c.err.empty()) {
      EXPECT_EQ(run.err, c.err) << shown;
    } else {
      // rfind with position 0 can match only at the start, so this asks whether the message begins
      // with the tool's name.
      EXPECT_EQ(run.err.rfind("cdsprite: ", 0), 0u) << shown << run.err;
    }
    EXPECT_EQ(run.out, "") << shown;
    EXPECT_EQ(box.files(), before) << shown;
  }

  // The second file of a split cannot be written (a folder has its name):
  // the first is not written either.
  box.write("m1.rom", Bytes(std::size_t{8193} * 64, 8));
  box.write("m2.rom", Bytes(std::size_t{8193} * 64, 9));
  // 8193 tiles are one more than a file holds, so the split needs GAME1.SPR for a single tile, and
  // that name is taken by the folder.
  const auto blocked = box.run("cdsprite", {"to-cd", "m1.rom", "m2.rom", "GAME.SPR", "--split"});
  EXPECT_EQ(blocked.status, 1);
  EXPECT_FALSE(box.exists("GAME0.SPR"));
  EXPECT_TRUE(std::filesystem::is_directory(box.path("GAME1.SPR")));
}

TEST(Cdsprite, NotesANameTooLongForTheDisc) {
  Sandbox box;
  box.write("c1.rom", fixture("cd3-c1.rom"));
  box.write("c2.rom", fixture("cd3-c2.rom"));
  // The name has 19 characters before the dot, over the limit of 8, while its extension fits. The
  // note is no refusal: the status stays 0 and the file is written under the long name.
  const auto run = box.run("cdsprite", {"to-cd", "c1.rom", "c2.rom", "sprites-of-the-game.spr"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "cdsprite: note: 'sprites-of-the-game.spr': a file of the Neo Geo CD's disc has a name of at "
                     "most 8 characters and an extension of at most 3 (8.3); rename it for the disc\n");
  EXPECT_EQ(box.read("sprites-of-the-game.spr"), fixture("cd3.spr"));
}
