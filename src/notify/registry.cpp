/*
 * Keeps window and id pairs in two parallel vectors and walks them by index to broadcast.
 * Unregistering only clears the window pointer, so it shifts no index under a broadcast in
 * progress; a later broadcast of that id erases the slot.
 */
#include "notify/registry.h"

#include <vector>

namespace vorpa {
namespace {

// Slot i is element i of both arrays.
std::vector<platform::CWindow*> g_listeners;
std::vector<std::uint32_t> g_ids;

void RemoveSlot(std::size_t i) {
  g_listeners.erase(g_listeners.begin() + static_cast<std::ptrdiff_t>(i));
  g_ids.erase(g_ids.begin() + static_cast<std::ptrdiff_t>(i));
}

}  // namespace

bool NotifyRegister(platform::CWindow* window, std::uint32_t id) {
  if (!window || !window->GetSafeHwnd()) return false;
  for (std::size_t i = 0; i < g_ids.size(); ++i) {
    if (g_listeners[i] == window && g_ids[i] == id) return true;
  }
  // Reserve both first, so that a failed allocation adds to neither.
  g_listeners.reserve(g_listeners.size() + 1);
  g_ids.reserve(g_ids.size() + 1);
  g_listeners.push_back(window);
  g_ids.push_back(id);
  return true;
}

void NotifyUnregister(platform::CWindow* window) {
  for (auto& listener : g_listeners) {
    if (listener == window) listener = nullptr;
  }
}

void NotifyListeners(std::uint32_t id, platform::WParam wParam, platform::LParam lParam) {
  std::size_t i = 0;
  // The size is read again on each turn, so a slot added while a message is being sent is reached
  // too.
  while (i < g_ids.size()) {
    if (g_ids[i] != id) {
      ++i;
    } else if (!g_listeners[i]) {
      // `i` stays put, because the erase moves the next slot into this place; advancing would pass
      // it over.
      RemoveSlot(i);
    } else {
      if (platform::WindowHandle hWnd = g_listeners[i]->GetSafeHwnd()) {
        platform::SendWindowMessage(hWnd, id, wParam, lParam);
      }
      ++i;
    }
  }
  PumpPendingMessages();
}

std::size_t NotifySlotCount() { return g_ids.size(); }

void PumpPendingMessages() {
  platform::Message message;
  while (platform::PeekNextMessage(message)) {
    if (message.message == platform::kWmQuit) {
      platform::PostQuitRequest(static_cast<int>(message.wParam));
      // Draining on would fetch the quit request just posted, and the loop would never end.
      return;
    }
    platform::TranslateWindowMessage(message);
    platform::DispatchWindowMessage(message);
  }
}

}  // namespace vorpa
