// The POSIX stand-in for a thread's windows and message queue: a handle table,
// a queue of posted messages, timers and a pending quit request, all owned by
// the thread that uses them (as an OS keeps them per thread).
#include <chrono>
#include <deque>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/posix/native_windows.h"
#include "platform/timer_seam.h"
#include "platform/window.h"

namespace vorpa::platform {
namespace {

using Clock = std::chrono::steady_clock;

// `id` identifies a timer only together with `hWnd`. The steady clock keeps `due` unaffected by
// changes to the system time.
struct Timer {
  WindowHandle hWnd;
  std::uintptr_t id;
  Clock::duration interval;
  Clock::time_point due;
};

// The window pointers are not owned; ForgetWindow removes them. Handles count up from a nonzero
// value and are not reused, so an old handle does not reach a newer window. `quitCode` is optional
// because 0 is a valid exit code.
struct ThreadQueue {
  std::unordered_map<WindowHandle, CWindow*> windows;
  std::uintptr_t nextHandle = 0x100;
  std::deque<Message> posted;
  std::vector<Timer> timers;
  std::optional<int> quitCode;
};

// Each thread sees its own queue, so a handle from another thread is not found here.
ThreadQueue& Queue() {
  thread_local ThreadQueue queue;
  return queue;
}

CWindow* Lookup(WindowHandle hWnd) {
  auto& windows = Queue().windows;
  auto found = windows.find(hWnd);
  return found == windows.end() ? nullptr : found->second;
}

// Messages already posted to the window stay in the queue; when dispatched, they find no window
// and return 0.
void ForgetWindow(WindowHandle hWnd) {
  DestroyNativeWindow(hWnd);
  auto& queue = Queue();
  queue.windows.erase(hWnd);
  std::erase_if(queue.timers, [hWnd](const Timer& t) { return t.hWnd == hWnd; });
}

bool TakeDueTimer(Message& message) {
  const auto now = Clock::now();
  for (auto& timer : Queue().timers) {
    if (timer.due <= now) {
      // Counted from now, not from the missed time, so late ticks collapse into one: with 100 ms
      // due at 1000 and a look at 1350, one message comes and the next is due at 1450.
      timer.due = now + timer.interval;
      message = {timer.hWnd, kWmTimer, timer.id, 0};
      return true;
    }
  }
  return false;
}

}  // namespace

CWindow* LookupWindow(WindowHandle hWnd) { return Lookup(hWnd); }

// Stores the window's address, so the object must stay in place while it is registered.
WindowHandle AddWindow(CWindow& window) {
  auto& queue = Queue();
  auto hWnd = reinterpret_cast<WindowHandle>(queue.nextHandle++);
  queue.windows.emplace(hWnd, &window);
  WindowAccess::SetHandle(window, hWnd);
  return hWnd;
}

// Has to run on the thread that registered the window, since ForgetWindow works on the calling
// thread's queue. Unlike DestroyWindow, it sends no kWmDestroy.
CWindow::~CWindow() {
  if (m_hWnd) ForgetWindow(m_hWnd);
}

bool CWindow::CreateMessageWindow() {
  if (m_hWnd) return false;
  AddWindow(*this);
  return true;
}

bool CWindow::DestroyWindow() {
  if (!m_hWnd) return false;
  // Sent while the handle still resolves, so the handler can use it. Clearing m_hWnd afterwards
  // keeps the destructor from forgetting the window again.
  HandleMessage(kWmDestroy, 0, 0);
  ForgetWindow(m_hWnd);
  m_hWnd = nullptr;
  return true;
}

LResult CWindow::HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) {
  return WindowProc(message, wParam, lParam);
}

LResult CWindow::WindowProc(std::uint32_t, WParam, LParam) { return 0; }

LResult SendWindowMessage(WindowHandle hWnd, std::uint32_t message, WParam wParam, LParam lParam) {
  CWindow* window = Lookup(hWnd);
  return window ? window->HandleMessage(message, wParam, lParam) : 0;
}

bool PostWindowMessage(WindowHandle hWnd, std::uint32_t message, WParam wParam, LParam lParam) {
  // A null handle posts to the thread itself. DispatchWindowMessage drops such messages, so the
  // message loop has to look at them first.
  if (hWnd && !Lookup(hWnd)) return false;
  Queue().posted.push_back({hWnd, message, wParam, lParam});
  return true;
}

void PostQuitRequest(int exitCode) { Queue().quitCode = exitCode; }

// Never waits. Posted messages go first, so a quit request is seen after them, and once only;
// timers get their turn when nothing else is there.
bool PeekNextMessage(Message& message) {
  auto& queue = Queue();
  if (!queue.posted.empty()) {
    message = queue.posted.front();
    queue.posted.pop_front();
    return true;
  }
  if (queue.quitCode) {
    message = {nullptr, kWmQuit, static_cast<WParam>(*queue.quitCode), 0};
    queue.quitCode.reset();
    return true;
  }
  if (TakeNativeMessage(message)) return true;
  return TakeDueTimer(message);
}

void TranslateWindowMessage(const Message&) {}

LResult DispatchWindowMessage(const Message& message) {
  if (!message.hWnd) return 0;
  return SendWindowMessage(message.hWnd, message.message, message.wParam, message.lParam);
}

namespace backend {

// Setting a timer again with the same window and id replaces it and restarts its interval.
bool SetWindowTimer(WindowHandle hWnd, std::uintptr_t id, std::uint32_t milliseconds) {
  if (!Lookup(hWnd)) return false;
  backend::KillWindowTimer(hWnd, id);  // the handle's type would also find platform::
  const auto interval = std::chrono::milliseconds(milliseconds);
  Queue().timers.push_back({hWnd, id, interval, Clock::now() + interval});
  return true;
}

bool KillWindowTimer(WindowHandle hWnd, std::uintptr_t id) {
  return std::erase_if(Queue().timers,
                       [&](const Timer& t) { return t.hWnd == hWnd && t.id == id; }) > 0;
}

}  // namespace backend

}  // namespace vorpa::platform
