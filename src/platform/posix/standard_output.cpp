/*
 * Writes a whole buffer straight to the standard output descriptor, going on after partial writes,
 * and tells whether that descriptor is a terminal.
 */
#include <unistd.h>

#include <cerrno>

#include "platform/file.h"
#include "platform/standard_output.h"

namespace vorpa::platform {

bool IsStandardOutputTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

void WriteStandardOutput(const void* data, std::size_t count) {
  const auto* bytes = static_cast<const char*>(data);
  while (count > 0) {
    const ssize_t written = ::write(STDOUT_FILENO, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    // A write of zero bytes sets no errno, so it is reported as EIO.
    if (written <= 0) throw CFileException("standard output", written < 0 ? errno : EIO);
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
}

}  // namespace vorpa::platform
