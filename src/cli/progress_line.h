// The tool's progress display: a listener of the seven notifications that
// keeps one line on a terminal up to date, at most about 20 times a second,
// and reports the codec's failure texts.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/window.h"

namespace vorpa::cli {

class CProgressLine : public platform::CWindow {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  using Sink = std::function<void(const std::string&)>;

  struct Options {
    bool bTerminal = false;  // draw the bar; otherwise only failures are told
    int nColumns = 80;
    Sink sink;
    Clock clock = [] { return std::chrono::steady_clock::now(); };
  };

  explicit CProgressLine(Options options);
  ~CProgressLine() override;

  // Registers for the notifications; false without a message window.
  bool Attach();
  // The operation and file the next notifications are about.
  void Begin(const std::string& verb, const std::string& name);
  // Ends the line; tells `failure` when the operation failed and the codec
  // said nothing about why.
  void End(bool bSucceeded, const std::string& failure);

 protected:
  platform::LResult WindowProc(std::uint32_t message, platform::WParam wParam,
                               platform::LParam lParam) override;

 private:
  void Update(int percent, std::u16string text, bool bForce);
  void Draw();
  void ClearLine();
  void Tell(const std::string& line);

  Options m_options;
  std::string m_strVerb;
  std::string m_strName;
  std::u16string m_strText;
  int m_nPercent = 0;
  bool m_bLineShown = false;
  bool m_bErrorTold = false;
  std::chrono::steady_clock::time_point m_lastDraw{};
};

}  // namespace vorpa::cli
