/*
 * Switches a terminal out of line mode for a single read, then restores its saved settings.
 */
#include <termios.h>
#include <unistd.h>

#include <cstdio>

#include "platform/key_wait.h"

namespace kit {

void waitForKey() {
  termios saved{};
  if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0) {
    termios raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    // One byte with no timeout: the read blocks until a key arrives.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) {
      char key = 0;
      const ssize_t got = read(STDIN_FILENO, &key, 1);
      (void)got;
      tcsetattr(STDIN_FILENO, TCSANOW, &saved);
      return;
    }
  }
  (void)std::getc(stdin);
}

}  // namespace kit
