// What surrounds the replacement of a file: concurrent runs, streams and
// devices, links, ownership, kills, inputs without end, and a standard
// output that cannot be written. POSIX-only, like the faults it tests.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/map_writer.h"
#include "support/pcx_writer.h"
#include "support/tool_runner.h"

namespace fs = std::filesystem;
using testkit::Bytes;
using testkit::Sandbox;
using testkit::sliceOf;

namespace {

// A picture of one 16x16 tile, every pixel colour `index`.
Bytes tilePicture(std::uint8_t index) { return testkit::makePcx256(16, 16, Bytes(256, index)); }

}  // namespace

TEST(Surroundings, ADescriptorOfTheProcessIsWrittenNotReplaced) {
  Sandbox box;
  box.write("level.map", testkit::mapFile(2, 1, {0x0102, 0x0304}));
  const std::string log = "the build so far: 39 bytes of its log.\n";
  box.write("build.log", log);
  testkit::RunOptions appending;
  appending.stdoutTo = box.path("build.log").string();
  const auto result = box.run("lvlconv", {"0", "level.map", "/dev/stdout"}, appending);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(box.read("build.log"),
            testkit::toBytes(log + "Mapmaker to Neo Geo map converter.\n" + std::string("\x01\x02\x03\x04", 4)));

  // With standard output closed, /dev/stdout leads nowhere: a failure, and
  // /dev/stdout stays what it was.
  const fs::file_status before = fs::symlink_status("/dev/stdout");
  testkit::RunOptions closed;
  closed.stdoutClosed = true;
  const auto refused = box.run("lvlconv", {"0", "level.map", "/dev/stdout"}, closed);
  EXPECT_NE(refused.status, 0);
  EXPECT_NE(refused.err.find("lvlconv: cannot write map word file '/dev/stdout'"), std::string::npos) << refused.err;
  EXPECT_EQ(fs::symlink_status("/dev/stdout").type(), before.type());
  EXPECT_FALSE(fs::is_regular_file(fs::symlink_status("/dev/stdout")));
}

TEST(Surroundings, LinksAreFollowedWhereTheyLead) {
  Sandbox box;
  box.write("pic.pcx", tilePicture(3));
  // A link to a file that is not there yet: the same file as its target.
  fs::create_symlink("c1.rom", box.path("c2.rom"));
  const auto same = box.run("pcxcrom", {"0", "pic.pcx", "c1.rom", "c2.rom"});
  EXPECT_EQ(same.status, 1);
  EXPECT_EQ(same.err, "pcxcrom: 'c1.rom' and 'c2.rom' are the same file; give each its own name\n");
  EXPECT_FALSE(box.exists("c1.rom"));

  // A dangling link as an output: its target is made, and it stays a link.
  fs::create_symlink("real.rom", box.path("fix.rom"));
  const auto dangling = box.run("pcxsrom", {"0", "pic.pcx", "fix.rom"});
  EXPECT_EQ(dangling.status, 0) << dangling.err;
  EXPECT_TRUE(fs::is_symlink(box.path("fix.rom")));
  EXPECT_EQ(box.read("real.rom").size(), 65536u);

  // A loop of links is refused.
  fs::create_symlink("loop2", box.path("loop1"));
  fs::create_symlink("loop1", box.path("loop2"));
  const auto loop = box.run("pcxsrom", {"0", "pic.pcx", "loop1"});
  EXPECT_EQ(loop.status, 1);
  EXPECT_EQ(loop.err, "pcxsrom: cannot read ROM file 'loop1': Too many levels of symbolic links\n");
  const auto loopOnly = box.run("pcxcrom", {"0", "pic.pcx", "c3.rom", "loop1"});  // offset 0 reads nothing
  EXPECT_EQ(loopOnly.status, 1);
  EXPECT_EQ(loopOnly.err, "pcxcrom: cannot write ROM file 'loop1': it is a loop of symbolic links\n");
  EXPECT_FALSE(box.exists("c3.rom"));
  EXPECT_TRUE(fs::is_symlink(box.path("loop1")));

  // A file with two names is not split from its other name.
  box.write("one.rom", Bytes(100, 9));
  fs::create_hard_link(box.path("one.rom"), box.path("two.rom"));
  const auto linked = box.run("pcxsrom", {"0", "pic.pcx", "one.rom"});
  EXPECT_EQ(linked.status, 1);
  EXPECT_EQ(linked.err,
            "pcxsrom: cannot write ROM file 'one.rom': it has 2 names (hard links), and replacing it would split them; "
            "write to one name only\n");
  EXPECT_EQ(fs::hard_link_count(box.path("one.rom")), 2u);
  EXPECT_EQ(box.read("two.rom"), Bytes(100, 9));

  // romview's palette is an input too.
  box.write("s1.rom", Bytes(64, 0x12));
  box.write("demo.pal", Bytes(32, 0x0F));
  const auto palette = box.run("romview", {"fix", "s1.rom", "--palette", "demo.pal", "-o", "demo.pal"});
  EXPECT_EQ(palette.status, 1);
  EXPECT_EQ(palette.err, "romview: 'demo.pal' and 'demo.pal' are the same file; give each its own name\n");
  EXPECT_EQ(box.read("demo.pal"), Bytes(32, 0x0F));
}

