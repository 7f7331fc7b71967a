#pragma once
#include <cstdio>
#include <string>

// The console dialogue of the prompting tools: a banner, one prompt per file,
// and "Can't open" with a key wait when a file cannot be opened.
namespace kit {

// Prints the title line and two credit lines, with no newline after the last.
void printBanner(const char* title);

// Prints "\n\n" and the prompt, shows it, and reads one line of standard
// input as a file name: without its "\n" or "\r\n"; when the input ends first,
// what was typed (possibly nothing).
std::string askName(const char* prompt);

// Opens an input as raw bytes; null, with the reason in `why`, when it cannot
// be opened or is a directory.
std::FILE* openInput(const std::string& name, std::string& why);

// Creates or empties an output, as raw bytes; null, with the reason in `why`,
// when it cannot be opened.
std::FILE* openOutput(const std::string& name, std::string& why);

// Prints "\nCan't open <name>!", waits for a key and returns exit status 1.
// A non-empty `why` goes to stderr as "tool: why" first.
int cantOpen(const char* tool, const std::string& name, const std::string& why = "");

// When `output` is an existing file that is the same file as `input`, opening
// it for writing would destroy the input: says so in `why`.
bool wouldOverwrite(const std::string& input, const std::string& output, std::string& why);

// Flushes and closes an output; false with a message on stderr on failure.
bool closeOutput(const char* tool, const std::string& name, std::FILE* file);

}  // namespace kit
