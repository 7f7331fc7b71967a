#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace kit {

namespace {

// The terminal's settings while the key wait has changed them, so that a
// signal can put them back.
termios savedTerminal{};
std::atomic<bool> terminalChanged{false};

constexpr int Slots = 256;
constexpr std::size_t PathBytes = 4096;
char temporaries[Slots][PathBytes];
std::atomic<bool> slotUsed[Slots];
char folders[Slots][PathBytes];
std::atomic<bool> folderUsed[Slots];
char interruptedLine[128];
std::atomic<std::size_t> interruptedLength{0};

void onSignal(int signal) {
  for (int i = 0; i < Slots; ++i) {
    if (slotUsed[i].load()) unlink(temporaries[i]);
  }
  for (int i = Slots - 1; i >= 0; --i) {
    if (folderUsed[i].load()) rmdir(folders[i]);
  }
  if (terminalChanged.load()) tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
  if (const std::size_t length = interruptedLength.load(); length > 0) {
    const ssize_t said = write(STDERR_FILENO, interruptedLine, length);
    (void)said;
  }
  ::signal(signal, SIG_DFL);
  raise(signal);
}

int take(char (&names)[Slots][PathBytes], std::atomic<bool> (&used)[Slots], const std::string& path) {
  if (path.size() >= PathBytes) return -1;
  for (int i = 0; i < Slots; ++i) {
    if (used[i].load()) continue;
    std::memcpy(names[i], path.c_str(), path.size() + 1);
    used[i] = true;
    return i;
  }
  return -1;
}

sigset_t interrupts() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, signal);
  return set;
}

}  // namespace

std::filesystem::path pathOf(const std::string& name) { return std::filesystem::path(name); }
std::string nameOf(const std::filesystem::path& path) { return path.string(); }
std::FILE* openFile(const std::string& name, const char* mode) { return std::fopen(name.c_str(), mode); }

bool fileKeyOf(const std::string& name, FileKey& key) {
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) return false;
  key = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  return true;
}

std::vector<std::string> arguments(int argc, char** argv) { return std::vector<std::string>(argv + 1, argv + argc); }

void waitForKey() {
  // Ctrl-C during the wait must give the terminal its echo back.
  static const bool handlersInstalled = (installCleanupHandlers(), true);
  (void)handlersInstalled;
  if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &savedTerminal) == 0) {
    termios raw = savedTerminal;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    terminalChanged = true;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) {
      char key = 0;
      const ssize_t got = read(STDIN_FILENO, &key, 1);
      (void)got;
      tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
      terminalChanged = false;
      return;
    }
    terminalChanged = false;
  }
  (void)std::getc(stdin);
}

void setBinary(std::FILE*) {}

bool isTerminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

std::FILE* createExclusive(const std::string& path, unsigned mode, int& error) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) {
    error = errno;
    return nullptr;
  }
  std::FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    error = errno;
    close(fd);
    unlink(path.c_str());
  }
  return file;
}

std::FILE* createUnnamed(const std::string& directory, unsigned mode, bool exact, int& error) {
#ifdef O_TMPFILE
  const int fd = open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) {
    error = errno;
    return nullptr;
  }
  if (exact) fchmod(fd, static_cast<mode_t>(mode));
  std::FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    error = errno;
    close(fd);
  }
  return file;
#else
  (void)directory, (void)mode, (void)exact;
  error = EOPNOTSUPP;
  return nullptr;
#endif
}

bool nameUnnamed(std::FILE* file, const std::string& name, int& error) {
  const std::string self = "/proc/self/fd/" + std::to_string(fileno(file));
  if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  error = errno;
  return false;
}

bool placeUnnamed(std::FILE* file, const std::string& temporary, const std::string& target, int& error) {
  // The bytes reach the disk while the file has no name: a file system that
  // writes a file out when it is renamed over another (ext4 does) would
  // otherwise do it inside the rename, where a kill would leave the
  // temporary name behind.
  if (fdatasync(fileno(file)) != 0 && errno != EINVAL && errno != EROFS) {
    error = errno;
    return false;
  }
  if (!nameUnnamed(file, temporary, error)) return false;
  if (rename(temporary.c_str(), target.c_str()) == 0) return true;
  error = errno;
  unlink(temporary.c_str());
  return false;
}

std::FILE* holdOpen(const std::string& name) { return std::fopen(name.c_str(), "rb"); }

void keepOwner(std::FILE* file, const std::string& like) {
  struct stat status {};
  if (stat(like.c_str(), &status) != 0) return;
  if (fchown(fileno(file), status.st_uid, status.st_gid) != 0) {
    // Only root may give a file away; others keep their own ownership.
  }
}

int lockDirectory(const std::string& directory, void (*busy)(const std::string& directory)) {
  const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
  // Another run holds it: wait a moment quietly, then say so and wait on.
  for (int tries = 0; tries < 20; ++tries) {
    usleep(10000);
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
  }
  if (busy != nullptr) busy(directory);
  while (flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      close(fd);
      return -1;
    }
  }
  return fd;
}

void unlockDirectory(int lock) {
  if (lock >= 0) close(lock);
}

int registerTemporary(const std::string& path) { return take(temporaries, slotUsed, path); }

void unregisterTemporary(int slot) {
  if (slot >= 0 && slot < Slots) slotUsed[slot] = false;
}

int registerMadeFolder(const std::string& path) { return take(folders, folderUsed, path); }

void unregisterMadeFolder(int slot) {
  if (slot >= 0 && slot < Slots) folderUsed[slot] = false;
}

void installCleanupHandlers() {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
  }
}

void nameInterruptedTool(const char* tool) {
  const int length = std::snprintf(interruptedLine, sizeof interruptedLine, "%s: interrupted\n", tool);
  interruptedLength = length > 0 && static_cast<std::size_t>(length) < sizeof interruptedLine ? static_cast<std::size_t>(length) : 0;
}

void holdInterrupts() {
  const sigset_t set = interrupts();
  sigprocmask(SIG_BLOCK, &set, nullptr);
}

void releaseInterrupts() {
  const sigset_t set = interrupts();
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

namespace {
constexpr std::size_t LargePage = std::size_t{2} << 20;
}

std::tm utcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  return utc;
}

std::uint8_t* allocateZeroed(std::size_t size) {
  // A mapping one large page longer, so that an aligned stretch of `size`
  // bytes lies inside it; the start of the mapping is kept in front of the
  // stretch's first page, where nothing else is written.
  const std::size_t length = size + LargePage;
  void* mapped = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + LargePage - 1) / LargePage * LargePage;
  auto* data = reinterpret_cast<std::uint8_t*>(aligned == start ? start + LargePage : aligned);
#ifdef MADV_HUGEPAGE
  madvise(data, size, MADV_HUGEPAGE);
#endif
  // Where the mapping begins, for releaseZeroed: in the page before `data`,
  // which lies inside the mapping and outside the stretch.
  std::memcpy(data - sizeof start, &start, sizeof start);
  return data;
}

void releaseZeroed(std::uint8_t* data, std::size_t size) {
  if (data == nullptr) return;
  std::uintptr_t start = 0;
  std::memcpy(&start, data - sizeof start, sizeof start);
  munmap(reinterpret_cast<void*>(start), size + LargePage);
}

}  // namespace kit
