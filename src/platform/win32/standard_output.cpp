/*
 * Tells whether standard output is a console and writes raw bytes to its handle, looping until all
 * are out or a write fails.
 */
#include "platform/standard_output.h"
#include "platform/file.h"
#include "platform/win32/win32_api.h"

namespace vorpa::platform {

// Written through the handle, past the C runtime's text mode.
bool IsStandardOutputTerminal() {
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

void WriteStandardOutput(const void* data, std::size_t count) {
  const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  const auto* bytes = static_cast<const char*>(data);
  // WriteFile counts in a DWORD, so larger data goes in pieces: 2.5 GiB as 1, 1 and 0.5 GiB.
  constexpr std::size_t kLargestWrite = 1u << 30;
  while (count > 0) {
    const DWORD chunk = static_cast<DWORD>(count < kLargestWrite ? count : kLargestWrite);
    DWORD written = 0;
    // A write of zero bytes also raises, since the loop would otherwise never advance.
    if (::WriteFile(output, bytes, chunk, &written, nullptr) == 0 || written == 0) {
      throw CFileException("standard output", static_cast<int>(::GetLastError()));
    }
    bytes += written;
    count -= written;
  }
}

}  // namespace vorpa::platform
