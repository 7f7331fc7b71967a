#include "common/output_file.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <optional>
#include <string_view>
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
  output.replaces_ = exists;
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
      replaces_(other.replaces_),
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
  // A new file is linked straight to its name: nothing is replaced, so it
  // needs no temporary name and no flush to the disk first (where the name
  // was taken meanwhile, it is put in place as a replacement). An unnamed
  // file that replaces one gets a name only for the rename that follows at
  // once, and is closed after it (its bytes were flushed in finish()). Its
  // temporary name is known to the cleanup before it exists.
  if (unnamed_) {
    int error = 0;
    bool placed = !replaces_ && nameUnnamed(file_, nameOf(target_), error);
    if (!placed && !replaces_ && error != EEXIST) return failure(systemReason(error));
    for (int attempt = 0; !placed; ++attempt) {
      const fs::path temporary = directory_ / temporaryName();
      const int slot = registerTemporary(nameOf(temporary));
      placed = placeUnnamed(file_, nameOf(temporary), nameOf(target_), error);
      unregisterTemporary(slot);
      if (!placed && (error != EEXIST || attempt >= 100)) return failure(systemReason(error));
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

Status OutputFile::nameTemporary(const fs::path& name) {
  if (!unnamed_) return {};
  if (Status finished = finish(); !finished) return finished;
  const int slot = registerTemporary(nameOf(name));
  int error = 0;
  if (!nameUnnamed(file_, nameOf(name), error)) {
    unregisterTemporary(slot);
    return failure(systemReason(error));
  }
  temporary_ = name;
  cleanupSlot_ = slot;
  unnamed_ = false;
  std::FILE* file = file_;
  file_ = nullptr;
  if (Status closed = closeWritten(file); !closed) return failure(closed.reason());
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

namespace {

// The journal of a set being put in place, a line a fact: its state, the
// folders the run made, and each temporary file with its target. Names are
// written with '%', blanks and line ends escaped.
constexpr std::string_view JournalHeading = "kit set commit 1";
constexpr std::string_view Placing = "placing";
constexpr std::string_view Renaming = "renaming";

std::string escaped(const std::string& name) {
  std::string out;
  for (const char c : name) {
    if (c == '%' || c == ' ' || c == '\n' || c == '\r') {
      static const char hex[] = "0123456789ABCDEF";
      out += '%';
      out += hex[static_cast<unsigned char>(c) >> 4];
      out += hex[static_cast<unsigned char>(c) & 15];
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::string> unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const auto digit = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    const int high = digit(text[i + 1]), low = digit(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

struct Journal {
  std::string_view state;
  std::vector<fs::path> folders;
  std::vector<std::pair<fs::path, fs::path>> files;  // temporary, target
};

std::string journalText(const Journal& journal) {
  std::string text = std::string(JournalHeading) + "\n" + std::string(journal.state) + "\n";
  for (const fs::path& folder : journal.folders) text += "folder " + escaped(nameOf(folder)) + "\n";
  for (const auto& [temporary, target] : journal.files) {
    text += "file " + escaped(nameOf(temporary)) + " " + escaped(nameOf(target)) + "\n";
  }
  return text;
}

// Written whole under a name of its own, then renamed over the journal: it
// is the old journal or the new one, never a torn one.
bool writeJournal(const std::string& name, const Journal& journal) {
  const std::string text = journalText(journal);
  const std::string fresh = name + ".new";
  std::FILE* file = openFile(fresh, "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  if (!closeWritten(file) || !written) {
    std::error_code ec;
    fs::remove(pathOf(fresh), ec);
    return false;
  }
  std::error_code ec;
  fs::rename(pathOf(fresh), pathOf(name), ec);
  if (ec) fs::remove(pathOf(fresh), ec);
  return !ec;
}

void removeJournal(const std::string& name) {
  std::error_code ec;
  fs::remove(pathOf(name), ec);
  fs::remove(pathOf(name + ".new"), ec);
}

// The folders that the outputs go into and that do not exist yet, the
// outermost first.
std::vector<fs::path> missingFolders(std::span<const OutputBytes> outputs) {
  std::vector<fs::path> missing;
  for (const OutputBytes& output : outputs) {
    std::vector<fs::path> chain;
    std::error_code ec;
    for (fs::path folder = pathOf(output.name).parent_path(); !folder.empty() && !fs::exists(folder, ec);
         folder = folder.parent_path()) {
      if (std::find(missing.begin(), missing.end(), folder) != missing.end()) break;
      chain.push_back(folder);
    }
    missing.insert(missing.end(), chain.rbegin(), chain.rend());
  }
  return missing;
}

// A prefix for the temporary names of one run's set: a kill leaves names
// the journal lists and no other run takes.
std::string runPrefix() {
  std::string name = temporaryName();
  return name.substr(0, name.size() - 4);
}

// Ctrl-C and the kills held back for the scope, and let through after it.
struct HeldInterrupts {
  HeldInterrupts() { holdInterrupts(); }
  ~HeldInterrupts() { releaseInterrupts(); }
  HeldInterrupts(const HeldInterrupts&) = delete;
  HeldInterrupts& operator=(const HeldInterrupts&) = delete;
};

// The folders a run made, taken away again (each only if empty, the
// innermost first) unless the run ends well.
class MadeFolders {
 public:
  Status make(const std::vector<fs::path>& folders) {
    // Each folder is made and known to the cleanup as one step.
    const HeldInterrupts held;
    for (const fs::path& folder : folders) {
      std::error_code ec;
      if (!fs::create_directory(folder, ec)) {
        if (ec) return Failure{"cannot make the folder '" + nameOf(folder) + "': " + ec.message()};
        continue;
      }
      made_.push_back(folder);
      slots_.push_back(registerMadeFolder(nameOf(folder)));
    }
    return {};
  }
  void keep() {
    for (const int slot : slots_) unregisterMadeFolder(slot);
    made_.clear();
    slots_.clear();
  }
  ~MadeFolders() {
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
      std::error_code ec;
      fs::remove(*it, ec);  // only if empty
    }
    keep();
  }

 private:
  std::vector<fs::path> made_;
  std::vector<int> slots_;
};

}  // namespace

Status writeAllOrNothing(std::span<const OutputBytes> outputs, const SetCommit& commit) {
  static const bool handlersInstalled = (installCleanupHandlers(), true);
  (void)handlersInstalled;
  Journal journal{Placing, {}, {}};
  if (commit.makeFolders) journal.folders = missingFolders(outputs);
  for (fs::path& folder : journal.folders) folder = fs::absolute(folder);
  const bool journaling = !commit.journal.empty() && outputs.size() > 1;
  bool journaled = journaling;
  // A signal before the renames takes the journal away with the rest.
  const int journalSlots[] = {journaling ? registerTemporary(commit.journal) : -1,
                              journaling ? registerTemporary(commit.journal + ".new") : -1};
  // The folders about to be made are in the journal first, so that a kill
  // at any later moment can take them back.
  if (journaled && !journal.folders.empty()) journaled = writeJournal(commit.journal, journal);
  // Whatever the journal came to hold, it goes with the run.
  const auto endJournal = [&] {
    if (journaling) removeJournal(commit.journal);
    for (const int slot : journalSlots) unregisterTemporary(slot);
  };
  MadeFolders folders;
  if (Status made = folders.make(journal.folders); !made) {
    endJournal();
    return made;
  }
  std::vector<OutputFile> files;
  files.reserve(outputs.size());
  const auto fail = [&](const Failure& failure) -> Status {
    files.clear();
    endJournal();
    return failure;
  };
  for (const OutputBytes& output : outputs) {
    Result<OutputFile> file = OutputFile::create(output.what, output.name);
    if (!file) return fail(file.failure());
    if (Status written = file->write(output.bytes); !written) return fail(written.failure());
    static const std::uint8_t zero[65536] = {};
    for (std::uint64_t left = output.zeros; left > 0;) {
      const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(left, sizeof zero));
      if (Status written = file->write({zero, piece}); !written) return fail(written.failure());
      left -= piece;
    }
    files.push_back(std::move(*file));
  }
  // Every new content is written; flush them all before any rename, so
  // that a full disk stops the run before a target changes.
  for (OutputFile& file : files) {
    if (Status finished = file.finish(); !finished) return fail(finished.failure());
  }
  const HeldInterrupts held;
  if (journaled) {
    // Each new file gets a name the journal lists before it exists; once
    // all are named, the journal says so, and the renames follow.
    const std::string prefix = runPrefix();
    for (std::size_t i = 0; i < files.size(); ++i) {
      if (!files[i].renames()) continue;
      const fs::path temporary =
          files[i].temporary().empty() ? files[i].directory() / pathOf(prefix + std::to_string(i) + ".tmp") : files[i].temporary();
      journal.files.emplace_back(fs::absolute(temporary), fs::absolute(files[i].target()));
    }
    journaled = writeJournal(commit.journal, journal);
    for (std::size_t i = 0, listed = 0; journaled && i < files.size(); ++i) {
      if (!files[i].renames()) continue;
      if (Status named = files[i].nameTemporary(journal.files[listed++].first); !named) return fail(named.failure());
    }
    if (journaled) {
      journal.state = Renaming;
      if (!writeJournal(commit.journal, journal)) return fail(Failure{"cannot write the journal '" + commit.journal + "'"});
    }
  }
  // A failure before the first rename leaves the old set; past it, the
  // others still go in place, as the journal would have them.
  Status result;
  for (std::size_t i = 0; i < files.size(); ++i) {
    Status committed = files[i].commit();
    if (!committed && i == 0) return fail(committed.failure());
    if (!committed && result) result = committed;
  }
  folders.keep();
  endJournal();
  return result;
}

Result<Recovered> recoverCommit(const std::string& name) {
  std::error_code ec;
  if (!fs::exists(pathOf(name), ec)) {
    fs::remove(pathOf(name + ".new"), ec);
    return Recovered::Nothing;
  }
  Result<Bytes> read = readWholeFile(name, std::uint64_t{64} << 20);
  if (!read) return fileFailure("cannot read the journal", name, read.failure());
  const std::string text(read->begin(), read->end());
  const auto garbled = [&] {
    return Failure{"the journal '" + name + "' of an interrupted run cannot be read; remove it, and check the outputs"};
  };
  Journal journal;
  std::size_t at = 0;
  int line = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) return garbled();
    const std::string_view row = std::string_view(text).substr(at, end - at);
    at = end + 1;
    ++line;
    if (line == 1) {
      if (row != JournalHeading) return garbled();
    } else if (line == 2) {
      if (row != Placing && row != Renaming) return garbled();
      journal.state = row == Placing ? Placing : Renaming;
    } else if (row.starts_with("folder ")) {
      const std::optional<std::string> folder = unescaped(row.substr(7));
      if (!folder) return garbled();
      journal.folders.push_back(pathOf(*folder));
    } else if (row.starts_with("file ")) {
      const std::size_t blank = row.find(' ', 5);
      if (blank == std::string_view::npos) return garbled();
      const std::optional<std::string> temporary = unescaped(row.substr(5, blank - 5));
      const std::optional<std::string> target = unescaped(row.substr(blank + 1));
      if (!temporary || !target) return garbled();
      journal.files.emplace_back(pathOf(*temporary), pathOf(*target));
    } else {
      return garbled();
    }
  }
  if (line < 2) return garbled();
  if (journal.state == Renaming) {
    for (const auto& [temporary, target] : journal.files) {
      if (!fs::exists(fs::symlink_status(temporary, ec))) continue;
      fs::rename(temporary, target, ec);
      if (ec) return Failure{"cannot finish the interrupted run's rename of '" + nameOf(temporary) + "' to '" +
                             nameOf(target) + "': " + ec.message()};
    }
    removeJournal(name);
    return Recovered::Finished;
  }
  for (const auto& [temporary, target] : journal.files) fs::remove(temporary, ec);
  for (auto it = journal.folders.rbegin(); it != journal.folders.rend(); ++it) fs::remove(*it, ec);  // only if empty
  removeJournal(name);
  return Recovered::TakenBack;
}

std::string commitJournal(const std::string& source) {
  const fs::path path = pathOf(source);
  return nameOf(path.parent_path() / pathOf("." + nameOf(path.filename()) + ".commit"));
}

}  // namespace kit
