#pragma once
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

// What the standard library lacks, for POSIX and for Windows: the only place
// in the kit for calls that one system alone offers.
namespace kit {

// File names are UTF-8 throughout the kit. At the edges of the system they
// become what it takes: on Windows UTF-16, through the wide-character calls.
std::filesystem::path pathOf(const std::string& name);
std::string nameOf(const std::filesystem::path& path);
std::FILE* openFile(const std::string& name, const char* mode);

// What tells one existing file from every other, whatever names lead to it
// (its device and inode; on Windows its volume and file index). False when
// nothing exists under the name.
struct FileKey {
  std::uint64_t device = 0, file = 0;
  bool operator==(const FileKey&) const = default;
};
bool fileKeyOf(const std::string& name, FileKey& key);

#ifdef _WIN32
// A UTF-8 text as Windows' own UTF-16.
std::wstring wideOf(const std::string& text);
#endif

// The command-line arguments after the program name, in UTF-8.
std::vector<std::string> arguments(int argc, char** argv);

// Waits for one key press. On a console: one key, without echo and without
// Enter. When standard input is not a console (a pipe, a file): reads at most
// one byte, and returns at once when the input has ended, so a script never
// hangs.
void waitForKey();

// Makes a standard stream carry raw bytes (Windows would turn "\n" into
// "\r\n"); nothing to do elsewhere.
void setBinary(std::FILE* stream);

// True when the stream is a terminal (a console on Windows).
bool isTerminal(std::FILE* stream);

// Creates a new file for writing as raw bytes, failing when the name is
// taken (never following a link there), with at most the permission bits
// `mode` (the umask may take more away; Windows keeps its own defaults).
// Null with `error` (an errno value) on failure.
std::FILE* createExclusive(const std::string& path, unsigned mode, int& error);

// Creates a file for writing as raw bytes that has no name yet, in
// `directory`: a kill leaves nothing behind. With `exact`, its permission
// bits are `mode` exactly; otherwise at most `mode`, as the umask leaves
// them. Null with `error` where the system or the file system has no such
// files (then a named temporary file serves).
std::FILE* createUnnamed(const std::string& directory, unsigned mode, bool exact, int& error);

// Gives a file made by createUnnamed the name `name`, which must be free:
// the system's link, failing with EEXIST where the name is taken. A new
// file needs nothing more, and its bytes need not reach the disk first: no
// other file is replaced.
bool nameUnnamed(std::FILE* file, const std::string& name, int& error);

// Puts a file made by createUnnamed in the place of the existing `target`:
// its bytes written out to the disk, it gets the name `temporary` (which
// must be free) and is renamed over `target` at once, the two system calls
// back to back, so that a kill finds the temporary name only for as long as
// it cannot be helped. False with `error` (and no name left) when one fails.
bool placeUnnamed(std::FILE* file, const std::string& temporary, const std::string& target, int& error);

// Opens a file that is about to be renamed over, to close it after the
// rename: the system then frees its blocks at that close rather than inside
// the rename. Null where a file held open cannot be renamed over (Windows),
// or when it cannot be opened.
std::FILE* holdOpen(const std::string& name);

// Gives the file being written the owner and group of the file `like`, where
// the process may (root replacing a user's file); silently nothing elsewhere.
void keepOwner(std::FILE* file, const std::string& like);

// An exclusive advisory lock on a directory, held until released or until
// the process ends: runs that read a file there, change it and write it back
// take it, so that two of them never interleave. It lasts across the rename
// that replaces a file, as a lock on the file itself would not. `busy` is
// called once when another process holds it and the call waits. -1 where
// the system cannot lock the directory (the run then goes on unlocked).
int lockDirectory(const std::string& directory, void (*busy)(const std::string& directory));
void unlockDirectory(int lock);

// Zero-filled memory for a large image, in pages that the system can fill
// cheaply: on POSIX an anonymous mapping advised to use 2 MiB pages where
// the kernel offers them, since touching 4 KiB pages one by one costs more
// here than the conversion that fills them. Null when there is no memory.
std::uint8_t* allocateZeroed(std::size_t size);
void releaseZeroed(std::uint8_t* data, std::size_t size);

// The time now in UTC, as the calendar shows it (gmtime_r or gmtime_s).
std::tm utcNow();

// Temporary files that a signal (Ctrl-C, a kill by SIGTERM or SIGHUP) must
// not leave behind: the handlers installed by installCleanupHandlers remove
// every name still registered, then every folder registered (the newest
// first, and only if empty), put the terminal back as it was, say
// "<tool>: interrupted" on standard error (the tool named by
// nameInterruptedTool), and end the process as the signal would have.
// Registering returns a slot, or -1 when all are taken.
int registerTemporary(const std::string& path);
void unregisterTemporary(int slot);
int registerMadeFolder(const std::string& path);
void unregisterMadeFolder(int slot);
void installCleanupHandlers();
void nameInterruptedTool(const char* tool);

// While held, those signals wait: the renames that put a set in place all
// happen, or none. Releasing lets a signal that came meanwhile end the
// process, once every file is in place.
void holdInterrupts();
void releaseInterrupts();

}  // namespace kit
