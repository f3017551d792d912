/*
 * Registers a window for notifications and stores each message in arrival order, with a copy of
 * its text where it carries one.
 */
#include "support/recording_window.h"

#include "notify/notifications.h"
#include "notify/registry.h"

namespace vorpa::test {

// Runs before the base window is destroyed, so the registry is told while the object is still
// whole.
CRecordingWindow::~CRecordingWindow() { NotifyUnregister(this); }

void CRecordingWindow::ListenToAll() {
  for (std::uint32_t id : kAllNotifications) NotifyRegister(this, id);
}

std::vector<Received> CRecordingWindow::OfKind(std::uint32_t message) const {
  std::vector<Received> kind;
  for (const auto& r : received) {
    if (r.message == message) kind.push_back(r);
  }
  return kind;
}

platform::LResult CRecordingWindow::WindowProc(std::uint32_t message, platform::WParam wParam,
                                               platform::LParam lParam) {
  std::u16string text;
  const bool bCarriesText = message == WM_BZ_PACK_DONE || message == WM_TAR_FILE_ADDED ||
                            message == WM_TAR_FILE_EXTRACTED || message == WM_BZ_ERROR;
  // Values 0 to 2 are not treated as addresses; the record then keeps an empty text.
  if (bCarriesText && wParam > 2) text = reinterpret_cast<const char16_t*>(wParam);
  received.push_back({message, wParam, lParam, text});
  return 0;
}

}  // namespace vorpa::test
