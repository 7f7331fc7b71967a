#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/test_data.h"

// A test that cannot mean anything on Windows skips there, saying why.
#ifdef _WIN32
#define KIT_POSIX_ONLY(why) GTEST_SKIP() << "POSIX only: " << why
#else
#define KIT_POSIX_ONLY(why) static_cast<void>(0)
#endif

// Runs a built tool as a child process in a fresh temporary directory.
namespace testkit {

struct ToolResult {
  int status = -1;  // exit status, or 128 + signal number
  std::string out;
  std::string err;
  std::map<std::string, Bytes> files;  // regular files left in the directory, by name
};

struct RunOptions {
  std::string input;                      // standard input; closed after it
  // When set: standard input stays open after `input`, and once standard
  // output has `stopAt` prompts on it (the text that ends each one), the
  // tool gets the signal `signal` while it waits for the next line.
  std::optional<int> signal;
  std::string stopAt;
  std::size_t prompts = 0;
  bool terminalOut = false;  // standard output is a terminal (a raw pseudo-terminal)
  std::string stdoutTo;      // standard output goes to this file, opened to append (e.g. /dev/full)
  bool stdoutClosed = false; // the tool starts with standard output closed
  bool readFiles = true;     // collect the files left in the directory
  bool binaryOut = false;    // standard output as its bytes (on Windows "\r\n" is otherwise read as "\n")
  std::optional<std::uint64_t> fileSizeLimit;  // RLIMIT_FSIZE for the child, SIGXFSZ ignored
};

// Options that give the tool this standard input.
inline RunOptions input(std::string text) {
  RunOptions options;
  options.input = std::move(text);
  return options;
}

class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  // Names are UTF-8 on every system.
  std::filesystem::path path(const std::string& name) const {
    return dir_ / std::filesystem::path(std::u8string(name.begin(), name.end()));
  }
  void write(const std::string& name, const Bytes& bytes) const;
  void write(const std::string& name, const std::string& text) const;
  Bytes read(const std::string& name) const;
  bool exists(const std::string& name) const;

  // Makes the directory `name` (the sandbox itself when empty) read-only:
  // immutable for root (no file may be created, renamed or removed in it),
  // without write permission for anyone else. Returns the system's reason
  // that a refused write gives, or nothing when this file system cannot do
  // it; unlockDirectory undoes it.
  std::optional<std::string> lockDirectory(const std::string& name = "") const;
  void unlockDirectory(const std::string& name = "") const;

  // Starts build/bin/<tool> with the arguments inside the directory, its
  // standard streams going nowhere, and returns its process id at once.
  int start(const std::string& tool, const std::vector<std::string>& args) const;

  // The regular files in the directory, by name; and the names of every
  // entry but the `known` ones (what a run left behind).
  std::map<std::string, Bytes> files() const;
  std::vector<std::string> namesBut(const std::vector<std::string>& known) const;

  // Runs build/bin/<tool> with the arguments, inside the directory.
  ToolResult run(const std::string& tool, const std::vector<std::string>& args, const RunOptions& options = {}) const;

 private:
  std::filesystem::path dir_;
  std::filesystem::path scratch_;  // standard streams live here, outside dir_
};

Bytes readFile(const std::filesystem::path& path);
Bytes toBytes(const std::string& text);

// A run that was refused: exit status 1, this standard output and standard
// error, and exactly these files left in the sandbox, byte for byte.
void expectRefused(const ToolResult& result, const std::string& out, const std::string& err,
                   const std::map<std::string, Bytes>& files, const std::string& what);

}  // namespace testkit
