// Files and numbers: whole-file reads, atomic replacement, same-file checks,
// the existing-ROM read, argument numbers and zeroed blocks for images.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <climits>
#include <filesystem>
#include <functional>

#include "common/base64.h"
#include "common/files.h"
#include "common/report.h"
#include "common/number.h"
#include "common/zeroed_block.h"
#include "support/tool_runner.h"

namespace fs = std::filesystem;
using testkit::Bytes;

namespace {

std::size_t entriesIn(const fs::path& dir) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

}  // namespace

TEST(ParseIntArgument, ReadsLikeTheStandardConversion) {
  const struct {
    const char* text;
    int value;
  } cases[] = {
      {"0", 0},           {"15360", 15360},       {" 64a", 64},           {"\t+64", 64},
      {" +64z", 64},      {"-32", -32},           {"abc", 0},             {"", 0},
      {"-", 0},           {"+-5", 0},             {"12 34", 12},          {"0x40", 0},
      {"2147483647", INT_MAX}, {"2147483648", INT_MAX}, {"99999999999999999999999", INT_MAX},
      {"-2147483648", INT_MIN}, {"-2147483649", INT_MIN}, {"-99999999999999999999", INT_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(kit::parseIntArgument(c.text), c.value) << '"' << c.text << '"';
}

TEST(ParseOffset, ReadsDecimalAndBothHexFormsAsGiven) {
  const struct {
    const char* text;
    std::optional<std::int64_t> value;
  } cases[] = {
      {"0", 0},           {"15360", 15360},       {" +64", 64},         {"-32", -32},
      {"0x5C00", 0x5C00}, {"0X5c00", 0x5C00},     {"$5C00", 0x5C00},    {"-$6000", -0x6000},
      {"\t$ff", 255},     {"99999999999", 99999999999}, {"0x7FFFFFFF00", 0x7FFFFFFF00},
      {"99999999999999999999999", std::int64_t{1} << 62}, {"-$FFFFFFFFFFFFFFFFFFFF", -(std::int64_t{1} << 62)},
      {"", std::nullopt}, {"abc", std::nullopt}, {"15360k", std::nullopt}, {"0x", std::nullopt},
      {"$", std::nullopt}, {"$0x10", std::nullopt}, {"0x$10", std::nullopt}, {"$-5", std::nullopt},
      {"$1G", std::nullopt}, {"12 ", std::nullopt}, {"--5", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(kit::parseOffset(c.text), c.value) << '"' << c.text << '"';
}

TEST(ReadWholeFile, TellsMissingFromUnreadable) {
  testkit::Sandbox box;
  box.write("data", Bytes{1, 2, 3});
  fs::create_directory(box.path("folder"));

  const kit::Result<Bytes> ok = kit::readWholeFile(box.path("data").string(), 100);
  ASSERT_TRUE(ok);
  EXPECT_EQ(*ok, (Bytes{1, 2, 3}));
  const kit::Result<Bytes> missing = kit::readWholeFile(box.path("none").string(), 100);
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.failure().missing);
  const kit::Result<Bytes> folder = kit::readWholeFile(box.path("folder").string(), 100);
  ASSERT_FALSE(folder);
  EXPECT_FALSE(folder.failure().missing);
  EXPECT_EQ(folder.reason(), "it is a directory");
}

TEST(ReadWholeFile, NeverReadsPastItsLimit) {
  KIT_POSIX_ONLY("/dev/zero");
  testkit::Sandbox box;
  box.write("data", Bytes(100, 7));
  EXPECT_EQ(*kit::readWholeFile(box.path("data").string(), 100), Bytes(100, 7));
  const kit::Result<Bytes> over = kit::readWholeFile(box.path("data").string(), 99);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.reason(), "it holds more than 99 bytes, the most the kit reads here");
  EXPECT_EQ(*kit::readWholeFile(box.path("data").string(), 10, kit::OverLimit::Cut), Bytes(10, 7));
  // A device that never ends is refused at the limit, not read for ever.
  EXPECT_FALSE(kit::readWholeFile("/dev/zero", 1 << 20));
  EXPECT_EQ(kit::readWholeFile("/dev/zero", 1 << 20, kit::OverLimit::Cut)->size(), 1u << 20);
}

TEST(ReadExistingRom, MissingFilesBeginZerosAndShortOnesAreFilled) {
  KIT_POSIX_ONLY("/dev/null");
  testkit::Sandbox box;
  box.write("short.rom", Bytes{7, 8});
  box.write("long.rom", Bytes(10, 9));
  Bytes large(3 << 20);  // spans more than one large page
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<std::uint8_t>(i * 131 + i / 4099);
  box.write("large.rom", large);
  fs::create_directory(box.path("folder"));
  Bytes largePadded = large;
  largePadded.resize(4 << 20, 0);

  // Both readers, the one into a vector and the one into a zeroed block,
  // give the same image or the same refusal.
  using Reader = std::function<kit::Result<Bytes>(const std::string&, std::size_t)>;
  const Reader readers[] = {
      [](const std::string& name, std::size_t minimum) { return kit::readExistingRom(name, minimum); },
      [](const std::string& name, std::size_t minimum) -> kit::Result<Bytes> {
        const kit::Result<kit::ZeroedBlock> block = kit::readExistingRomBlock(name, minimum);
        if (!block) return block.failure();
        return Bytes(block->bytes().begin(), block->bytes().end());
      },
  };
  for (const Reader& read : readers) {
    EXPECT_EQ(*read(box.path("none.rom").string(), 4), Bytes(4, 0));
    EXPECT_EQ(*read(box.path("short.rom").string(), 4), (Bytes{7, 8, 0, 0}));
    EXPECT_EQ(*read(box.path("long.rom").string(), 4), Bytes(10, 9));
    EXPECT_EQ(*read(box.path("large.rom").string(), 1 << 20), large);
    EXPECT_EQ(*read(box.path("large.rom").string(), 4 << 20), largePadded);
    EXPECT_EQ(*read("/dev/null", 4), Bytes(4, 0));
    const kit::Result<Bytes> folder = read(box.path("folder").string(), 4);
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.reason(), "cannot read ROM file '" + box.path("folder").string() + "': it is a directory");
  }
}

TEST(ReplaceFile, ReplacesWholeAndKeepsPermissionsAndLinks) {
  KIT_POSIX_ONLY("symbolic links and permission bits");
  testkit::Sandbox box;
  box.write("target", Bytes(100, 7));
  fs::permissions(box.path("target"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink("target", box.path("link"));

  const kit::Status linked = kit::replaceFile("test file", box.path("link").string(), Bytes{9, 9});
  ASSERT_TRUE(linked) << linked.reason();
  EXPECT_TRUE(fs::is_symlink(box.path("link")));
  EXPECT_EQ(box.read("target"), (Bytes{9, 9}));
  EXPECT_EQ(fs::status(box.path("target")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  const kit::Status fresh = kit::replaceFile("test file", box.path("fresh").string(), Bytes{});
  ASSERT_TRUE(fresh) << fresh.reason();
  EXPECT_TRUE(box.exists("fresh"));
  EXPECT_TRUE(box.read("fresh").empty());
  EXPECT_EQ(entriesIn(box.dir()), 3u);
}

TEST(ReplaceFile, RefusalsAndDevices) {
  KIT_POSIX_ONLY("/dev/full and /dev/null");
  testkit::Sandbox box;
  fs::create_directory(box.path("folder"));
  const kit::Status folder = kit::replaceFile("test file", box.path("folder").string(), Bytes{1});
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.reason(), "cannot write test file '" + box.path("folder").string() + "': it is a directory");

  const kit::Status full = kit::replaceFile("test file", "/dev/full", Bytes(10000, 1));
  ASSERT_FALSE(full);
  EXPECT_EQ(full.reason().rfind("cannot write test file '/dev/full': ", 0), 0u) << full.reason();
  EXPECT_TRUE(kit::replaceFile("test file", "/dev/null", Bytes(10, 1)));
}

#ifndef _WIN32
// RLIMIT_FSIZE and fork are POSIX's.
TEST(ReplaceFile, AWriteThatFailsAfterTheTemporaryFileExistsLeavesTheOldFileAlone) {
  // In a child limited to files of 100 bytes, the temporary file is created
  // and then cannot be written whole: the old file must stay, and no
  // temporary file with it.
  testkit::Sandbox box;
  box.write("old.rom", Bytes(50, 5));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    const kit::Status written = kit::replaceFile("ROM file", box.path("old.rom").string(), Bytes(10000, 1));
    _exit(written ? 0 : (written.reason().find("File too large") != std::string::npos ? 3 : 4));
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(box.read("old.rom"), Bytes(50, 5));
  EXPECT_EQ(entriesIn(box.dir()), 1u);
}

#endif

TEST(ReplaceFile, ReadOnlyDirectoryKeepsTheOldFile) {
  testkit::Sandbox box;
  fs::create_directory(box.path("ro"));
  box.write("ro/old", Bytes{5, 5});
  const std::optional<std::string> refusal = box.lockDirectory("ro");
  if (!refusal) GTEST_SKIP() << "this file system cannot make a directory read-only";
  const kit::Status written = kit::replaceFile("test file", box.path("ro/old").string(), Bytes{1});
  box.unlockDirectory("ro");
  ASSERT_FALSE(written);
  EXPECT_NE(written.reason().find(*refusal), std::string::npos) << written.reason();
  EXPECT_EQ(box.read("ro/old"), (Bytes{5, 5}));
  EXPECT_EQ(entriesIn(box.path("ro")), 1u);
}

TEST(IsSameFile, SeesThroughSpellingsAndLinks) {
  KIT_POSIX_ONLY("symbolic links");
  testkit::Sandbox box;
  box.write("a", Bytes{1});
  box.write("b", Bytes{1});
  fs::create_symlink("a", box.path("link"));
  const std::string dir = box.dir().string();
  EXPECT_TRUE(kit::isSameFile(dir + "/a", dir + "/./a"));
  EXPECT_TRUE(kit::isSameFile(dir + "/a", dir + "/link"));
  EXPECT_FALSE(kit::isSameFile(dir + "/a", dir + "/b"));
  EXPECT_TRUE(kit::isSameFile(dir + "/new", dir + "/../" + box.dir().filename().string() + "/new"));
  EXPECT_FALSE(kit::isSameFile(dir + "/new", dir + "/other"));
  // Through a folder not made yet: once it is, the name reaches the file.
  EXPECT_TRUE(kit::isSameFile(dir + "/a", dir + "/nothere/../a"));
  EXPECT_TRUE(kit::isSameFile(dir + "/nothere/./../link", dir + "/a"));
  EXPECT_FALSE(kit::isSameFile(dir + "/nothere/../b", dir + "/a"));

  const kit::Status same = kit::checkDistinctFiles({dir + "/a", "", dir + "/b", dir + "/link"});
  ASSERT_FALSE(same);
  EXPECT_EQ(same.reason(), "'" + dir + "/a' and '" + dir + "/link' are the same file; give each its own name");
  EXPECT_TRUE(kit::checkDistinctFiles({dir + "/a", "", dir + "/b", ""}));
}

TEST(ZeroedBlock, ZerosOfTheSizeThatStayPut) {
  for (const std::size_t size : {std::size_t{1}, std::size_t{4096}, std::size_t{2} << 20, (std::size_t{5} << 20) + 3}) {
    kit::ZeroedBlock block(size);
    ASSERT_TRUE(block) << size;
    const std::span<std::uint8_t> bytes = block.bytes();
    ASSERT_EQ(bytes.size(), size);
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; })) << size;
    // Every byte is writable, and the block keeps what was written when it moves.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    kit::ZeroedBlock moved(std::move(block));
    EXPECT_FALSE(block);
    ASSERT_EQ(moved.bytes().data(), bytes.data());
    for (std::size_t i = 0; i < size; i += 4093) ASSERT_EQ(moved.bytes()[i], static_cast<std::uint8_t>(i * 7)) << i;
  }
}

TEST(TerminalText, EscapesWhatATerminalWouldObey) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"plain text, tabs\tand\nline ends", "plain text, tabs\tand\nline ends"},
      {"\x1b[2J\x07\x7f", "\\x1b[2J\\x07\\x7f"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xae", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xae"},  // UTF-8 kept
      {"\xc2\x9b" "31m", "\\xc2\\x9b" "31m"},                // C1 control (CSI)
      {"\xff\xc0\xaf\xe0\x80\xaf", "\\xff\\xc0\\xaf\\xe0\\x80\\xaf"},  // not UTF-8, overlong forms
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},                  // a surrogate
      {"cut \xe2\x82", "cut \\xe2\\x82"},
  };
  for (const auto& c : cases) EXPECT_EQ(kit::terminalText(c.in), c.out) << c.in;
}

TEST(Base64, TheStandardsVectorsBothWays) {
  // RFC 4648, section 10.
  const std::pair<std::string, std::string> vectors[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : vectors) {
    const Bytes bytes(plain.begin(), plain.end());
    EXPECT_EQ(kit::base64Encoded(bytes), encoded) << plain;
    EXPECT_EQ(kit::base64Decoded(encoded), std::optional<Bytes>(bytes)) << encoded;
  }
  // Every byte value, through both alphabets' ends.
  Bytes all(256);
  for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  EXPECT_EQ(kit::base64Decoded(kit::base64Encoded(all)), std::optional<Bytes>(all));
  EXPECT_EQ(kit::base64Decoded(" Zm9v\nYmFy\r\n"), std::optional<Bytes>(Bytes{'f', 'o', 'o', 'b', 'a', 'r'}));
  EXPECT_EQ(kit::base64Decoded("Zm9v*"), std::nullopt);
  EXPECT_EQ(kit::base64Decoded("Zg==Zg"), std::nullopt);
}
