// Not a test: runs a real backup through the export and, once the progress
// window has drawn its bar at half-way, runs a command (the screenshot
// script's capture) while the backup waits.
// Usage: backup_window_snapshot FOLDER TARGET COMMAND
#include <cstdio>
#include <cstdlib>
#include <string>

#include "notify/notifications.h"
#include "notify/registry.h"
#include "platform/text.h"
#include "platform/window.h"
#include "progress/progress_texts.h"
#include "vorpa.h"

namespace {

class CHalfWayListener : public vorpa::platform::CWindow {
 public:
  explicit CHalfWayListener(std::string command) : m_strCommand(std::move(command)) {}
  ~CHalfWayListener() override {
    vorpa::NotifyUnregister(this);
    DestroyWindow();
  }
  bool HasRun() const { return m_bRun; }

 protected:
  vorpa::platform::LResult WindowProc(std::uint32_t message, vorpa::platform::WParam wParam,
                                      vorpa::platform::LParam lParam) override {
    if (message != vorpa::WM_BZ_PACK_PROGRESS || m_bRun) {
      return vorpa::platform::CWindow::WindowProc(message, wParam, lParam);
    }
    // The window hears of each notification after this listener, and has
    // painted the one before by now: so wait for the one after half-way.
    if (m_bHalfWay) {
      m_bRun = true;
      if (std::system(m_strCommand.c_str()) != 0) std::fputs("capture failed\n", stderr);
    }
    const auto percent = vorpa::progress_texts::PercentOf(static_cast<std::uint32_t>(wParam),
                                                          static_cast<std::int32_t>(lParam));
    m_bHalfWay = percent && *percent >= 50;
    return 0;
  }

 private:
  std::string m_strCommand;
  bool m_bHalfWay = false;
  bool m_bRun = false;
};

std::u16string Wide(const char* text) { return vorpa::platform::Utf8ToUtf16Lossy(text); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: backup_window_snapshot FOLDER TARGET COMMAND\n", stderr);
    return 64;
  }
  CHalfWayListener listener(argv[3]);
  if (!listener.CreateMessageWindow()) return 1;
  vorpa::NotifyRegister(&listener, vorpa::WM_BZ_PACK_PROGRESS);
  const std::u16string folder = Wide(argv[1]);
  const std::u16string target = Wide(argv[2]);
  const int32_t result = CompressTarBZip(reinterpret_cast<const VORPA_WCHAR*>(folder.c_str()),
                                         reinterpret_cast<const VORPA_WCHAR*>(target.c_str()), 1);
  if (result != VORPA_OK) std::fprintf(stderr, "backup failed: %d\n", static_cast<int>(result));
  return result == VORPA_OK && listener.HasRun() ? 0 : 1;
}
