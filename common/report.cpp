#include "common/report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kit {

void reportFailure(const char* tool, const std::string& reason) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %s\n", tool, reason.c_str());
}

int endRun(const char* tool, int status) {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
  std::fprintf(stderr, "%s: cannot write standard output: %s\n", tool, std::strerror(errno));
  return status != 0 ? status : 1;
}

void reportNote(const char* tool, const std::string& text) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s: note: %s\n", tool, text.c_str());
}

}  // namespace kit