TEST(Surroundings, AReplacedFileKeepsItsOwnerAndPermissions) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  Sandbox box;
  box.write("pic.pcx", tilePicture(3));
  box.write("s1.rom", Bytes(100, 1));
  ASSERT_EQ(chown(box.path("s1.rom").c_str(), 65534, 65534), 0);
  fs::permissions(box.path("s1.rom"), fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_EQ(box.run("pcxsrom", {"0", "pic.pcx", "s1.rom"}).status, 0);
  struct stat status {};
  ASSERT_EQ(stat(box.path("s1.rom").c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 65534u);
  EXPECT_EQ(status.st_gid, 65534u);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
}

TEST(Surroundings, InputsWithoutEndAreRefused) {
  Sandbox box;
  box.write("s1.rom", Bytes(64, 0x12));
  const auto picture = box.run("pcxcrom", {"0", "/dev/zero", "c1.rom", "c2.rom"});
  EXPECT_EQ(picture.status, 1);
  EXPECT_EQ(picture.err,
            "pcxcrom: cannot read picture '/dev/zero': it holds more than 268435456 bytes, the most the kit reads here\n");
  // A map is read as far as the largest map reaches: /dev/zero is a map of
  // no cells.
  const auto map = box.run("lvlconv", {"0", "/dev/zero", "level.bin"});
  EXPECT_EQ(map.status, 0) << map.err;
  EXPECT_TRUE(box.read("level.bin").empty());
  EXPECT_EQ(box.namesBut({"s1.rom", "level.bin"}), std::vector<std::string>{});
}

// A description, a picture, a palette or a map is a file: a pipe would be
// waited on for ever and a device read to the limit, so both are refused at
// once, as a folder is, naming what they are.
TEST(Surroundings, OnlyRegularFilesAreReadAsDescriptionsPicturesPalettesAndMaps) {
  Sandbox box;
  ASSERT_EQ(mkfifo(box.path("pipe").c_str(), 0600), 0);
  fs::create_directory(box.path("folder"));
  box.write("s1.rom", Bytes(64, 0x12));
  const std::string outputs = "[output]\nc1 = \"c1.rom\"\nc2 = \"c2.rom\"\npalettes = \"pal.bin\"\n";
  const struct {
    std::string name, what;
  } sources[] = {{"pipe", "it is a pipe (FIFO), not a file"},
                 {"/dev/zero", "it is a device, not a file"},
                 {"folder", "it is a directory"}};
  for (const auto& source : sources) {
    const auto description = box.run("gfxbuild", {source.name});
    EXPECT_EQ(description.status, 1);
    EXPECT_EQ(description.err, "gfxbuild: cannot read description '" + source.name + "': " + source.what + "\n");
    box.write("game.toml", outputs + "[[sprite]]\nname = \"a\"\npicture = \"" + source.name + "\"\n");
    const auto picture = box.run("gfxbuild", {"game.toml"});
    EXPECT_EQ(picture.status, 1);
    EXPECT_EQ(picture.err, "gfxbuild: game.toml:5: sprite 'a': cannot read picture '" + source.name + "': " +
                               source.what + "\n");
    const auto palette = box.run("romview", {"fix", "s1.rom", "-o", "o.png", "--palette", source.name});
    EXPECT_EQ(palette.status, 1);
    EXPECT_EQ(palette.err, "romview: cannot read palette '" + source.name + "': " + source.what + "\n");
    const auto map = box.run("romview", {"gfx", source.name, "-o", "o.png"});
    EXPECT_EQ(map.status, 1);
    EXPECT_EQ(map.err, "romview: cannot read map '" + source.name + "': " + source.what + "\n");
  }
  EXPECT_EQ(box.namesBut({"pipe", "folder", "s1.rom", "game.toml"}), std::vector<std::string>{});
}

TEST(Surroundings, AStandardOutputThatCannotBeWrittenIsAFailure) {
  Sandbox box;
  box.write("pic.pcx", tilePicture(3));
  testkit::RunOptions full;
  full.stdoutTo = "/dev/full";
  const auto result = box.run("pcxcrom", {"0", "pic.pcx", "c1.rom", "c2.rom"}, full);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "pcxcrom: cannot write standard output: No space left on device\n");
  testkit::RunOptions closed;
  closed.stdoutClosed = true;
  const auto none = box.run("pcxsrom", {"0", "pic.pcx", "s1.rom"}, closed);
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "pcxsrom: cannot write standard output: Bad file descriptor\n");
}

TEST(Surroundings, ANulInATypedNameCannotBeOpened) {
  Sandbox box;
  box.write("s1.rom", Bytes(64, 1));
  const auto result = box.run("sromdump", {}, testkit::input(std::string("s1.rom\0.bak\nout.bin\n", 20)));
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.out.find("\nCan't open s1.rom"), std::string::npos) << result.out;
  EXPECT_EQ(result.err, "sromdump: cannot open 's1.rom': the typed name holds a NUL byte\n");
  EXPECT_FALSE(box.exists("out.bin"));
}

TEST(Surroundings, APictureTallerThanAPngHoldsIsRefused) {
  // 268,435,456 fix tiles in one column would be 2^31 pixels tall; the file
  // is sparse.
  Sandbox box;
  {
    std::ofstream big(box.path("big.rom"), std::ios::binary);
  }
  fs::resize_file(box.path("big.rom"), std::uint64_t{268435456} * 32);
  testkit::RunOptions options;
  options.readFiles = false;  // the sparse file would be read whole
  const auto result = box.run("romview", {"fix", "big.rom", "--columns", "1", "-o", "tall.png"}, options);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "romview: the picture would be 2147483648 pixels tall, more than a PNG holds (2147483647); draw fewer tiles "
            "(--count) or more to a row (--columns)\n");
  EXPECT_FALSE(box.exists("tall.png"));
}
