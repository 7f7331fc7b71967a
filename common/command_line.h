#pragma once
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

// The start that the three command-line tools share.
namespace kit {

struct CommandLine {
  const char* banner;  // printed first, always
  const char* syntax;  // "Command syntax is: ..."
  std::size_t needed;  // arguments the tool cannot do without
  std::initializer_list<std::size_t> required;  // of those, the ones that may not be empty (from 0)
};

// Prints the banner; then the arguments after the program name, or, when
// fewer than `needed` are given or a required one is empty, the syntax line
// and nothing (the tool ends with exit status 1).
std::optional<std::vector<std::string>> readCommandLine(const CommandLine& shape, int argc, char** argv);

}  // namespace kit
