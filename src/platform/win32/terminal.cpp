/*
 * Asks the console API whether standard error and standard input are consoles, and how wide the
 * error console is.
 */
#include "platform/terminal.h"

#include "platform/win32/win32_api.h"

namespace vorpa::platform {

bool IsStandardErrorTerminal() {
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

bool IsStandardInputTerminal() {
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

int StandardErrorColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (::GetConsoleScreenBufferInfo(::GetStdHandle(STD_ERROR_HANDLE), &info)) {
    // Both edges are inclusive, so 0 to 119 makes 120 columns.
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    if (columns > 0) return columns;
  }
  // Reached when standard error is redirected, for example to a file.
  return 80;
}

}  // namespace vorpa::platform
