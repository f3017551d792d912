// The user-facing services on POSIX. The beep rings the display's bell while
// a window of ours is open; otherwise these go to the controlling terminal,
// never to the host's standard streams.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/posix/native_windows.h"
#include "platform/system.h"
#include "platform/text.h"

namespace vorpa::platform {

std::string SystemErrorText(int osError) { return std::strerror(osError); }

bool IsDiskFull(int osError) { return osError == ENOSPC || osError == EDQUOT; }

bool IsFileTooLarge(int osError) { return osError == EFBIG; }

bool IsNameTaken(int osError) { return osError == EEXIST; }

}  // namespace vorpa::platform

namespace vorpa::platform::backend {
namespace {

void WriteToTerminal(const std::string& text) {
  const int fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  const char* bytes = text.data();
  size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, bytes, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes += n;
    left -= static_cast<size_t>(n);
  }
  ::close(fd);
}

}  // namespace

void ErrorBeep() {
  if (!RingDisplayBell()) WriteToTerminal("\a");
}

void Pause(std::uint32_t milliseconds) {
  timespec left{static_cast<time_t>(milliseconds / 1000),
                static_cast<long>(milliseconds % 1000) * 1000000L};
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

void ShowMessageBox(WindowHandle, const std::u16string& text, const std::u16string& title,
                    std::uint32_t) {
  WriteToTerminal(Utf16ToUtf8Lossy(title) + "\n" + Utf16ToUtf8Lossy(text) + "\n");
}

}  // namespace vorpa::platform::backend
