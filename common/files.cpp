#include "common/files.h"

#include "common/output_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace kit {

std::string systemReason(int errorNumber) { return std::strerror(errorNumber); }

Failure fileFailure(const std::string& doing, const std::string& name, const Failure& why) {
  return Failure{doing + " '" + name + "': " + why.text, why.missing};
}

Result<Bytes> readWholeFile(const std::string& name) {
  std::error_code ec;
  const fs::file_status status = fs::status(name, ec);
  if (status.type() == fs::file_type::not_found) return Failure{"no such file", true};
  if (status.type() == fs::file_type::directory) return Failure{"it is a directory"};
  std::FILE* file = std::fopen(name.c_str(), "rb");
  if (file == nullptr) {
    const int err = errno;
    return Failure{systemReason(err), err == ENOENT};
  }
  // Read in one go when the size is known; a file that grows meanwhile, or
  // one whose size cannot be known (a pipe), is read in doubling steps.
  std::error_code sizeError;
  const std::uintmax_t size = status.type() == fs::file_type::regular ? fs::file_size(name, sizeError) : 0;
  std::size_t capacity = !sizeError && size > 0 ? static_cast<std::size_t>(size) + 1 : std::size_t{1} << 16;
  std::size_t filled = 0;
  Bytes bytes;
  for (;;) {
    bytes.resize(capacity);
    filled += std::fread(bytes.data() + filled, 1, capacity - filled, file);
    if (filled < capacity) break;
    capacity *= 2;
  }
  bytes.resize(filled);
  const bool failed = std::ferror(file) != 0;
  const int err = errno;
  std::fclose(file);
  if (failed) return Failure{systemReason(err)};
  return bytes;
}

Result<Bytes> readExistingRom(const std::string& name, std::size_t minimumSize) {
  std::error_code ec;
  if (fs::is_other(fs::status(name, ec))) return Bytes(minimumSize, 0);
  Result<Bytes> read = readWholeFile(name);
  if (!read && read.failure().missing) return Bytes(minimumSize, 0);
  if (!read) return fileFailure("cannot read ROM file", name, read.failure());
  read->resize(std::max(read->size(), minimumSize), 0);
  return read;
}

bool isSameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  if (fs::equivalent(a, b, ec) && !ec) return true;
  // Names whose files do not exist yet are compared by where they lead,
  // links followed (also a link to a file not yet made).
  const Result<fs::path> leftTarget = followLinks(a);
  const Result<fs::path> rightTarget = followLinks(b);
  if (!leftTarget || !rightTarget) return false;
  const fs::path left = fs::weakly_canonical(fs::absolute(*leftTarget, ec), ec);
  if (ec) return false;
  const fs::path right = fs::weakly_canonical(fs::absolute(*rightTarget, ec), ec);
  if (ec) return false;
  return left == right;
}

Status checkDistinctFiles(std::initializer_list<std::string> names) {
  const std::vector<std::string> list(names);
  for (std::size_t i = 0; i < list.size(); ++i) {
    for (std::size_t j = i + 1; j < list.size(); ++j) {
      if (list[i].empty() || list[j].empty() || !isSameFile(list[i], list[j])) continue;
      return Failure{"'" + list[i] + "' and '" + list[j] + "' are the same file; give each its own name"};
    }
  }
  return {};
}

Status closeWritten(std::FILE* file) {
  bool ok = std::fflush(file) == 0;
  int err = ok ? 0 : errno;
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok) return {};
  return Failure{err != 0 ? systemReason(err) : "write failed"};
}

Status replaceFile(const std::string& what, const std::string& name, std::span<const std::uint8_t> bytes) {
  const OutputBytes output[] = {{what, name, bytes}};
  return writeAllOrNothing(output);
}

}  // namespace kit
