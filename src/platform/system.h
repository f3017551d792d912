// The few user-facing system services the library uses: the error beep, a
// pause and a message box. Tests replace them with CScopedSystemSeams so that
// they never really sleep and can count beeps and boxes; only the suites'
// platform has those seams (VORPA_TEST_SEAMS).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/window.h"

namespace vorpa::platform {

constexpr std::uint32_t kMbIconHand = 16;  // stop icon, a single OK button

// The system's own words for an error code of the platform (errno, or
// GetLastError's value), for messages to people.
std::string SystemErrorText(int osError);
// Whether the error says the disk (or the user's quota) is full.
bool IsDiskFull(int osError);
// Whether the error says the file grew past what the process may write
// (POSIX: ulimit -f).
bool IsFileTooLarge(int osError);
// Whether the error says a name is taken (where a file was to be placed
// only while it is free).
bool IsNameTaken(int osError);

void ErrorBeep();
void Pause(std::uint32_t milliseconds);
// Modal: returns when the user has closed it.
void ShowMessageBox(WindowHandle owner, const std::u16string& text, const std::u16string& title,
                    std::uint32_t style);

#ifdef VORPA_TEST_SEAMS
struct SystemSeams {
  std::function<void()> beep;
  std::function<void(std::uint32_t)> pause;
  std::function<void(WindowHandle, const std::u16string&, const std::u16string&, std::uint32_t)>
      messageBox;
};

// Routes the services to `seams` for its lifetime; an empty member keeps the
// real service.
class CScopedSystemSeams {
 public:
  explicit CScopedSystemSeams(SystemSeams seams);
  ~CScopedSystemSeams();
  CScopedSystemSeams(const CScopedSystemSeams&) = delete;
  CScopedSystemSeams& operator=(const CScopedSystemSeams&) = delete;

 private:
  SystemSeams m_previous;
};
#endif

namespace backend {
// The real services, one definition per backend.
void ErrorBeep();
void Pause(std::uint32_t milliseconds);
void ShowMessageBox(WindowHandle owner, const std::u16string& text, const std::u16string& title,
                    std::uint32_t style);
}  // namespace backend

}  // namespace vorpa::platform
