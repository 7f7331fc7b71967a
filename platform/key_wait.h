#pragma once

namespace kit {

// Waits for one key press. On a console: one key, without echo and without
// Enter. When standard input is not a console (a pipe, a file): reads at most
// one byte, and returns at once when the input has ended, so a script never
// hangs.
void waitForKey();

}  // namespace kit
