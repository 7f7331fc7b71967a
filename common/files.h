#pragma once
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "common/result.h"
#include "common/zeroed_block.h"
#include "platform/platform.h"

// Reading and writing whole files, checked at every step.
namespace kit {

using Bytes = std::vector<std::uint8_t>;

// The system's text for an errno value.
std::string systemReason(int errorNumber);

// "<doing> '<name>': <why>", the shape of every failure that names a file.
Failure fileFailure(const std::string& doing, const std::string& name, const Failure& why);

// The most an input may hold, so that a device that never ends (/dev/zero)
// or a huge file is refused instead of filling the memory.
inline constexpr std::uint64_t PictureFileLimit = std::uint64_t{256} << 20;  // pictures of up to 8192 x 8192 pixels
inline constexpr std::uint64_t RomImageLimit = std::uint64_t{256} << 20;     // larger than any sprite ROM chip

enum class OverLimit { Refuse, Cut };

// Reads a whole file, at most `limit` bytes of it: a longer file is refused
// (or, with OverLimit::Cut, read as far as the limit). The failure tells a
// file that does not exist (marked `missing`) apart from one that exists but
// cannot be read (no permission, a directory, a read error); its text is
// the bare reason.
Result<Bytes> readWholeFile(const std::string& name, std::uint64_t limit, OverLimit over = OverLimit::Refuse);

// The same for a file that must be a regular file (a description, a
// picture, a palette, a map): a device, a pipe or a socket is refused at
// once, naming what it is, instead of being waited on or read to the limit.
Result<Bytes> readRegularFile(const std::string& name, std::uint64_t limit, OverLimit over = OverLimit::Refuse);

// Reads an existing ROM file into an image at least `minimumSize` bytes long
// (zero-filled behind the file's bytes). A file that does not exist begins a
// new, all-zero image, and so does a device or a pipe, which is written in
// place and could never end; one that exists but cannot be read, or holds
// more than RomImageLimit bytes, is refused.
Result<Bytes> readExistingRom(const std::string& name, std::size_t minimumSize);

// The same, into a ZeroedBlock: a large image is read straight into memory
// that comes zero-filled in large pages, instead of being zero-filled and
// then overwritten page by page. Refused also when the memory cannot be had.
Result<ZeroedBlock> readExistingRomBlock(const std::string& name, std::size_t minimumSize);

// True when the two names reach the same existing file, or, for files that do
// not exist yet, the same path.
bool isSameFile(const std::string& a, const std::string& b);

// Where a name leads, worked out once: comparing many names with each other
// then takes no more calls to the system.
struct FileIdentity {
  bool exists = false;
  FileKey key;
  bool resolved = false;
  std::filesystem::path where;  // of a name whose file does not exist: absolute, links followed
};
FileIdentity fileIdentity(const std::string& name);
bool isSameFile(const FileIdentity& a, const FileIdentity& b);

// Refuses when two of the given non-empty names reach the same file: writing
// one would silently overwrite the other.
Status checkDistinctFiles(std::initializer_list<std::string> names);
Status checkDistinctFiles(const std::vector<std::string>& names);

// Makes `bytes` the whole new content of the file `name`, through an
// OutputFile: a failure at any moment leaves the old file or the new one,
// whole. The failure reads "cannot write <what> '<name>': <why>".
Status replaceFile(const std::string& what, const std::string& name, std::span<const std::uint8_t> bytes);

// Flushes and closes a stream written by the kit; false with the reason when
// either fails. The stream is closed in every case.
Status closeWritten(std::FILE* file);

}  // namespace kit
