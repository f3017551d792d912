#include "platform/system.h"

#include <utility>

namespace vorpa::platform {
namespace {

SystemSeams& ActiveSeams() {
  static SystemSeams seams;
  return seams;
}

}  // namespace

void ErrorBeep() {
  if (auto& beep = ActiveSeams().beep) return beep();
  backend::ErrorBeep();
}

void Pause(std::uint32_t milliseconds) {
  if (auto& pause = ActiveSeams().pause) return pause(milliseconds);
  backend::Pause(milliseconds);
}

void ShowMessageBox(WindowHandle owner, const std::u16string& text, const std::u16string& title,
                    std::uint32_t style) {
  if (auto& box = ActiveSeams().messageBox) return box(owner, text, title, style);
  backend::ShowMessageBox(owner, text, title, style);
}

CScopedSystemSeams::CScopedSystemSeams(SystemSeams seams)
    : m_previous(std::exchange(ActiveSeams(), std::move(seams))) {}

CScopedSystemSeams::~CScopedSystemSeams() { ActiveSeams() = std::move(m_previous); }

}  // namespace vorpa::platform
