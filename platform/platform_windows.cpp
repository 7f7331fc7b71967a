/*
 * Carries out the kit's file, console and memory calls through Win32 and the C runtime. Names come
 * in and go out as UTF-8 and are converted to or from UTF-16 around each system call. Paths of
 * temporaries and made folders are kept in fixed tables shared with a console control handler,
 * which runs on another thread and removes whatever is still registered when the process is
 * interrupted. A caller can hold that handler back for a while. Calls with no counterpart here
 * fail with ENOSYS or do nothing.
 */
#include <conio.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#include <shellapi.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <cstdio>
#include <string>

#include "platform/platform.h"

namespace kit {

namespace {

std::wstring widen(const std::string& text) {
  // The conversion call treats a length of zero as an error, so empty text is answered before it.
  if (text.empty()) return std::wstring();
  // The first call only measures and the second fills. With an explicit length no terminator is
  // counted, so size is exactly the number of wide characters.
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

std::string narrow(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size, nullptr, nullptr);
  return utf8;
}

constexpr int Slots = 256;
std::string temporaries[Slots];
std::atomic<bool> slotUsed[Slots];
std::string folders[Slots];
std::atomic<bool> folderUsed[Slots];
std::string interruptedLine;
std::atomic<bool> holding{false};

// Finds the first free slot. The path is stored before the flag is raised, so the handler thread
// never reads a half-written string behind a raised flag. A full table gives -1, which the
// unregister functions ignore.
int take(std::string (&names)[Slots], std::atomic<bool> (&used)[Slots], const std::string& path) {
  for (int i = 0; i < Slots; ++i) {
    if (used[i].load()) continue;
    names[i] = path;
    used[i] = true;
    return i;
  }
  return -1;
}

// Runs on a thread of its own: while the renames are held, it waits for them.
BOOL WINAPI onControl(DWORD) {
  while (holding.load()) Sleep(5);
  for (int i = 0; i < Slots; ++i) {
    if (slotUsed[i].load()) _wremove(widen(temporaries[i]).c_str());
  }
  // Runs from the last slot down, so a folder registered after its parent in a higher slot goes
  // first. RemoveDirectoryW removes only empty folders, which is why the files went before.
  for (int i = Slots - 1; i >= 0; --i) {
    if (folderUsed[i].load()) RemoveDirectoryW(widen(folders[i]).c_str());
  }
  if (!interruptedLine.empty()) {
    DWORD said = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), interruptedLine.data(), static_cast<DWORD>(interruptedLine.size()), &said,
              nullptr);
  }
  return FALSE;  // the default handler ends the process
}

}  // namespace

std::wstring wideOf(const std::string& text) { return widen(text); }

std::filesystem::path pathOf(const std::string& name) { return std::filesystem::path(widen(name)); }
std::string nameOf(const std::filesystem::path& path) { return narrow(path.wstring()); }
std::FILE* openFile(const std::string& name, const char* mode) { return _wfopen(widen(name).c_str(), widen(mode).c_str()); }

// Two names for one file give equal keys: the volume's serial number and the 64-bit file index. An
// index of high 1 and low 2 becomes 0x100000002. The backup flag lets directories be opened too.
bool fileKeyOf(const std::string& name, FileKey& key) {
  // No access asked for: enough to read the file's information, whoever holds it open.
  HANDLE file = CreateFileW(widen(name).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool ok = GetFileInformationByHandle(file, &info) != 0;
  CloseHandle(file);
  if (!ok) return false;
  key = {info.dwVolumeSerialNumber, (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
  return true;
}

// Ignores argv, whose bytes are in the process's code page, and splits the UTF-16 command line
// instead. Counting from 1 leaves out the program's name.
std::vector<std::string> arguments(int, char**) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i) args.push_back(narrow(wide[i]));
  LocalFree(wide);
  return args;
}

void waitForKey() {
  if (_isatty(_fileno(stdin))) {
    (void)_getch();
    return;
  }
  (void)std::getc(stdin);
}

void setBinary(std::FILE* stream) { _setmode(_fileno(stream), _O_BINARY); }

bool isTerminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

// _O_EXCL makes the call fail if the name already exists, so no existing file is overwritten. The
// error is set only when null is returned.
std::FILE* createExclusive(const std::string& path, unsigned, int& error) {
  const int fd = _wopen(widen(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd < 0) {
    error = errno;
    return nullptr;
  }
  std::FILE* file = _fdopen(fd, "wb");
  if (file == nullptr) {
    error = errno;
    // The descriptor is closed first, because Windows refuses to delete a file the runtime still
    // holds open.
    _close(fd);
    _wremove(widen(path).c_str());
  }
  return file;
}

std::FILE* createUnnamed(const std::string&, unsigned, bool, int& error) {
  error = ENOSYS;
  return nullptr;
}

bool nameUnnamed(std::FILE*, const std::string&, int& error) {
  error = ENOSYS;
  return false;
}

bool placeUnnamed(std::FILE*, const std::string&, const std::string&, int& error) {
  error = ENOSYS;
  return false;
}

std::FILE* holdOpen(const std::string&) { return nullptr; }

void keepOwner(std::FILE*, const std::string&) {}

// Windows takes no lock on a directory; the runs go on unlocked there.
int lockDirectory(const std::string&, void (*)(const std::string&)) { return -1; }
void unlockDirectory(int) {}

int registerTemporary(const std::string& path) { return take(temporaries, slotUsed, path); }

// Only the flag is lowered; the old path stays in the table until the slot is taken again.
void unregisterTemporary(int slot) {
  if (slot >= 0 && slot < Slots) slotUsed[slot] = false;
}

int registerMadeFolder(const std::string& path) { return take(folders, folderUsed, path); }

void unregisterMadeFolder(int slot) {
  if (slot >= 0 && slot < Slots) folderUsed[slot] = false;
}

void installCleanupHandlers() { SetConsoleCtrlHandler(onControl, TRUE); }

void nameInterruptedTool(const char* tool) { interruptedLine = std::string(tool) + ": interrupted\n"; }

// The handler polls this flag every 5 ms, so each hold needs a release or an interrupt would wait
// forever.
void holdInterrupts() { holding = true; }

void releaseInterrupts() { holding = false; }

std::tm utcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_s(&utc, &now);
  return utc;
}

std::uint8_t* allocateZeroed(std::size_t size) {
  // Committed pages of VirtualAlloc are zero; large pages would need a
  // privilege that ordinary accounts lack.
  return static_cast<std::uint8_t*>(VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
}

void releaseZeroed(std::uint8_t* data, std::size_t) {
  // MEM_RELEASE demands a size of 0 and gives back the whole reservation.
  if (data != nullptr) VirtualFree(data, 0, MEM_RELEASE);
}

}  // namespace kit
