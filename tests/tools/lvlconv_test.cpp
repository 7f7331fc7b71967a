/*
 * Runs the lvlconv command-line tool in a throwaway sandbox and checks its exit status, both
 * output streams and the files it leaves. Each test writes map files first, since the tool reads
 * them from the sandbox by name, then compares what comes back. A successful run adds the offset
 * to each map cell and writes the sums as 16-bit big-endian words. Notes and errors are expected
 * on stderr, while the banner and the syntax line go to stdout.
 */
#include <gtest/gtest.h>

#include "support/map_writer.h"
#include "support/tool_runner.h"

using testkit::Bytes;
using testkit::Sandbox;
using testkit::mapFile;

namespace {

// Expected at the start of stdout in every run here, refused ones included.
const std::string Banner = "Mapmaker to Neo Geo map converter.\n";
const std::string Syntax = "Command syntax is: lvlconv Offset Infile Outfile\n";

}  // namespace

// Offset 256 is 0x100, so cell 0x10 becomes 0x0110, stored as 01 10. Three cells give six bytes.
TEST(LvlconvCli, ConvertsSilently) {
  Sandbox box;
  box.write("level.map", mapFile(3, 1, {0x10, 0x20, 0x30}));
  // The old output is longer than the new one, so the comparison below fails if the file is
  // overwritten in place without being cut to length.
  box.write("level.bin", Bytes(100, 0xFF));
  // The surplus fourth argument must draw a note only; the status stays 0.
  const auto result = box.run("lvlconv", {"256", "level.map", "level.bin", "ignored"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, Banner);
  EXPECT_EQ(result.err, "lvlconv: note: the arguments after the 3rd are not used: 'ignored'\n");
  EXPECT_EQ(result.files.at("level.bin"), (Bytes{0x01, 0x10, 0x01, 0x20, 0x01, 0x30}));
}

TEST(LvlconvCli, RefusalsWriteNothing) {
  const struct {
    // Label that tells the cases apart when one fails.
    const char* what;
    std::vector<std::string> args;
    std::string out;
    std::string err;
  } cases[] = {
      {"no arguments", {}, Banner + Syntax, ""},
      {"two arguments", {"0", "level.map"}, Banner + Syntax, ""},
      {"empty Infile", {"0", "", "out.bin"}, Banner + Syntax, ""},
      {"empty Outfile", {"0", "level.map", ""}, Banner + Syntax, ""},
      {"missing map", {"0", "none.map", "out.bin"}, Banner, "lvlconv: cannot open map 'none.map': no such file\n"},
      {"map is a directory", {"0", "folder", "out.bin"}, Banner,
       "lvlconv: cannot open map 'folder': it is a directory\n"},
      {"same file", {"0", "level.map", "./level.map"}, Banner,
       "lvlconv: 'level.map' and './level.map' are the same file; give each its own name\n"},
      {"too many cells", {"0", "huge.map", "out.bin"}, Banner,
       "lvlconv: map 'huge.map' has 1025 x 1024 = 1049600 cells; at most 1048576 can be converted\n"},
      {"negative cells", {"0", "negative.map", "out.bin"}, Banner,
       "lvlconv: map 'negative.map' has -2 x 4 = -8 cells; at most 1048576 can be converted\n"},
      {"output is a directory", {"0", "level.map", "folder"}, Banner,
       "lvlconv: cannot write map word file 'folder': it is a directory\n"},
  };
  for (const auto& c : cases) {
    Sandbox box;
    box.write("level.map", mapFile(2, 2, {1, 2, 3, 4}));
    // The limit is 1024 x 1024 = 1048576 cells; one more column gives 1049600.
    box.write("huge.map", mapFile(1025, 1024, {}));
    box.write("negative.map", mapFile(-2, 4, {}));
    // Serves as the input in one case and as the output in another.
    std::filesystem::create_directory(box.path("folder"));
    testkit::expectRefused(box.run("lvlconv", c.args), c.out, c.err,
                           {{"level.map", mapFile(2, 2, {1, 2, 3, 4})},
                            {"huge.map", mapFile(1025, 1024, {})},
                            {"negative.map", mapFile(-2, 4, {})}},
                           c.what);
  }
}

// Short inputs are read as they always were (the header's missing bytes as
// zeros), and the user hears of it; the exit status stays 0.
TEST(LvlconvCli, ShortOrEmptyMapsAreNamed) {
  // Cut to 20 bytes below, it still yields a count of 4 cells, so the expected output is four zero
  // words, 8 bytes.
  const Bytes twoByTwo = mapFile(2, 2, {1, 2, 3, 4});
  const struct {
    std::string what;
    Bytes map;
    Bytes words;
    std::string err;
  } cases[] = {
      {"100 bytes", Bytes(100, 0), {},
       "lvlconv: note: 'level.map' is 100 bytes, shorter than the 308-byte map header (the bytes it lacks read as "
       "0): 0 of its 0 cells read, so the output is empty\n"},
      {"a cut header that names cells", Bytes(twoByTwo.begin(), twoByTwo.begin() + 20), Bytes(8, 0),
       "lvlconv: note: 'level.map' is 20 bytes, shorter than the 308-byte map header (the bytes it lacks read as "
       "0): 0 of its 4 cells read; the other cells count as 0\n"},
      {"no cells", mapFile(0, 7, {}), {},
       "lvlconv: note: 'level.map' holds no map cells (it is 0 x 7), so the output is empty\n"},
      {"whole", twoByTwo, {0, 1, 0, 2, 0, 3, 0, 4}, ""},
  };
  for (const auto& c : cases) {
    Sandbox box;
    box.write("level.map", c.map);
    const auto result = box.run("lvlconv", {"0", "level.map", "level.bin"});
    EXPECT_EQ(result.status, 0) << c.what;
    EXPECT_EQ(result.out, Banner) << c.what;
    EXPECT_EQ(result.err, c.err) << c.what;
    EXPECT_EQ(result.files.at("level.bin"), c.words) << c.what;
  }
}

TEST(LvlconvCli, AFailedWriteIsReported) {
  KIT_POSIX_ONLY("/dev/full");
  Sandbox box;
  box.write("level.map", mapFile(2, 2, {1, 2, 3, 4}));
  // The device can be opened, but writing to it fails for lack of space, so this reaches the write
  // error, not the open error.
  const auto result = box.run("lvlconv", {"0", "level.map", "/dev/full"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, Banner);
  // Only the start is compared, because the reason after it is not fixed here.
  EXPECT_EQ(result.err.rfind("lvlconv: cannot write map word file '/dev/full': ", 0), 0u) << result.err;
}
