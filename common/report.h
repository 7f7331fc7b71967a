#pragma once
#include <string>
#include <string_view>

#include "common/result.h"

// The one place that prints a failure: "tool: reason" on standard error,
// after standard output is flushed, so the two read in order in a log.
namespace kit {

void reportFailure(const char* tool, const std::string& reason);
inline void reportFailure(const char* tool, const Failure& failure) { reportFailure(tool, failure.text); }

// Reports the failure and gives the exit status of a refused run: 1.
inline int refuse(const char* tool, const Failure& failure) {
  reportFailure(tool, failure);
  return 1;
}

// The exit status of a run that ends with `status`, once its standard output
// is flushed: a message that could not be written (a full disk, a closed
// stdout) makes a failure of it, said on stderr.
int endRun(const char* tool, int status);

// A surprise that is not an error: "tool: note: text".
void reportNote(const char* tool, const std::string& text);

// Text from a file made fit for a terminal: control characters (but line
// ends and tabs), the C1 controls, and bytes that are not UTF-8 written as
// \xNN, so that no file can clear the screen, retitle the window or hide a
// part of a message. Every failure and note goes through it.
std::string terminalText(std::string_view text);

// True when the text is UTF-8 throughout (what JSON, the code and the page
// can carry).
bool isUtf8(std::string_view text);

}  // namespace kit
