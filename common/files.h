#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kit {

using Bytes = std::vector<std::uint8_t>;

enum class ReadStatus { Ok, Missing, Failed };

struct FileRead {
  ReadStatus status = ReadStatus::Failed;
  Bytes bytes;
  std::string reason;  // why the read failed, for a message
};

// Reads a whole file. A file that does not exist is told apart from one that
// exists but cannot be read (no permission, a directory, a read error).
FileRead readWholeFile(const std::string& name);

// Makes `bytes` the whole new content of the file `name`. A regular file (or a
// name not yet taken) is written to a temporary file in the same directory,
// flushed, closed and renamed over the old one, so a failure at any moment
// leaves the old file or the new one, whole; the old file's permission bits
// are kept, and a symbolic link keeps pointing at the replaced file. Other
// kinds of file (devices, pipes) are written in place. Every write, flush and
// close is checked; on failure `reason` says why and no temporary file stays.
bool replaceFile(const std::string& name, std::span<const std::uint8_t> bytes, std::string& reason);

// replaceFile for a tool's output: a failure is explained on stderr as
// "tool: cannot write <what> '<name>': <reason>".
bool writeOutput(const char* tool, const char* what, const std::string& name, std::span<const std::uint8_t> bytes);

// True when the two names reach the same existing file, or, for files that do
// not exist yet, the same path.
bool isSameFile(const std::string& a, const std::string& b);

// The system's text for an errno value.
std::string systemReason(int errorNumber);

}  // namespace kit
