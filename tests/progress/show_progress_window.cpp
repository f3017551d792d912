// Shows the progress window for a while, for looking at it (the screenshot
// script): show_progress_window PERCENT TEXT MILLISECONDS
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "notify/registry.h"
#include "platform/text.h"
#include "progress/progress_dlg.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  vorpa::CProgressDlg dlg;
  if (!dlg.Create()) return 1;
  dlg.SetPercent(std::atoi(argv[1]), false);
  dlg.SetText(vorpa::platform::Utf8ToUtf16Lossy(argv[2]), true);
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::atoi(argv[3]));
  while (std::chrono::steady_clock::now() < end) {
    vorpa::PumpPendingMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  dlg.DestroyWindow();
  return 0;
}
