/*
 * Chooses between a console read and a stream read of stdin.
 */
#include <conio.h>
#include <io.h>

#include <cstdio>

#include "platform/key_wait.h"

namespace kit {

void waitForKey() {
  if (_isatty(_fileno(stdin))) {
    (void)_getch();
    return;
  }
  (void)std::getc(stdin);
}

}  // namespace kit
