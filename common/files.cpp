#include "common/files.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

namespace fs = std::filesystem;

namespace kit {

std::string systemReason(int errorNumber) { return std::strerror(errorNumber); }

FileRead readWholeFile(const std::string& name) {
  FileRead result;
  std::error_code ec;
  const fs::file_status status = fs::status(name, ec);
  if (status.type() == fs::file_type::not_found) {
    result.status = ReadStatus::Missing;
    result.reason = "no such file";
    return result;
  }
  if (status.type() == fs::file_type::directory) {
    result.reason = "it is a directory";
    return result;
  }
  std::FILE* file = std::fopen(name.c_str(), "rb");
  if (file == nullptr) {
    const int err = errno;
    result.status = err == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
    result.reason = systemReason(err);
    return result;
  }
  // Read in one go when the size is known; a file that grows meanwhile, or
  // one whose size cannot be known (a pipe), is read in doubling steps.
  std::error_code sizeError;
  const std::uintmax_t size = status.type() == fs::file_type::regular ? fs::file_size(name, sizeError) : 0;
  std::size_t capacity = !sizeError && size > 0 ? static_cast<std::size_t>(size) + 1 : std::size_t{1} << 16;
  std::size_t filled = 0;
  for (;;) {
    result.bytes.resize(capacity);
    filled += std::fread(result.bytes.data() + filled, 1, capacity - filled, file);
    if (filled < capacity) break;
    capacity *= 2;
  }
  result.bytes.resize(filled);
  const bool failed = std::ferror(file) != 0;
  const int err = errno;
  std::fclose(file);
  if (failed) {
    result.bytes.clear();
    result.reason = systemReason(err);
    return result;
  }
  result.status = ReadStatus::Ok;
  return result;
}

namespace {

// Writes, flushes and closes; false with the reason on any failure. The file
// is closed in every case.
bool writeAndClose(std::FILE* file, std::span<const std::uint8_t> bytes, std::string& reason) {
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  int err = ok ? 0 : errno;
  if (ok && std::fflush(file) != 0) {
    ok = false;
    err = errno;
  }
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) reason = err != 0 ? systemReason(err) : "write failed";
  return ok;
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

}  // namespace

bool replaceFile(const std::string& name, std::span<const std::uint8_t> bytes, std::string& reason) {
  fs::path target(name);
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(target, ec))) {
    const fs::path resolved = fs::weakly_canonical(target, ec);
    if (!ec) target = resolved;
  }
  const fs::file_status status = fs::status(target, ec);
  const bool exists = fs::exists(status);
  if (exists && fs::is_directory(status)) {
    reason = "it is a directory";
    return false;
  }
  if (exists && !fs::is_regular_file(status)) {
    // A device or a pipe cannot be renamed over; it is written in place.
    std::FILE* file = std::fopen(target.string().c_str(), "wb");
    if (file == nullptr) {
      reason = systemReason(errno);
      return false;
    }
    return writeAndClose(file, bytes, reason);
  }

  const fs::path temporary = temporaryNameBeside(target);
  std::FILE* file = std::fopen(temporary.string().c_str(), "wb");
  if (file == nullptr) {
    reason = systemReason(errno);
    return false;
  }
  if (!writeAndClose(file, bytes, reason)) {
    fs::remove(temporary, ec);
    return false;
  }
  if (exists) {
    fs::permissions(temporary, status.permissions(), fs::perm_options::replace, ec);
  }
  fs::rename(temporary, target, ec);
  if (ec) {
    reason = ec.message();
    fs::remove(temporary, ec);
    return false;
  }
  return true;
}

bool writeOutput(const char* tool, const char* what, const std::string& name, std::span<const std::uint8_t> bytes) {
  std::string reason;
  if (replaceFile(name, bytes, reason)) return true;
  std::fprintf(stderr, "%s: cannot write %s '%s': %s\n", tool, what, name.c_str(), reason.c_str());
  return false;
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

}  // namespace kit
