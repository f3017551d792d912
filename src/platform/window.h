// Window objects and the calling thread's message queue.
//
// A CWindow carries a native handle, null while it has no window. Messages
// sent to a handle of this thread run the window's WindowProc before the send
// returns; posted messages, timer messages and display events wait in the
// thread's queue until PeekNextMessage takes them.
#pragma once

#include <cstdint>

namespace vorpa::platform {

using WindowHandle = struct WindowHandleTag*;  // HWND on Win32
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

constexpr std::uint32_t kWmDestroy = 0x0002;
constexpr std::uint32_t kWmPaint = 0x000F;
constexpr std::uint32_t kWmClose = 0x0010;
constexpr std::uint32_t kWmQuit = 0x0012;
constexpr std::uint32_t kWmTimer = 0x0113;
constexpr std::uint32_t kWmUser = 0x0400;

class CWindow {
 public:
  CWindow() = default;
  virtual ~CWindow();  // destroys a window that is still there
  CWindow(const CWindow&) = delete;
  CWindow& operator=(const CWindow&) = delete;

  WindowHandle GetSafeHwnd() const { return m_hWnd; }

  // Lets the object stand for a window it does not own (the desktop) until
  // Detach; false for null or when the object has a window already.
  bool Attach(WindowHandle hWnd) {
    if (!hWnd || m_hWnd) return false;
    m_hWnd = hWnd;
    return true;
  }
  WindowHandle Detach() {
    WindowHandle hWnd = m_hWnd;
    m_hWnd = nullptr;
    return hWnd;
  }

  // A window that is never shown: it only receives messages (listeners).
  bool CreateMessageWindow();
  // Sends kWmDestroy, then releases the handle. False when there is none.
  bool DestroyWindow();

  // Runs the window's handler; called by the backend for sent and dispatched
  // messages alike.
  LResult HandleMessage(std::uint32_t message, WParam wParam, LParam lParam);

 protected:
  virtual LResult WindowProc(std::uint32_t message, WParam wParam, LParam lParam);

 private:
  friend struct WindowAccess;
  WindowHandle m_hWnd = nullptr;
};

struct Message {
  WindowHandle hWnd = nullptr;
  std::uint32_t message = 0;
  WParam wParam = 0;
  LParam lParam = 0;
};

// Runs the handler of `hWnd` at once; 0 when the handle names no window.
LResult SendWindowMessage(WindowHandle hWnd, std::uint32_t message, WParam wParam, LParam lParam);
// Queues a message for later dispatch; a null handle posts to the thread.
bool PostWindowMessage(WindowHandle hWnd, std::uint32_t message, WParam wParam, LParam lParam);
// Asks the thread's message loop to end with `exitCode` (kWmQuit).
void PostQuitRequest(int exitCode);

// Takes the next waiting message off the queue, without waiting. False when
// there is none.
bool PeekNextMessage(Message& message);
void TranslateWindowMessage(const Message& message);
LResult DispatchWindowMessage(const Message& message);

// kWmTimer with wParam `id` is queued every `milliseconds` until killed (a
// test holds them in a CScopedTimerSeam instead, platform/timer_seam.h).
bool SetWindowTimer(WindowHandle hWnd, std::uintptr_t id, std::uint32_t milliseconds);
bool KillWindowTimer(WindowHandle hWnd, std::uintptr_t id);

}  // namespace vorpa::platform
