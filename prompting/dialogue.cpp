#include "prompting/dialogue.h"

#include <cerrno>
#include <filesystem>

#include "common/files.h"
#include "common/report.h"
#include "platform/key_wait.h"

namespace kit {

void printBanner(const char* title) {
  std::printf("%s\nNeo Geo graphics kit\nType each file name and press Enter.", title);
}

std::string askName(const char* prompt) {
  std::printf("\n\n%s", prompt);
  std::fflush(stdout);
  std::string name;
  for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) name.push_back(static_cast<char>(c));
  if (!name.empty() && name.back() == '\r') name.pop_back();
  return name;
}

namespace {

// Prints "\nCan't open <name>!" after the reason and waits for a key.
std::nullopt_t cantOpen(const char* tool, const std::string& name, const Failure& why) {
  reportFailure(tool, why);
  std::printf("\nCan't open %s!", name.c_str());
  std::fflush(stdout);
  waitForKey();
  return std::nullopt;
}

Result<std::FILE*> open(const std::string& name, const char* mode) {
  std::error_code ec;
  if (std::filesystem::is_directory(name, ec)) return fileFailure("cannot open", name, Failure{"it is a directory"});
  std::FILE* file = std::fopen(name.c_str(), mode);
  if (file == nullptr) return fileFailure("cannot open", name, Failure{systemReason(errno)});
  return file;
}

}  // namespace

std::optional<NamedFile> askInput(const char* tool, const char* prompt) {
  NamedFile input{askName(prompt)};
  const Result<std::FILE*> opened = open(input.name, "rb");
  if (!opened) return cantOpen(tool, input.name, opened.failure());
  input.file = *opened;
  return input;
}

std::optional<NamedFile> openOutput(const char* tool, const std::string& name,
                                    std::initializer_list<const NamedFile*> keep) {
  for (const NamedFile* other : keep) {
    std::error_code ec;
    if (std::filesystem::equivalent(other->name, name, ec) && !ec) {
      Status distinct = checkDistinctFiles({other->name, name});
      return cantOpen(tool, name, distinct.failure());
    }
  }
  const Result<std::FILE*> opened = open(name, "wb");
  if (!opened) return cantOpen(tool, name, opened.failure());
  return NamedFile{name, *opened};
}

std::optional<NamedFile> askOutput(const char* tool, const char* prompt, std::initializer_list<const NamedFile*> keep) {
  return openOutput(tool, askName(prompt), keep);
}

Status closeOutput(NamedFile& output) {
  Status closed = closeWritten(output.file);
  output.file = nullptr;
  if (!closed) return fileFailure("cannot write", output.name, closed.failure());
  return closed;
}

int finishDialogue(const char* tool, Status converted, std::initializer_list<NamedFile*> outputs,
                   std::initializer_list<NamedFile*> inputs) {
  bool ok = static_cast<bool>(converted);
  if (!ok) reportFailure(tool, converted.failure());
  for (NamedFile* output : outputs) {
    if (Status closed = closeOutput(*output); !closed) {
      if (ok) reportFailure(tool, closed.failure());
      ok = false;
    }
  }
  for (NamedFile* input : inputs) std::fclose(input->file);
  return ok ? 0 : 1;
}

}  // namespace kit
