// The user-facing services on Win32.
#include "platform/system.h"

#include "platform/win32/win32_api.h"

namespace vorpa::platform::backend {

void ErrorBeep() { ::MessageBeep(MB_ICONHAND); }

void Pause(std::uint32_t milliseconds) { ::Sleep(milliseconds); }

void ShowMessageBox(WindowHandle owner, const std::u16string& text, const std::u16string& title,
                    std::uint32_t style) {
  ::MessageBoxW(reinterpret_cast<HWND>(owner), reinterpret_cast<const wchar_t*>(text.c_str()),
                reinterpret_cast<const wchar_t*>(title.c_str()), style);
}

}  // namespace vorpa::platform::backend
