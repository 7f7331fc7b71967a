#pragma once
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>

#include "common/result.h"

// The console dialogue of the prompting tools: a banner, one prompt per file,
// and "Can't open" with a key wait when a file cannot be opened.
namespace kit {

struct NamedFile {
  std::string name;
  std::FILE* file = nullptr;
};

// Prints the title line and two credit lines, with no newline after the last.
void printBanner(const char* title);

// Prints "\n\n" and the prompt, shows it, and reads one line of standard
// input as a file name: without its "\n" or "\r\n"; when the input ends first,
// what was typed (possibly nothing).
std::string askName(const char* prompt);

// Asks for an input and opens it as raw bytes. When it cannot be opened the
// reason goes to stderr, "\nCan't open <name>!" to stdout, a key is waited
// for, and nothing is returned: the tool then ends with exit status 1.
std::optional<NamedFile> askInput(const char* tool, const char* prompt);

// Asks for an output and creates or empties it, the same way; a name that
// reaches one of the files in `keep` is refused before it is emptied.
std::optional<NamedFile> askOutput(const char* tool, const char* prompt, std::initializer_list<const NamedFile*> keep);

// Creates or empties an output of a name the tool chose, the same way.
std::optional<NamedFile> openOutput(const char* tool, const std::string& name,
                                    std::initializer_list<const NamedFile*> keep);

// Flushes and closes an output; the failure reads "cannot write '<name>': why".
Status closeOutput(NamedFile& output);

// The exit status of a prompting tool whose conversion ended: closes every
// output (all of them, even after a failure) and the inputs, reports what
// failed on stderr, and returns 0 only when everything was written whole.
int finishDialogue(const char* tool, Status converted, std::initializer_list<NamedFile*> outputs,
                   std::initializer_list<NamedFile*> inputs);

}  // namespace kit
