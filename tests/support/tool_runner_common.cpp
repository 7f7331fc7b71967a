// What the tool runners of both systems share.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "support/tool_runner.h"

namespace testkit {

// A file that cannot be opened gives an empty result, not an error, so check exists() where the
// difference matters. Binary mode keeps "\r\n" as it stands on Windows.
Bytes readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes toBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

void Sandbox::write(const std::string& name, const Bytes& bytes) const {
  std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void Sandbox::write(const std::string& name, const std::string& text) const { write(name, toBytes(text)); }

Bytes Sandbox::read(const std::string& name) const { return readFile(path(name)); }

// The link itself is asked about, not its target, so a dangling symlink counts as existing. If the
// status cannot be had, the answer is false.
bool Sandbox::exists(const std::string& name) const {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path(name), ec));
}

namespace {

std::string utf8Name(const std::filesystem::path& path) {
  const std::u8string name = path.filename().u8string();
  return std::string(name.begin(), name.end());
}

}  // namespace

std::map<std::string, Bytes> Sandbox::files() const {
  std::map<std::string, Bytes> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir_, ec)) {
    // is_regular_file follows links, so links have to be ruled out apart; otherwise a link to a
    // file would be listed with its target's bytes.
    if (entry.is_regular_file(ec) && !entry.is_symlink(ec)) files[utf8Name(entry.path())] = readFile(entry.path());
  }
  return files;
}

std::vector<std::string> Sandbox::namesBut(const std::vector<std::string>& known) const {
  std::vector<std::string> others;
  // Directories and links are named here too, unlike in files(), and a directory that cannot be
  // opened throws.
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
    const std::string name = utf8Name(entry.path());
    if (std::find(known.begin(), known.end(), name) == known.end()) others.push_back(name);
  }
  return others;
}

void expectRefused(const ToolResult& result, const std::string& out, const std::string& err,
                   const std::map<std::string, Bytes>& files, const std::string& what) {
  EXPECT_EQ(result.status, 1) << what;
  EXPECT_EQ(result.out, out) << what;
  EXPECT_EQ(result.err, err) << what;
  // Equal counts, together with every expected name being found below, prove that the tool added
  // no file.
  EXPECT_EQ(result.files.size(), files.size()) << what;
  for (const auto& [name, bytes] : files) {
    // ASSERT leaves the function here, so at() below cannot throw for a missing name.
    ASSERT_TRUE(result.files.count(name)) << what << ": " << name << " is gone";
    EXPECT_EQ(result.files.at(name), bytes) << what << ": " << name;
  }
}

}  // namespace testkit
