#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <vector>
#include <span>
#include <string>

#include "common/result.h"

// Replacing a file so that a mistake never costs a byte: the new content
// goes to a temporary file beside the old one, and only a whole file is
// renamed over it.
namespace kit {

// Where a name leads: symbolic links followed one by one, also to a target
// that does not exist yet; a loop of links fails.
Result<std::filesystem::path> followLinks(const std::filesystem::path& name);

// One output being written. A regular file, or a name not yet taken, is
// written to a new temporary file in the same directory, with the target's
// permission bits, owner and group, and renamed over the target by commit().
// Where the system offers it, that file has no name until commit() (a kill
// leaves nothing); elsewhere it is a dot and a few random characters,
// created exclusively. A device, a
// pipe, or a name that reaches a descriptor of this process (/dev/stdout,
// /dev/fd/N, /proc/self/fd/N) is written in place, never renamed over and,
// for a descriptor, never emptied. A temporary file that is not committed is
// removed, also when a signal ends the process.
class OutputFile {
 public:
  // Prepares the output `name`; `what` names it in a failure: "cannot write
  // <what> '<name>': <why>". Refused: a directory, a read-only file, a link
  // loop, a file with other names (hard links) that a rename would split.
  static Result<OutputFile> create(const std::string& what, const std::string& name);

  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) = delete;
  OutputFile(const OutputFile&) = delete;
  ~OutputFile();

  const std::string& name() const { return name_; }
  std::FILE* stream() const { return file_; }

  Status write(std::span<const std::uint8_t> bytes);
  // Flushes the stream: the new content is whole, not yet in place.
  Status finish();
  // Finishes, then renames the temporary file over the target: the new
  // content is in place. A new file without a name is linked straight to
  // its target's name.
  Status commit();

  // For a set put in place by a journal: true when the new content goes to
  // its target by a rename (not written in place)...
  bool renames() const { return unnamed_ || !temporary_.empty(); }
  // ...the temporary file's name, the given one (which must be free) for a
  // file that has none yet; then commit() renames it over the target.
  Status nameTemporary(const std::filesystem::path& name);
  const std::filesystem::path& temporary() const { return temporary_; }
  const std::filesystem::path& target() const { return target_; }
  const std::filesystem::path& directory() const { return directory_; }

 private:
  OutputFile() = default;
  Failure failure(const std::string& why) const;

  std::string what_;
  std::string name_;
  std::filesystem::path target_;     // where the name leads
  std::filesystem::path temporary_;  // the named temporary file, if any
  std::filesystem::path directory_;  // where the temporary file lies
  bool unnamed_ = false;             // a file without a name until commit()
  bool replaces_ = false;            // the target exists: renamed over, never linked
  std::FILE* file_ = nullptr;
  int cleanupSlot_ = -1;
};

// Exclusive locks on the directories of a run's outputs, taken before the
// run reads what it will change and held until its last rename, so that two
// runs that append to the same files land one after the other. A run that
// has to wait says so through `tool`'s note.
class WriteLock {
 public:
  WriteLock(const char* tool, std::initializer_list<std::string> names);
  WriteLock(const char* tool, const std::vector<std::string>& names);
  ~WriteLock();
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;

 private:
  std::vector<int> locks_;
};

// One file of a run's outputs: its bytes, then `zeros` zero bytes (the
// blank end of a ROM image need not be held).
struct OutputBytes {
  std::string what;
  std::string name;
  std::span<const std::uint8_t> bytes;
  std::uint64_t zeros = 0;
};

// How a run puts a set of outputs in place.
struct SetCommit {
  // The folders the outputs go into are made where missing, and taken away
  // again when the run fails or is interrupted.
  bool makeFolders = false;
  // Where the run keeps a journal while it puts more than one file in
  // place: a kill at any moment then leaves the old files or a state that
  // recoverCommit (called by the next run) finishes or takes back. Empty:
  // no journal; also where it cannot be written.
  std::string journal;
};

// Writes every output to its temporary file and, only when all are written
// whole, renames them into place in the order given, with Ctrl-C and the
// kills by SIGTERM and SIGHUP held back until the last one is done; any
// failure leaves every target as it was and no temporary file.
Status writeAllOrNothing(std::span<const OutputBytes> outputs, const SetCommit& commit = {});

// What a run killed while it put a set in place left, as its journal says:
// its temporary files and new folders taken back (the old set) or, once
// every new file was whole and named, the renames finished (the new set).
enum class Recovered { Nothing, TakenBack, Finished };
Result<Recovered> recoverCommit(const std::string& journal);

// The journal of the sets built from the file `source` (a description):
// hidden, beside it.
std::string commitJournal(const std::string& source);

}  // namespace kit
