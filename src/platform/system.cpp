/*
 * Forwards each service to the platform's backend. In builds with VORPA_TEST_SEAMS, a process-wide
 * set of replacement functions is consulted first, and an empty entry falls through to the
 * backend.
 */
#include "platform/system.h"

#include <utility>

namespace vorpa::platform {

#ifdef VORPA_TEST_SEAMS
namespace {

SystemSeams& ActiveSeams() {
  static SystemSeams seams;
  return seams;
}

}  // namespace

// Installs the new seams and keeps the previous ones for the destructor, so nested scopes must end
// in reverse order of their creation.
CScopedSystemSeams::CScopedSystemSeams(SystemSeams seams)
    : m_previous(std::exchange(ActiveSeams(), std::move(seams))) {}

CScopedSystemSeams::~CScopedSystemSeams() { ActiveSeams() = std::move(m_previous); }
#endif

void ErrorBeep() {
#ifdef VORPA_TEST_SEAMS
  if (auto& beep = ActiveSeams().beep) return beep();
#endif
  backend::ErrorBeep();
}

void Pause(std::uint32_t milliseconds) {
#ifdef VORPA_TEST_SEAMS
  if (auto& pause = ActiveSeams().pause) return pause(milliseconds);
#endif
  backend::Pause(milliseconds);
}

void ShowMessageBox(WindowHandle owner, const std::u16string& text, const std::u16string& title,
                    std::uint32_t style) {
#ifdef VORPA_TEST_SEAMS
  if (auto& box = ActiveSeams().messageBox) return box(owner, text, title, style);
#endif
  backend::ShowMessageBox(owner, text, title, style);
}

}  // namespace vorpa::platform
