#include "common/command_line.h"

#include <cstdio>

namespace kit {

std::optional<std::vector<std::string>> readCommandLine(const CommandLine& shape, int argc, char** argv) {
  std::printf("%s", shape.banner);
  std::vector<std::string> args(argv + 1, argv + argc);
  bool complete = args.size() >= shape.needed;
  for (std::size_t i : shape.required) complete = complete && !args[i].empty();
  if (complete) return args;
  std::printf("%s", shape.syntax);
  return std::nullopt;
}

}  // namespace kit
