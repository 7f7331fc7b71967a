#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "common/files.h"
#include "common/number.h"
#include "support/tool_runner.h"

namespace fs = std::filesystem;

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

TEST(ReadWholeFile, TellsMissingFromUnreadable) {
  testkit::Sandbox box;
  box.write("data", testkit::Bytes{1, 2, 3});
  fs::create_directory(box.path("folder"));

  const kit::FileRead ok = kit::readWholeFile(box.path("data").string());
  EXPECT_EQ(ok.status, kit::ReadStatus::Ok);
  EXPECT_EQ(ok.bytes, (kit::Bytes{1, 2, 3}));
  EXPECT_EQ(kit::readWholeFile(box.path("none").string()).status, kit::ReadStatus::Missing);
  const kit::FileRead folder = kit::readWholeFile(box.path("folder").string());
  EXPECT_EQ(folder.status, kit::ReadStatus::Failed);
  EXPECT_NE(folder.reason.find("directory"), std::string::npos);
}

TEST(ReplaceFile, ReplacesWholeAndKeepsPermissionsAndLinks) {
  testkit::Sandbox box;
  box.write("target", testkit::Bytes(100, 7));
  fs::permissions(box.path("target"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink("target", box.path("link"));
  std::string reason;

  ASSERT_TRUE(kit::replaceFile(box.path("link").string(), testkit::Bytes{9, 9}, reason)) << reason;
  EXPECT_TRUE(fs::is_symlink(box.path("link")));
  EXPECT_EQ(box.read("target"), (testkit::Bytes{9, 9}));
  EXPECT_EQ(fs::status(box.path("target")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  ASSERT_TRUE(kit::replaceFile(box.path("fresh").string(), testkit::Bytes{}, reason)) << reason;
  EXPECT_TRUE(box.exists("fresh"));
  EXPECT_TRUE(box.read("fresh").empty());
  EXPECT_EQ(std::distance(fs::directory_iterator(box.dir()), fs::directory_iterator()), 3);
}

TEST(ReplaceFile, FailsWithoutLeavingTemporaryFiles) {
  testkit::Sandbox box;
  std::string reason;
  fs::create_directory(box.path("folder"));
  EXPECT_FALSE(kit::replaceFile(box.path("folder").string(), testkit::Bytes{1}, reason));
  EXPECT_NE(reason.find("directory"), std::string::npos);

  EXPECT_FALSE(kit::replaceFile("/dev/full", testkit::Bytes(10000, 1), reason));
  EXPECT_FALSE(reason.empty());
  EXPECT_TRUE(kit::replaceFile("/dev/null", testkit::Bytes(10, 1), reason)) << reason;

}

TEST(ReplaceFile, ReadOnlyDirectoryKeepsTheOldFile) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only directories";
  testkit::Sandbox box;
  std::string reason;
  fs::create_directory(box.path("ro"));
  box.write("ro/old", testkit::Bytes{5, 5});
  fs::permissions(box.path("ro"), fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(kit::replaceFile(box.path("ro/old").string(), testkit::Bytes{1}, reason));
  fs::permissions(box.path("ro"), fs::perms::owner_all);
  EXPECT_EQ(box.read("ro/old"), (testkit::Bytes{5, 5}));
  EXPECT_EQ(std::distance(fs::directory_iterator(box.path("ro")), fs::directory_iterator()), 1);
}

TEST(IsSameFile, SeesThroughSpellingsAndLinks) {
  testkit::Sandbox box;
  box.write("a", testkit::Bytes{1});
  box.write("b", testkit::Bytes{1});
  fs::create_symlink("a", box.path("link"));
  const std::string dir = box.dir().string();
  EXPECT_TRUE(kit::isSameFile(dir + "/a", dir + "/./a"));
  EXPECT_TRUE(kit::isSameFile(dir + "/a", dir + "/link"));
  EXPECT_FALSE(kit::isSameFile(dir + "/a", dir + "/b"));
  EXPECT_TRUE(kit::isSameFile(dir + "/new", dir + "/../" + box.dir().filename().string() + "/new"));
  EXPECT_FALSE(kit::isSameFile(dir + "/new", dir + "/other"));
}
