#include <gtest/gtest.h>

#include "support/map_writer.h"
#include "support/tool_runner.h"

using testkit::Bytes;
using testkit::Sandbox;
using testkit::mapFile;

namespace {

const std::string Banner = "Mapmaker to Neo Geo map converter.\n";
const std::string Syntax = "Command syntax is: lvlconv Offset Infile Outfile\n";

}  // namespace

TEST(LvlconvCli, ConvertsSilently) {
  Sandbox box;
  box.write("level.map", mapFile(3, 1, {0x10, 0x20, 0x30}));
  box.write("level.bin", Bytes(100, 0xFF));
  const auto result = box.run("lvlconv", {"256", "level.map", "level.bin", "ignored"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, Banner);
  EXPECT_EQ(result.err, "lvlconv: note: the arguments after the 3rd are not used: 'ignored'\n");
  EXPECT_EQ(result.files.at("level.bin"), (Bytes{0x01, 0x10, 0x01, 0x20, 0x01, 0x30}));
}

TEST(LvlconvCli, RefusalsWriteNothing) {
  const struct {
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
    box.write("huge.map", mapFile(1025, 1024, {}));
    box.write("negative.map", mapFile(-2, 4, {}));
    std::filesystem::create_directory(box.path("folder"));
    testkit::expectRefused(box.run("lvlconv", c.args), c.out, c.err,
                           {{"level.map", mapFile(2, 2, {1, 2, 3, 4})},
                            {"huge.map", mapFile(1025, 1024, {})},
                            {"negative.map", mapFile(-2, 4, {})}},
                           c.what);
  }
}

TEST(LvlconvCli, AFailedWriteIsReported) {
  KIT_POSIX_ONLY("/dev/full");
  Sandbox box;
  box.write("level.map", mapFile(2, 2, {1, 2, 3, 4}));
  const auto result = box.run("lvlconv", {"0", "level.map", "/dev/full"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, Banner);
  EXPECT_EQ(result.err.rfind("lvlconv: cannot write map word file '/dev/full': ", 0), 0u) << result.err;
}
