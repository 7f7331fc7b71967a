#include "prompting/dialogue.h"

#include <cerrno>
#include <filesystem>

#include "common/files.h"
#include "prompting/key_wait.h"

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

std::FILE* open(const std::string& name, const char* mode, std::string& why) {
  std::error_code ec;
  if (std::filesystem::is_directory(name, ec)) {
    why = "cannot open '" + name + "': it is a directory";
    return nullptr;
  }
  std::FILE* file = std::fopen(name.c_str(), mode);
  if (file == nullptr) why = "cannot open '" + name + "': " + systemReason(errno);
  return file;
}

}  // namespace

std::FILE* openInput(const std::string& name, std::string& why) { return open(name, "rb", why); }

std::FILE* openOutput(const std::string& name, std::string& why) { return open(name, "wb", why); }

int cantOpen(const char* tool, const std::string& name, const std::string& why) {
  if (!why.empty()) std::fprintf(stderr, "%s: %s\n", tool, why.c_str());
  std::printf("\nCan't open %s!", name.c_str());
  std::fflush(stdout);
  waitForKey();
  return 1;
}

bool wouldOverwrite(const std::string& input, const std::string& output, std::string& why) {
  std::error_code ec;
  if (!std::filesystem::equivalent(input, output, ec) || ec) return false;
  why = "'" + output + "' is the same file as '" + input + "'; writing it would destroy it";
  return true;
}

bool closeOutput(const char* tool, const std::string& name, std::FILE* file) {
  bool ok = std::fflush(file) == 0;
  int err = ok ? 0 : errno;
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) std::fprintf(stderr, "%s: cannot write '%s': %s\n", tool, name.c_str(), systemReason(err).c_str());
  return ok;
}

}  // namespace kit
