#include "common/report.h"

#include <cstdio>

namespace kit {

void reportFailure(const char* tool, const std::string& reason) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %s\n", tool, reason.c_str());
}

void reportNote(const char* tool, const std::string& text) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s: note: %s\n", tool, text.c_str());
}

}  // namespace kit
