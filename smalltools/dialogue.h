#pragma once
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>

#include "common/output_file.h"
#include "common/result.h"

// The console dialogue of the prompting tools: a banner, one prompt per file,
// and "Can't open" with a key wait when a file cannot be opened.
namespace kit {

struct NamedFile {
  std::string name;
  std::FILE* file = nullptr;
};

// Answers --help or -h (`usage` on stdout) and --version as the only
// argument, with the exit status; any other arguments are named in a note on
// stderr as ignored, and the dialogue goes on.
std::optional<int> answerArguments(const char* tool, const char* usage, int argc, char** argv);

// Prints the title line and two credit lines, with no newline after the last.
void printBanner(const char* title);

// Prints "\n\n" and the prompt, shows it, and reads one line of standard
// input as a file name: without its "\n" or "\r\n"; when the input ends first,
// what was typed (possibly nothing). `ended`, when given, tells that the
// input ended with nothing typed.
std::string askName(const char* prompt, bool* ended = nullptr);

// Asks for an input and opens it as raw bytes. When it cannot be opened the
// reason goes to stderr, "\nCan't open <name>!" to stdout, a key is waited
// for, and nothing is returned: the tool then ends with exit status 1.
std::optional<NamedFile> askInput(const char* tool, const char* prompt);

// Asks for an output and opens it, the same way: its new content goes to a
// temporary file beside it, which replaces it only when the whole
// conversion is written (finishDialogue), so a refused, abandoned or failed
// run leaves an existing file as it was. A name that reaches one of the
// files in `keep`, a read-only file, or one in a directory that takes no new
// file, gets "Can't open".
std::optional<OutputFile> askOutput(const char* tool, const char* prompt, std::initializer_list<const NamedFile*> keep);

// Opens an output of a name the tool chose, the same way.
std::optional<OutputFile> openOutput(const char* tool, const std::string& name,
                                     std::initializer_list<const NamedFile*> keep);

// The output as a stream to write tiles to.
inline NamedFile streamOf(const OutputFile& output) { return NamedFile{output.name(), output.stream()}; }

// The exit status of a prompting tool whose conversion ended: when it
// succeeded, every output is closed and put in place; a failure is reported
// on stderr and leaves every output as it was. The inputs are closed.
int finishDialogue(const char* tool, Status converted, std::initializer_list<OutputFile*> outputs,
                   std::initializer_list<NamedFile*> inputs);

}  // namespace kit
