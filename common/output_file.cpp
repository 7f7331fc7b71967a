#include "common/output_file.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

#include "common/files.h"
#include "common/report.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace kit {

Result<fs::path> followLinks(const fs::path& name) {
  fs::path at = name;
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(at, ec))) return at;
    const fs::path target = fs::read_symlink(at, ec);
    if (ec) return Failure{ec.message()};
    at = target.is_absolute() ? target : at.parent_path() / target;
  }
  return Failure{"it is a loop of symbolic links"};
}

namespace {

// A name that reaches a descriptor this process already holds: writing it
// must go where the descriptor goes, not replace the file behind it.
bool reachesADescriptor(const std::string& name) {
  return name.rfind("/dev/fd/", 0) == 0 || name == "/dev/stdout" || name == "/dev/stderr" ||
         name == "/dev/stdin" || (name.rfind("/proc/", 0) == 0 && name.find("/fd/") != std::string::npos);
}

bool anyHopReachesADescriptor(const std::string& name) {
  fs::path at = pathOf(name);
  for (int hops = 0; hops < 40; ++hops) {
    if (reachesADescriptor(nameOf(at))) return true;
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(at, ec))) return false;
    const fs::path target = fs::read_symlink(at, ec);
    if (ec) return false;
    at = target.is_absolute() ? target : at.parent_path() / target;
  }
  return false;
}

// A short hidden name for a temporary file: a dot, six letters or digits.
std::string temporaryName() {
  static std::mt19937_64 generator(
      std::random_device{}() ^
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string text = ".";
  for (int i = 0; i < 6; ++i) text += letters[generator() % 36];
  text += ".tmp";
  return text;
}

}  // namespace

Failure OutputFile::failure(const std::string& why) const {
  return Failure{"cannot write " + (what_.empty() ? "" : what_ + " ") + "'" + name_ + "': " + why};
}

Result<OutputFile> OutputFile::create(const std::string& what, const std::string& name) {
  OutputFile output;
  output.what_ = what;
  output.name_ = name;
  if (name.empty()) return output.failure(systemReason(ENOENT));

  if (anyHopReachesADescriptor(name)) {
    // Appending keeps what the descriptor already holds: "tool ... /dev/stdout >> log";
    // what the tool printed so far goes first.
    std::fflush(stdout);
    output.file_ = openFile(name, "ab");
    if (output.file_ == nullptr) return output.failure(systemReason(errno));
    return output;
  }

  const Result<fs::path> target = followLinks(pathOf(name));
  if (!target) return output.failure(target.reason());
  output.target_ = *target;
  std::error_code ec;
  const fs::file_status status = fs::status(output.target_, ec);
  const bool exists = fs::exists(status);
  if (exists && fs::is_directory(status)) return output.failure("it is a directory");
  if (exists && !fs::is_regular_file(status)) {
    // A device or a pipe cannot be renamed over; it is written in place.
    output.file_ = openFile(nameOf(output.target_), "wb");
    if (output.file_ == nullptr) return output.failure(systemReason(errno));
    return output;
  }
  const fs::perms writeBits = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  if (exists && (status.permissions() & writeBits) == fs::perms::none) {
    return output.failure("it is read-only; make it writable first if it is to be replaced");
  }
  if (exists) {
    const std::uintmax_t links = fs::hard_link_count(output.target_, ec);
    if (!ec && links > 1) {
      return output.failure("it has " + std::to_string(links) +
                            " names (hard links), and replacing it would split them; write to one name only");
    }
  }

  output.directory_ = output.target_.has_parent_path() ? output.target_.parent_path() : fs::path(".");
  const unsigned mode = exists ? static_cast<unsigned>(status.permissions() & fs::perms::mask) : 0666u;
  static const bool handlersInstalled = (installCleanupHandlers(), true);
  (void)handlersInstalled;
  int error = 0;
  output.file_ = createUnnamed(nameOf(output.directory_), mode, exists, error);
  output.unnamed_ = output.file_ != nullptr;
  for (int attempt = 0; output.file_ == nullptr; ++attempt) {
    output.temporary_ = output.directory_ / temporaryName();
    output.file_ = createExclusive(nameOf(output.temporary_), mode, error);
    if (output.file_ != nullptr) break;
    output.temporary_.clear();
    if (error == EEXIST && attempt < 100) continue;
    return output.failure("cannot create a file in the directory '" + nameOf(output.directory_) +
                          "': " + systemReason(error));
  }
  if (!output.temporary_.empty()) {
    output.cleanupSlot_ = registerTemporary(nameOf(output.temporary_));
    if (exists) fs::permissions(output.temporary_, status.permissions() & fs::perms::mask, fs::perm_options::replace, ec);
  }
  if (exists) keepOwner(output.file_, nameOf(output.target_));
  return output;
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : what_(std::move(other.what_)),
      name_(std::move(other.name_)),
      target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)),
      directory_(std::move(other.directory_)),
      unnamed_(other.unnamed_),
      file_(other.file_),
      cleanupSlot_(other.cleanupSlot_) {
  other.file_ = nullptr;
  other.temporary_.clear();
  other.cleanupSlot_ = -1;
}

