// The user-facing services on Win32.
#include "platform/system.h"

#include <string>

#include "platform/text.h"
#include "platform/win32/win32_api.h"

namespace vorpa::platform {

std::string SystemErrorText(int osError) {
  // The library's own code has no text in the system's message table, so it is answered before
  // FormatMessageW is asked.
  if (static_cast<DWORD>(osError) == win32::kErrorNameNotAllowed) {
    return "name not allowed on Windows";
  }
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address in `text`, hence the
  // cast; LocalFree gives it back. IGNORE_INSERTS leaves marks such as %1 alone, as no arguments
  // are passed.
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(osError), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::u16string wide = win32::FromNative(text, length);
  ::LocalFree(text);
  // Strips the line end and full stop so the text fits inside a longer message: "Access is
  // denied.\r\n" becomes "Access is denied". An unknown code leaves nothing and yields "error"
  // with its number.
  while (!wide.empty() && (wide.back() == u'\n' || wide.back() == u'\r' || wide.back() == u'.')) {
    wide.pop_back();
  }
  return wide.empty() ? "error " + std::to_string(osError) : Utf16ToUtf8Lossy(wide);
}

bool IsFileTooLarge(int osError) { return osError == ERROR_FILE_TOO_LARGE; }

// Both codes are needed: CreateFileW with CREATE_NEW reports the first, CreateDirectoryW the
// second.
bool IsNameTaken(int osError) {
  return osError == ERROR_FILE_EXISTS || osError == ERROR_ALREADY_EXISTS;
}

bool IsDiskFull(int osError) {
  return osError == ERROR_DISK_FULL || osError == ERROR_HANDLE_DISK_FULL;
}

}  // namespace vorpa::platform

namespace vorpa::platform::backend {

void ErrorBeep() { ::MessageBeep(MB_ICONHAND); }

void Pause(std::uint32_t milliseconds) { ::Sleep(milliseconds); }

void ShowMessageBox(WindowHandle owner, const std::u16string& text, const std::u16string& title,
                    std::uint32_t style) {
  ::MessageBoxW(reinterpret_cast<HWND>(owner), reinterpret_cast<const wchar_t*>(text.c_str()),
                reinterpret_cast<const wchar_t*>(title.c_str()), style);
}

}  // namespace vorpa::platform::backend
