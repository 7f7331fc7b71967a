/*
 * Runs a built tool as a child process in a temporary directory and collects its exit status,
 * output, errors and, if asked, the files it left. Each sandbox owns two directories: the one the
 * tool works in, and a scratch one for the stream files, so that these do not show among the
 * tool's own. run() prepares the input and arguments before the fork, the child connects its
 * descriptors and becomes the tool, and the parent waits before it reads anything back. start()
 * only launches the tool and returns its process id, so the caller has to wait for it.
 */
#include "support/tool_runner.h"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#ifndef KIT_TOOL_DIR
#error "KIT_TOOL_DIR must name the directory of the built tools"
#endif

namespace fs = std::filesystem;

namespace testkit {

namespace {

fs::path makeTempDir() {
  // mkdtemp replaces the six X's in place, so it needs a writable string, which then holds the
  // real path.
  std::string pattern = (fs::temp_directory_path() / "kit-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

std::string readText(const fs::path& path) {
  const Bytes bytes = readFile(path);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace



Sandbox::Sandbox() : dir_(makeTempDir()), scratch_(makeTempDir()) {}

Sandbox::~Sandbox() {
  // This has to come first: an immutable directory refuses the removal of its entries even to
  // root. Errors below go into ec, since a destructor must not throw.
  unlockDirectory();
  std::error_code ec;
  // A test may have taken write permission away; give it back to clean up.
  for (const auto& entry : fs::recursive_directory_iterator(dir_, ec)) {
    // The iterator enters a directory only when it advances, after this body has run, so the
    // rights are back in time for the descent.
    if (entry.is_directory(ec)) fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(dir_, ec);
  fs::remove_all(scratch_, ec);
}

namespace {

bool setImmutable(const fs::path& dir, bool on) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (ok) {
    // The flags read above are kept and only the immutable bit changes, because the set call
    // replaces them all.
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  close(fd);
  return ok;
}

}  // namespace

// Gives the error text a tool should report when it writes into the locked directory, or nothing
// if no lock can be made. Root is not held back by permission bits, so for root the immutable flag
// is used and the error is EPERM; for other users it is EACCES.
std::optional<std::string> Sandbox::lockDirectory(const std::string& name) const {
  const fs::path dir = name.empty() ? dir_ : dir_ / name;
  if (geteuid() == 0) {
    if (!setImmutable(dir, true)) return std::nullopt;
    return std::string(std::strerror(EPERM));
  }
  fs::permissions(dir, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  return std::string(std::strerror(EACCES));
}

void Sandbox::unlockDirectory(const std::string& name) const {
  const fs::path dir = name.empty() ? dir_ : dir_ / name;
  // The flag goes before the permissions, since an immutable directory refuses a change of mode as
  // well.
  if (geteuid() == 0) setImmutable(dir, false);
  std::error_code ec;
  fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
}





int Sandbox::start(const std::string& tool, const std::vector<std::string>& args) const {
  const fs::path program = fs::path(KIT_TOOL_DIR) / tool;
  std::vector<std::string> argvStrings{program.string()};
  argvStrings.insert(argvStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv only points into argvStrings, which must not change from here until execv.
  for (auto& s : argvStrings) argv.push_back(s.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int nothing = open("/dev/null", O_RDWR);
    // _exit leaves without running the test program's exit handlers or flushing buffers copied by
    // the fork. Status 126 means the setup failed, 127 that execv did.
    if (nothing < 0 || chdir(dir_.c_str()) != 0) _exit(126);
    dup2(nothing, 0);
    dup2(nothing, 1);
    dup2(nothing, 2);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

ToolResult Sandbox::run(const std::string& tool, const std::vector<std::string>& args, const RunOptions& options) const {
  const fs::path program = fs::path(KIT_TOOL_DIR) / tool;
  const fs::path inPath = scratch_ / "stdin";
  const fs::path outPath = scratch_ / "stdout";
  const fs::path errPath = scratch_ / "stderr";
  {
    std::ofstream in(inPath, std::ios::binary | std::ios::trunc);
    in << options.input;
  }
  std::vector<std::string> argvStrings{program.string()};
  argvStrings.insert(argvStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : argvStrings) argv.push_back(s.data());
  argv.push_back(nullptr);

  // An interrupted run reads a pipe that stays open, so the tool waits at
  // its prompt until the signal comes.
  int pipeEnds[2] = {-1, -1};
  if (options.signal && pipe(pipeEnds) != 0) throw std::runtime_error("pipe failed");
  int terminal = -1, terminalSide = -1;
  if (options.terminalOut) {
    termios raw{};
    // Raw mode turns off output processing; otherwise the terminal would turn each "\n" into
    // "\r\n".
    cfmakeraw(&raw);
    if (openpty(&terminal, &terminalSide, nullptr, &raw, nullptr) != 0) throw std::runtime_error("openpty failed");
  }
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // If the child kept its own copy of the write end, its stdin could never reach the end of
    // input.
    if (options.signal) close(pipeEnds[1]);
    const int in = options.signal ? pipeEnds[0] : open(inPath.c_str(), O_RDONLY);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || chdir(dir_.c_str()) != 0) _exit(126);
    dup2(in, 0);
    dup2(options.terminalOut ? terminalSide : out, 1);
    if (!options.stdoutTo.empty()) {
      // Opened after chdir, so a relative path counts from the sandbox. The file must exist
      // already, and it takes the place of the terminal too.
      const int to = open(options.stdoutTo.c_str(), O_WRONLY | O_APPEND);
      if (to < 0) _exit(126);
      dup2(to, 1);
    }
    if (options.stdoutClosed) close(1);
    dup2(err, 2);
    if (options.fileSizeLimit) {
      // An ignored signal stays ignored across execv, so a write beyond the limit fails with EFBIG
      // instead of killing the tool.
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{*options.fileSizeLimit, *options.fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  if (options.signal) {
    close(pipeEnds[0]);
    if (!options.input.empty() && ::write(pipeEnds[1], options.input.data(), options.input.size()) < 0) {
      throw std::runtime_error("write to the pipe failed");
    }
    // Wait (at most ten seconds) for the prompts, then give the signal.
    for (int tries = 0; tries < 1000; ++tries) {
      const std::string shown = readText(outPath);
      std::size_t count = 0;
      for (std::size_t at = shown.find(options.stopAt); at != std::string::npos; at = shown.find(options.stopAt, at + 1)) {
        ++count;
      }
      // If the prompts never show, the loop runs out and the signal is sent all the same.
      if (count >= options.prompts) break;
      usleep(10000);
    }
    usleep(20000);  // the tool is now reading its next line
    kill(pid, *options.signal);
    // Closed only after the signal, so that the tool does not see the end of its input first.
    close(pipeEnds[1]);
  }
  // While the parent holds this side open, the read loop below would wait for more output instead
  // of ending.
  if (options.terminalOut) close(terminalSide);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);

  ToolResult result;
  // A tool ended by a signal gets 128 plus its number, as in a shell: SIGINT, which is 2, gives
  // 130.
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  result.out = readText(outPath);
  if (options.terminalOut) {
    // What the tool wrote waits in the terminal; its end shows as EIO.
    char buffer[4096];
    for (ssize_t got; (got = ::read(terminal, buffer, sizeof buffer)) > 0;) result.out.append(buffer, static_cast<std::size_t>(got));
    close(terminal);
  }
  result.err = readText(errPath);
  if (options.readFiles) result.files = files();
  return result;
}


}  // namespace testkit