OutputFile::~OutputFile() {
  if (file_ != nullptr) std::fclose(file_);
  if (!temporary_.empty()) {
    std::error_code ec;
    fs::remove(temporary_, ec);
  }
  unregisterTemporary(cleanupSlot_);
}

Status OutputFile::write(std::span<const std::uint8_t> bytes) {
  if (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size()) return {};
  return failure(errno != 0 ? systemReason(errno) : "write failed");
}

Status OutputFile::finish() {
  if (file_ == nullptr) return {};
  if (std::fflush(file_) != 0 || std::ferror(file_)) return failure(errno != 0 ? systemReason(errno) : "write failed");
  if (unnamed_) return {};  // closing it now would lose it: commit() names it first
  std::FILE* file = file_;
  file_ = nullptr;
  if (Status closed = closeWritten(file); !closed) return failure(closed.reason());
  return {};
}

Status OutputFile::commit() {
  if (Status finished = finish(); !finished) return finished;
  // The old file stays open through the rename, so that freeing its blocks
  // (slow for a large file) comes after it, at the close, and not while the
  // temporary file has a name, where a kill would leave it behind.
  struct Closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  const std::unique_ptr<std::FILE, Closer> old(temporary_.empty() && !unnamed_ ? nullptr : holdOpen(nameOf(target_)));
  // An unnamed file gets a name only for the rename that follows at once,
  // and is closed after it (its bytes were flushed in finish()). Its
  // temporary name is known to the cleanup before it exists.
  if (unnamed_) {
    for (int attempt = 0;; ++attempt) {
      const fs::path temporary = directory_ / temporaryName();
      const int slot = registerTemporary(nameOf(temporary));
      int error = 0;
      const bool placed = placeUnnamed(file_, nameOf(temporary), nameOf(target_), error);
      unregisterTemporary(slot);
      if (placed) break;
      if (error != EEXIST || attempt >= 100) return failure(systemReason(error));
    }
    std::FILE* file = file_;
    file_ = nullptr;
    if (Status closed = closeWritten(file); !closed) return failure(closed.reason());
    return {};
  }
  if (temporary_.empty()) return {};  // written in place
  std::error_code ec;
  fs::rename(temporary_, target_, ec);
  if (ec) return failure(ec.message());
  temporary_.clear();
  unregisterTemporary(cleanupSlot_);
  cleanupSlot_ = -1;
  return {};
}

namespace {

const char* waitingTool = "";

void sayWaiting(const std::string& directory) {
  reportNote(waitingTool, "waiting for another run that writes to '" + directory + "'");
}

}  // namespace

WriteLock::WriteLock(const char* tool, std::initializer_list<std::string> names)
    : WriteLock(tool, std::vector<std::string>(names)) {}

WriteLock::WriteLock(const char* tool, const std::vector<std::string>& names) {
  waitingTool = tool;
  // The directories where the names lead, each once and in one order, so
  // that two runs never wait for each other.
  std::vector<std::string> directories;
  for (const std::string& name : names) {
    if (name.empty()) continue;
    const Result<fs::path> target = followLinks(pathOf(name));
    if (!target) continue;
    std::error_code ec;
    const fs::path absolute = fs::weakly_canonical(fs::absolute(*target, ec), ec);
    if (ec) continue;
    directories.push_back(nameOf(absolute.parent_path()));
  }
  std::sort(directories.begin(), directories.end());
  directories.erase(std::unique(directories.begin(), directories.end()), directories.end());
  for (const std::string& directory : directories) locks_.push_back(lockDirectory(directory, sayWaiting));
}

WriteLock::~WriteLock() {
  for (auto lock = locks_.rbegin(); lock != locks_.rend(); ++lock) unlockDirectory(*lock);
}

Status writeAllOrNothing(std::span<const OutputBytes> outputs) {
  std::vector<OutputFile> files;
  files.reserve(outputs.size());
  for (const OutputBytes& output : outputs) {
    Result<OutputFile> file = OutputFile::create(output.what, output.name);
    if (!file) return file.failure();
    if (Status written = file->write(output.bytes); !written) return written;
    static const std::uint8_t zero[65536] = {};
    for (std::uint64_t left = output.zeros; left > 0;) {
      const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(left, sizeof zero));
      if (Status written = file->write({zero, piece}); !written) return written;
      left -= piece;
    }
    files.push_back(std::move(*file));
  }
  // Every new content is written; flush and close them all before any
  // rename, so that a full disk stops the run before a target changes.
  for (OutputFile& file : files) {
    if (Status finished = file.finish(); !finished) return finished;
  }
  for (OutputFile& file : files) {
    if (Status committed = file.commit(); !committed) return committed;
  }
  return {};
}

}  // namespace kit
