#include "platform/interrupts.h"

#include <utility>

#include "platform/temporary_paths.h"
#include "platform/win32/win32_api.h"

namespace vorpa::platform {
namespace {

constexpr int kSigInt = 2;  // the numbers of the C runtime's signal.h
constexpr int kSigHup = 1;

std::function<void(int)>& Handler() {
  static std::function<void(int)> handler;
  return handler;
}

// The system calls this on a thread of its own.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  const int signal = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? kSigInt : kSigHup;
  RemoveTemporaryPathsForGood();
  if (Handler()) Handler()(signal);
  ::ExitProcess(static_cast<UINT>(128 + signal));
  return TRUE;
}

}  // namespace

void EndOnInterrupt(std::function<void(int)> onInterrupt) {
  Handler() = std::move(onInterrupt);
  ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

void FailWritesPastTheSizeLimit() {}

}  // namespace vorpa::platform
