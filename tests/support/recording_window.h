// A listener window that records every message it receives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window.h"

namespace vorpa::test {

struct Received {
  std::uint32_t message;
  platform::WParam wParam;
  platform::LParam lParam;
  std::u16string text;  // the string at wParam for the notifications that carry one
  bool operator==(const Received&) const = default;
};

class CRecordingWindow : public platform::CWindow {
 public:
  CRecordingWindow() { CreateMessageWindow(); }
  ~CRecordingWindow() override;
  // Registers for the seven notifications.
  void ListenToAll();
  std::vector<Received> OfKind(std::uint32_t message) const;

  std::vector<Received> received;

 protected:
  platform::LResult WindowProc(std::uint32_t message, platform::WParam wParam,
                               platform::LParam lParam) override;
};

}  // namespace vorpa::test
