#include "common/files.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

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
  const fs::path left = fs::weakly_canonical(fs::absolute(a, ec), ec);
  if (ec) return false;
  const fs::path right = fs::weakly_canonical(fs::absolute(b, ec), ec);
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

namespace {

// Writes, flushes and closes; the file is closed in every case.
Status writeAndClose(std::FILE* file, std::span<const std::uint8_t> bytes) {
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
    const int err = errno;
    std::fclose(file);
    return Failure{err != 0 ? systemReason(err) : "write failed"};
  }
  return closeWritten(file);
}

fs::path temporaryNameBeside(const fs::path& target) {
  static std::mt19937_64 generator(
      std::random_device{}() ^
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  const std::string base = target.filename().string();
  for (;;) {
    char suffix[17];
    std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(generator()));
    fs::path candidate = target.parent_path() / ("." + base + "." + suffix + ".tmp");
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(candidate, ec))) return candidate;
  }
}

Status replace(const std::string& name, std::span<const std::uint8_t> bytes) {
  fs::path target(name);
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(target, ec))) {
    const fs::path resolved = fs::weakly_canonical(target, ec);
    if (!ec) target = resolved;
  }
  const fs::file_status status = fs::status(target, ec);
  const bool exists = fs::exists(status);
  if (exists && fs::is_directory(status)) return Failure{"it is a directory"};
  if (exists && !fs::is_regular_file(status)) {
    // A device or a pipe cannot be renamed over; it is written in place.
    std::FILE* file = std::fopen(target.string().c_str(), "wb");
    if (file == nullptr) return Failure{systemReason(errno)};
    return writeAndClose(file, bytes);
  }

  const fs::path temporary = temporaryNameBeside(target);
  std::FILE* file = std::fopen(temporary.string().c_str(), "wb");
  if (file == nullptr) return Failure{systemReason(errno)};
  if (Status written = writeAndClose(file, bytes); !written) {
    fs::remove(temporary, ec);
    return written;
  }
  if (exists) fs::permissions(temporary, status.permissions(), fs::perm_options::replace, ec);
  fs::rename(temporary, target, ec);
  if (ec) {
    const std::string why = ec.message();
    fs::remove(temporary, ec);
    return Failure{why};
  }
  return {};
}

}  // namespace

Status replaceFile(const std::string& what, const std::string& name, std::span<const std::uint8_t> bytes) {
  Status done = replace(name, bytes);
  if (!done) return fileFailure("cannot write " + what, name, done.failure());
  return done;
}

}  // namespace kit
