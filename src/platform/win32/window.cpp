// Window objects and the thread's message queue on Win32: the system's own
// queue, SendMessageW, timers and PeekMessageW; a listener window is a
// message-only window.
#include "platform/window.h"

#include <unordered_map>
#include <utility>

#include "platform/timer_seam.h"
#include "platform/win32/native_windows.h"

namespace vorpa::platform {
namespace {

std::unordered_map<HWND, CWindow*>& Table() {
  thread_local std::unordered_map<HWND, CWindow*> table;
  return table;
}

// Set by the base WindowProc: the object did not handle the message.
thread_local bool t_bDefaultWanted = false;

HWND Native(WindowHandle hWnd) { return reinterpret_cast<HWND>(hWnd); }

LRESULT CALLBACK MessageWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const win32::HandlerResult handled = win32::RunHandler(hWnd, message, wParam, lParam);
  return handled.bWantsDefault ? ::DefWindowProcW(hWnd, message, wParam, lParam) : handled.result;
}

}  // namespace

namespace win32 {

CWindow* LookupWindow(HWND hWnd) {
  auto found = Table().find(hWnd);
  return found == Table().end() ? nullptr : found->second;
}

void BindWindow(CWindow& window, HWND hWnd) {
  Table()[hWnd] = &window;
  WindowAccess::SetHandle(window, reinterpret_cast<WindowHandle>(hWnd));
}

void UnbindWindow(HWND hWnd) {
  auto found = Table().find(hWnd);
  if (found == Table().end()) return;
  WindowAccess::SetHandle(*found->second, nullptr);
  Table().erase(found);
}

HandlerResult RunHandler(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWindow* window = LookupWindow(hWnd);
  if (!window) return {0, true};
  if (message == WM_NCDESTROY) {  // the system's own last word: not the object's
    UnbindWindow(hWnd);
    return {0, true};
  }
  const bool bOuter = std::exchange(t_bDefaultWanted, false);
  HandlerResult handled;
  handled.result = window->HandleMessage(message, wParam, lParam);
  handled.bWantsDefault = std::exchange(t_bDefaultWanted, bOuter);
  return handled;
}

HINSTANCE ThisModule() {
  HMODULE module = nullptr;
  ::GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&ThisModule), &module);
  return module;
}

}  // namespace win32

CWindow::~CWindow() {
  // Unbound first: the object is going, so the system's last messages to
  // the window must not reach it.
  const HWND hWnd = Native(m_hWnd);
  if (hWnd && win32::LookupWindow(hWnd) == this) {
    win32::UnbindWindow(hWnd);
    ::DestroyWindow(hWnd);
  }
}

bool CWindow::CreateMessageWindow() {
  if (m_hWnd) return false;
  // A predefined class, so the library registers none that would outlive
  // its module; its procedure is replaced at once.
  const HWND hWnd = ::CreateWindowExW(0, L"Static", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      win32::ThisModule(), nullptr);
  if (!hWnd) return false;
  ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MessageWindowProc));
  win32::BindWindow(*this, hWnd);
  return true;
}

bool CWindow::DestroyWindow() {
  if (!m_hWnd) return false;
  const HWND hWnd = Native(m_hWnd);
  if (win32::LookupWindow(hWnd) == this) {
    // WM_DESTROY and WM_NCDESTROY come through the window procedure; the
    // latter unbinds the handle.
    ::DestroyWindow(hWnd);
    win32::UnbindWindow(hWnd);
  } else {
    HandleMessage(kWmDestroy, 0, 0);  // a window we only stood for
  }
  m_hWnd = nullptr;
  return true;
}

LResult CWindow::HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) {
  return WindowProc(message, wParam, lParam);
}

LResult CWindow::WindowProc(std::uint32_t, WParam, LParam) {
  t_bDefaultWanted = true;
  return 0;
}

LResult SendWindowMessage(WindowHandle hWnd, std::uint32_t message, WParam wParam, LParam lParam) {
  if (!hWnd) return 0;
  return ::SendMessageW(Native(hWnd), message, wParam, lParam);
}

bool PostWindowMessage(WindowHandle hWnd, std::uint32_t message, WParam wParam, LParam lParam) {
  return ::PostMessageW(Native(hWnd), message, wParam, lParam) != 0;
}

void PostQuitRequest(int exitCode) { ::PostQuitMessage(exitCode); }

namespace {

MSG ToNative(const Message& message) {
  MSG native{};
  native.hwnd = Native(message.hWnd);
  native.message = message.message;
  native.wParam = message.wParam;
  native.lParam = message.lParam;
  native.time = static_cast<DWORD>(::GetMessageTime());
  return native;
}

}  // namespace

bool PeekNextMessage(Message& message) {
  MSG native{};
  if (!::PeekMessageW(&native, nullptr, 0, 0, PM_REMOVE)) return false;
  message = {reinterpret_cast<WindowHandle>(native.hwnd), native.message, native.wParam,
             native.lParam};
  return true;
}

void TranslateWindowMessage(const Message& message) {
  const MSG native = ToNative(message);
  ::TranslateMessage(&native);
}

LResult DispatchWindowMessage(const Message& message) {
  const MSG native = ToNative(message);
  return ::DispatchMessageW(&native);
}

namespace backend {

bool SetWindowTimer(WindowHandle hWnd, std::uintptr_t id, std::uint32_t milliseconds) {
  if (!hWnd) return false;
  return ::SetTimer(Native(hWnd), id, milliseconds, nullptr) != 0;
}

bool KillWindowTimer(WindowHandle hWnd, std::uintptr_t id) {
  return hWnd && ::KillTimer(Native(hWnd), id) != 0;
}

}  // namespace backend

}  // namespace vorpa::platform
