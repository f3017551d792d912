// The tool's progress display: a listener of the seven notifications that
// keeps one line on a terminal up to date, at most about 20 times a second,
// in the tool's own words, and reports failures.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/clock.h"
#include "platform/window.h"

namespace vorpa::cli {

class CProgressLine : public platform::CWindow {
 public:
  using Clock = std::function<platform::SteadyTime()>;
  using Sink = std::function<void(const std::string&)>;

  struct Options {
    bool bTerminal = false;  // draw the bar; otherwise only failures are told
    int nColumns = 80;
    Sink sink;
    Clock clock = platform::SteadyNow;
  };

  explicit CProgressLine(Options options);
  ~CProgressLine() override;

  // Registers for the notifications; false without a message window.
  bool Attach();
  // The operation and file the next notifications are about.
  void Begin(const std::string& verb, const std::string& name);
  // Ends the line; tells `failure` (unless empty) when the operation failed
  // and the codec said nothing about why.
  void End(bool bSucceeded, const std::string& failure);
  // Progress fed by the tool's own pipelines, in 64-bit sizes where the
  // notifications' 32-bit counts would wrap; it replaces theirs until the
  // next Begin.
  void Show(const std::string& phase, std::uint64_t done, std::uint64_t total);
  // A whole message line (ending in a newline): the bar makes way for it
  // and comes back with the next update.
  void Note(const std::string& line);
  // A phase whose total is not known yet (the backup's walk): no bar.
  void ShowUncounted(const std::string& phase);

 protected:
  platform::LResult WindowProc(std::uint32_t message, platform::WParam wParam,
                               platform::LParam lParam) override;

 private:
  void Update(int percent, std::string text, bool bForce);
  void Notified(int percent, const char* phase);
  void Draw();
  void ClearLine();
  void Tell(const std::string& line);

  Options m_options;
  std::string m_strVerb;
  std::string m_strName;
  std::string m_strText;
  int m_nPercent = 0;
  bool m_bPercentKnown = true;
  bool m_bFedDirectly = false;
  bool m_bLineShown = false;
  bool m_bErrorTold = false;
  platform::SteadyTime m_lastDraw{};
};

}  // namespace vorpa::cli
