#include "common/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

#include "common/output_file.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace kit {

std::string systemReason(int errorNumber) { return std::strerror(errorNumber); }

Failure fileFailure(const std::string& doing, const std::string& name, const Failure& why) {
  return Failure{doing + " '" + name + "': " + why.text, why.missing};
}

Result<Bytes> readWholeFile(const std::string& name, std::uint64_t limit, OverLimit over) {
  std::error_code ec;
  const fs::path path = pathOf(name);
  const fs::file_status status = fs::status(path, ec);
  if (status.type() == fs::file_type::not_found) return Failure{"no such file", true};
  if (status.type() == fs::file_type::directory) return Failure{"it is a directory"};
  std::FILE* file = openFile(name, "rb");
  if (file == nullptr) {
    const int err = errno;
    return Failure{systemReason(err), err == ENOENT};
  }
  // Read in one go when the size is known; a file that grows meanwhile, or
  // one whose size cannot be known (a pipe), is read in doubling steps, never
  // more than one byte past the limit.
  std::error_code sizeError;
  const std::uintmax_t size = status.type() == fs::file_type::regular ? fs::file_size(path, sizeError) : 0;
  const std::uint64_t most = limit + 1;
  std::uint64_t capacity =
      !sizeError && size > 0 ? std::min<std::uint64_t>(size + 1, most) : std::min<std::uint64_t>(1 << 16, most);
  std::size_t filled = 0;
  Bytes bytes;
  for (;;) {
    bytes.resize(static_cast<std::size_t>(capacity));
    filled += std::fread(bytes.data() + filled, 1, bytes.size() - filled, file);
    if (filled < bytes.size() || capacity == most) break;
    capacity = std::min(capacity * 2, most);
  }
  const bool failed = std::ferror(file) != 0;
  const int err = errno;
  std::fclose(file);
  if (failed) return Failure{systemReason(err)};
  if (filled > limit) {
    if (over == OverLimit::Refuse) {
      return Failure{"it holds more than " + std::to_string(limit) + " bytes, the most the kit reads here"};
    }
    filled = static_cast<std::size_t>(limit);
  }
  bytes.resize(filled);
  return bytes;
}

Result<Bytes> readRegularFile(const std::string& name, std::uint64_t limit, OverLimit over) {
  std::error_code ec;
  switch (fs::status(pathOf(name), ec).type()) {
    case fs::file_type::character:
    case fs::file_type::block:
      return Failure{"it is a device, not a file"};
    case fs::file_type::fifo:
      return Failure{"it is a pipe (FIFO), not a file"};
    case fs::file_type::socket:
      return Failure{"it is a socket, not a file"};
    default:
      return readWholeFile(name, limit, over);
  }
}

Result<Bytes> readExistingRom(const std::string& name, std::size_t minimumSize) {
  std::error_code ec;
  if (fs::is_other(fs::status(pathOf(name), ec))) return Bytes(minimumSize, 0);
  Result<Bytes> read = readWholeFile(name, RomImageLimit);
  if (!read && read.failure().missing) return Bytes(minimumSize, 0);
  if (!read) return fileFailure("cannot read ROM file", name, read.failure());
  read->resize(std::max(read->size(), minimumSize), 0);
  return read;
}

namespace {

// The image of `size` bytes read straight into a block of at least
// `minimumSize`; nothing when the file is not as its size said (it changed
// meanwhile, or a read failed), which the caller then reads the common way.
std::optional<ZeroedBlock> readKnownSize(const std::string& name, std::uint64_t size, std::size_t minimumSize) {
  ZeroedBlock block(static_cast<std::size_t>(std::max<std::uint64_t>(size, minimumSize)));
  if (!block) return std::nullopt;
  std::FILE* file = openFile(name, "rb");
  if (file == nullptr) return std::nullopt;
  const auto want = static_cast<std::size_t>(size);
  const bool whole = std::fread(block.bytes().data(), 1, want, file) == want && std::fgetc(file) == EOF &&
                     std::ferror(file) == 0;
  std::fclose(file);
  if (!whole) return std::nullopt;
  return block;
}

}  // namespace

Result<ZeroedBlock> readExistingRomBlock(const std::string& name, std::size_t minimumSize) {
  std::error_code ec;
  const fs::path path = pathOf(name);
  if (fs::is_regular_file(path, ec)) {
    const std::uintmax_t size = fs::file_size(path, ec);
    if (!ec && size <= RomImageLimit) {
      if (std::optional<ZeroedBlock> block = readKnownSize(name, size, minimumSize)) return std::move(*block);
    }
  }
  Result<Bytes> read = readExistingRom(name, minimumSize);
  if (!read) return read.failure();
  ZeroedBlock block(read->size());
  if (!block) return Failure{"not enough memory for ROM file '" + name + "'"};
  std::copy(read->begin(), read->end(), block.bytes().begin());
  return block;
}

FileIdentity fileIdentity(const std::string& name) {
  FileIdentity identity;
  identity.exists = fileKeyOf(name, identity.key);
  if (identity.exists) return identity;
  // Names whose files the system cannot reach yet are compared by where they
  // lead, links followed (also a link to a file not yet made).
  const Result<fs::path> target = followLinks(pathOf(name));
  if (!target) return identity;
  std::error_code ec;
  identity.where = fs::weakly_canonical(fs::absolute(*target, ec), ec);
  identity.resolved = !ec;
  // A folder on the way that does not exist yet ("build/../art/hero.png"
  // before build/ is made) hides the file the name reaches once the kit has
  // made its folders: where it then leads, read as its text says, may be an
  // existing file.
  if (identity.resolved && fileKeyOf(nameOf(identity.where), identity.key)) identity.exists = true;
  return identity;
}

bool isSameFile(const FileIdentity& a, const FileIdentity& b) {
  if (a.exists || b.exists) return a.exists && b.exists && a.key == b.key;
  return a.resolved && b.resolved && a.where == b.where;
}

bool isSameFile(const std::string& a, const std::string& b) { return isSameFile(fileIdentity(a), fileIdentity(b)); }

Status checkDistinctFiles(std::initializer_list<std::string> names) {
  return checkDistinctFiles(std::vector<std::string>(names));
}

Status checkDistinctFiles(const std::vector<std::string>& list) {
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
