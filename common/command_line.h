#pragma once
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

// The start that the three command-line tools share.
namespace kit {

struct CommandLine {
  const char* tool;
  const char* banner;  // printed first, always
  const char* syntax;  // "Command syntax is: ..."
  const char* about;   // what --help says after the syntax line
  std::size_t needed;  // arguments the tool cannot do without
  std::size_t most;    // arguments the tool takes at all
  std::initializer_list<std::size_t> required;  // of those, the ones that may not be empty (from 0)
};

struct CommandLineStart {
  std::vector<std::string> args;  // after the program name
  std::optional<int> exitNow;     // the run is over, with this exit status
};

// Answers --help or -h (the banner, the syntax and `about` on stdout) and
// --version as the only argument. Otherwise prints the banner; then, when
// fewer than `needed` arguments are given or a required one is empty, the
// syntax line, and the run ends with exit status 1. Arguments beyond `most`
// are named in a note on stderr.
CommandLineStart readCommandLine(const CommandLine& shape, int argc, char** argv);

// The usual refusal of an Offset that is not a number.
std::string notANumber(const std::string& text);

// Prints the last line of a run's messages: `text` as it stands, with a line
// end behind it when standard output is a terminal, so that the shell's
// prompt starts on a line of its own.
void printLastLine(const std::string& text);

// The version line of every tool.
std::string versionLine(const char* tool);

}  // namespace kit
