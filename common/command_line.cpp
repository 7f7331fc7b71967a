/*
 * Settles what comes before a tool's own work and prints the line that closes a run.
 * readCommandLine() does not end the program itself: it sets exitNow, which the caller must look
 * at before relying on the arguments.
 */
#include "common/command_line.h"

#include <cstdio>

#include "common/report.h"
#include "platform/platform.h"

namespace kit {

std::string versionLine(const char* tool) { return std::string(tool) + " " + KIT_VERSION + " (Neo Geo graphics kit)\n"; }

CommandLineStart readCommandLine(const CommandLine& shape, int argc, char** argv) {
  CommandLineStart start;
  start.args = arguments(argc, argv);
  const std::vector<std::string>& args = start.args;
  // With a second argument beside it, --help counts as an ordinary argument.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::printf("%s%s%s", shape.banner, shape.syntax, shape.about);
    start.exitNow = 0;
    return start;
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::printf("%s", versionLine(shape.tool).c_str());
    start.exitNow = 0;
    return start;
  }
  // Printed only after the test for --version, whose output is thus the version line alone.
  std::printf("%s", shape.banner);
  bool complete = args.size() >= shape.needed;
  // With too few arguments `complete` is already false, and args[i] is not read. This holds as
  // long as each required position is below `needed`.
  for (std::size_t i : shape.required) complete = complete && !args[i].empty();
  if (!complete) {
    std::printf("%s", shape.syntax);
    start.exitNow = 1;
    return start;
  }
  if (args.size() > shape.most) {
    std::string extra;
    for (std::size_t i = shape.most; i < args.size(); ++i) extra += (extra.empty() ? "'" : " '") + args[i] + "'";
    reportNote(shape.tool, "the arguments after the " + std::to_string(shape.most) + (shape.most == 3 ? "rd" : "th") +
                               " are not used: " + extra);
  }
  return start;
}

std::string notANumber(const std::string& text) {
  return "offset '" + text + "' is not a number (write it in decimal, or in hex as 0x5C00 or $5C00, which a shell "
         "needs quoted: '$5C00')";
}

void printLastLine(const std::string& text) {
  std::printf("%s%s", text.c_str(), isTerminal(stdout) ? "\n" : "");
  std::fflush(stdout);
}

}  // namespace kit
