/*
 * Runs the typed-file-name conversation of a console tool from its arguments to its exit status.
 * answerArguments comes first and may end the run; askInput and askOutput each prompt through
 * askName, check the name and open the file, and cantOpen turns a refusal into one message and a
 * key wait. The tool then converts between the opened files and hands the resulting status and the
 * files to finishDialogue, which ends the run. An empty optional from an ask function means the
 * user has already been told why, so the caller has only to return its exit status.
 */
#include "smalltools/dialogue.h"

#include <cerrno>
#include <filesystem>

#include "common/command_line.h"
#include "common/files.h"
#include "common/report.h"
#include "platform/platform.h"

namespace kit {

std::optional<int> answerArguments(const char* tool, const char* usage, int argc, char** argv) {
  const std::vector<std::string> args = arguments(argc, argv);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::printf("%s", usage);
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::printf("%s", versionLine(tool).c_str());
    return 0;
  }
  // A name given on the command line would silently not be the one used.
  if (!args.empty()) {
    std::string given;
    for (const std::string& arg : args) given += (given.empty() ? "'" : ", '") + arg + "'";
    reportNote(tool, given + " ignored: " + tool + " asks for its file names");
  }
  // No value means the dialogue goes on. A status of 0 is still a value, so callers test the
  // optional and not the number in it.
  return std::nullopt;
}

void printBanner(const char* title) {
  std::printf("%s\nNeo Geo graphics kit\nType each file name and press Enter.", title);
}

std::string askName(const char* prompt, bool* ended) {
  std::printf("\n\n%s", prompt);
  // The prompt ends without a newline, so a buffered stdout could hold it back while getchar
  // waits.
  std::fflush(stdout);
  std::string name;
  // Kept as an int so that EOF stays distinct from a typed byte 0xFF.
  int c = std::getchar();
  for (; c != EOF && c != '\n'; c = std::getchar()) name.push_back(static_cast<char>(c));
  if (!name.empty() && name.back() == '\r') name.pop_back();
  // An unfinished last line still counts as a name, and a bare Enter gives an empty name with
  // `ended` false; only an input that stops with nothing typed sets it.
  if (ended != nullptr) *ended = c == EOF && name.empty();
  return name;
}

namespace {

// Prints "\nCan't open <name>!" after the reason and waits for a key.
std::nullopt_t cantOpen(const char* tool, const std::string& name, const Failure& why) {
  reportFailure(tool, why);
  std::printf("\nCan't open %s!", name.c_str());
  std::fflush(stdout);
  // On a console the wait would look like a hang without a word.
  if (isTerminal(stdin)) std::fprintf(stderr, "%s: press a key to end\n", tool);
  waitForKey();
  // std::nullopt converts to an optional of either type, so the input and output paths share this
  // return.
  return std::nullopt;
}

Result<std::FILE*> open(const std::string& name, const char* mode) {
  std::error_code ec;
  // On POSIX systems a directory can be opened for reading and fails only at the first read, so it
  // is refused here by name. With `ec` a missing path gives false instead of throwing, and the
  // open below then finds the reason.
  if (std::filesystem::is_directory(pathOf(name), ec)) {
    return fileFailure("cannot open", name, Failure{"it is a directory"});
  }
  std::FILE* file = openFile(name, mode);
  if (file == nullptr) return fileFailure("cannot open", name, Failure{systemReason(errno)});
  return file;
}

// A typed name with a NUL byte would be cut short by the system.
Status checkTyped(const std::string& name) {
  if (name.find('\0') == std::string::npos) return {};
  return Failure{"cannot open '" + std::string(name.c_str()) + "': the typed name holds a NUL byte"};
}

// The reason given when standard input ended before a name was typed.
const Failure InputEnded{"standard input ended before a file name was typed"};

}  // namespace

std::optional<NamedFile> askInput(const char* tool, const char* prompt) {
  bool ended = false;
  NamedFile input{askName(prompt, &ended)};
  if (ended) return cantOpen(tool, input.name, InputEnded);
  if (Status typed = checkTyped(input.name); !typed) return cantOpen(tool, input.name, typed.failure());
  const Result<std::FILE*> opened = open(input.name, "rb");
  if (!opened) return cantOpen(tool, input.name, opened.failure());
  input.file = *opened;
  return input;
}

std::optional<OutputFile> openOutput(const char* tool, const std::string& name,
                                     std::initializer_list<const NamedFile*> keep) {
  if (Status typed = checkTyped(name); !typed) return cantOpen(tool, name, typed.failure());
  for (const NamedFile* other : keep) {
    // isSameFile decides; checkDistinctFiles is called just for its message, and taking its
    // failure relies on both agreeing about what is the same file.
    if (isSameFile(other->name, name)) {
      Status distinct = checkDistinctFiles({other->name, name});
      return cantOpen(tool, name, distinct.failure());
    }
  }
  std::error_code ec;
  // No system call has run for an empty name, so errno holds no reason and ENOENT supplies one.
  if (name.empty()) return cantOpen(tool, name, fileFailure("cannot open", name, Failure{systemReason(ENOENT)}));
  if (std::filesystem::is_directory(pathOf(name), ec)) {
    return cantOpen(tool, name, fileFailure("cannot open", name, Failure{"it is a directory"}));
  }
  Result<OutputFile> opened = OutputFile::create("", name);
  if (!opened) return cantOpen(tool, name, opened.failure());
  return std::move(*opened);
}

std::optional<OutputFile> askOutput(const char* tool, const char* prompt, std::initializer_list<const NamedFile*> keep) {
  bool ended = false;
  const std::string name = askName(prompt, &ended);
  if (ended) return cantOpen(tool, name, InputEnded);
  return openOutput(tool, name, keep);
}

int finishDialogue(const char* tool, Status converted, std::initializer_list<OutputFile*> outputs,
                   std::initializer_list<NamedFile*> inputs) {
  // Closed before the status is looked at, so the failing paths release the inputs too.
  for (NamedFile* input : inputs) std::fclose(input->file);
  if (!converted) {
    reportFailure(tool, converted.failure());
    return 1;
  }
  // Every output is finished before the first is committed: if the second of two cannot be
  // finished, the first has not yet replaced an existing file.
  for (OutputFile* output : outputs) {
    if (Status finished = output->finish(); !finished) {
      reportFailure(tool, finished.failure());
      return 1;
    }
  }
  for (OutputFile* output : outputs) {
    if (Status committed = output->commit(); !committed) {
      reportFailure(tool, committed.failure());
      return 1;
    }
  }
  return 0;
}

}  // namespace kit
