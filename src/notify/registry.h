// The process-wide notification registry: which window objects listen to
// which notification, and the broadcast that reaches them in registration
// order, followed by a drain of the calling thread's message queue.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/window.h"

namespace vorpa {

// False for a null window or one without a handle; true (and one slot only)
// when the window listens to `id` afterwards.
bool NotifyRegister(platform::CWindow* window, std::uint32_t id);

// Clears every slot of `window`; the next broadcast of each id removes them.
void NotifyUnregister(platform::CWindow* window);

// Sends `id` to every registered window that has a handle, then drains.
void NotifyListeners(std::uint32_t id, platform::WParam wParam, platform::LParam lParam);

// The number of slots, cleared ones included (for diagnostics and tests).
std::size_t NotifySlotCount();

// Dispatches every waiting message of the calling thread. A quit request is
// posted again and ends the drain, so the caller's own loop still sees it.
void PumpPendingMessages();

}  // namespace vorpa
