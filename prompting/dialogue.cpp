/*
 * Runs the question-and-answer side of a converter: it prints a banner, asks for file names on
 * standard input, opens the files and ends the run with an exit code. A name that cannot be used
 * is reported, a key is awaited and an empty optional comes back, so the caller can simply stop.
 * Opened inputs are passed on as the files an output must not overwrite, and finishDialogue at
 * last closes the inputs and puts the outputs in place.
 */
#include "prompting/dialogue.h"

#include <cerrno>
#include <filesystem>

#include "common/command_line.h"
#include "common/files.h"
#include "common/report.h"
#include "platform/platform.h"

namespace kit {

// A value is the exit code for a run that is already answered; an empty optional means the
// dialogue should go on. Anything but exactly one known argument goes on.
std::optional<int> answerArguments(const char* tool, const char* usage, int argc, char** argv) {
  if (argc != 2) return std::nullopt;
  const std::string arg = argv[1];
  if (arg == "--help") {
    std::printf("%s", usage);
    return 0;
  }
  if (arg == "--version") {
    std::printf("%s", versionLine(tool).c_str());
    return 0;
  }
  return std::nullopt;
}

void printBanner(const char* title) {
  std::printf("%s\nNeo Geo graphics kit\nType each file name and press Enter.", title);
}

std::string askName(const char* prompt) {
  std::printf("\n\n%s", prompt);
  std::fflush(stdout);
  std::string name;
  // End of input ends the name as a newline does, so exhausted input gives an empty name. NUL
  // bytes are kept here and caught later by checkTyped.
  for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) name.push_back(static_cast<char>(c));
  if (!name.empty() && name.back() == '\r') name.pop_back();
  return name;
}

namespace {

// Prints "\nCan't open <name>!" after the reason and waits for a key.
std::nullopt_t cantOpen(const char* tool, const std::string& name, const Failure& why) {
  // The returned nullopt_t converts to an optional of any type, so askInput and openOutput can
  // both return this call directly.
  reportFailure(tool, why);
  std::printf("\nCan't open %s!", name.c_str());
  std::fflush(stdout);
  // On a console the wait would look like a hang without a word.
  if (isTerminal(stdin)) std::fprintf(stderr, "%s: press a key to end\n", tool);
  waitForKey();
  return std::nullopt;
}

Result<std::FILE*> open(const std::string& name, const char* mode) {
  std::error_code ec;
  // Asked first because opening a directory gives a misleading reason on some systems and even
  // succeeds on others. With ec a missing path does not throw; it falls through to openFile, whose
  // errno names the cause.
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

}  // namespace

std::optional<NamedFile> askInput(const char* tool, const char* prompt) {
  NamedFile input{askName(prompt)};
  if (Status typed = checkTyped(input.name); !typed) return cantOpen(tool, input.name, typed.failure());
  const Result<std::FILE*> opened = open(input.name, "rb");
  if (!opened) return cantOpen(tool, input.name, opened.failure());
  input.file = *opened;
  return input;
}

std::optional<OutputFile> openOutput(const char* tool, const std::string& name,
                                     std::initializer_list<const NamedFile*> keep) {
  if (Status typed = checkTyped(name); !typed) return cantOpen(tool, name, typed.failure());
  // Compared before anything is created, so an input named again as the output is refused while
  // still untouched.
  for (const NamedFile* other : keep) {
    if (isSameFile(other->name, name)) {
      Status distinct = checkDistinctFiles({other->name, name});
      return cantOpen(tool, name, distinct.failure());
    }
  }
  std::error_code ec;
  if (name.empty()) return cantOpen(tool, name, fileFailure("cannot open", name, Failure{systemReason(ENOENT)}));
  if (std::filesystem::is_directory(pathOf(name), ec)) {
    return cantOpen(tool, name, fileFailure("cannot open", name, Failure{"it is a directory"}));
  }
  Result<OutputFile> opened = OutputFile::create("", name);
  if (!opened) return cantOpen(tool, name, opened.failure());
  return std::move(*opened);
}

std::optional<OutputFile> askOutput(const char* tool, const char* prompt, std::initializer_list<const NamedFile*> keep) {
  return openOutput(tool, askName(prompt), keep);
}

// Returns the exit code: 0 when everything is committed, 1 at the first failure. The inputs are
// closed in either case, so each must hold an open stream.
int finishDialogue(const char* tool, Status converted, std::initializer_list<OutputFile*> outputs,
                   std::initializer_list<NamedFile*> inputs) {
  for (NamedFile* input : inputs) std::fclose(input->file);
  if (!converted) {
    reportFailure(tool, converted.failure());
    return 1;
  }
  // All outputs are finished before the first is committed. If the second of two fails to finish,
  // neither has been committed.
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
