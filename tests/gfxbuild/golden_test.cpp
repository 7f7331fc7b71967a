// The golden cases of gfxbuild: each folder of tests/gfxbuild/cases holds a
// description (game.toml), its pictures, and in expected/ what the build
// gives: the exit status, standard output (without its "time:" line),
// standard error, and every file written (files.txt lists each one's size
// and name; files/ holds each without its trailing zero bytes). One test per
// folder builds it in a sandbox and compares everything; adding a case is
// adding a folder (scripts/update-golden.py writes its expected/).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "picture/png.h"
#include "support/tool_runner.h"

namespace fs = std::filesystem;
using testkit::Bytes;
using testkit::Sandbox;

namespace {

const fs::path Cases = fs::path(KIT_SOURCE_DIR) / "tests" / "gfxbuild" / "cases";

std::vector<std::string> caseNames() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(Cases, ec)) {
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string text(const fs::path& file) {
  const Bytes bytes = testkit::readFile(file);
  return std::string(bytes.begin(), bytes.end());
}

// Line ends as "\n" (the Windows console writes "\r\n").
std::string unixLines(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
  return s;
}

std::string withoutTimeLine(const std::string& out) {
  std::istringstream lines(out);
  std::string line, kept;
  while (std::getline(lines, line)) {
    if (line.rfind("time: ", 0) != 0) kept += line + "\n";
  }
  return kept;
}

// Every regular file under `folder`, by its name relative to it, with '/'.
std::set<std::string> tree(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) names.insert(fs::relative(entry.path(), folder).generic_string());
  }
  return names;
}

bool usesPng(const fs::path& folder) {
  for (const std::string& name : tree(folder)) {
    if (name.rfind("expected/", 0) != 0 && fs::path(name).extension() == ".png") return true;
  }
  return false;
}

class GoldenCase : public testing::TestWithParam<std::string> {};

TEST_P(GoldenCase, BuildsWhatItExpects) {
  const fs::path folder = Cases / GetParam();
  if (usesPng(folder) && !kit::pngSupported()) GTEST_SKIP() << "its pictures are PNG, and this build reads no PNG";
  const fs::path expected = folder / "expected";
  ASSERT_TRUE(fs::is_directory(expected)) << "no expected/: run scripts/update-golden.py";
  Sandbox box;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename() != "expected") {
      fs::copy(entry.path(), box.dir() / entry.path().filename(), fs::copy_options::recursive);
    }
  }
  const std::set<std::string> inputs = tree(box.dir());
  testkit::RunOptions options;
  options.readFiles = false;
  const auto result = box.run("gfxbuild", {"game.toml"}, options);

  EXPECT_EQ(std::to_string(result.status) + "\n", text(expected / "status"));
  EXPECT_EQ(withoutTimeLine(unixLines(result.out)), text(expected / "stdout"));
  EXPECT_EQ(unixLines(result.err), text(expected / "stderr"));

  std::map<std::string, std::uint64_t> sizes;
  std::istringstream listing(text(expected / "files.txt"));
  std::uint64_t size = 0;
  std::string name;
  while (listing >> size >> name) sizes[name] = size;
  std::map<std::string, std::uint64_t> written;
  for (const std::string& file : tree(box.dir())) {
    if (!inputs.count(file)) written[file] = fs::file_size(box.dir() / file);
  }
  EXPECT_EQ(written, sizes) << "the files written";
  for (const auto& [file, bytes] : sizes) {
    if (!written.count(file)) continue;
    const Bytes got = box.read(file);
    const Bytes trimmed = testkit::readFile(expected / "files" / file);
    ASSERT_LE(trimmed.size(), got.size()) << file;
    EXPECT_TRUE(std::equal(trimmed.begin(), trimmed.end(), got.begin())) << file << " differs";
    EXPECT_TRUE(std::all_of(got.begin() + static_cast<std::ptrdiff_t>(trimmed.size()), got.end(),
                            [](std::uint8_t b) { return b == 0; }))
        << file << " differs after its last expected byte";
  }
  // Every input is as it was.
  for (const std::string& file : inputs) EXPECT_EQ(box.read(file), testkit::readFile(folder / file)) << file;
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenCase, testing::ValuesIn(caseNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
