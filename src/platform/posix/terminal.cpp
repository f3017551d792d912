/*
 * Tells whether standard error and standard input are terminals, and how many columns the former
 * has.
 */
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/terminal.h"

namespace vorpa::platform {

bool IsStandardErrorTerminal() { return ::isatty(STDERR_FILENO) == 1; }
bool IsStandardInputTerminal() { return ::isatty(STDIN_FILENO) == 1; }

int StandardErrorColumns() {
  winsize size{};
  // A terminal may report zero columns; that counts as unknown, like a redirected stream.
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

}  // namespace vorpa::platform
